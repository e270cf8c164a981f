/*
 * Tests the window's sidebar: each test writes its inputs first (a scan snapshot, a hub snapshot,
 * a history record, the size cache or a fake xcrun script) and then builds a Fixture, whose
 * AppState, hub, simulator state, monitor and history all feed one Sidebar. The checks read the
 * rows' trailing figures and selection, the update notice, the disk box, hover fills and the
 * keyboard walk through the rows. Order matters: the Fixture starts the state and reloads history
 * in its constructor, so anything written later is only seen after a refresh. Expected texts are
 * Malay unless a test switches the language code.
 */
#include "TempHome.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "app/Monitor.h"
#include "engine/ByteFormat.h"
#include "engine/History.h"
#include "engine/Lang.h"
#include "engine/ScanSnapshot.h"
#include "engine/Shell.h"
#include "engine/SizeCache.h"
#include "hub/HubSnapshot.h"
#include "hub/HubState.h"
#include "hub/SimState.h"
#include "ui/Pages.h"
#include "ui/window/DiskBox.h"
#include "ui/window/Sidebar.h"
#include "ui/window/SidebarRow.h"
#include "ui/window/UpdateNotice.h"

#include <QApplication>
#include <QEnterEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {
// Decimal gigabytes, so 500 * GB is 500,000,000,000 bytes, the same figures that formatBytes and
// the disk box receive.
constexpr qint64 GB = 1'000'000'000;

// The fixed rows are picked by kind alone, with an empty category id; category rows use
// Selection::category instead.
const Selection kOverview{Selection::Overview, {}};
const Selection kWorktrees{Selection::Worktrees, {}};
const Selection kBuilds{Selection::Builds, {}};
const Selection kDev{Selection::Dev, {}};
const Selection kSimulators{Selection::Simulators, {}};
const Selection kHistory{Selection::History, {}};
const Selection kSettings{Selection::Settings, {}};

// Makes the worktree's folder so its path exists. A worktree counts toward the row's attention
// figure when it is invalid or has dirty or unpushed counts above zero, as the hub and English
// tests trace.
WorktreeInfo worktree(const TempHome &home, const QString &name, bool valid, qint64 dirty, qint64 unpushed)
{
    home.make({name + u'/'});
    WorktreeInfo wt;
    wt.path = home(name);
    wt.name = name;
    wt.repoName = u"r"_s;
    wt.repoPath = home(u"r"_s);
    wt.valid = valid;
    wt.dirty = dirty;
    wt.unpushed = unpushed;
    return wt;
}

// The app's folder is never created; only the count of apps shows, so one app reads "1 app".
BuildApp app(const QString &name)
{
    BuildApp a;
    a.name = name;
    a.dir = u"/apps/"_s + name;
    a.kind = u"Expo"_s;
    return a;
}

// xcrun as far as the hub's live status and the simulator listing ask: `booted` devices running,
// the device list of the fixtures (or none), no runtimes.
void fakeXcrun(const TempHome &home, int booted, bool devices, const QByteArray &deviceFile = "devices.json")
{
    // The case matches on all arguments joined by spaces. The booted branch prints one line per
    // running device: with booted = 2 it prints "iPhone 0 (ID) (Booted)" and "iPhone 1 (ID)
    // (Booted)", which the Dev row reads as "2 sim hidup".
    QByteArray script = "case \"$*\" in\n"
                        "  \"simctl list devices booted\") i=0; while [ $i -lt " + QByteArray::number(booted)
        + " ]; do echo \"    iPhone $i (ID) (Booted)\"; i=$((i+1)); done ;;\n";
    // With devices, the lists come from the fixture files; without them, empty JSON, which the
    // simulator state loads as zero devices.
    if (devices)
        script += "  \"simctl list devices -j\") cat '" TIDRA_FIXTURES "/sims/" + deviceFile + "' ;;\n"
                  "  \"simctl list runtimes -j\") cat '" TIDRA_FIXTURES "/sims/runtimes.json' ;;\n";
    else
        script += "  \"simctl list devices -j\") echo '{\"devices\":{}}' ;;\n"
                  "  \"simctl list runtimes -j\") echo '{\"runtimes\":[]}' ;;\n";
    // The runtime image listing follows the same switch: a fixture file, or an empty object.
    script += devices ? "  \"simctl runtime list -j\") cat '" TIDRA_FIXTURES "/sims/runtime-images.json' ;;\n"
                      : "  \"simctl runtime list -j\") echo '{}' ;;\n";
    // Any other xcrun command succeeds with no output.
    script += "  *) exit 0 ;;\n"
              "esac\n";
    fakeTool(home(u"bin"_s), u"/usr/bin/xcrun"_s, script);
}

