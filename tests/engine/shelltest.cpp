#include "Descriptors.h"
#include "ProcessGroups.h"
#include "TempHome.h"
#include "TestMain.h"

#include "engine/Shell.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {
std::atomic<int> s_strayKills{0};
std::atomic<int> s_pidfdSignals{0};
// The processes that were there when the test function began, by number and start time, and those
// it started beside the runner's tools: none of them is ever the runner's to signal.
QMutex s_othersLock;
QSet<QPair<qint64, qint64>> s_others;

// A process's start time (clock ticks since boot), -1 when it is gone.
qint64 startOf(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields.at(19).toLongLong() : -1;
}

void noteOthers()
{
    QSet<QPair<qint64, qint64>> others;
    for (const QString &name : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (const qint64 pid = name.toLongLong(); pid > 0)
            others.insert({pid, startOf(pid)});
    QMutexLocker locker(&s_othersLock);
    s_others = others;
}

void noteBeside(qint64 pid)
{
    QMutexLocker locker(&s_othersLock);
    s_others.insert({pid, startOf(pid)});
}

bool isOther(qint64 pid)
{
    const qint64 start = startOf(pid);
    QMutexLocker locker(&s_othersLock);
    return start >= 0 && s_others.contains({pid, start});
}
}

// Every signal of this program, the runner's included, comes through one of these two: one sent
// by kill() to a process (or group) that is not an unreaped child of ours is counted, since that
// number may already be another process's; one sent through a pidfd (which names one process for
// good) is counted when it reaches a process that was there before the test function began, or
// one the test started beside the tool.
extern "C" int kill(pid_t pid, int sig) noexcept
{
    const pid_t target = pid < 0 ? -pid : pid;
    siginfo_t info{};
    if (sig != 0 && target > 0 && target != ::getpid()
        && ::waitid(P_PID, id_t(target), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        ++s_strayKills;
    return int(::syscall(SYS_kill, pid, sig));
}

extern "C" int pidfd_send_signal(int fd, int sig, siginfo_t *info, unsigned int flags) noexcept
{
    if (sig != 0) {
        ++s_pidfdSignals;
        QFile fdinfo(u"/proc/self/fdinfo/%1"_s.arg(fd));
        qint64 pid = -1;
        if (fdinfo.open(QIODevice::ReadOnly))
            for (const QByteArray &line : fdinfo.readAll().split('\n'))
                if (line.startsWith("Pid:"))
                    pid = line.mid(4).trimmed().toLongLong();
        if (pid > 0 && isOther(pid))
            ++s_strayKills;
    }
    return int(::syscall(SYS_pidfd_send_signal, fd, sig, info, flags));
}

class ShellTest : public QObject
{
    Q_OBJECT
private slots:
    // No run of any test signals what is no longer ours.
    void init()
    {
        s_strayKills = 0;
        s_pidfdSignals = 0;
        noteOthers();
    }
    void cleanup() { QCOMPARE(s_strayKills.load(), 0); }

    void run_data();
    void run();
    void timeLimit_data();
    void timeLimit();
    void defaultLimitAndStubbornTools();
    void largeOutput();
    void endingEndsAllItStarted_data();
    void endingEndsAllItStarted();
    void onlyAnEarlyEndTakesWhatTheToolStarted();
    void strayCheckSeesPidfds();
    void noSignalAfterTheEnd();
    void outputWithoutEndIsCutOff();
    void quitEndsProbesOnly();
    void child_data();
    void child();
    void workingFolder();
    void failedStartsKeepNoDescriptors_data();
    void failedStartsKeepNoDescriptors();
    void seam();
};

void ShellTest::run_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("mergeErr");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::newRow("one line") << u"/bin/echo"_s << QStringList{u"hi"_s} << false << 0 << u"hi\n"_s;
    QTest::newRow("missing tool") << u"/nonexistent/tool"_s << QStringList{} << true << -1 << QString();
    QTest::newRow("non-zero") << u"/bin/sh"_s << QStringList{u"-c"_s, u"echo x; exit 3"_s} << false << 3 << u"x\n"_s;
    QTest::newRow("stderr dropped") << u"/bin/sh"_s << QStringList{u"-c"_s, u"echo e >&2"_s} << false << 0 << QString();
    QTest::newRow("stderr merged") << u"/bin/sh"_s << QStringList{u"-c"_s, u"echo e >&2"_s} << true << 0 << u"e\n"_s;
    QTest::newRow("argument unchanged") << u"/usr/bin/printf"_s << QStringList{u"%s"_s, u"a b; $(rm -rf x) *"_s} << false << 0 << u"a b; $(rm -rf x) *"_s;
    QTest::newRow("bare name on PATH") << u"echo"_s << QStringList{u"hi"_s} << false << 0 << u"hi\n"_s;
    QTest::newRow("invalid utf-8") << u"/usr/bin/printf"_s << QStringList{u"\\377\\376"_s} << false << 0 << QString();
}

void ShellTest::run()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(bool, mergeErr);
    QFETCH(int, status);
    QFETCH(QString, out);
    const Shell::Result r = Shell::run(tool, args, mergeErr);
    QCOMPARE(r.status, status);
    QCOMPARE(r.out, out);
}

