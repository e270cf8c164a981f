/*
 * Tests the cleaner's overview page, built in a Fixture from an AppState with fixed disk figures
 * and the other states a page environment needs. Scans are either saved beforehand with saveScan,
 * for the state to load at start, or run for real from the page's buttons. The page redraws in a
 * queued refresh that emits refreshed, so after changing the state the tests call settle or poll
 * before reading labels, cards and pills by object name. The checks cover the headline texts
 * before and after a scan and a clean-up, the all-time freed line, the card and button clicks,
 * refresh coalescing, language switches and the disk ring's rounding.
 */
#include "TempHome.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "app/Monitor.h"
#include "engine/ByteFormat.h"
#include "engine/History.h"
#include "engine/Lang.h"
#include "engine/Removal.h"
#include "engine/ScanSnapshot.h"
#include "hub/HubState.h"
#include "hub/SimState.h"
#include "ui/Pages.h"
#include "ui/cleaner/CategoryCard.h"
#include "ui/cleaner/DiskRing.h"
#include "ui/cleaner/OverviewPage.h"
#include "ui/cleaner/ScanButton.h"
#include "ui/kit/PillButton.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {
// Decimal gigabyte, in the same units as the sizes given to formatBytes below.
constexpr qint64 GB = 1'000'000'000;

// Each file on disk holds one byte; the size the page counts is the one written into the item. The
// name is the last path segment, so "s/logs" is named "logs".
CleanItem item(const TempHome &home, const QString &relative, qint64 size, bool selected, Safety safety = Safety::Safe)
{
    home.write(relative, "x");
    CleanItem i;
    i.name = relative.section(u'/', -1);
    i.path = home(relative);
    i.size = size;
    i.safety = safety;
    i.selected = selected;
    return i;
}

// A scan result on disk: "system" with 3 GB found and 2 GB of it selected, "xcode" holding one
// locked item only, "dev" found empty; the other categories were not part of it.
void saveScan(const TempHome &home, bool selected = true, const QDateTime &when = QDateTime::currentDateTimeUtc())
{
    ScanSnapshot snap;
    snap.date = when;
    // "system" found 2 + 1 = 3 GB, of which only the 2 GB cache can be selected.
    snap.items.insert(u"system"_s, {item(home, u"s/cache"_s, 2 * GB, selected), item(home, u"s/logs"_s, GB, false)});
    // A locked 5 GB item that is never selected; the card counts it but shows the category as
    // clean.
    snap.items.insert(u"xcode"_s, {item(home, u"x/locked"_s, 5 * GB, false, Safety::Locked)});
    // An empty list: "dev" was scanned and found nothing, unlike categories left out of the
    // snapshot.
    snap.items.insert(u"dev"_s, {});
    snap.save();
}

std::unique_ptr<AppState> stateWithDisk()
{
    // Fixed disk figures keep the ring off the real disk; the tests expect 75% from them, that is
    // (500 − 125) / 500.
    auto state = std::make_unique<AppState>([] { return std::optional(DiskFigures{500 * GB, 125 * GB}); });
    state->start();
    return state;
}

// The page and the states it reads, built the way the window builds them.
struct Fixture {
    std::unique_ptr<AppState> state = stateWithDisk();
    HubState hub{nullptr, 0};
    SimState sims;
    // A Monitor whose two callbacks do nothing.
    Monitor monitor{*state, {[](const QString &, const QString &) {}, [] { return UpdateResult{}; }}};
    HistoryLog history;
    OverviewPage page{PageEnv{*state, hub, sims, monitor, history}};

