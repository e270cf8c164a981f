// The tray panel's status content: its lines, the window it opens at the right page, the hub
// loads it starts when shown, and quitting while a clean-up runs.
#include "TempHome.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "app/Monitor.h"
#include "engine/ByteFormat.h"
#include "engine/History.h"
#include "engine/Lang.h"
#include "engine/Prefs.h"
#include "engine/Removal.h"
#include "engine/ScanSnapshot.h"
#include "engine/Shell.h"
#include "hub/HubSnapshot.h"
#include "hub/HubState.h"
#include "hub/SimState.h"
#include "ui/TidraApp.h"
#include "ui/hub/DevPage.h"
#include "ui/kit/Palette.h"
#include "ui/tray/StatusLine.h"
#include "ui/tray/TrayContent.h"
#include "ui/tray/TrayPanel.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace {

// A decimal gigabyte, so 50 * GB is exactly the 50 GB low-disk default: 50,000,000,000 bytes.
constexpr qint64 GB = 1'000'000'000;

// Each test gets its own temporary home and its own app state, hub, monitor and history. The disk
// figure and the update answer are read through lambdas, so a test changes them by assigning to
// `free` or `release`.
struct Fixture {
    TempHome home;
    // The disk lambda reads this each time the state refreshes the disk. A test sets it and then
    // calls refreshDisk before it builds any content.
    qint64 free = 120 * GB;
    // When empty, an update check answers "up to date". When set, the next checkUpdates finds this
    // release.
    std::optional<UpdateInfo> release;
    AppState state{[this] { return std::optional(DiskFigures{500 * GB, free}); }};
    HubState hub{nullptr, 0};
    SimState sims;
    Monitor monitor{state, {[](const QString &, const QString &) {},
                            [this] { return release ? UpdateResult::available(*release) : UpdateResult::upToDate(); }}};
    HistoryLog history;
    PageEnv env{state, hub, sims, monitor, history};

    // The paths are created inside the temporary home. For example, {"wt/a/"} makes the folder
    // that a cached worktree needs in order to be kept.
    explicit Fixture(const QStringList &tree = {})
        : home(tree)
    {
        state.start();
    }
    // Waits up to 60 s for any worktree or app load that showing a panel started, so no load is
    // still running when the fixture's members are destroyed.
    ~Fixture() { QTRY_VERIFY_WITH_TIMEOUT(!hub.loadingWT() && !hub.loadingApps(), 60000); }
};

// Keeps only each line's text, in order, so a whole panel can be checked against one list.
QStringList texts(const QList<TrayContent::Line> &lines)
{
    QStringList out;
    for (const TrayContent::Line &l : lines)
        out << l.text;
    return out;
}

// A worktree the hub knows from its cache (its folder must exist to be kept).
WorktreeInfo worktree(const TempHome &home, const QString &name, bool dirty)
{
    // The fields are set so that the tray counts a dirty worktree as needing attention and a
    // clean, merged one as removable.
    WorktreeInfo wt;
    wt.repoName = u"kedai"_s;
    wt.repoPath = home(u"kedai"_s);
    wt.path = home(u"wt/"_s + name);
    wt.name = name;
    wt.branch = name;
    wt.valid = true;
    // Dirty is a count of changes: 2 for a dirty worktree, 0 for a clean one.
    wt.dirty = dirty ? 2 : 0;
    wt.merged = true;
    return wt;
}

}

class TrayPanelTest : public QObject
{
    Q_OBJECT
private slots:
    void lines();
    void lowDiskColour_data();
    void lowDiskColour();
    void lineOpensTheWindowAtItsPage_data();
    void lineOpensTheWindowAtItsPage();
    void showingStartsTheLoadsOnce();
    void followsTheLanguage();
    void quitDuringCleanupKeepsItsRecord_data();
    void quitDuringCleanupKeepsItsRecord();
};