void ShellTest::timeLimit_data()
{
    QTest::addColumn<double>("timeout");
    QTest::addColumn<int>("status");
    QTest::newRow("terminated") << 0.5 << 15;
    QTest::newRow("no limit") << 0.0 << 0;
}

void ShellTest::timeLimit()
{
    QFETCH(double, timeout);
    QFETCH(int, status);
    QElapsedTimer t;
    t.start();
    const Shell::Result r = Shell::run(u"/bin/sh"_s, {u"-c"_s, u"echo start; sleep 2; echo end"_s}, false, {}, timeout);
    QCOMPARE(r.status, status);
    QVERIFY(r.out.startsWith(u"start\n"_s));
    QCOMPARE(r.out.contains(u"end"_s), status == 0);
}

void ShellTest::defaultLimitAndStubbornTools()
{
    // A tool that ignores the polite signal is killed shortly after its limit.
    QElapsedTimer t;
    t.start();
    Shell::Result r = Shell::run(u"/bin/sh"_s, {u"-c"_s, u"trap '' TERM; echo start; while :; do sleep 0.1; done"_s}, false, {}, 0.5);
    QCOMPARE(r.status, 9);
    QVERIFY(r.out.startsWith(u"start\n"_s));
    QVERIFY2(t.elapsed() < 8000, qPrintable(QString::number(t.elapsed())));

    // A run that sets no limit takes the default one; its own limit wins over it.
    Shell::setDefaultTimeout(0.5);
    QCOMPARE(Shell::run(u"/bin/sh"_s, {u"-c"_s, u"sleep 5; echo end"_s}).status, 15);
    QCOMPARE(Shell::run(u"/bin/sh"_s, {u"-c"_s, u"sleep 1; echo end"_s}, false, {}, 3).status, 0);
    Shell::setDefaultTimeout(0);
    QCOMPARE(Shell::run(u"/bin/sh"_s, {u"-c"_s, u"sleep 1; echo end"_s}).out, u"end\n"_s);
}

void ShellTest::largeOutput()
{
    const Shell::Result r = Shell::run(u"/bin/sh"_s, {u"-c"_s, u"head -c 5000000 /dev/zero | tr '\\0' a"_s});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out.size(), 5000000);
}

namespace {
// A tool that starts a helper of its own and never ends; once it runs, it writes its own pid and its
// helper's to the file named by its first argument. The helper stays in the tool's group, or moves
// to a session ("setsid") or a group ("setpgid") of its own; or it is a daemon, double-forked into
// a session of its own ("daemon"); or it is the child of a helper in a session of its own that the
// tool killed and reaped itself ("reaped", as docker does with the ssh it starts for a remote
// engine that never answers). With `ignoresTerm` the helper ignores SIGTERM too.
QString hangingTool(const TempHome &home, bool ignoresTerm, const QString &helper = u"group"_s)
{
    QByteArray start = "sleep 300 &\nhelper=$!\n";
    if (helper == u"setsid"_s)
        start = "setsid sleep 300 &\nhelper=$!\n";
    else if (helper == u"setpgid"_s)
        start = "perl -e 'setpgrp(0, 0); exec \"sleep\", \"300\"' &\nhelper=$!\n";
    else if (helper == u"daemon"_s)
        start = "helper=$(setsid sleep 300 > /dev/null 2>&1 & echo $!)\n";
    else if (helper == u"reaped"_s)
        start = "setsid sh -c 'sleep 300 & echo $! > \"$0\"; exec sleep 300' \"$1.child\" &\n"
                "ssh=$!\n"
                "while [ ! -s \"$1.child\" ]; do sleep 0.01; done\n"
                "kill -9 $ssh; wait $ssh\n"
                "helper=$(cat \"$1.child\")\n";
    return fakeTool(home(u"bin"_s), u"/usr/bin/hang"_s,
                    QByteArray(ignoresTerm ? "trap '' TERM\n" : "") + start
                        + "echo $$ $helper > \"$1\"\nwhile :; do sleep 0.1; done\n");
}

// Ends what a failed check left running (it has just been seen to run).
void endLeftovers(const QList<qint64> &pids)
{
    for (qint64 pid : pids)
        ::syscall(SYS_kill, pid_t(pid), SIGKILL);
}
}

