// The application object: the launch plan, the launch work each time the window is shown, the
// tray panel, and the built program starting its window.
#include "TempHome.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "app/Monitor.h"
#include "engine/Clock.h"
#include "engine/Prefs.h"
#include "hub/HubState.h"
#include "hub/SimState.h"
#include "ui/TidraApp.h"
#include "ui/tray/TrayPanel.h"
#include "ui/window/MainWindow.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

struct States {
    TempHome home;
    AppState state;
    HubState hub{nullptr, 0};
    SimState sims;
    // The monitor's first tick must not reach the network or the desktop.
    Monitor monitor{state, {[](const QString &, const QString &) {}, [] { return UpdateResult{}; }}};
    HistoryLog history;
    PageEnv env{state, hub, sims, monitor, history};

    States() { state.start(); }
    ~States()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!state.scanning(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!hub.loadingWT() && !hub.loadingApps(), 60000);
    }
};

void reopen(TidraApp &app)
{
    app.window().close();
    QVERIFY(!app.window().isVisible());
    app.openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&app.window()));
}

}

class LaunchTest : public QObject
{
    Q_OBJECT
private slots:
    void plan_data();
    void plan();
    void shotTakesOver();
    void rescanRuleOnEveryShow();
    void trayKeepsTheApplication();
    void unreadableSettingsSurviveTheStart();
    void builtProgramOpensTheWindow_data();
    void builtProgramOpensTheWindow();
};

void LaunchTest::plan_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<double>("age");   // negative: no scan result
    QTest::addColumn<QString>("shot");   // empty: no tour
    QTest::addColumn<bool>("rescan");
    QTest::addColumn<bool>("monitor");
    const QString tidra = u"/usr/bin/tidra"_s;
    QTest::newRow("first run") << QStringList{tidra} << -1.0 << QString() << true << true;
    QTest::newRow("fresh scan") << QStringList{tidra} << 12.0 << QString() << false << true;
    QTest::newRow("just under the limit") << QStringList{tidra} << 1799.9 << QString() << false << true;
    QTest::newRow("at the limit") << QStringList{tidra} << 1800.0 << QString() << true << true;
    QTest::newRow("tour") << QStringList{tidra, u"--shot"_s, u"/tmp/x"_s} << -1.0 << u"/tmp/x"_s << false << false;
    QTest::newRow("tour after other options") << QStringList{tidra, u"--lang"_s, u"en"_s, u"--shot"_s, u"a"_s} << 5000.0
                                              << u"a"_s << false << false;
    QTest::newRow("first --shot counts") << QStringList{tidra, u"--shot"_s, u"a"_s, u"--shot"_s, u"b"_s} << 1.0 << u"a"_s
                                         << false << false;
    QTest::newRow("folder taken verbatim") << QStringList{tidra, u"--shot"_s, u"--lang"_s} << 1.0 << u"--lang"_s << false
                                           << false;
    QTest::newRow("--shot last: ignored") << QStringList{tidra, u"--shot"_s} << 1800.0 << QString() << true << true;
    QTest::newRow("whole argument only") << QStringList{tidra, u"--shot=x"_s, u"y"_s} << 10.0 << QString() << false << true;
}

void LaunchTest::plan()
{
    QFETCH(QStringList, args);
    QFETCH(double, age);
    QFETCH(QString, shot);
    QFETCH(bool, rescan);
    QFETCH(bool, monitor);
    const LaunchPlan p = TidraApp::plan(args, age < 0 ? std::nullopt : std::optional(age));
    QCOMPARE(p.shotFolder.value_or(QString()), shot);
    QCOMPARE(p.shotFolder.has_value(), !shot.isEmpty());
    QCOMPARE(p.rescan, rescan);
    QCOMPARE(p.startMonitor, monitor);
}

void LaunchTest::shotTakesOver()
{
    States s;
    QStringList folders;
    TidraApp::setShotHook([&](const QString &folder, const PageEnv &env) {
        QCOMPARE(&env.state, &s.state);
        folders << folder;
    });
    TidraApp app({u"tidra"_s, u"--shot"_s, u"/tmp/x"_s}, s.env, false);
    QSignalSpy hubLoads(&s.hub, &HubState::loadingChanged);
    app.openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&app.window()));
    QCOMPARE(folders, QStringList{u"/tmp/x"_s});
    QVERIFY(hubLoads.count() >= 2);   // the hub loads before the tour takes over
    QVERIFY(!s.state.scanning());
    QVERIFY(!s.monitor.running());

    reopen(app);   // every appearance starts the tour again
    QCOMPARE(folders, (QStringList{u"/tmp/x"_s, u"/tmp/x"_s}));
    QVERIFY(!s.monitor.running());
}