// Members are built in declaration order, so disk comes before the state that reads it, release
// before the monitor that calls it, and the sidebar last, as it takes references to all the
// others.
struct Fixture {
    // Read by the state's lambda on each request, so a test can change it and then call
    // refreshDisk to feed new figures.
    std::optional<DiskFigures> disk = DiskFigures{500 * GB, 120 * GB};
    AppState state{[this] { return disk; }};
    HubState hub{nullptr, 0};
    SimState sims;
    // Called through the monitor's lambda at check time, so a test can swap it between two checks.
    std::function<UpdateResult()> release = [] { return UpdateResult::upToDate(); };
    Monitor monitor{state, {[](const QString &, const QString &) {}, [this] { return release(); }}};
    HistoryLog history;
    Sidebar sidebar{PageEnv{state, hub, sims, monitor, history}};

    Fixture()
    {
        state.start();
        // Waits for the history to load so the History row's figure already counts the records
        // written before the Fixture.
        history.reload();
        QTRY_VERIFY(history.loaded());
        // The fixed width and a tall column; tabBringsTheRowIntoView shrinks it to make the list
        // scroll.
        sidebar.resize(Sidebar::fixedWidth, 1000);
        settle();
    }
    SidebarRow *row(const Selection &s) const { return sidebar.row(s); }
    std::optional<QString> trailing(const Selection &s) const { return sidebar.row(s)->trailing(); }
    /// Lets every queued refresh run.
    void settle() { QTest::qWait(30); }
    // Waits up to ten seconds for the sidebar's refreshed signal, for changes that arrive after
    // the fixed settle time.
    void settleUntilRefreshed()
    {
        QSignalSpy spy(&sidebar, &Sidebar::refreshed);
        QVERIFY(spy.wait(10000));
    }
};

}

class SidebarTest : public QObject
{
    Q_OBJECT
private slots:
    void emptyHubShowsBareRows();
    void hubFigures();
    void simulatorFigure();
    void simulatorFigureWithADeviceNeverMeasured();
    void categoryRows();
    void historyFollowsCleanUps();
    void rowsSelectTheirPage_data();
    void rowsSelectTheirPage();
    void updateNotice();
    void diskBox();
    void hoverOnlyOnUnselectedRows();
    void english();
    void tabGoesDownTheColumn();
    void tabBringsTheRowIntoView();
};

// An empty home and no hub data: no row shows a figure, the notice stays hidden and the overview
// starts selected.
void SidebarTest::emptyHubShowsBareRows()
{
    TempHome home;
    Fixture f;
    for (const Selection &s : {kOverview, kWorktrees, kBuilds, kDev, kSimulators, kHistory, kSettings})
        QVERIFY2(!f.trailing(s), qPrintable(f.row(s)->title()));
    for (const CleanCategory &c : f.state.categories())
        QVERIFY(!f.trailing(Selection::category(c.id)));
    QVERIFY(f.sidebar.findChild<UpdateNotice *>()->isHidden());
    QVERIFY(f.row(kOverview)->selected());
}

void SidebarTest::hubFigures()
{
    TempHome home;
    // Three worktrees: "broken" is invalid and "dirty" has 3 changed files, "settled" neither,
    // which gives "2 perhatian"; the one app gives "1 app".
    HubSnapshot{QDateTime::currentDateTimeUtc(),
                {worktree(home, u"broken"_s, false, 0, 0), worktree(home, u"dirty"_s, true, 3, 0),
                 worktree(home, u"settled"_s, true, 0, 0)},
                {app(u"Kedai"_s)}}.save();
    fakeXcrun(home, 2, false);
    Fixture f;
    QCOMPARE(f.trailing(kWorktrees), u"2 perhatian"_s);
    QCOMPARE(f.trailing(kBuilds), u"1 app"_s);
    // No live status has been asked for yet, so the Dev row stays bare even though two devices are
    // booted.
    QVERIFY(!f.trailing(kDev));

    // The live status arrives later and the row follows it.
    f.hub.refreshLive();
    QTRY_COMPARE(f.trailing(kDev), std::optional(u"2 sim hidup"_s));
    // Zero booted devices leaves the Dev row bare rather than showing "0 sim hidup".
    fakeXcrun(home, 0, false);
    f.hub.refreshLive();
    QTRY_VERIFY(!f.trailing(kDev));
}