void ShellTest::endingEndsAllItStarted_data()
{
    QTest::addColumn<QString>("how");      // "limit", "stop", "quit" or "forced" (a forced quit)
    QTest::addColumn<QString>("helper");   // see hangingTool
    QTest::addColumn<bool>("ignoresTerm");
    QTest::addColumn<int>("status");
    QTest::newRow("time limit") << u"limit"_s << u"group"_s << false << 15;
    QTest::newRow("time limit, TERM ignored") << u"limit"_s << u"group"_s << true << 9;
    QTest::newRow("stop") << u"stop"_s << u"group"_s << false << 15;
    QTest::newRow("stop, TERM ignored") << u"stop"_s << u"group"_s << true << 9;
    // Helpers that left the tool's group: docker's ssh for a remote engine.
    QTest::newRow("time limit, helper in its own session") << u"limit"_s << u"setsid"_s << false << 15;
    QTest::newRow("time limit, helper in its own group, TERM ignored") << u"limit"_s << u"setpgid"_s << true << 9;
    QTest::newRow("stop, helper in its own session, TERM ignored") << u"stop"_s << u"setsid"_s << true << 9;
    QTest::newRow("stop, helper in its own group") << u"stop"_s << u"setpgid"_s << false << 15;
    QTest::newRow("quit, helper in its own session") << u"quit"_s << u"setsid"_s << false << 9;
    QTest::newRow("quit, helper in its own group, TERM ignored") << u"quit"_s << u"setpgid"_s << true << 9;
    // Helpers that cut themselves loose before the end: out of reach of the tool's numbers.
    QTest::newRow("time limit, daemon") << u"limit"_s << u"daemon"_s << false << 15;
    QTest::newRow("stop, daemon, TERM ignored") << u"stop"_s << u"daemon"_s << true << 9;
    QTest::newRow("quit, daemon") << u"quit"_s << u"daemon"_s << false << 9;
    QTest::newRow("time limit, child of a reaped helper") << u"limit"_s << u"reaped"_s << false << 15;
    QTest::newRow("stop, child of a reaped helper, TERM ignored") << u"stop"_s << u"reaped"_s << true << 9;
    QTest::newRow("quit, child of a reaped helper") << u"quit"_s << u"reaped"_s << false << 9;
    // A forced quit takes a run that changes something too.
    QTest::newRow("forced quit, helper in its own group") << u"forced"_s << u"setpgid"_s << true << 9;
    QTest::newRow("forced quit, child of a reaped helper") << u"forced"_s << u"reaped"_s << false << 9;
}

