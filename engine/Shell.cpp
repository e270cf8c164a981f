#include "engine/Shell.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcessEnvironment>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#if __has_include(<sys/pidfd.h>)
extern "C" {   // glibc 2.36's header leaves the C linkage out
#include <sys/pidfd.h>
}
#else
// A C library older than glibc 2.36: the system calls themselves.
namespace {
int pidfd_open(pid_t pid, unsigned int flags)
{
    return int(::syscall(SYS_pidfd_open, pid, flags));
}
int pidfd_send_signal(int fd, int signal, siginfo_t *info, unsigned int flags)
{
    return int(::syscall(SYS_pidfd_send_signal, fd, signal, info, flags));
}
}
#endif
#endif

using namespace Qt::Literals::StringLiterals;

namespace Shell {

namespace {
QMutex s_lock;
QHash<QString, QString> s_overrides;
std::atomic<double> s_defaultTimeout{0};

// The file exec would run for `program`, found as QProcess finds it: a bare name on PATH,
// anything else as written, relative to the folder the tool starts in. Empty when there is no
// executable file there.
QString executable(const QString &program, const std::optional<QString> &cwd)
{
    if (!program.contains(u'/'))
        return QStandardPaths::findExecutable(program);
    const QFileInfo file(QDir(cwd ? *cwd : QDir::currentPath()).absoluteFilePath(program));
    return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
}
}

void setDefaultTimeout(double seconds)
{
    s_defaultTimeout.store(seconds > 0 ? seconds : 0);
}

QString resolve(const QString &tool)
{
    {
        QMutexLocker locker(&s_lock);
        auto it = s_overrides.constFind(tool);
        if (it != s_overrides.constEnd())
            return *it;
    }
    const QString dir = qEnvironmentVariable("TIDRA_TOOL_DIR");
    if (!dir.isEmpty()) {
        const QFileInfo candidate(dir + u'/' + QFileInfo(tool).fileName());
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return tool;
}

bool exists(const QString &tool)
{
    return QFileInfo(resolve(tool)).isFile();
}

void setOverride(const QString &tool, const QString &path)
{
    QMutexLocker locker(&s_lock);
    if (path.isEmpty())
        s_overrides.remove(tool);
    else
        s_overrides.insert(tool, path);
}

void clearOverrides()
{
    QMutexLocker locker(&s_lock);
    s_overrides.clear();
}

namespace {

std::atomic<bool> s_probesEnded{false};
std::atomic<bool> s_allEnded{false};
std::atomic<int> s_running{0};

#ifdef Q_OS_LINUX
// One line of /proc/<pid>/stat: who the process is (its start time, in clock ticks since boot,
// tells it from a later process given the same number) and where it belongs.
struct ProcStat {
    pid_t pid = 0, ppid = 0, group = 0, session = 0;
    char state = 0;
    unsigned long long start = 0;
};

std::optional<ProcStat> procStat(pid_t pid)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char line[1024];
    const ssize_t n = ::read(fd, line, sizeof line - 1);
    ::close(fd);
    if (n <= 0)
        return std::nullopt;
    line[n] = 0;
    // "pid (name) state ppid pgrp session tty tpgid flags 9 counters... starttime": the name may
    // hold spaces and parentheses.
    const char *rest = std::strrchr(line, ')');
    ProcStat stat;
    stat.pid = pid;
    int ppid = 0, group = 0, session = 0;
    if (!rest || std::sscanf(rest + 1, " %c %d %d %d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                             &stat.state, &ppid, &group, &session, &stat.start) != 5)
        return std::nullopt;
    stat.ppid = ppid;
    stat.group = group;
    stat.session = session;
    return stat;
}

// A process known by its number and its start time.
struct Known {
    pid_t pid;
    unsigned long long start;
};

// Every process whose numbers and start time show it comes from the tool `tool` (started at
// `start`) through `roots`: the tool while it is unreaped, and the processes of its tree held so far
// that are still the processes they were. Their descendants count, whatever group or session they
// moved to, with the groups and sessions those lead; so do the tool's group and session after the
// tool has been reaped, since a number stays theirs while they have a member (once the tool is
// reaped its own number may be given to another process, and is left out). Zombies, already ended,
// are left out.
QList<ProcStat> treeOf(pid_t tool, unsigned long long start, const QList<Known> &roots, bool toolRuns)
{
    QList<ProcStat> all;
    if (DIR *proc = ::opendir("/proc")) {
        while (const dirent *entry = ::readdir(proc)) {
            char *end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (pid > 0 && end && *end == 0 && pid != ::getpid() && (toolRuns || pid != tool))
                if (const std::optional<ProcStat> stat = procStat(pid_t(pid)); stat && stat->start >= start)
                    all.append(*stat);
        }
        ::closedir(proc);
    }
    QSet<pid_t> parents, leaders{tool};
    QList<ProcStat> tree;
    for (const ProcStat &p : std::as_const(all))
        if (std::any_of(roots.cbegin(), roots.cend(), [&](const Known &k) { return k.pid == p.pid && k.start == p.start; })) {
            tree.append(p);
            parents.insert(p.pid);
            leaders.insert(p.pid);
        }
    for (bool grew = true; grew;) {
        grew = false;
        for (const ProcStat &p : std::as_const(all)) {
            if (!parents.contains(p.pid)
                && (parents.contains(p.ppid) || leaders.contains(p.group) || leaders.contains(p.session))) {
                parents.insert(p.pid);
                leaders.insert(p.pid);
                tree.append(p);
                grew = true;
            }
        }
    }
    tree.removeIf([](const ProcStat &p) { return p.state == 'Z'; });
    return tree;
}
#endif

// What ending a tool early reaches: its process group while the tool is still ours, and on Linux
// every process it started, whatever group or session that moved to (docker's ssh for a remote
// engine) and whatever it did to get away: the tool is made the subreaper of its tree (see
// `execute`), so a daemon that double-forked into a session of its own, or the child of a helper
// the tool killed and reaped itself, becomes the tool's own child instead of init's while the tool
// runs. The tree is frozen first (stopped, nothing in it forks, and nothing leaves the tool for
// init), collected until a look finds nothing new, signalled, and let go on. The processes are
// signalled through pidfds, which name one process for good: a number that has passed to another
// process is never hit.
class Reach
{
public:
    explicit Reach(pid_t tool) : m_tool(tool) {}
    Reach(const Reach &) = delete;
    Reach &operator=(const Reach &) = delete;
    ~Reach()
    {
#ifdef Q_OS_LINUX
        for (const Held &held : std::as_const(m_held))
            if (held.fd >= 0)
                ::close(held.fd);
#endif
    }

    /// Sends `signal`. `toolRuns`: the tool has not been reaped, so its number (and its group's)
    /// is still its own; once it has, only what was collected, or is found in its group, session
    /// or tree, is signalled.
    void signal(int signal, bool toolRuns)
    {
#ifdef Q_OS_LINUX
        if (toolRuns && m_start == 0)
            if (const std::optional<ProcStat> stat = procStat(m_tool))
                m_start = stat->start;
        if (toolRuns)
            ::kill(-m_tool, SIGSTOP);   // the whole group at once, helpers forked a moment ago too
        for (const Held &held : std::as_const(m_held))
            send(held, SIGSTOP);
        // Stopped, a member may still have been in the middle of a fork: look again until nothing
        // new turns up. A tree that keeps growing all the same is cut off after a few looks.
        for (int look = 0; look < 16 && m_start != 0; ++look) {
            QList<Known> roots;
            if (toolRuns)
                roots.append({m_tool, m_start});
            for (const Held &held : std::as_const(m_held))
                roots.append({held.pid, held.start});
            const qsizetype before = m_held.size();
            for (const ProcStat &p : treeOf(m_tool, m_start, roots, toolRuns))
                hold(p);
            for (qsizetype i = before; i < m_held.size(); ++i)
                send(m_held.at(i), SIGSTOP);
            if (m_held.size() == before)
                break;
        }
        const auto toAll = [&](int signal) {
            if (toolRuns)
                ::kill(-m_tool, signal);
            for (const Held &held : std::as_const(m_held))
                send(held, signal);
        };
        toAll(signal);
        if (signal != SIGKILL)
            toAll(SIGCONT);   // a stopped process acts on the signal once it goes on
#else
        // macOS has neither /proc nor pidfds nor subreapers: the group alone. Once the tool has
        // been reaped its number stays the group's only while a member is left, which is what this
        // is sent for.
        Q_UNUSED(toolRuns);
        ::kill(-m_tool, signal);
#endif
    }

private:
#ifdef Q_OS_LINUX
    struct Held {
        pid_t pid;
        unsigned long long start;
        int fd;
    };

    void hold(const ProcStat &p)
    {
        for (const Held &held : std::as_const(m_held))
            if (held.pid == p.pid && held.start == p.start)
                return;
        int fd = ::pidfd_open(p.pid, 0);
        if (fd < 0 && errno != ENOSYS)
            return;   // gone already
        // The number may have passed to another process since the listing: its start time tells.
        const std::optional<ProcStat> now = procStat(p.pid);
        if (!now || now->start != p.start) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        m_held.append({p.pid, p.start, fd});
    }

    static void send(const Held &held, int signal)
    {
        if (held.fd >= 0)
            ::pidfd_send_signal(held.fd, signal, nullptr, 0);
        else if (const std::optional<ProcStat> now = procStat(held.pid); now && now->start == held.start)
            ::kill(held.pid, signal);   // a kernel without pidfds: the start time checked just before
    }

    unsigned long long m_start = 0;
    QList<Held> m_held;
#endif
    const pid_t m_tool;
};

QProcessEnvironment environmentFor(const QStringList &extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : env.keys())
        if (isGitVariable(name))
            env.remove(name);
    for (const QString &entry : extra) {
        const qsizetype eq = entry.indexOf(u'=');
        if (eq > 0)
            env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    return env;
}

Result execute(const QString &tool, const QStringList &args, bool mergeErr, const std::optional<QString> &cwd,
               double timeout, const std::atomic<bool> *stop, bool probe, const QStringList &environment)
{
    // Counted before the look at the flag: `endAll` sees this run, or this run sees `endAll`.
    s_running.fetch_add(1);
    const auto counted = qScopeGuard([] { s_running.fetch_sub(1); });
    if (s_allEnded.load() || (probe && s_probesEnded.load()))
        return {};
    // Qt 6.4's QProcess keeps one end of a pipe open after a start that fails (a missing tool,
    // a missing folder): refuse those before any process exists, or a probe repeated every few
    // seconds runs the application out of descriptors.
    const QString program = executable(resolve(tool), cwd);
    if (program.isEmpty() || (cwd && !QFileInfo(*cwd).isDir()))
        return {};

    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.setProcessEnvironment(environmentFor(environment));
    if (cwd)
        process.setWorkingDirectory(*cwd);
    if (mergeErr)
        process.setProcessChannelMode(QProcess::MergedChannels);
    else
        process.setStandardErrorFile(QProcess::nullDevice());
    // A session of its own, and so a group of its own, so that ending the tool ends what it
    // started too (a wrapper's `sleep`, a simulator tool's helpers). Without a controlling
    // terminal, a tool that asks there (unzip for an encrypted entry's password) fails at once
    // instead of being stopped for reading from a terminal it does not own. Only async-signal-safe
    // calls: this runs between fork and exec.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::setsid();
#ifdef Q_OS_LINUX
        // Out of our session, a terminal's Ctrl-C no longer reaches the tool: it goes with us.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // What its helpers orphan (a daemon that forked itself loose, the child of a helper it
        // killed) comes to the tool rather than init while it runs, where an early end finds it.
        // Kept through exec; a tool that ends by itself leaves them to init as before.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        if (::getppid() != parent)   // we ended before that was in place
            ::_exit(127);
#else
        Q_UNUSED(parent);
#endif
    });

    process.start(QIODevice::ReadOnly);
    // A folder gone since the check above: QProcess may fall back to our own folder, and the tool
    // must not run there.
    if ((cwd && !QFileInfo(*cwd).isDir()) || !process.waitForStarted(-1)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    process.closeWriteChannel();
    Reach reach(pid_t(process.processId()));

    // The output in pieces of a MiB or more, joined once at the end: growing one array would copy
    // it over and over, and pieces the size of a pipe's load make 64 MiB a thousand allocations,
    // each freed on its own, which takes seconds in a process with many threads.
    constexpr qint64 piece = qint64(1) << 20;
    QByteArrayList parts;
    QByteArray last;
    qint64 kept = 0;
    bool overflow = false;
    auto drain = [&] {
        for (qint64 n = process.bytesAvailable(); n > 0; n = process.bytesAvailable()) {
            if (overflow || kept + n > outputLimit) {
                // A tool that writes without end would take all the memory there is.
                if (!overflow) {
                    parts = QByteArrayList();
                    last = QByteArray();
                }
                overflow = true;
                process.skip(n);
                continue;
            }
            if (last.capacity() - last.size() < n) {
                if (!last.isEmpty())
                    parts.append(std::move(last));
                last = QByteArray();
                last.reserve(std::max(piece, n));
            }
            const qsizetype at = last.size();
            last.resize(at + n);
            const qint64 got = std::max<qint64>(process.read(last.data() + at, n), 0);
            last.resize(at + got);
            kept += got;
            if (got == 0)
                break;
        }
    };
    if (timeout <= 0)
        timeout = s_defaultTimeout.load();
    QDeadlineTimer deadline = timeout > 0 ? QDeadlineTimer(qint64(timeout * 1000)) : QDeadlineTimer(QDeadlineTimer::Forever);
    bool terminated = false, killed = false;
    // Read as we go so a tool that writes more than a pipe holds never blocks on us; a few times a
    // second, so that a stop, a quit or a forced quit ends any run at once.
    const int slice = 100;
    QDeadlineTimer killAfter(QDeadlineTimer::Forever);
    for (;;) {
        const int wait = deadline.isForever() ? slice : int(std::clamp<qint64>(deadline.remainingTime(), 1, slice));
        process.waitForReadyRead(wait);
        drain();
        // Reaped, here or inside the wait: its number is no longer ours to signal. Only this
        // thread reaps it (Qt waits on the tool's pidfd), so while it runs here, it is ours.
        if (process.state() == QProcess::NotRunning)
            break;
        if (!killed && (s_allEnded.load() || (probe && s_probesEnded.load()))) {
            // Quitting: a probe's answer is no longer wanted, and a tool that ignores the polite
            // signal must not hold the quit for a moment. A forced quit takes every run.
            reach.signal(SIGKILL, true);
            killed = true;
        }
        const bool stopped = overflow || (stop && stop->load());
        if (!terminated && (stopped || (!deadline.isForever() && deadline.hasExpired()))) {
            reach.signal(SIGTERM, true);
            terminated = true;
            // A tool that ignores the polite signal must not hold a quitting application, nor
            // outlast its limit for long.
            killAfter.setRemainingTime(stopped ? 300 : 3000);
        }
        if (terminated && !killed && killAfter.hasExpired()) {
            reach.signal(SIGKILL, true);
            killed = true;
        }
    }
    process.waitForFinished(-1);
    // What the tool started may have outlived it, having ignored the polite signal.
    if (terminated || killed)
        reach.signal(SIGKILL, false);
    drain();
    if (!last.isEmpty())
        parts.append(std::move(last));

    Result result;
    if (overflow) {
        result.status = tooMuchOutput;
        return result;
    }
    if (process.exitStatus() == QProcess::CrashExit)
        result.status = process.exitCode() != 0 ? process.exitCode() : (terminated ? 15 : 9);
    else
        result.status = process.exitCode();
    // A tool that catches the polite signal may still exit with a code of its own: cut short all
    // the same.
    result.exited = process.exitStatus() == QProcess::NormalExit && !terminated && !killed;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QByteArray bytes = parts.join();
    QString text = decoder.decode(bytes);
    result.garbled = decoder.hasError();
    if (result.garbled)
        result.bytes = std::move(bytes);
    else
        result.out = std::move(text);
    return result;
}

}

Result run(const QString &tool, const QStringList &args, bool mergeErr, const std::optional<QString> &cwd, double timeout,
           const std::atomic<bool> *stop, const QStringList &environment)
{
    return execute(tool, args, mergeErr, cwd, timeout, stop, false, environment);
}

Result probe(const QString &tool, const QStringList &args, bool mergeErr, const std::optional<QString> &cwd,
             double timeout, const std::atomic<bool> *stop, const QStringList &environment)
{
    return execute(tool, args, mergeErr, cwd, timeout, stop, true, environment);
}

bool isGitVariable(const QString &name)
{
    return name.startsWith(u"GIT_"_s);
}

void endProbes()
{
    s_probesEnded.store(true);
}

bool probesEnded()
{
    return s_probesEnded.load();
}

void endAll(int waitMs)
{
    s_allEnded.store(true);
    const QDeadlineTimer deadline(waitMs);
    while (s_running.load() > 0 && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void resumeProbes()
{
    s_probesEnded.store(false);
    s_allEnded.store(false);
}

}