void LaunchTest::rescanRuleOnEveryShow()
{
    States s;
    TidraApp app({u"tidra"_s}, s.env, false);
    QSignalSpy hubLoads(&s.hub, &HubState::loadingChanged);
    // Counted as they start: the scan of a nearly empty home may be over by the time the window
    // has been shown.
    int scans = 0;
    connect(&s.state, &AppState::scanningChanged, this, [&] { scans += s.state.scanning() ? 1 : 0; });
    app.openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&app.window()));
    // No scan result yet: a background scan at once, and the monitor.
    QCOMPARE(scans, 1);
    QVERIFY(s.monitor.running());
    QVERIFY(hubLoads.count() >= 2);   // worktrees and apps
    QTRY_VERIFY_WITH_TIMEOUT(!s.state.scanning(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!s.hub.loadingWT() && !s.hub.loadingApps(), 60000);

    // Reopened with a fresh result: no scan; the window's content starts over.
    const QPointer<QWidget> page = app.window().page();
    reopen(app);
    QCOMPARE(scans, 1);
    QTRY_VERIFY(page.isNull() && app.window().page());

    // Reopened once the result is 1800 seconds old: a background scan again.
    Clock::set(QDateTime::currentDateTimeUtc().addSecs(1801));
    reopen(app);
    QCOMPARE(scans, 2);
    QVERIFY(s.monitor.running());
}

void LaunchTest::trayKeepsTheApplication()
{
    States s;
    {
        TidraApp app({u"tidra"_s}, s.env, false);
        QVERIFY(!app.tray().hasIcon());
        QVERIFY(QGuiApplication::quitOnLastWindowClosed());   // the window is the only way in
    }
    TidraApp app({u"tidra"_s}, s.env, true);
    QVERIFY(app.tray().hasIcon());
    QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
    app.openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&app.window()));
    app.window().close();
    QVERIFY(!app.window().isVisible());

    // The panel opens from the tray while the window is closed, and brings the window back.
    app.tray().togglePanel();
    QWidget *panel = app.tray().panel();
    QVERIFY(panel->isVisible());
    QVERIFY(panel->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(panel->width(), 330);
    auto *open = panel->findChild<QPushButton *>(u"openButton"_s);
    QVERIFY(open);
    open->click();
    QVERIFY(!panel->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&app.window()));
}

// The user's settings file cut short: the window starts on an empty store, sets the file aside
// and says so once, naming where it went, before the update check records its time in a new file.
void LaunchTest::unreadableSettingsSurviveTheStart()
{
    States s;
    const QByteArray cut = "{\n    \"tidra.exclusions\": [\n        \"/home/ana/keep\",\n        \"/home/ana/thesis\"\n"
                           "    ],\n    \"tidra.checkUpd";
    s.home.write(u".config/Tidra/settings.json"_s, cut);
    Prefs::setDefaults(&SettingsStore::standard());   // the store the program itself uses
    QVERIFY(!Prefs::get(Prefs::lastUpdateCheck));

    TidraApp app({u"tidra"_s}, s.env, false);
    app.openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&app.window()));
    QTRY_VERIFY_WITH_TIMEOUT(Prefs::get(Prefs::lastUpdateCheck).has_value(), 30000);

    const QDir folder(s.home(u".config/Tidra"_s));
    const QStringList aside = folder.entryList({u"settings.unreadable-*.json"_s}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    auto notices = [&] { return app.window().findChildren<QMessageBox *>(u"settingsNotice"_s); };
    QCOMPARE(notices().size(), 1);
    QVERIFY(notices().first()->isVisible());
    QVERIFY2(notices().first()->informativeText().contains(folder.filePath(aside.first())),
             qPrintable(notices().first()->informativeText()));
    notices().first()->accept();
    QTRY_COMPARE(notices().size(), 0);
    reopen(app);   // the launch work runs again: once said is enough
    QCOMPARE(notices().size(), 0);

    QFile kept(folder.filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QByteArray keptBytes = kept.readAll();
    QCOMPARE(keptBytes, cut);
    const QByteArray upToList = keptBytes.left(keptBytes.lastIndexOf(']') + 1) + "}";
    QCOMPARE(QJsonDocument::fromJson(upToList).object().value(u"tidra.exclusions"_s).toArray().toVariantList(),
             (QVariantList{u"/home/ana/keep"_s, u"/home/ana/thesis"_s}));
    QVERIFY(SettingsStore(folder.filePath(u"settings.json"_s)).dateValue(Prefs::lastUpdateCheck.key()));
}

void LaunchTest::builtProgramOpensTheWindow_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no option") << QStringList{};
    QTest::newRow("unknown options") << QStringList{u"--scan=1"_s, u"--lang"_s, u"en"_s, u"--CHECK-UPDATE"_s};
}

void LaunchTest::builtProgramOpensTheWindow()
{
    QFETCH(QStringList, args);
    TempHome home;   // the child inherits the scratch home
    SettingsStore(home(u".config/Tidra/settings.json"_s)).setBool(Prefs::checkUpdates.key(), false);
    QProcess tidra;
    tidra.start(qEnvironmentVariable("TIDRA_BINARY"), args);
    QVERIFY(tidra.waitForStarted());
    // A window application stays up until it is told to quit, and prints nothing.
    QVERIFY(!tidra.waitForFinished(3000));
    QCOMPARE(tidra.state(), QProcess::Running);
    QCOMPARE(tidra.readAllStandardOutput(), QByteArray());
    tidra.kill();
    QVERIFY(tidra.waitForFinished(10000));
}

TIDRA_TEST_MAIN(LaunchTest)
#include "launchtest.moc"