// However a tool is ended early, what it started goes with it, whatever group it moved to.
void ShellTest::endingEndsAllItStarted()
{
    QFETCH(QString, how);
    QFETCH(QString, helper);
    QFETCH(bool, ignoresTerm);
    QFETCH(int, status);
#ifndef Q_OS_LINUX
    if (helper != u"group"_s)
        QSKIP("helpers out of the group are reached through /proc");
#endif
    TempHome home;
    const QString groupFile = home(u"group"_s);
    hangingTool(home, ignoresTerm, helper);
    std::atomic<bool> stopFlag = false;
    std::thread ender([&] {
        while (how != u"limit"_s && pidsIn(groupFile).size() != 2)
            QThread::msleep(20);
        if (how == u"quit"_s)
            Shell::endProbes();
        if (how == u"forced"_s)
            Shell::endAll(20'000);   // returns once the run has ended
        stopFlag = true;
    });
    const Shell::Result r = how == u"quit"_s
        ? Shell::probe(u"/usr/bin/hang"_s, {groupFile}, false, {}, 20)
        : Shell::run(u"/usr/bin/hang"_s, {groupFile}, false, {}, how == u"limit"_s ? 0.5 : 0, how == u"stop"_s ? &stopFlag : nullptr);
    ender.join();
    QCOMPARE(r.status, status);
    QVERIFY(!r.exited);
    QCOMPARE(pidsIn(groupFile).size(), 2);
    if (!QTest::qWaitFor([&] { return stillRunning(groupFile).isEmpty(); }, 5000)) {
        const QList<qint64> left = stillRunning(groupFile);
        endLeftovers(left);
        QCOMPARE(left, QList<qint64>());
    }
    QVERIFY(s_pidfdSignals > 0);   // the check of every test function saw those signals too
    if (how == u"forced"_s)
        QCOMPARE(Shell::run(u"/bin/echo"_s, {u"x"_s}).status, -1);   // and nothing starts after it
}

// An early end takes only what the tool started: a program started beside it, in a session of its
// own as the desktop starts what the user opens, runs on. A tool that ends in time gives its own
// status, and what it left to run on by design (git's gc in the background) is left alone.
void ShellTest::onlyAnEarlyEndTakesWhatTheToolStarted()
{
#ifndef Q_OS_LINUX
    QSKIP("daemons are reached through /proc");
#endif
    TempHome home;
    const QString groupFile = home(u"group"_s);
    hangingTool(home, false, u"daemon"_s);
    qint64 beside = 0;
    std::thread opener([&] {
        while (pidsIn(groupFile).isEmpty())
            QThread::msleep(20);
        QProcess::startDetached(u"setsid"_s, {u"sleep"_s, u"300"_s}, {}, &beside);
        noteBeside(beside);
    });
    const Shell::Result ended = Shell::run(u"/usr/bin/hang"_s, {groupFile}, false, {}, 1);
    opener.join();
    QCOMPARE(ended.status, 15);
    QTRY_COMPARE_WITH_TIMEOUT(stillRunning(groupFile), QList<qint64>(), 5000);
    QVERIFY(beside > 0);
    const bool besideRuns = running(beside);
    endLeftovers({beside});
    QVERIFY(besideRuns);

    fakeTool(home(u"bin"_s), u"/usr/bin/leave"_s, "setsid sleep 300 > /dev/null 2>&1 &\necho $!\nexit 7\n");
    const Shell::Result inTime = Shell::run(u"/usr/bin/leave"_s, {}, false, {}, 20);
    QCOMPARE(inTime.status, 7);
    QVERIFY(inTime.exited);
    const qint64 daemon = inTime.out.trimmed().toLongLong();
    QVERIFY(daemon > 0);
    const bool daemonRuns = running(daemon);
    endLeftovers({daemon});
    QVERIFY(daemonRuns);
}

// The check of every test function counts a signal sent through a pidfd to a process that is not
// the runner's, here this very program.
void ShellTest::strayCheckSeesPidfds()
{
    const int self = int(::syscall(SYS_pidfd_open, ::getpid(), 0));
    if (self < 0)
        QSKIP("no pidfds here");
    pidfd_send_signal(self, SIGCONT, nullptr, 0);   // nothing happens to a process that runs
    ::close(self);
    QCOMPARE(s_strayKills.load(), 1);
    s_strayKills = 0;
}

// Once a tool has ended (and been reaped), nothing is sent to its number any more: it may already
// be another process's. The tool here ends just as it is stopped, so the runner wakes to find
// both at once.
void ShellTest::noSignalAfterTheEnd()
{
    TempHome home;
    fakeTool(home(u"bin"_s), u"/usr/bin/short"_s, "echo $$ > \"$1\"\nexec sleep 300\n");
    for (int i = 0; i < 5; ++i) {
        const QString pidFile = home(u"pid"_s + QString::number(i));
        std::atomic<bool> stop = false;
        std::thread ender([&] {
            while (pidsIn(pidFile).isEmpty())
                QThread::msleep(5);
            QThread::msleep(150);   // the runner is well into one of its waits
            stop = true;
            ::kill(pid_t(pidsIn(pidFile).first()), SIGKILL);
        });
        const Shell::Result r = Shell::run(u"/usr/bin/short"_s, {pidFile}, false, {}, 0, &stop);
        ender.join();
        QVERIFY(!r.exited);
    }
    QCOMPARE(s_strayKills.load(), 0);
}

// Output is kept only up to a bound: a tool that writes without end is ended there, its run failed.
void ShellTest::outputWithoutEndIsCutOff()
{
    TempHome home;
    fakeTool(home(u"bin"_s), u"/usr/bin/flood"_s, "echo $$ > \"$1\"\nexec cat /dev/zero\n");
    // The limit only keeps a broken bound from hanging the suite: it is far past what reading
    // 64 MiB takes in a loaded sanitizer run.
    const Shell::Result r = Shell::run(u"/usr/bin/flood"_s, {home(u"group"_s)}, false, {}, 120);
    QCOMPARE(r.status, Shell::tooMuchOutput);
    QVERIFY(!r.exited);
    QCOMPARE(r.out, QString());
    QTRY_COMPARE_WITH_TIMEOUT(stillRunning(home(u"group"_s)), QList<qint64>(), 5000);
#ifndef __SANITIZE_ADDRESS__
    // The sanitizer keeps freed memory aside for a while, so only a plain build's figure tells.
    const qint64 peak = peakResidentBytes();
    QVERIFY2(peak < 300'000'000, qPrintable(QString::number(peak)));
#endif
}

// Quitting kills running probes at once, helpers and all, even one that ignores the polite signal,
// and refuses new ones; a run that changes something is left to finish.
void ShellTest::quitEndsProbesOnly()
{
    TempHome home;
    hangingTool(home, true);
    fakeTool(home(u"bin"_s), u"/usr/bin/change"_s, "sleep 1\necho done\n");
    Shell::Result probe, change;
    std::thread probing([&] { probe = Shell::probe(u"/usr/bin/hang"_s, {home(u"group"_s)}, false, {}, 20); });
    std::thread changing([&] { change = Shell::run(u"/usr/bin/change"_s, {}); });
    QTRY_COMPARE(pidsIn(home(u"group"_s)).size(), 2);
    QElapsedTimer clock;
    clock.start();
    Shell::endProbes();
    probing.join();
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));   // not its 20 s
    QCOMPARE(probe.status, 9);
    QTRY_COMPARE_WITH_TIMEOUT(stillRunning(home(u"group"_s)), QList<qint64>(), 5000);
    changing.join();
    QCOMPARE(change.status, 0);
    QCOMPARE(change.out, u"done\n"_s);

    QCOMPARE(Shell::probe(u"/bin/echo"_s, {u"x"_s}).status, -1);
    QCOMPARE(Shell::run(u"/bin/echo"_s, {u"x"_s}).out, u"x\n"_s);
}

