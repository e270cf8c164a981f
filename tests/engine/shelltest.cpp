#include "Descriptors.h"
#include "ProcessGroups.h"
#include "TempHome.h"
#include "TestMain.h"

#include "engine/Shell.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include <thread>

using namespace Qt::Literals::StringLiterals;

class ShellTest : public QObject
{
    Q_OBJECT
private slots:
    void run_data();
    void run();
    void timeLimit_data();
    void timeLimit();
    void defaultLimitAndStubbornTools();
    void largeOutput();
    void endingEndsTheWholeGroup_data();
    void endingEndsTheWholeGroup();
    void outputWithoutEndIsCutOff();
    void quitEndsProbesOnly();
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
// A tool that starts a helper of its own and never ends; its own pid and its helper's are written
// to the file named by its first argument once it runs.
QString hangingTool(const TempHome &home, bool ignoresTerm)
{
    return fakeTool(home(u"bin"_s), u"/usr/bin/hang"_s,
                    QByteArray(ignoresTerm ? "trap '' TERM\n" : "")
                        + "sleep 300 &\necho $$ $! > \"$1\"\nwhile :; do sleep 0.1; done\n");
}
}

void ShellTest::endingEndsTheWholeGroup_data()
{
    QTest::addColumn<double>("timeout");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("ignoresTerm");
    QTest::addColumn<int>("status");
    QTest::newRow("time limit") << 0.5 << false << false << 15;
    QTest::newRow("time limit, TERM ignored") << 0.5 << false << true << 9;
    QTest::newRow("stop") << 0.0 << true << false << 15;
    QTest::newRow("stop, TERM ignored") << 0.0 << true << true << 9;
}

// However a tool is ended early, what it started goes with it.
void ShellTest::endingEndsTheWholeGroup()
{
    QFETCH(double, timeout);
    QFETCH(bool, stop);
    QFETCH(bool, ignoresTerm);
    QFETCH(int, status);
    TempHome home;
    const QString groupFile = home(u"group"_s);
    hangingTool(home, ignoresTerm);
    std::atomic<bool> stopFlag = false;
    std::thread stopper([&] {
        while (stop && pidsIn(groupFile).size() != 2)
            QThread::msleep(20);
        stopFlag = true;
    });
    const Shell::Result r = Shell::run(u"/usr/bin/hang"_s, {groupFile}, false, {}, timeout, stop ? &stopFlag : nullptr);
    stopper.join();
    QCOMPARE(r.status, status);
    QVERIFY(!r.exited);
    QCOMPARE(pidsIn(groupFile).size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(stillRunning(groupFile), QList<qint64>(), 5000);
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

TIDRA_TEST_GUILESS_MAIN(ShellTest)
#include "shelltest.moc"