    Fixture()
    {
        // The history is loaded before any test reads the last-scan line, which includes the
        // all-time freed figure.
        history.reload();
        QTRY_VERIFY(history.loaded());
        // The page gets a fixed size before any test reads or clicks its widgets.
        page.resize(1000, 780);
    }
    QString text(const char *name) const { return page.findChild<QLabel *>(QString::fromLatin1(name))->text(); }
    // Uses isVisibleTo so the answer holds while the page itself is not shown; a missing widget
    // counts as hidden.
    bool shown(const char *name) const
    {
        const auto *w = page.findChild<QWidget *>(QString::fromLatin1(name));
        return w && w->isVisibleTo(&page);
    }
    // Cards are named "card-" followed by their category id.
    CategoryCard *card(const QString &id) const { return page.findChild<CategoryCard *>(u"card-"_s + id); }
    PillButton *pill(const char *name) const { return page.findChild<PillButton *>(QString::fromLatin1(name)); }
    /// Waits for the queued refresh that follows a state change.
    void settle()
    {
        // The spy is made before waiting so a refresh emitted during the wait is counted; without
        // one within five seconds the test fails.
        QSignalSpy spy(&page, &OverviewPage::refreshed);
        QVERIFY(spy.wait(5000));
    }
};

}

class OverviewTest : public QObject
{
    Q_OBJECT
private slots:
    void freshStart();
    void scanResultAndSelection();
    void afterCleanUp_data();
    void afterCleanUp();
    void lastScanLine_data();
    void lastScanLine();
    void cardOpensItsCategory();
    void scanButtonStartsScan();
    void cleanPillTakesClickRightAfterScan();
    void redrawsOnlyForWhatItReads();
    void english();
    void diskPercent_data();
    void diskPercent();
};

// No snapshot is saved, so the page starts in its never-scanned state.
void OverviewTest::freshStart()
{
    TempHome home;
    Fixture f;
    QCOMPARE(f.text("headline"), u"Jom kemas Mac ni"_s);
    QCOMPARE(f.text("subline"), u"Scan untuk cari cache, fail build, worktree lama dan fail besar."_s);
    QVERIFY(!f.shown("lastScan"));
    for (const CleanCategory &c : f.state->categories()) {
        QCOMPARE(f.card(c.id)->statusText(), u"Belum di-scan"_s);
        QVERIFY(f.card(c.id)->countText().isEmpty());   // the chevron
    }
    QVERIFY(f.shown("scanButton"));
    QVERIFY(!f.shown("rescanPill"));
    QVERIFY(!f.shown("cleanPill"));
    // 75% from the fixture's disk figures, before any scan.
    QCOMPARE(f.page.findChild<DiskRing *>()->percentText(), u"75%"_s);
}

void OverviewTest::scanResultAndSelection()
{
    TempHome home;
    saveScan(home);
    Fixture f;
    // The headline totals what was found, 3 GB, while the subline gives the 2 GB selected.
    QCOMPARE(f.text("headline"), formatBytes(3 * GB) + u" dijumpai"_s);
    QCOMPARE(f.text("subline"),
             formatBytes(2 * GB) + u" dah dipilih sebab selamat dibuang. Buka kategori untuk pilih yang lain."_s);
    QCOMPARE(f.card(u"system"_s)->statusText(), formatBytes(3 * GB));
    QCOMPARE(f.card(u"system"_s)->countText(), u"2 item"_s);
    // Locked items are counted at the top but never in the total.
    QCOMPARE(f.card(u"xcode"_s)->countText(), u"1 item"_s);
    QCOMPARE(f.card(u"xcode"_s)->statusText(), u"Bersih"_s);
    QVERIFY(f.card(u"dev"_s)->countText().isEmpty());
    QCOMPARE(f.card(u"dev"_s)->statusText(), u"Bersih"_s);
    // A category left out of the snapshot still reads as not scanned.
    QCOMPARE(f.card(u"big"_s)->statusText(), u"Belum di-scan"_s);
    QVERIFY(!f.shown("scanButton"));
    QVERIFY(f.shown("rescanPill"));
    QCOMPARE(f.pill("cleanPill")->title(), u"Clean "_s + formatBytes(2 * GB));
    QVERIFY(f.pill("cleanPill")->isEnabled());

    // Deselecting everything in a category updates the header and the pill after one refresh.
    f.state->select(u"system"_s, [](const CleanItem &) { return false; });
    f.settle();
    QCOMPARE(f.text("subline"), u"Tiada yang dipilih. Buka kategori untuk pilih item."_s);
    QCOMPARE(f.pill("cleanPill")->title(), u"Tiada pilihan"_s);
    QVERIFY(!f.pill("cleanPill")->isEnabled());
    QCOMPARE(f.pill("cleanPill")->opacity(), 0.5);

    // The clean pill asks for the whole selection at once.
    f.state->select(u"system"_s, [](const CleanItem &i) { return i.name == u"logs"_s; });
    f.settle();
    QTest::mouseClick(f.pill("cleanPill"), Qt::LeftButton);
    QVERIFY(f.state->pending());
    QVERIFY(!f.state->pending()->categoryId);
    QCOMPARE(f.state->pending()->total(), GB);
}