void TrayPanelTest::lines()
{
    Fixture f;
    TrayContent content(f.env, {});
    // Nothing known yet: Docker (missing or stopped alike) does not run, no worktrees scanned,
    // no update: five lines.
    QCOMPARE(texts(content.lines()), (QStringList{formatBytes(120 * GB) + u" kosong"_s, u"Docker tak berjalan"_s,
                                                  u"Worktree belum di-scan"_s, u"0 app dijejak"_s, u"0 simulator hidup"_s}));
    for (const TrayContent::Line &l : content.lines())
        QCOMPARE(l.color, std::nullopt);
    // The settings line is built up front but stays hidden until the monitor reports a release.
    QVERIFY(content.line(Selection::Settings)->isHidden());

    // An update found by the monitor adds its line, in the ok colour, opening the settings.
    f.release = UpdateInfo{u"9.9.0"_s, u"v9.9.0"_s, {}, {}, {}, {}, {}};
    QSignalSpy update(&f.monitor, &Monitor::updateChanged);
    f.monitor.checkUpdates();
    QVERIFY(update.wait(30000));
    QCOMPARE(content.lines().size(), 6);
    QCOMPARE(content.lines().last(),
             (TrayContent::Line{Selection::Settings, u"arrow.down.circle"_s, u"Tidra 9.9.0 tersedia"_s, Palette::okColor}));
    // The line widget catches up after the list does, so this is polled.
    QTRY_VERIFY(!content.line(Selection::Settings)->isHidden());
    QCOMPARE(content.line(Selection::Settings)->source(), u"Tidra 9.9.0 tersedia"_s);

    // Worktrees needing attention colour their line.
    Fixture g({u"wt/a/"_s, u"wt/b/"_s, u"wt/c/"_s});
    // The snapshot is saved before a new HubState is built, so that hub reads it from the cache.
    // The fixture's hub was built before the save and holds no worktrees. With a dirty, b and c
    // clean, the line reads "1 worktree perlu perhatian, 2 boleh dibuang".
    HubSnapshot{QDateTime::currentDateTimeUtc(), {worktree(g.home, u"a"_s, true), worktree(g.home, u"b"_s, false),
                                                   worktree(g.home, u"c"_s, false)}, {}}.save();
    HubState hub(nullptr, 0);
    PageEnv env{g.state, hub, g.sims, g.monitor, g.history};
    TrayContent withWorktrees(env, {});
    // Index 2 is the worktree line, after the disk line and the Docker line.
    const TrayContent::Line line = withWorktrees.lines().at(2);
    QCOMPARE(line.text, u"1 worktree perlu perhatian, 2 boleh dibuang"_s);
    QCOMPARE(line.color, Palette::warnColor);
}

void TrayPanelTest::lowDiskColour_data()
{
    // With 0 the preference is left unset, so the default of 50 GB applies.
    QTest::addColumn<qint64>("setting");   // 0: not stored (50 GB)
    QTest::addColumn<qint64>("free");
    QTest::addColumn<bool>("red");
    // These two rows pin the boundary. Exactly 50,000,000,000 bytes free is not red, while
    // 49,999,999,999 is, so red means strictly below the threshold.
    QTest::newRow("absent, exactly 50 GB") << qint64(0) << 50 * GB << false;
    QTest::newRow("absent, a byte under") << qint64(0) << 50 * GB - 1 << true;
    QTest::newRow("20 GB, a byte under") << qint64(20) << 20 * GB - 1 << true;
    // 30 GB would be red against the 50 GB default. It stays uncoloured only because the stored 20
    // GB replaces the default.
    QTest::newRow("20 GB, 30 free") << qint64(20) << 30 * GB << false;
}

void TrayPanelTest::lowDiskColour()
{
    QFETCH(qint64, setting);
    QFETCH(qint64, free);
    QFETCH(bool, red);
    Fixture f;
    if (setting > 0)
        Prefs::set(Prefs::lowDiskGB, setting);
    f.free = free;
    // Rereads the disk lambda, so the new `free` reaches the state before the content is built.
    f.state.refreshDisk();
    TrayContent content(f.env, {});
    const TrayContent::Line line = content.lines().first();
    QCOMPARE(line.text, formatBytes(free) + u" kosong"_s);
    QCOMPARE(line.color, red ? std::optional(Palette::badColor) : std::nullopt);
    // The overview line's widget takes its colour after the line list, so this is polled.
    QTRY_COMPARE(content.line(Selection::Overview)->color(), line.color);
}

void TrayPanelTest::lineOpensTheWindowAtItsPage_data()
{
    // Whether TidraApp is built with a tray. The panel is opened and used in both cases.
    QTest::addColumn<bool>("tray");
    QTest::newRow("with a tray") << true;
    QTest::newRow("without a tray") << false;
}