void SidebarTest::simulatorFigure()
{
    TempHome home;
    fakeXcrun(home, 0, false);
    {
        Fixture f;
        QVERIFY(!f.trailing(kSimulators));   // never loaded: bare
        f.sims.refresh();
        QTRY_VERIFY(f.sims.loaded());
        // Loaded without devices: no sizes can be ready, so it counts devices.
        QTRY_COMPARE(f.trailing(kSimulators), std::optional(u"0 peranti"_s));
    }
    fakeXcrun(home, 0, true);
    Fixture f;
    f.sims.refresh();
    QTRY_VERIFY_WITH_TIMEOUT(f.sims.loaded() && !f.sims.sizing() && !f.sims.loading(), 30000);
    // Every device measured: the figure is what devices and runtimes take together.
    SizeMap sizes;
    // Each device's data folder is put in the size cache at 2 GB before loadSizes, so every device
    // counts as measured.
    for (const SimDevice &d : f.sims.devices())
        sizes.insert(SimState::dataFolder(d.udid), 2 * GB);
    SizeCache::put(sizes);
    f.sims.loadSizes();
    QTRY_VERIFY_WITH_TIMEOUT(f.sims.sizesReady() && !f.sims.sizing(), 30000);
    QVERIFY(f.sims.runtimesSize() > 0);
    QTRY_COMPARE(f.trailing(kSimulators), std::optional(formatBytes(f.sims.devicesSize() + f.sims.runtimesSize())));
}

// A device whose identifier is no UUID is never measured; the figure is a size all the same.
void SidebarTest::simulatorFigureWithADeviceNeverMeasured()
{
    TempHome home;
    fakeXcrun(home, 0, true, "devices-forged.json");
    // Only two of the three devices have cache entries, 2 GB and 1 GB; the figure is 3 GB plus the
    // runtimes, and value_or turns a bare row into an empty string that fails the comparison.
    SizeCache::put({{SimState::dataFolder(u"1C0A1E10-0000-4000-8000-000000000001"_s), 2 * GB},
                    {SimState::dataFolder(u"1C0A1E10-0000-4000-8000-000000000002"_s), 1 * GB}});
    Fixture f;
    f.sims.refresh();
    QTRY_VERIFY_WITH_TIMEOUT(f.sims.loaded() && !f.sims.sizing() && !f.sims.loading(), 30000);
    QCOMPARE(f.sims.devices().size(), 3);
    QTRY_COMPARE(f.trailing(kSimulators).value_or(QString()), formatBytes(3 * GB + f.sims.runtimesSize()));
}

void SidebarTest::categoryRows()
{
    // Two real folders: "a" with 3 GB as a plain item, and "b" as the same item locked.
    TempHome home({u"a"_s, u"b"_s});
    CleanItem a;
    a.name = u"a"_s;
    a.path = home(u"a"_s);
    a.size = 3 * GB;
    CleanItem locked = a;
    locked.path = home(u"b"_s);
    locked.safety = Safety::Locked;
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc();
    snap.items.insert(u"system"_s, {a});
    snap.items.insert(u"xcode"_s, {locked});   // scanned, nothing removable
    snap.save();
    Fixture f;
    QCOMPARE(f.trailing(Selection::category(u"system"_s)), std::optional(formatBytes(3 * GB)));
    QVERIFY(!f.trailing(Selection::category(u"xcode"_s)));
    // "big" has no entry in the snapshot at all, and its row is bare like that of "xcode".
    QVERIFY(!f.trailing(Selection::category(u"big"_s)));
    // Rows follow the catalogue, titled and iconed by it.
    QCOMPARE(f.row(Selection::category(u"system"_s))->title(), u"Sampah sistem"_s);
    QCOMPARE(f.row(Selection::category(u"system"_s))->icon(), u"trash.fill"_s);

    // Excluding the only removable item leaves nothing to show, and the row goes bare once the
    // state has refreshed.
    f.state.exclude(home(u"a"_s));
    f.settleUntilRefreshed();
    QVERIFY(!f.trailing(Selection::category(u"system"_s)));
}

void SidebarTest::historyFollowsCleanUps()
{
    TempHome home({u"junk"_s});
    CleanItem junk;
    junk.name = u"junk"_s;
    junk.path = home(u"junk"_s);
    junk.size = 4 * GB;
    junk.safety = Safety::Safe;
    junk.selected = true;
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc();
    snap.items.insert(u"home"_s, {junk});
    snap.save();
    History::record(0, 1, u"Cleaner"_s, std::nullopt);   // freed nothing: still bare
    Fixture f;
    QVERIFY(!f.trailing(kHistory));
    // The clean-up ends with its flags first and its history entry last, in one step: the
    // figure must still show the new entry.
    f.state.clean(std::nullopt, false);
    // Cleaning frees the 4 GB junk item, and the History row then shows those 4 GB.
    QTRY_VERIFY_WITH_TIMEOUT(!f.state.cleaning(), 20000);
    f.settle();
    QCOMPARE(f.trailing(kHistory), std::optional(formatBytes(4 * GB)));
}