void OverviewTest::afterCleanUp_data()
{
    QTest::addColumn<bool>("toTrash");
    QTest::addColumn<bool>("withTrash");   // the user's Trash listed and selected, emptied for good
    // "{E}" stands for what emptying the Trash freed, measured as it went.
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("subline");
    QTest::addColumn<QString>("freedAllTime");
    // Moved to the Trash only: no freed figure is recorded, so the last-scan line gets no all-time
    // suffix.
    QTest::newRow("to the Trash") << true << false << formatBytes(2 * GB) + u" dialih ke Trash"_s
                                  << u"Kosongkan Trash untuk bebaskan ruang sebenar."_s << QString();
    // A permanent clean-up falls through to the selection texts: nothing is selected any more.
    QTest::newRow("permanently") << false << false << formatBytes(2 * GB) + u" dibebaskan"_s
                                 << u"Tiada yang dipilih. Buka kategori untuk pilih item."_s << formatBytes(2 * GB);
    // The switch on, and the Trash emptied with the cache: each figure as what it is.
    QTest::newRow("Trash emptied, cache to the Trash")
        << true << true << u"{E} dibebaskan"_s
        << formatBytes(2 * GB) + u" lagi dialih ke Trash. Kosongkan Trash untuk bebaskan ruang sebenar."_s << u"{E}"_s;
}

void OverviewTest::afterCleanUp()
{
    QFETCH(bool, toTrash);
    QFETCH(bool, withTrash);
    QFETCH(QString, headline);
    QFETCH(QString, subline);
    QFETCH(QString, freedAllTime);
    // The home starts with a 1,048,576-byte file, which is moved to the Trash so that emptying it
    // frees real space.
    TempHome home({u"old.bin=1048576"_s});
    saveScan(home);
    if (withTrash) {
        // A successful move returns no error.
        QCOMPARE(Removal::moveToTrash(home(u"old.bin"_s)), std::nullopt);
        ScanSnapshot snap = *ScanSnapshot::load();
        CleanItem trash;
        trash.name = u"Trash"_s;
        trash.path = Removal::userTrash();
        trash.size = 1048576;
        trash.safety = Safety::Safe;
        trash.selected = true;
        trash.action = CleanAction::deleteContents();
        // The Trash is added as a selected "system" item whose action empties its contents.
        snap.items[u"system"_s].append(trash);
        snap.save();
    }
    Fixture f;
    // Cleans the whole selection, with the switch given by the row.
    f.state->clean(std::nullopt, toTrash);
    QTRY_VERIFY_WITH_TIMEOUT(!f.state->cleaning(), 20000);
    // The figure freed by emptying the Trash is only known after the clean-up, so the rows' "{E}"
    // is filled in here.
    const QString emptied = formatBytes(*f.state->lastFreed());
    headline.replace(u"{E}"_s, emptied);
    freedAllTime.replace(u"{E}"_s, emptied);
    QTRY_COMPARE(f.text("headline"), headline);
    QCOMPARE(f.text("subline"), subline);
    // The refresh at the end of the clean-up already sees the history entry it wrote; what went
    // to the Trash is not counted as freed.
    const QString allTime = u" dibebaskan sepanjang masa"_s;
    if (freedAllTime.isEmpty())
        QVERIFY(!f.text("lastScan").endsWith(allTime));
    else
        QVERIFY(f.text("lastScan").endsWith(freedAllTime + allTime));
    // Only the 1 GB logs file is left in "system" once the cache and the Trash item are gone.
    QCOMPARE(f.card(u"system"_s)->statusText(), formatBytes(GB));

    if (withTrash) {
        // The combined headline and subline are composed again in English after one refresh.
        Lang::shared().setCode(u"en"_s);
        f.settle();
        QCOMPARE(f.text("headline"), emptied + u" freed"_s);
        QCOMPARE(f.text("subline"), formatBytes(2 * GB) + u" more moved to the Trash. Empty the Trash to really free that space."_s);
    }
}