void ShellTest::workingFolder()
{
    TempHome home({u"work/"_s});
    Shell::Result r = Shell::run(u"/bin/pwd"_s, {}, false, home(u"work"_s));
    QCOMPARE(r.out.trimmed(), home(u"work"_s));
    r = Shell::run(u"/bin/pwd"_s, {}, false, home(u"missing"_s));
    QCOMPARE(r.status, -1);
    QCOMPARE(r.out, QString());
}

void ShellTest::failedStartsKeepNoDescriptors_data()
{
    QTest::addColumn<QString>("tool");   // relative to the scratch home, unless absolute or bare
    QTest::addColumn<QString>("cwd");    // relative to the scratch home; empty: none
    QTest::newRow("missing tool") << u"bin/none"_s << QString();
    QTest::newRow("not executable") << u"bin/plain"_s << QString();
    QTest::newRow("a folder") << u"bin"_s << QString();
    QTest::newRow("bare name not on PATH") << u"tidra-no-such-tool"_s << QString();
    QTest::newRow("missing working folder") << u"/bin/true"_s << u"missing"_s;
}

void ShellTest::failedStartsKeepNoDescriptors()
{
#ifndef Q_OS_LINUX
    QSKIP("counts /proc/self/fd");
#endif
    QFETCH(QString, tool);
    QFETCH(QString, cwd);
    TempHome home({u"bin/plain"_s});
    if (tool.contains(u'/') && !tool.startsWith(u'/'))
        tool = home(tool);
    const std::optional<QString> folder = cwd.isEmpty() ? std::nullopt : std::optional(home(cwd));
    QCOMPARE(Shell::run(u"/bin/true"_s, {}).status, 0);   // whatever a first run sets up stays out of the count
    const qsizetype before = openDescriptors();
    for (int i = 0; i < 50; ++i) {
        const Shell::Result r = Shell::run(tool, {}, true, folder);
        QCOMPARE(r.status, -1);
        QCOMPARE(r.out, QString());
    }
    QCOMPARE(openDescriptors(), before);
}