void SidebarTest::rowsSelectTheirPage_data()
{
    QTest::addColumn<Selection>("selection");
    QTest::newRow("worktrees") << kWorktrees;
    QTest::newRow("builds") << kBuilds;
    QTest::newRow("dev") << kDev;
    QTest::newRow("simulators") << kSimulators;
    QTest::newRow("category") << Selection::category(u"node"_s);
    QTest::newRow("history") << kHistory;
    QTest::newRow("settings") << kSettings;
}

void SidebarTest::rowsSelectTheirPage()
{
    QFETCH(Selection, selection);
    TempHome home;
    Fixture f;
    f.sidebar.show();
    // Clicks near the row's right edge, away from its title, so the whole width of the row takes
    // the click.
    QTest::mouseClick(f.row(selection), Qt::LeftButton, {}, QPoint(f.row(selection)->width() - 3, 3));
    QTRY_COMPARE(f.state.selection(), selection);
    QTRY_VERIFY(f.row(selection)->selected());
    QVERIFY(!f.row(kOverview)->selected());
    // Clicking the overview row selects it again, so the selection goes both ways.
    QTest::mouseClick(f.row(kOverview), Qt::LeftButton);
    QTRY_COMPARE(f.state.selection(), kOverview);
}

void SidebarTest::updateNotice()
{
    TempHome home;
    Fixture f;
    f.sidebar.show();
    // Swapped in before the check, since the monitor calls release only when it checks.
    f.release = [] {
        UpdateInfo info;
        info.version = u"1.5.0"_s;
        return UpdateResult::available(info);
    };
    f.monitor.checkUpdates();
    auto *notice = f.sidebar.findChild<UpdateNotice *>();
    QTRY_VERIFY(!notice->isHidden());
    // The notice names the version that the release lambda returned.
    QCOMPARE(notice->line(), u"Versi 1.5.0 tersedia"_s);
    QTest::mouseClick(notice, Qt::LeftButton);
    QTRY_COMPARE(f.state.selection(), kSettings);
    QTRY_VERIFY(f.row(kSettings)->selected());

    f.release = [] { return UpdateResult::upToDate(); };
    f.monitor.checkUpdates();
    QTRY_VERIFY(notice->isHidden());
}

void SidebarTest::diskBox()
{
    TempHome home;
    Fixture f;
    auto *disk = f.sidebar.findChild<DiskBox *>();
    QCOMPARE(disk->freeLine(), formatBytes(120 * GB) + u" kosong"_s);
    QCOMPARE(disk->totalLine(), u"daripada "_s + formatBytes(500 * GB));
    // 500 GB total with 120 GB free: 380 / 500 = 0.76 used.
    QCOMPARE(disk->usedFraction(), 0.76);

    // A disk reported as 0 of 0 bytes gives a used fraction of 0.0 and "Zero KB" free.
    f.disk = DiskFigures{0, 0};
    f.state.refreshDisk();
    f.settleUntilRefreshed();
    QCOMPARE(disk->usedFraction(), 0.0);
    QCOMPARE(disk->freeLine(), u"Zero KB kosong"_s);
}