void OverviewTest::lastScanLine_data()
{
    // -1 records no history; 0 records an entry that freed nothing; both leave the all-time part
    // off.
    QTest::addColumn<qint64>("freedBefore");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no history") << qint64(-1) << u"Scan terakhir baru sebentar tadi"_s;
    QTest::newRow("nothing freed yet") << qint64(0) << u"Scan terakhir baru sebentar tadi"_s;
    QTest::newRow("freed before") << 3 * GB
                                  << u"Scan terakhir baru sebentar tadi · "_s + formatBytes(3 * GB)
                                         + u" dibebaskan sepanjang masa"_s;
}

void OverviewTest::lastScanLine()
{
    QFETCH(qint64, freedBefore);
    QFETCH(QString, expected);
    TempHome home;
    if (freedBefore >= 0)
        History::record(freedBefore, 1, u"Cleaner"_s, std::nullopt);
    saveScan(home);
    Fixture f;
    QVERIFY(f.shown("lastScan"));
    QCOMPARE(f.text("lastScan"), expected);
}

void OverviewTest::cardOpensItsCategory()
{
    TempHome home;
    saveScan(home);
    Fixture f;
    f.page.show();
    // Clicks inside the card, near its top left corner.
    QTest::mouseClick(f.card(u"xcode"_s), Qt::LeftButton, {}, QPoint(20, 20));
    QTRY_COMPARE(f.state->selection(), Selection::category(u"xcode"_s));
}

