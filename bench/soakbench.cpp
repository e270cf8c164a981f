// Keeps the application and hub state at work for many rounds without a window, as Tidra left in
// the tray for days would be, and prints after each round the resident memory, the open file
// descriptors, the threads and the round's time. A round:
//   - makes an application cache of 24 MiB in the scratch home and rescans;
//   - cleans the system category's selection (the cache) to the Trash, rescans and empties the
//     Trash through its item;
//   - rediscovers the hub's worktrees and apps and lists the simulators again;
// while the hub's live status refreshes on its own timer (every second here, every 8 s in the
// application). The simulator tool and Docker are absent (the simulator tool is, on any machine
// but a Mac), so every live refresh and simulator listing meets tools that cannot be started,
// and no Docker engine's answer time enters the figures.
//
//   tidra_soakbench [--rounds N] [--live-ms MS]
//
// Everything happens in a scratch home (HOME, XDG_*, the Trash, the settings and the
// application-support folder); the user's own are never touched.

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "engine/AppSupport.h"
#include "engine/Catalog.h"
#include "engine/Prefs.h"
#include "engine/Removal.h"
#include "engine/SettingsStore.h"
#include "engine/Shell.h"
#include "engine/SizeCache.h"
#include "hub/HubState.h"
#include "hub/SimState.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QString s_home;

void git(const QString &folder, const QStringList &args)
{
    const Shell::Result r = Shell::run(u"/usr/bin/git"_s, QStringList{u"-C"_s, folder} + args, true);
    if (r.status != 0)
        qFatal("git %s: %s", qPrintable(args.join(u' ')), qPrintable(r.out));
}

// A repository with one linked worktree, for the hub to discover every round.
void makeRepository()
{
    const QString repo = s_home + u"/app"_s;
    QDir().mkpath(repo);
    git(repo, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
    QFile readme(repo + u"/README"_s);
    if (!readme.open(QIODevice::WriteOnly) || readme.write("app\n") != 4)
        qFatal("cannot write %s", qPrintable(readme.fileName()));
    readme.close();
    git(repo, {u"add"_s, u"README"_s});
    git(repo, {u"-c"_s, u"user.name=Soak"_s, u"-c"_s, u"user.email=soak@example.invalid"_s, u"commit"_s, u"-q"_s,
               u"-m"_s, u"first"_s});
    git(repo, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"feature"_s, s_home + u"/app-feature"_s});
}

// An application cache of 24 MiB (allocated, as du counts it) and 100 small files.
void makeCache()
{
    const QString folder = s_home + u"/Library/Caches/com.example.soak"_s;
    QDir().mkpath(folder);
    const QByteArray big = QFile::encodeName(folder + u"/blob"_s);
    const int fd = ::open(big.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::posix_fallocate(fd, 0, 24 << 20) != 0)
        qFatal("cannot allocate %s", big.constData());
    ::close(fd);
    for (int i = 0; i < 100; ++i) {
        QFile f(folder + u"/entry-%1"_s.arg(i));
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(2000, 'x')) != 2000)
            qFatal("cannot write %s", qPrintable(f.fileName()));
    }
}

