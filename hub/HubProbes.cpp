// The CI probe and the live probes of the hub: one short tool run each, or none.
#include "hub/HubScan.h"

#include "engine/Scanner.h"
#include "engine/Shell.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace HubScan {

namespace {

const QString s_gh = u"/opt/homebrew/bin/gh"_s;

// The run's creation time: date, time and zone, no fraction of a second.
std::optional<QDateTime> runDate(const QJsonValue &value)
{
    // Missing, null or non-string values give no date rather than an invalid one.
    if (!value.isString())
        return std::nullopt;
    // The anchored pattern accepts only seconds precision with "Z" or a numeric offset, so forms
    // Qt::ISODate would also take, such as fractions of a second or a bare date, are refused.
    const QRegularExpression form(
        QRegularExpression::anchoredPattern(uR"re(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2}))re"_s));
    if (!form.match(value.toString()).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODate);
    // The pattern alone still admits impossible fields such as month 13; the parse rejects those.
    if (!date.isValid())
        return std::nullopt;
    // Converted to UTC so that runs from different zones compare and store alike.
    return date.toUTC();
}

// Blank lines are dropped before `keep` is asked, so empty output or a trailing newline counts as
// zero.
qint64 countLines(const QString &text, const std::function<bool(const QString &)> &keep)
{
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    return std::count_if(lines.cbegin(), lines.cend(), keep);
}

}

// Gives nothing when the client is missing, the run fails, the output is not a JSON array, the
// list is empty or any entry is not an object. Only the first entry, the newest run, is read.
std::optional<CIStatus> ci(const QString &repo)
{
    // Only the Homebrew client is asked; one installed elsewhere leaves every app without CI.
    if (!Shell::exists(s_gh))
        return std::nullopt;
    // Runs in the repository's folder and asks for the newest run only, with just the four fields
    // read below.
    const Shell::Result r = Shell::probe(s_gh,
                                       {u"run"_s, u"list"_s, u"--limit"_s, u"1"_s, u"--json"_s,
                                        u"status,conclusion,displayTitle,createdAt"_s},
                                       false, repo, 25);
    if (r.status != 0)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    const QJsonArray runs = doc.array();
    // A single non-object entry rejects the whole answer, even though only the first entry is
    // used.
    if (runs.isEmpty() || !std::all_of(runs.begin(), runs.end(), [](const QJsonValue &v) { return v.isObject(); }))
        return std::nullopt;
    const QJsonObject run = runs.first().toObject();
    const QString status = run.value(u"status"_s).toString();
    const QString conclusion = run.value(u"conclusion"_s).toString();
    CIStatus result;
    // A finished run reports its conclusion, and an empty conclusion becomes "unknown". A run
    // still going reports its status as it is.
    if (status == u"completed"_s)
        result.state = conclusion.isEmpty() ? u"unknown"_s : conclusion;
    else
        result.state = status;
    result.title = run.value(u"displayTitle"_s).toString();
    // A missing or malformed creation time leaves `when` empty; the rest of the status is still
    // returned.
    result.when = runDate(run.value(u"createdAt"_s));
    return result;
}

DockerInfo docker()
{
    // The fixed locations are tried in list order, and the first that exists wins.
    static const QStringList candidates{u"/usr/local/bin/docker"_s, u"/opt/homebrew/bin/docker"_s,
                                        u"/Applications/Docker.app/Contents/Resources/bin/docker"_s};
    const auto known = std::find_if(candidates.cbegin(), candidates.cend(), &Shell::exists);
    QString tool = known != candidates.cend() ? *known : QString();
#ifndef Q_OS_MACOS
    // Linux distributions put Docker in /usr/bin (Debian's docker.io) or elsewhere on PATH.
    if (tool.isEmpty())
        tool = QStandardPaths::findExecutable(u"docker"_s);
#endif
    // No program found: the default DockerInfo, every flag false and every count zero.
    if (tool.isEmpty())
        return {};
    const Shell::Result r = Shell::probe(tool, {u"ps"_s, u"-a"_s, u"--format"_s, u"{{.Status}}"_s}, false, std::nullopt, 6);
    // Installed but unable to list containers: installed, not running, counts zero.
    if (r.status != 0)
        return {true, false, 0, 0};
    // Each container prints one status line. For example, "Up 2 hours" and "Exited (0) 1 day ago"
    // give a total of 2 and 1 up.
    return {true, true, countLines(r.out, [](const QString &) { return true; }),
            countLines(r.out, [](const QString &line) { return line.startsWith(u"Up"_s); })};
}

qint64 bootedSims()
{
    // Each booted device's line carries "(Booted)", so the count is the number of booted
    // simulators.
    const Shell::Result r = Shell::probe(u"/usr/bin/xcrun"_s, {u"simctl"_s, u"list"_s, u"devices"_s, u"booted"_s},
                                       false, std::nullopt, 10);
    return countLines(r.out, [](const QString &line) { return line.contains(u"(Booted)"_s); });
}

QStringList avds()
{
    QStringList names;
    // Each AVD is a folder named "<name>.avd": "Phone.avd" gives "Phone". Other entries are
    // ignored. The names are sorted so the order does not depend on the directory listing.
    for (const QString &entry : Scanner::children(home() + u"/.android/avd"_s)) {
        if (entry.endsWith(u".avd"_s))
            names.append(entry.chopped(4));
    }
    std::sort(names.begin(), names.end());
    return names;
}

qint64 emulatorsRunning()
{
    // The trailing "=" in "command=" suppresses ps's header line, leaving one full command line
    // per process.
    const Shell::Result r = Shell::probe(u"/bin/ps"_s, {u"-axo"_s, u"command="_s});
    return countLines(r.out, [](const QString &line) {
        // Only processes whose command line holds both "qemu-system" and "-avd" count as a running
        // emulator.
        return line.contains(u"qemu-system"_s) && line.contains(u"-avd"_s);
    });
}

}