void OverviewTest::scanButtonStartsScan()
{
    TempHome home;
    Fixture f;
    f.page.show();
    // Outside the disc the round button takes no press.
    QTest::mouseClick(f.page.findChild<ScanButton *>(), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(!f.state->scanning());
    QTest::mouseClick(f.page.findChild<ScanButton *>(), Qt::LeftButton);
    QVERIFY(f.state->scanning());
    f.settle();
    QCOMPARE(f.text("headline"), u"Sedang scanning"_s);
    // The progress subline counts finished categories out of eight.
    QVERIFY(f.text("subline").endsWith(u" daripada 8 kategori siap."_s));
    QVERIFY(f.shown("scanProgress"));
    QVERIFY(!f.shown("scanButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.state->scanning(), 60000);
    // After the scan the progress widget is gone from the page, not merely hidden.
    QTRY_VERIFY(!f.page.findChild<QWidget *>(u"scanProgress"_s));
    QVERIFY(f.shown("rescanPill"));
    for (const CleanCategory &c : f.state->categories())
        QVERIFY(!f.card(c.id)->spinning());

    // A rescan over the earlier result keeps its headline and says it is updating.
    const QString before = f.text("headline");
    QTest::mouseClick(f.pill("rescanPill"), Qt::LeftButton);
    QVERIFY(f.state->scanning());
    f.settle();
    QCOMPARE(f.text("headline"), before);
    QCOMPARE(f.text("subline"), u"Mengemas kini di latar. Hasil scan terakhir dipaparkan dulu."_s);
    QTRY_VERIFY_WITH_TIMEOUT(!f.state->scanning(), 60000);
}

void OverviewTest::cleanPillTakesClickRightAfterScan()
{
    // A 25,000,000-byte cache that the rescan finds and selects, so the clean pill is enabled when
    // it ends.
    TempHome home({u"Library/Caches/app/blob=25000000"_s});   // a cache the rescan finds and selects
    saveScan(home);
    Fixture f;
    f.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    QTest::mouseClick(f.pill("rescanPill"), Qt::LeftButton);
    QTRY_VERIFY(f.shown("scanProgress"));

    // The user aims at the Clean pill where the page first shows it after the scan...
    PillButton *clean = f.pill("cleanPill");
    std::optional<QPoint> aim;
    // Records, in page coordinates, where the pill stands at the first refresh after the scan
    // ends.
    connect(&f.page, &OverviewPage::refreshed, this, [&] {
        if (!aim && !f.state->scanning())
            aim = clean->mapTo(&f.page, clean->rect().center());
    });
    QTRY_VERIFY_WITH_TIMEOUT(aim.has_value(), 60000);
    QVERIFY(clean->isEnabled());
    // ...and the click comes a moment later, through the window as a real one does.
    QTest::qWait(50);
    // Clicking through the window hits whatever is at that point; if the pill moved or was still
    // blocked there, no clean-up becomes pending.
    QTest::mouseClick(f.page.windowHandle(), Qt::LeftButton, {}, *aim);
    QTRY_VERIFY(f.state->pending().has_value());
}

void OverviewTest::redrawsOnlyForWhatItReads()
{
    TempHome home;
    saveScan(home);
    Fixture f;
    QSignalSpy refreshes(&f.page, &OverviewPage::refreshed);
    // Several changes in one step give one refresh.
    f.state->select(u"system"_s, [](const CleanItem &) { return true; });
    f.state->select(u"dev"_s, [](const CleanItem &) { return true; });
    f.state->refreshDisk();
    QVERIFY(refreshes.wait(5000));
    // A second refresh within 100 ms would mean the changes were not merged.
    QVERIFY(!refreshes.wait(100));
    QCOMPARE(refreshes.count(), 1);
    // Neither the hub's live status nor the scan's progress counts are shown here.
    emit f.hub.liveChanged();
    emit f.state->scanProgressChanged();
    QVERIFY(!refreshes.wait(100));
    QCOMPARE(refreshes.count(), 1);
}

void OverviewTest::english()
{
    TempHome home;
    Lang::shared().setCode(u"en"_s);
    Fixture f;
    QCOMPARE(f.text("headline"), u"Let's tidy up this Mac"_s);
    QCOMPARE(f.text("subline"), u"Scan to find caches, build files, old worktrees and large files."_s);
    QCOMPARE(f.card(u"system"_s)->statusText(), u"Not scanned yet"_s);
    QCOMPARE(f.page.findChild<DiskRing *>()->percentText(), u"75%"_s);

    // Switching the language redraws the composed texts whole.
    Lang::shared().setCode(u"ms"_s);
    f.settle();
    QCOMPARE(f.text("headline"), u"Jom kemas Mac ni"_s);
    saveScan(home);
    // The saved scan is loaded into the already running state.
    f.state->loadCache();
    Lang::shared().setCode(u"en"_s);
    f.settle();
    QCOMPARE(f.text("headline"), formatBytes(3 * GB) + u" found"_s);
    QCOMPARE(f.text("lastScan"), u"Last scan just now"_s);
    QCOMPARE(f.card(u"system"_s)->countText(), u"2 items"_s);
    QCOMPARE(f.card(u"xcode"_s)->statusText(), u"Clean"_s);
}

void OverviewTest::diskPercent_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<double>("arc");
    // 0.004 rounds to 0%, yet the arc keeps a 0.01 minimum so it stays visible.
    QTest::newRow("nearly empty") << 0.004 << u"0%"_s << 0.01;
    // 42.5% rounds up to 43% while the arc keeps the exact fraction.
    QTest::newRow("half rounds up") << 0.425 << u"43%"_s << 0.425;
    QTest::newRow("99.5 shows 100") << 0.995 << u"100%"_s << 0.995;
    // Past 100% the text shows the real figure, but the arc stops at a full circle.
    QTest::newRow("overfull") << 1.2 << u"120%"_s << 1.0;
}

void OverviewTest::diskPercent()
{
    QFETCH(double, fraction);
    QFETCH(QString, percent);
    QFETCH(double, arc);
    DiskRing ring;
    ring.setFraction(fraction, false);
    QCOMPARE(ring.percentText(), percent);
    QCOMPARE(DiskRing::arcFraction(fraction), arc);
}

TIDRA_TEST_MAIN(OverviewTest)
#include "overviewtest.moc"
