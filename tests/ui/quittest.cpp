// Quitting from every side: the signals a session sends take the same safe quit as the window,
// and quitting ends a running update download at once. The program runs the window application
// itself as a child (see `child`), so that how the process ends can be seen from outside.
#include "GitFixture.h"
#include "HttpStub.h"
#include "ProcessGroups.h"
#include "TempHome.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "app/Monitor.h"
#include "app/UpdateInstall.h"
#include "engine/History.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/Removal.h"
#include "engine/ScanSnapshot.h"
#include "engine/Shell.h"
#include "hub/HubState.h"
#include "ui/TidraApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int s_items = 300;

void say(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

/// The child: the window application as the program's entry runs it, with "--shot <role>" so that
/// its launch work hands over to the role instead of rescanning.
///   clean    cleans the last scan's items, each removal slowed down
///   hold     cleans them, the first removal never ending by itself
///   install  finds a release on the settings page and installs it
///   remove   removes the worktree "trees/wt" of the repository "proj" from the hub
///   idle     does nothing (the launch's probes run as usual)
int child(int argc, char **argv)
{
    // Only ever in the scratch home of the test that started it.
    if (qEnvironmentVariable("HOME") != qEnvironmentVariable("TIDRA_TEST_CHILD"))
        return 3;
    const QString role = QString::fromLocal8Bit(argv[argc - 1]);
    if (role == u"clean"_s) {
        Removal::setFailHook([](const QString &) -> std::optional<QString> {
            QThread::msleep(100);
            return std::nullopt;
        });
    } else if (role == u"hold"_s) {
        Removal::setFailHook([](const QString &) -> std::optional<QString> {
            say("held");
            QThread::sleep(60);
            return std::nullopt;
        });
    } else if (role == u"install"_s) {
        Updater::InstallSteps steps;
        steps.schemes = {u"http"_s};   // the test's local servers
        steps.startShell = [](const QStringList &) -> std::optional<QString> { return u"no swap in a test"_s; };
        steps.reveal = [](const QString &) {};
        steps.quit = [] {};
        Updater::setInstallSteps(steps);
    }
    TidraApp::setShotHook([role, started = false](const QString &, const PageEnv &env) mutable {
        if (std::exchange(started, true) || role == u"idle"_s)
            return;
        if (role == u"remove"_s) {
            WorktreeInfo wt;
            wt.repoPath = Paths::home() + u"/proj"_s;
            wt.repoName = u"proj"_s;
            wt.path = Paths::home() + u"/trees/wt"_s;
            wt.name = u"wt"_s;
            wt.branch = u"wt"_s;
            env.hub.remove({wt});
            say("removing");
            return;
        }
        if (role != u"install"_s) {
            env.state.clean(std::nullopt, false);
            say("cleaning");
            return;
        }
        env.state.setSelection(Selection{Selection::Settings, {}});
        env.monitor.checkUpdates();
        auto *click = new QTimer(qApp);
        QObject::connect(click, &QTimer::timeout, click, [click] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *install = window->findChild<QAbstractButton *>(u"installUpdate"_s);
                if (install && install->isVisible() && install->isEnabled()) {
                    install->click();
                    click->stop();
                    say("installing");
                    return;
                }
            }
        });
        click->start(20);
    });
    return TidraApp::run(argc, argv);
}

/// A child run in its own scratch home and temporary folder.
struct Child {
    TempHome home;
    QTemporaryDir tmp;
    QProcess process;

    Child() { SettingsStore(settingsFile()).setBool(Prefs::checkUpdates.key(), false); }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    QString settingsFile() const { return home(u".config/Tidra/settings.json"_s); }

    void start(const QString &role, const QList<QPair<QString, QString>> &extraEnv = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : extraEnv)
            env.insert(name, value);
        env.insert(u"TIDRA_TEST_CHILD"_s, home.path());
        env.insert(u"TMPDIR"_s, tmp.path());
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home.path());
        process.start(QCoreApplication::applicationFilePath(), {u"--shot"_s, role});
        QVERIFY(process.waitForStarted());
    }
    /// Waits (the event loop spinning, for the test's servers) until the child has printed `line`.
    bool said(const QByteArray &line)
    {
        return waitFor([&] {
            m_out += process.readAllStandardOutput();
            return m_out.contains(QByteArray(line + '\n'));
        }, 60'000);
    }
    void send(int signal) { ::kill(pid_t(process.processId()), signal); }
    /// Waits, the event loop spinning, for the child to end within `ms`.
    bool ended(int ms)
    {
        return waitFor([&] { return process.state() == QProcess::NotRunning; }, ms);
    }

private:
    template <typename Done> bool waitFor(Done done, int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(20);
        }
        return true;
    }
    QByteArray m_out;
};

