#include "engine/Scanner.h"

#include "engine/Parallel.h"
#include "engine/Paths.h"
#include "engine/Shell.h"

#include <QDir>
#include <QMutex>

#include <algorithm>
#include <atomic>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace Scanner {

namespace {

// One `du -sk` run. The exit status is ignored on purpose: du still prints the total it could
// count when some sub-folder is unreadable.
std::optional<qint64> measure(const QString &path, const std::atomic<bool> *stop)
{
    // A relative path that starts with "-" would reach du as an option.
    const QString arg = path.startsWith(u'-') ? u"./"_s + path : path;
    const Shell::Result r = Shell::run(u"/usr/bin/du"_s, {u"-sk"_s, arg}, false, std::nullopt, 0, stop);
    if (stop && stop->load())
        return std::nullopt;   // a du ended early printed nothing true
    const QStringList pieces = r.out.split(u'\t', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QString text = pieces.first().trimmed();
    const qsizetype digitsFrom = (text.startsWith(u'+') || text.startsWith(u'-')) ? 1 : 0;
    if (text.size() <= digitsFrom)
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 kib = text.toLongLong(&ok, 10);
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1024;
    if (!ok || kib > limit || kib < -limit)
        return std::nullopt;
    return kib * 1024;
}

}

QString home()
{
    return Paths::home();
}

const QSet<QString> &skipTop()
{
    static const QSet<QString> names{u"Library"_s, u"Applications"_s, u"Pictures"_s, u"Music"_s, u"Movies"_s,
                                     u"Desktop"_s, u"Documents"_s, u"Downloads"_s, u"Public"_s};
    return names;
}

qint64 size(const QString &path)
{
    return measure(path, nullptr).value_or(0);
}

SizeMap sizes(const QStringList &paths, const std::atomic<bool> *stop)
{
    SizeMap result;
    if (paths.isEmpty())
        return result;
    QMutex lock;
    Parallel::forEach(paths.size(), [&](qsizetype i) {
        if (stop && stop->load())
            return;
        const std::optional<qint64> bytes = measure(paths.at(i), stop);
        if (!bytes)
            return;
        QMutexLocker locker(&lock);
        result.insert(paths.at(i), *bytes);
    });
    return result;
}

SizeMap cachedSizes(const QStringList &paths, double maxAge, const std::atomic<bool> *stop)
{
    SizeMap result = SizeCache::fresh(paths, maxAge);
    QStringList missing;
    for (const QString &path : paths) {
        if (!result.contains(path))
            missing.append(path);
    }
    if (missing.isEmpty())
        return result;
    const SizeMap measured = sizes(missing, stop);
    // Also when every measurement failed: the put still prunes old entries and saves.
    SizeCache::put(measured);
    result.insert(measured);
    return result;
}

QStringList children(const QString &folder)
{
    // System: broken links are listed only with it.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
}

}