void TrayPanelTest::lineOpensTheWindowAtItsPage()
{
    QFETCH(bool, tray);
    Fixture f;
    TidraApp app({u"tidra"_s}, f.env, tray);
    QVERIFY(!app.window().isVisible());   // closed: only the panel is left

    app.tray().togglePanel();
    QWidget *panel = app.tray().panel();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->width(), TrayContent::panelWidth);
    // The Docker line carries the name "line-dev". Clicking it selects the Dev page.
    auto *docker = panel->findChild<StatusLine *>(u"line-dev"_s);
    QVERIFY(docker);
    QTest::mouseClick(docker, Qt::LeftButton);
    QCOMPARE(f.state.selection(), (Selection{Selection::Dev, {}}));
    QVERIFY(QTest::qWaitForWindowExposed(&app.window()));
    QTRY_VERIFY(qobject_cast<DevPage *>(app.window().page()));
    QVERIFY(QTest::qWaitForWindowActive(&app.window()));
    // The panel hides once the window has been opened at the chosen page.
    QVERIFY(!panel->isVisible());

    // "Buka Tidra" opens the overview.
    app.tray().togglePanel();
    panel->findChild<QPushButton *>(u"openButton"_s)->click();
    // A default Selection is the overview.
    QCOMPARE(f.state.selection(), Selection{});
    QVERIFY(app.window().isVisible());
}