namespace {
// The child: a program with a terminal of its own (its parent test gave it one), running a tool
// as the application does.
//   terminal <tool>  runs the tool, which asks on the terminal, with no time limit, and says how it ended
//   orphan <tool> <file>  runs the tool, which never ends; the parent kills the child
int child(int argc, char **argv)
{
    if (qEnvironmentVariable("HOME") != qEnvironmentVariable("TIDRA_TEST_CHILD") || argc < 3)
        return 3;
    const QString role = QString::fromLocal8Bit(argv[1]);
    const QString tool = QString::fromLocal8Bit(argv[2]);
    if (role == u"terminal"_s) {
        // Only a program that has a terminal shows that a tool never waits on it.
        const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
        if (tty < 0)
            return 4;
        ::close(tty);
        const Shell::Result r = Shell::run(tool, {});
        std::printf("%d %s", r.status, r.out.toLocal8Bit().constData());
        return 0;
    }
    if (role == u"orphan"_s && argc > 3) {
        Shell::run(tool, {QString::fromLocal8Bit(argv[3])});
        return 0;
    }
    return 3;
}
}

void ShellTest::child_data()
{
    QTest::addColumn<QString>("role");
    QTest::newRow("a tool never waits on our terminal") << u"terminal"_s;
    QTest::newRow("a tool goes with us") << u"orphan"_s;
}

// What holds for a tool when the program that runs it has a terminal, or dies.
void ShellTest::child()
{
#ifndef Q_OS_LINUX
    QSKIP("the tool's death with ours is Linux's");
#endif
    QFETCH(QString, role);
    TempHome home;
    const QString pidFile = home(u"pid"_s);
    const QString tool = role == u"terminal"_s
        // unzip asks for an encrypted entry's password this way.
        ? fakeTool(home(u"bin"_s), u"/usr/bin/ask"_s, "if read answer < /dev/tty; then echo \"read $answer\"; else echo none; fi\n")
        : fakeTool(home(u"bin"_s), u"/usr/bin/hang"_s, "echo $$ > \"$1\"\nexec sleep 300\n");

    // A new terminal, which the child takes as its controlling terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        QSKIP("no pseudo-terminal here");
    const QByteArray terminal = ::ptsname(master);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TIDRA_TEST_CHILD"_s, home.path());
    process.setProcessEnvironment(env);
    process.setChildProcessModifier([terminal] {
        ::setsid();
        const int fd = ::open(terminal.constData(), O_RDWR);
        ::ioctl(fd, TIOCSCTTY, 0);
    });
    process.start(QCoreApplication::applicationFilePath(), {role, tool, pidFile});
    QVERIFY(process.waitForStarted());

    if (role == u"terminal"_s) {
        // Stopped on the terminal, the tool would hold the child for good.
        const bool ended = process.waitForFinished(20'000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        ::close(master);
        QVERIFY2(ended, "the tool waits on the terminal");
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray("0 none\n"));
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(pidsIn(pidFile).size(), 1, 30'000);
    process.kill();
    process.waitForFinished();
    ::close(master);
    const qint64 pid = pidsIn(pidFile).first();
    if (!QTest::qWaitFor([&] { return !running(pid); }, 5000)) {
        endLeftovers({pid});
        QFAIL("the tool outlived the program that ran it");
    }
}

void ShellTest::seam()
{
    TempHome home;
    QCOMPARE(Shell::resolve(u"/usr/bin/xcrun"_s), u"/usr/bin/xcrun"_s);
    fakeTool(home(u"bin"_s), u"/usr/bin/xcrun"_s, "echo fake \"$@\"\n");
    QVERIFY(Shell::exists(u"/usr/bin/xcrun"_s));
    QCOMPARE(Shell::run(u"/usr/bin/xcrun"_s, {u"simctl"_s}).out, u"fake simctl\n"_s);
    Shell::setOverride(u"/usr/bin/xcrun"_s, {});
    qputenv("TIDRA_TOOL_DIR", home(u"bin"_s).toUtf8());
    QCOMPARE(Shell::resolve(u"/usr/bin/xcrun"_s), home(u"bin/xcrun"_s));
    QCOMPARE(Shell::resolve(u"/usr/bin/git"_s), u"/usr/bin/git"_s);   // not in the folder: the real one
    qunsetenv("TIDRA_TOOL_DIR");
}

TIDRA_TEST_GUILESS_MAIN_WITH_CHILD(ShellTest, child)
#include "shelltest.moc"