/// A last scan of `s_items` files of the home category, all selected for removal.
QStringList plantItems(const TempHome &home)
{
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc();
    QList<CleanItem> items;
    QStringList names;
    for (int i = 0; i < s_items; ++i) {
        CleanItem item;
        item.name = u"f%1"_s.arg(i, 3, 10, QChar(u'0'));
        item.path = home(u"junk/"_s + item.name);
        item.size = 100;
        item.safety = Safety::Safe;
        item.selected = true;
        item.action = CleanAction::del();
        home.write(u"junk/"_s + item.name, "x");
        items << item;
        names << item.name;
    }
    snap.items.insert(u"home"_s, items);
    snap.save();
    return names;
}

}

class QuitTest : public QObject
{
    Q_OBJECT
private slots:
    void signalsQuitTheProgram_data();
    void signalsQuitTheProgram();
    void signalDuringCleanupKeepsItsRecord();
    void secondSignalEndsAtOnce();
    void quitEndsTheDownload();
    void quitEndsHangingProbes();
    void forcedQuitEndsWhatToolsStarted();
};

void QuitTest::signalsQuitTheProgram_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// The built program, idle: a signal ends it as its own quit does, with status 0.
void QuitTest::signalsQuitTheProgram()
{
    QFETCH(int, signal);
    TempHome home;
    SettingsStore(home(u".config/Tidra/settings.json"_s)).setBool(Prefs::checkUpdates.key(), false);
    QProcess tidra;
    tidra.start(qEnvironmentVariable("TIDRA_BINARY"), {});
    QVERIFY(tidra.waitForStarted());
    // The first launch scans in the background and saves the result: by then it is up and running.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(home(u".local/share/Tidra/scan-cache.json"_s)), 120'000);
    ::kill(pid_t(tidra.processId()), signal);
    QVERIFY(tidra.waitForFinished(60'000));
    QCOMPARE(tidra.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tidra.exitCode(), 0);
}

// SIGTERM in the middle of a long clean-up: the item in hand ends, what was removed is recorded
// and no longer listed, and the program ends normally.
void QuitTest::signalDuringCleanupKeepsItsRecord()
{
    Child c;
    const QStringList names = plantItems(c.home);
    c.start(u"clean"_s);
    QVERIFY(c.said("cleaning"));
    // The clean-up has begun to remove: about ten items a second.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(c.home(u"junk"_s)).count() < qsizetype(s_items) + 2, 60'000);
    c.send(SIGTERM);
    QVERIFY(c.ended(60'000));
    QCOMPARE(c.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(c.process.exitCode(), 0);

    QStringList removed, left;
    for (const QString &name : names)
        (QFileInfo::exists(c.home(u"junk/"_s + name)) ? left : removed) << name;
    QVERIFY(!removed.isEmpty());
    QVERIFY(!left.isEmpty());   // it stopped, rather than finishing first

    const QList<HistoryEntry> entries = History::all();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().count, removed.size());
    QStringList recorded;
    for (const HistoryItem &item : *entries.first().items)
        recorded << item.name;
    QCOMPARE(recorded, removed);

    const std::optional<ScanSnapshot> saved = ScanSnapshot::load();
    QVERIFY(saved);
    QStringList listed;
    for (const CleanItem &item : saved->items.value(u"home"_s))
        listed << item.name;
    QCOMPARE(listed, left);
}

// While the first SIGTERM waits for the item in hand, a second one ends the program at once.
void QuitTest::secondSignalEndsAtOnce()
{
    Child c;
    plantItems(c.home);
    c.start(u"hold"_s);
    QVERIFY(c.said("held"));
    c.send(SIGTERM);
    QVERIFY(!c.process.waitForFinished(1000));   // honouring it: waiting for the item in hand
    c.send(SIGTERM);
    QVERIFY(c.ended(30'000));                     // the item would have held it for a minute
    QCOMPARE(c.process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(c.process.exitCode(), int(SIGTERM));
}

// Quitting while the update package arrives from a server that would take a minute: the download
// ends, the program ends long before the server would have finished, and nothing is left behind.
void QuitTest::quitEndsTheDownload()
{
    Child c;
    HttpStub api, files;
    files.body = QByteArray(60'000, 'z');
    files.chunkBytes = 1000;
    files.chunkMs = 1000;
    api.body = R"({"tag_name": "v9.0.0", "assets": [
        {"name": "Tidra-9.0.0.zip", "browser_download_url": ")" + files.base().toUtf8() + R"(/Tidra-9.0.0.zip"},
        {"name": "Tidra-9.0.0.zip.sha256", "browser_download_url": ")" + files.base().toUtf8() + R"(/Tidra-9.0.0.zip.sha256"}]})";
    SettingsStore settings(c.settingsFile());
    settings.setString(Prefs::updateAPIHost.key(), api.base());
    settings.setString(Prefs::updateWebHost.key(), files.base());

    c.start(u"install"_s);
    QVERIFY(c.said("installing"));
    QTRY_VERIFY_WITH_TIMEOUT(files.sent > 0, 60'000);
    c.send(SIGTERM);
    QVERIFY(c.ended(20'000));
    QCOMPARE(c.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(c.process.exitCode(), 0);
    QTRY_COMPARE(files.cutOff, 1);
    QCOMPARE(files.requests.size(), 1);   // the package only, never its checksum
    QCOMPARE(QDir(c.tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

// Docker hangs, ignoring SIGTERM, with a helper of its own: the quit ends the live probe at once
// instead of waiting out its time limit (6 s, then 3 s more to kill it), and nothing of it is left.
void QuitTest::quitEndsHangingProbes()
{
    Child c;
    const QString pids = c.home(u"docker.pids"_s);
    const QString docker = fakeTool(c.home(u"tools"_s), u"/usr/local/bin/docker"_s,
                                    "trap '' TERM\nsleep 300 &\necho $$ $! > '" + pids.toUtf8() + "'\nwhile :; do sleep 0.1; done\n");
    Shell::clearOverrides();   // the child finds it through the seam's folder
    c.start(u"idle"_s, {{u"TIDRA_TOOL_DIR"_s, QFileInfo(docker).path()}});
    QTRY_COMPARE_WITH_TIMEOUT(pidsIn(pids).size(), 2, 60'000);
    QElapsedTimer clock;
    clock.start();
    c.send(SIGTERM);
    QVERIFY(c.ended(60'000));
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(c.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(c.process.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(stillRunning(pids), QList<qint64>(), 5000);
}

// A worktree removal hangs in git, which has started a program of its own (its status, a hook): a
// first quit waits for it, as for any change in hand, and a second one ends the program at once,
// and with it git and what git started.
void QuitTest::forcedQuitEndsWhatToolsStarted()
{
    Child c;
    GitFixture git(c.home);
    git.init(u"proj"_s);
    git.commit(u"proj"_s, u"a.txt"_s);
    git(u"proj"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"wt"_s, c.home(u"trees/wt"_s)});
    QVERIFY(git.ok());
    const QString pids = c.home(u"git.pids"_s);
    // Every other git command is the real one's.
    const QString fake = fakeTool(c.home(u"tools"_s), u"/usr/bin/git"_s,
                                  "for arg; do [ \"$last $arg\" = 'worktree remove' ] && removal=1; last=$arg; done\n"
                                  "[ -n \"$removal\" ] || exec /usr/bin/git \"$@\"\n"
                                  "sleep 300 &\necho $$ $! > '" + pids.toUtf8() + "'\nwhile :; do sleep 0.1; done\n");
    Shell::clearOverrides();   // the child finds it through the seam's folder
    c.start(u"remove"_s, {{u"TIDRA_TOOL_DIR"_s, QFileInfo(fake).path()}});
    QVERIFY(c.said("removing"));
    QTRY_COMPARE_WITH_TIMEOUT(pidsIn(pids).size(), 2, 60'000);
    c.send(SIGTERM);
    QVERIFY(!c.process.waitForFinished(1000));   // a removal in hand is never cut short
    QVERIFY(running(pidsIn(pids).at(0)));
    c.send(SIGTERM);
    QVERIFY(c.ended(30'000));
    QCOMPARE(c.process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(c.process.exitCode(), int(SIGTERM));
    if (!QTest::qWaitFor([&] { return stillRunning(pids).isEmpty(); }, 5000)) {
        const QList<qint64> left = stillRunning(pids);
        for (qint64 pid : left)
            ::kill(pid_t(pid), SIGKILL);
        QCOMPARE(left, QList<qint64>());
    }
}

TIDRA_TEST_MAIN_WITH_CHILD(QuitTest, child)
#include "quittest.moc"