void SidebarTest::hoverOnlyOnUnselectedRows()
{
    TempHome home;
    Fixture f;
    f.sidebar.show();
    // Same fill under the pointer for the selected row; the others light up.
    auto fillAt = [](SidebarRow *row, bool hovered) {
        if (hovered) {
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            QCoreApplication::sendEvent(row, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(row, &leave);
        }
        // A point of the row's background away from its tile and texts.
        return row->grab().toImage().pixelColor(row->width() - 2, row->height() / 2);
    };
    SidebarRow *selected = f.row(kOverview), *other = f.row(kHistory);
    QCOMPARE(fillAt(selected, true), fillAt(selected, false));
    QVERIFY(fillAt(other, true) != fillAt(other, false));
}

void SidebarTest::english()
{
    TempHome home;
    HubSnapshot{QDateTime::currentDateTimeUtc(),
                {worktree(home, u"a"_s, false, 0, 0), worktree(home, u"b"_s, true, 1, 0), worktree(home, u"c"_s, true, 0, 2)},
                {}}.save();
    // Set before the Fixture, so the rows are built with English text.
    Lang::shared().setCode(u"en"_s);
    Fixture f;
    // The figure is translated whole, number and all.
    QCOMPARE(f.row(kWorktrees)->trailingText(), u"3 need attention"_s);
    Lang::shared().setCode(u"ms"_s);
    // Read right after the switch with no wait, so the figure follows the language at once.
    QCOMPARE(f.row(kWorktrees)->trailingText(), u"3 perhatian"_s);
}

// Tab walks the rows as the column reads, top to bottom, the category rows between "Simulator"
// and "History"; Backtab walks back up.
void SidebarTest::tabGoesDownTheColumn()
{
    Fixture f;
    f.sidebar.show();
    f.sidebar.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.sidebar));
    // All rows, whatever their order in the child list; the walk must reach each one exactly once.
    const QList<SidebarRow *> rows = f.sidebar.findChildren<SidebarRow *>();
    SidebarRow *first = f.row({Selection::Overview, {}});
    SidebarRow *last = f.row({Selection::Settings, {}});
    first->setFocus(Qt::TabFocusReason);
    const auto y = [&](QWidget *w) { return w->mapTo(&f.sidebar, QPoint()).y(); };
    QList<QWidget *> walked{first};
    for (qsizetype i = 1; i < rows.size(); ++i) {
        QTest::keyClick(f.sidebar.windowHandle(), Qt::Key_Tab);
        walked.append(QApplication::focusWidget());
        // Each Tab must land strictly lower in the column than the row before it.
        QVERIFY2(y(walked.last()) > y(walked.at(walked.size() - 2)),
                 qPrintable(walked.at(walked.size() - 2)->objectName() + u" then "_s + walked.last()->objectName()));
    }
    QCOMPARE(walked.last(), last);
    QCOMPARE(QSet<QWidget *>(walked.cbegin(), walked.cend()).size(), rows.size());
    QVERIFY(walked.contains(f.row(Selection::category(u"system"_s))));
    // Backtab must retrace the same rows in reverse, one step at a time.
    for (qsizetype i = walked.size() - 2; i >= 0; --i) {
        QTest::keyClick(f.sidebar.windowHandle(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), walked.at(i));
    }
    // Round from the last row to the first: no stop in between that shows nothing.
    last->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.sidebar.windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), first);
}

// In a column too short for its rows, a row reached with the keyboard is scrolled into view,
// clear of the fades, also when it is reached from outside the list.
void SidebarTest::tabBringsTheRowIntoView()
{
    Fixture f;
    // 480 pixels is short enough that the list has to scroll, which the scroll bar's maximum
    // confirms.
    f.sidebar.resize(Sidebar::fixedWidth, 480);
    f.sidebar.show();
    f.sidebar.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.sidebar));
    auto *list = f.sidebar.findChild<QScrollArea *>(u"sidebarList"_s);
    QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
    // Inside the list, and clear of a fade wherever more of the list lies behind that edge.
    const auto inView = [&](QWidget *row) {
        const QRect r(row->mapTo(list->viewport(), QPoint(0, 0)), row->size());
        const QScrollBar *bar = list->verticalScrollBar();
        // A fade only counts at an edge with more list behind it: at the top of the scroll range
        // the top fade is ignored, at the bottom the bottom fade.
        return list->viewport()->rect().contains(r) && (bar->value() == bar->minimum() || r.top() >= Sidebar::fadeHeight())
            && (bar->value() == bar->maximum() || r.bottom() < list->viewport()->height() - Sidebar::fadeHeight());
    };
    // From the "History" row below the list, back into its last row.
    f.row(kHistory)->setFocus(Qt::TabFocusReason);
    // Backtab from "History" reaches the last category row, "big", which must be scrolled fully
    // into view.
    QTest::keyClick(f.sidebar.windowHandle(), Qt::Key_Backtab);
    SidebarRow *lastCategory = f.row(Selection::category(u"big"_s));
    QCOMPARE(QApplication::focusWidget(), lastCategory);
    QVERIFY(inView(lastCategory));
    // And up to the first row.
    SidebarRow *first = f.row(kOverview);
    // Walks back up row by row; every row reached must be a SidebarRow that is in view.
    while (QApplication::focusWidget() != first) {
        QTest::keyClick(f.sidebar.windowHandle(), Qt::Key_Backtab);
        auto *row = qobject_cast<SidebarRow *>(QApplication::focusWidget());
        QVERIFY(row);
        QVERIFY2(inView(row), qPrintable(row->objectName()));
    }
}

TIDRA_TEST_MAIN(SidebarTest)
#include "sidebartest.moc"