/// Runs the event loop until `done` holds; a step that takes more than ten minutes is a fault.
void waitUntil(const char *what, const std::function<bool()> &done)
{
    QDeadlineTimer limit(600'000);
    QEventLoop loop;
    while (!done()) {
        if (limit.hasExpired())
            qFatal("timed out waiting for %s", what);
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void scan(AppState &state)
{
    state.scan(false);
    if (!state.scanning())
        qFatal("the scan did not start");
    waitUntil("the scan", [&] { return !state.scanning(); });
}

void cleanSelection(AppState &state, const std::optional<QString> &category, bool toTrash)
{
    state.requestClean(category);
    if (!state.pending())
        qFatal("nothing to clean");
    state.confirmClean(toTrash);
    waitUntil("the clean-up", [&] { return !state.cleaning(); });
    if (!state.errors().isEmpty())
        qFatal("the clean-up failed: %s", qPrintable(state.errors().first()));
}

// A figure of /proc/self/status, such as "VmRSS" (kB) or "Threads".
long statusFigure(const char *key)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    return -1;
}

long openDescriptors()
{
    // Pipes and sockets are links to nothing on disk: listed only with QDir::System.
    return long(QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

struct Sample {
    long rssKb = 0, fds = 0, threads = 0;
    double seconds = 0;
};

}

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    s_home = scratch.path();
    qputenv("HOME", s_home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (s_home + u"/.config"_s).toUtf8());
    qputenv("XDG_DATA_HOME", (s_home + u"/.local/share"_s).toUtf8());
    qputenv("XDG_CACHE_HOME", (s_home + u"/.cache"_s).toUtf8());
    qputenv("XDG_STATE_HOME", (s_home + u"/.local/state"_s).toUtf8());
    QCoreApplication app(argc, argv);

    int rounds = 50, liveMs = 1000;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == u"--rounds"_s)
            rounds = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == u"--live-ms"_s)
            liveMs = qMax(10, args.at(++i).toInt());
    }

    SettingsStore settings;   // in memory
    Prefs::setDefaults(&settings);
    AppSupport::setOverride(s_home + u"/support"_s);
    SizeCache::reset();
    for (const QString &tool : {u"/usr/bin/xcrun"_s, u"/usr/local/bin/docker"_s, u"/opt/homebrew/bin/docker"_s,
                                u"/Applications/Docker.app/Contents/Resources/bin/docker"_s})
        Shell::setOverride(tool, s_home + u"/missing/"_s + tool.section(u'/', -1));
    QDir().mkpath(s_home + u"/.local/share/Trash/files"_s);
    QDir().mkpath(s_home + u"/.local/share/Trash/info"_s);
    makeRepository();

    QList<Sample> samples;
    {
        AppState state([] { return std::optional(DiskFigures{1000000000000, 500000000000}); });
        state.start();
        HistoryLog history;
        history.reload();
        HubState hub(nullptr, liveMs);
        SimState sims;
        waitUntil("the history", [&] { return history.loaded(); });

        const QString system = CategoryId::system.toString();
        const QString trash = Removal::userTrash();
        std::printf("%d rounds; live refresh every %d ms\n", rounds, liveMs);
        std::printf("round  rss(kB)  fds  threads  time(s)  history\n");
        for (int round = 1; round <= rounds; ++round) {
            QElapsedTimer t;
            t.start();
            makeCache();
            scan(state);
            cleanSelection(state, system, true);
            scan(state);
            state.select(system, [&](const CleanItem &item) { return item.path == trash; });
            cleanSelection(state, system, false);
            if (QDir(trash + u"/files"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size() != 0)
                qFatal("the Trash was not emptied");

            hub.loadWorktrees();
            hub.loadApps();
            sims.refresh();
            waitUntil("the hub", [&] { return !hub.loadingWT() && !hub.loadingApps() && !sims.loading(); });
            if (hub.worktrees().isEmpty())
                qFatal("the hub found no worktree");

            Sample s;
            s.seconds = double(t.nsecsElapsed()) / 1e9;
            s.rssKb = statusFigure("VmRSS");
            s.fds = openDescriptors();
            s.threads = statusFigure("Threads");
            samples.append(s);
            std::printf("%5d  %7ld  %3ld  %7ld  %7.3f  %7d\n", round, s.rssKb, s.fds, s.threads, s.seconds,
                        int(history.entries().size()));
            std::fflush(stdout);
        }
    }

    // The first rounds fill caches and pools; growth is measured from a quarter of the way in.
    const qsizetype from = samples.size() / 4;
    const Sample &a = samples.at(from), &b = samples.last();
    const qsizetype span = qMax<qsizetype>(1, samples.size() - 1 - from);
    long fdMin = a.fds, fdMax = a.fds, thMin = a.threads, thMax = a.threads;
    for (qsizetype i = from; i < samples.size(); ++i) {
        fdMin = qMin(fdMin, samples.at(i).fds);
        fdMax = qMax(fdMax, samples.at(i).fds);
        thMin = qMin(thMin, samples.at(i).threads);
        thMax = qMax(thMax, samples.at(i).threads);
    }
    QList<double> times;
    for (const Sample &s : samples)
        times.append(s.seconds);
    std::sort(times.begin(), times.end());
    std::printf("rounds %lld to %lld: rss %ld -> %ld kB (%.1f kB per round), fds %ld..%ld, threads %ld..%ld; "
                "round time median %.3f s, first %.3f s, last %.3f s\n",
                qlonglong(from + 1), qlonglong(samples.size()), a.rssKb, b.rssKb, double(b.rssKb - a.rssKb) / double(span),
                fdMin, fdMax, thMin, thMax, times.at(times.size() / 2), samples.first().seconds, samples.last().seconds);

    SizeCache::reset();
    Prefs::setDefaults(nullptr);
    AppSupport::setOverride(std::nullopt);
    return 0;
}