void TrayPanelTest::showingStartsTheLoadsOnce()
{
    {
        Fixture f;
        TrayPanel tray(f.env, {}, false);
        QSignalSpy loads(&f.hub, &HubState::loadingChanged);
        tray.togglePanel();
        QVERIFY(f.hub.loadingWT());
        QVERIFY(f.hub.loadingApps());
        // Showing the panel starts both loads, the worktrees and the apps, and each start emits
        // loadingChanged once.
        QCOMPARE(loads.count(), 2);
        // Shown again before the load has landed: nothing new starts.
        tray.hidePanel();
        tray.togglePanel();
        // Both loads are still running, so the count stays at 2 and no new load starts.
        QCOMPARE(loads.count(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!f.hub.loadingWT() && !f.hub.loadingApps(), 60000);
        // Still no worktrees once it landed: the next showing looks again.
        tray.hidePanel();
        loads.clear();
        tray.togglePanel();
        // The hub still has no worktrees after the loads landed, so this showing starts a fresh
        // worktree load.
        QVERIFY(f.hub.loadingWT());
    }
    // A hub that holds worktrees is shown as it is.
    Fixture f({u"wt/a/"_s});
    // Saved before the HubState below is built, so that hub starts out holding the cached
    // worktree.
    HubSnapshot{QDateTime::currentDateTimeUtc(), {worktree(f.home, u"a"_s, false)}, {}}.save();
    HubState hub(nullptr, 0);
    QCOMPARE(hub.worktrees().size(), 1);
    PageEnv env{f.state, hub, f.sims, f.monitor, f.history};
    TrayPanel tray(env, {}, false);
    QSignalSpy loads(&hub, &HubState::loadingChanged);
    tray.togglePanel();
    QVERIFY(tray.panel()->isVisible());
    // No load starts, because the hub already holds worktrees.
    QCOMPARE(loads.count(), 0);

    // "Scan semula" loads whatever the hub holds.
    tray.panel()->findChild<QPushButton *>(u"rescanButton"_s)->click();
    QVERIFY(hub.loadingWT() && hub.loadingApps());
    QTRY_VERIFY_WITH_TIMEOUT(!hub.loadingWT() && !hub.loadingApps(), 60000);
}

void TrayPanelTest::followsTheLanguage()
{
    Fixture f;
    TrayContent content(f.env, {});
    // Switches the language for this run only. The lines retranslate in place, which is why the
    // first check polls.
    Lang::shared().setCodeForRun(u"en"_s);
    QTRY_COMPARE(content.line(Selection::Worktrees)->text(), u"Worktrees not scanned yet"_s);
    QCOMPARE(content.line(Selection::Builds)->text(), u"0 apps tracked"_s);
    QCOMPARE(content.findChild<QPushButton *>(u"quitButton"_s)->text(), u"Quit"_s);
}

void TrayPanelTest::quitDuringCleanupKeepsItsRecord_data()
{
    // Also decides whether the app has a tray. Without one, the window must be open so that
    // closing it quits.
    QTest::addColumn<bool>("fromPanel");   // else: closing the only window, without a tray
    QTest::newRow("Keluar in the panel") << true;
    QTest::newRow("closing the window") << false;
}

void TrayPanelTest::quitDuringCleanupKeepsItsRecord()
{
    QFETCH(bool, fromPanel);
    // Three items from the last scan; removing the first one waits until the quit is asked for.
    TempHome home({u"a/x"_s, u"b/x"_s, u"c/x"_s});
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc();
    QList<CleanItem> items;
    for (const QString &name : {u"a"_s, u"b"_s, u"c"_s}) {
        CleanItem item;
        item.name = name;
        item.path = home(name);
        // Every item is 100 bytes, safe, selected and set to be deleted, so a clean takes all
        // three unless it is stopped.
        item.size = 100;
        item.safety = Safety::Safe;
        item.selected = true;
        item.action = CleanAction::del();
        items << item;
    }
    snap.items.insert(u"home"_s, items);
    snap.save();
    Shell::setOverride(u"/usr/bin/xcrun"_s, home(u"missing/xcrun"_s));

    // The hook sets `entered` when a removal is held and spins until `release` is set. It spins
    // while the event loop keeps running, so it runs on another thread, and both flags are atomic.
    std::atomic<bool> entered = false, release = false;
    AppState state([] { return std::optional(DiskFigures{500 * GB, 100 * GB}); });
    state.start();
    HubState hub(nullptr, 0);
    SimState sims;
    Monitor monitor(state, {[](const QString &, const QString &) {}, [] { return UpdateResult::upToDate(); }});
    HistoryLog history;
    const PageEnv env{state, hub, sims, monitor, history};
    TidraApp app({u"tidra"_s}, env, fromPanel);
    // However the test ends, the held removal goes on before the state waits for it.
    const auto unblock = qScopeGuard([&] { release = true; });
    // Returning no message lets the removal go ahead. The first item is held until `release` is
    // set, and once it is set any later item passes at once.
    Removal::setFailHook([&](const QString &) -> std::optional<QString> {
        entered = true;
        while (!release)
            QThread::msleep(10);
        return std::nullopt;
    });
    if (!fromPanel) {
        app.openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&app.window()));
    }
    state.requestClean(std::nullopt);
    state.confirmClean(false);
    QVERIFY(state.cleaning());
    // Waits until the worker is held inside the hook on the first item, "a".
    QTRY_VERIFY(entered);

    // Quit from inside the running application; the first item finishes only afterwards.
    QTimer::singleShot(0, &app, [&] {
        if (fromPanel) {
            app.tray().togglePanel();
            app.tray().panel()->findChild<QPushButton *>(u"quitButton"_s)->click();
        } else {
            app.window().close();
        }
        // The item is let go 50 ms after the quit was asked for, so the quit is already pending
        // while "a" is still in hand.
        QTimer::singleShot(50, [&] { release = true; });
    });
    // Exit code 2 makes the comparison below fail instead of hanging.
    QTimer::singleShot(60000, qApp, [] { QCoreApplication::exit(2); });   // never hang the suite
    // Exec returns 0 only if the application ended on its own, after the clean-up.
    QCOMPARE(QApplication::exec(), 0);

    // The application ended only once the clean-up had stopped after its item in hand and
    // written down what it did.
    QVERIFY(!state.cleaning());
    // Only "a" was removed. The clean stopped before "b" and "c".
    QVERIFY(!QFileInfo::exists(home(u"a"_s)));
    QVERIFY(QFileInfo::exists(home(u"b"_s)));
    QVERIFY(QFileInfo::exists(home(u"c"_s)));
    const QList<HistoryEntry> entries = History::all();
    // One history entry, covering the single item that was removed.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().count, 1);
    QCOMPARE(entries.first().items->first().name, u"a"_s);
    const std::optional<ScanSnapshot> saved = ScanSnapshot::load();
    QVERIFY(saved);
    // The saved scan keeps the two items that were not removed.
    QCOMPARE(saved->items.value(u"home"_s).size(), 2);
    QVERIFY(app.quitPending());
    // Waits up to 60 s for any hub loads before the local state is destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(!hub.loadingWT() && !hub.loadingApps(), 60000);
}

TIDRA_TEST_MAIN(TrayPanelTest)
#include "traypaneltest.moc"
