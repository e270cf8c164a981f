// Times the whole terminal scan, `tidra --scan --big --all`, as a process of its own on a fake
// home (see tidra_makehome): cold (empty size cache) and warm (the cache the cold run left),
// side by side with `du -sk` over the folders the scan measures and with gdu over the whole home
// when gdu is installed. The runs are interleaved round by round; it prints medians, ratios and
// peak memory, checks every size the scan measured against `du -sk` and every worktree's state
// against git asked one command at a time. Several homes (the plain one, the worktree-heavy one
// of `tidra_makehome --repos`) are measured one after another.
//
//   tidra_scanbench <home>... [--rounds N] [--tidra PATH] [--drop-caches]
//
// --tidra defaults to the tidra binary of the same build. --drop-caches empties the kernel's
// page and inode caches before every timed run (root only); without it one untimed pass of each
// run warms those caches first.

#include "engine/AppSupport.h"
#include "engine/Catalog.h"
#include "engine/DiskUsage.h"
#include "engine/Git.h"
#include "engine/ScanRun.h"
#include "engine/Scanner.h"
#include "engine/Shell.h"
#include "engine/SizeCache.h"
#include "tests/support/WorktreeReference.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace Qt::Literals::StringLiterals;

namespace {

bool s_dropCaches = false;

struct Run {
    double seconds = 0;
    long peakKiB = 0;   // the child's largest resident set
    bool ok = false;
};

void dropCaches()
{
    if (!s_dropCaches)
        return;
    ::sync();
    QFile f(u"/proc/sys/vm/drop_caches"_s);
    if (!f.open(QIODevice::WriteOnly) || f.write("3\n") != 2) {
        std::fprintf(stderr, "cannot drop the kernel caches (needs root)\n");
        std::exit(1);
    }
}

// Runs `argv` with `env` added to this process's environment, output thrown away, and reports
// its wall time and peak memory from wait4().
Run spawn(const QStringList &argv, const QStringList &env = {})
{
    dropCaches();
    QList<QByteArray> args, vars;
    for (const QString &a : argv)
        args.append(QFile::encodeName(a));
    for (char **e = environ; *e; ++e)
        vars.append(QByteArray(*e));
    for (const QString &v : env)
        vars.append(v.toUtf8());
    std::vector<char *> a, v;
    for (QByteArray &x : args)
        a.push_back(x.data());
    a.push_back(nullptr);
    for (QByteArray &x : vars)
        v.push_back(x.data());
    v.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    Run run;
    if (posix_spawn(&pid, a[0], &actions, nullptr, a.data(), v.data()) == 0) {
        int status = 0;
        struct rusage usage {};
        if (::wait4(pid, &status, 0, &usage) == pid) {
            run.seconds = double(clock.nsecsElapsed()) / 1e9;
            run.peakKiB = usage.ru_maxrss;
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// Every path the categories measure, in the order they ask, found by scanning once in this
// process with a hook that notes each path and lets it be measured as usual.
QStringList measuredPaths()
{
    auto paths = std::make_shared<QStringList>();
    auto lock = std::make_shared<QMutex>();
    DiskUsage::setTestHooks({.before = [paths, lock](const QString &p) -> std::optional<qint64> {
                                 QMutexLocker locker(lock.get());
                                 if (!paths->contains(p))
                                     paths->append(p);
                                 return std::nullopt;
                             },
                             .openFails = {}});
    const ScanRun run;
    for (const QString &id : Catalog::ids())
        run.scan(id);
    DiskUsage::setTestHooks({});
    return *paths;
}

std::optional<qint64> duBytes(const QString &path)
{
    const Shell::Result r = Shell::run(u"/usr/bin/du"_s, {u"-sk"_s, u"--"_s, path});
    const qsizetype tab = r.out.indexOf(u'\t');
    if (tab <= 0)
        return std::nullopt;
    return r.out.left(tab).toLongLong() * 1024;
}

QString mb(long kib)
{
    return QString::number(double(kib) / 1024, 'f', 1) + u" MB"_s;
}

}

int benchHome(const QString &home, int rounds, const QString &tidra);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int rounds = 5;
    QString tidra = QDir(app.applicationDirPath() + u"/.."_s).absoluteFilePath(u"tidra"_s);
    if (const qsizetype i = args.indexOf(u"--rounds"_s); i >= 0 && i + 1 < args.size()) {
        rounds = std::max(1, args.at(i + 1).toInt());
        args.remove(i, 2);
    }
    if (const qsizetype i = args.indexOf(u"--tidra"_s); i >= 0 && i + 1 < args.size()) {
        tidra = QFileInfo(args.at(i + 1)).absoluteFilePath();
        args.remove(i, 2);
    }
    s_dropCaches = args.removeAll(u"--drop-caches"_s) > 0;
    const bool homesOk = !args.isEmpty() && std::all_of(args.cbegin(), args.cend(), [](const QString &h) { return QFileInfo(h).isDir(); });
    if (!homesOk || !QFileInfo(tidra).isExecutable()) {
        std::fprintf(stderr, "usage: tidra_scanbench <home>... [--rounds N] [--tidra PATH] [--drop-caches]\n");
        return 2;
    }
    int status = 0;
    for (const QString &home : std::as_const(args))
        status = std::max(status, benchHome(QDir(home).absolutePath(), rounds, tidra));
    return status;
}

int benchHome(const QString &home, int rounds, const QString &tidra)
{
    qputenv("HOME", QFile::encodeName(home));
    QTemporaryDir data;   // the scan's size cache lives here, never in the user's own folder
    AppSupport::setOverride(data.path() + u"/inproc"_s);
    SizeCache::reset();   // read from the new folder: the paths found must all be measured
    const QStringList env{u"HOME="_s + home, u"XDG_DATA_HOME="_s + data.path(), u"XDG_CONFIG_HOME="_s + data.path(),
                          u"XDG_CACHE_HOME="_s + data.path(), u"QT_QPA_PLATFORM=offscreen"_s};
    const QString sizeCache = data.path() + u"/Tidra/size-cache.json"_s;
    const QStringList scan{tidra, u"--scan"_s, u"--big"_s, u"--all"_s};
    const QString gdu = QStandardPaths::findExecutable(u"gdu"_s);

    const QStringList paths = measuredPaths();
    std::printf("home %s: the scan measures %lld paths; %d cores%s\n", qPrintable(home),
                static_cast<long long>(paths.size()), QThread::idealThreadCount(),
                gdu.isEmpty() ? ", gdu not installed (make bench installs it)" : "");

    auto duAll = [&] {
        // One du over all the folders would count what they share once; one du per folder is
        // what the scan's figures mean.
        dropCaches();
        QElapsedTimer clock;
        clock.start();
        for (const QString &p : paths)
            Shell::run(u"/usr/bin/du"_s, {u"-sk"_s, u"--"_s, p});
        return double(clock.nsecsElapsed()) / 1e9;
    };
    auto cold = [&] {
        QFile::remove(sizeCache);
        return spawn(scan, env);
    };
    const QStringList gduArgv{gdu, u"-n"_s, u"-p"_s, u"-s"_s, home};
    if (!s_dropCaches) {
        duAll();
        cold();
        if (!gdu.isEmpty())
            spawn(gduArgv);
    }

    QList<double> du, gduTimes, coldTimes, warmTimes;
    long coldPeak = 0, warmPeak = 0, gduPeak = 0;
    bool scansOk = true;
    for (int r = 0; r < rounds; ++r) {
        du.append(duAll());
        if (!gdu.isEmpty()) {
            const Run g = spawn(gduArgv);
            gduTimes.append(g.seconds);
            gduPeak = std::max(gduPeak, g.peakKiB);
        }
        const Run c = cold();
        coldTimes.append(c.seconds);
        coldPeak = std::max(coldPeak, c.peakKiB);
        const Run w = spawn(scan, env);
        warmTimes.append(w.seconds);
        warmPeak = std::max(warmPeak, w.peakKiB);
        scansOk = scansOk && c.ok && w.ok;
    }

    // Every size: what the scan stored in its cache, and this build's measurement of every path
    // it measures, against du.
    QFile::remove(sizeCache);
    spawn(scan, env);
    QFile cacheFile(sizeCache);
    const QJsonObject cached = cacheFile.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(cacheFile.readAll()).object()
                                                                    : QJsonObject();
    const SizeMap inProcess = DiskUsage::measure(paths);
    int checked = 0, differ = 0;
    for (const QString &p : paths) {
        const std::optional<qint64> expected = duBytes(p);
        std::optional<qint64> got;
        if (inProcess.contains(p))
            got = inProcess.value(p);
        std::optional<qint64> stored;
        if (cached.contains(p))
            stored = cached.value(p).toObject().value(u"size"_s).toInteger();
        ++checked;
        if (got != expected || (stored && stored != expected)) {
            ++differ;
            std::printf("  differs from du: %s\n", qPrintable(p));
        }
    }

    // Every worktree's state against git asked one command at a time.
    const QList<CleanItem> worktrees = Scanner::worktrees();
    int worktreesDiffer = 0;
    for (const CleanItem &item : worktrees) {
        if (item.detail != worktreeDetailAskedOneByOne(item.action.repo, item.path, Git::defaultBranch(item.action.repo).name)) {
            ++worktreesDiffer;
            std::printf("  worktree differs from git: %s: %s\n", qPrintable(item.path), qPrintable(item.detail));
        }
    }

    const double d = median(du), g = median(gduTimes), c = median(coldTimes), w = median(warmTimes);
    std::printf("median of %d interleaved rounds%s\n", rounds, s_dropCaches ? ", kernel caches dropped before each run" : "");
    std::printf("  du -sk, one run per measured path      %8.3f s\n", d);
    if (!gdu.isEmpty())
        std::printf("  gdu -n -p -s over the whole home       %8.3f s   peak %s\n", g, qPrintable(mb(gduPeak)));
    std::printf("  tidra --scan --big --all, cold         %8.3f s   peak %s%s\n", c, qPrintable(mb(coldPeak)),
                scansOk ? "" : "   (a scan FAILED)");
    std::printf("  tidra --scan --big --all, warm         %8.3f s   peak %s\n", w, qPrintable(mb(warmPeak)));
    std::printf("  cold / du %.2f   warm / du %.2f", c / d, w / d);
    if (!gdu.isEmpty())
        std::printf("   cold / gdu %.2f   warm / gdu %.2f", c / g, w / g);
    std::printf("\n  sizes equal to du -sk: %d of %d (%lld also from the scan's own cache)\n", checked - differ, checked,
                static_cast<long long>(cached.size()));
    std::printf("  worktree states equal to git's: %lld of %lld\n", static_cast<long long>(worktrees.size() - worktreesDiffer),
                static_cast<long long>(worktrees.size()));
    return differ == 0 && worktreesDiffer == 0 && scansOk ? 0 : 1;
}
