#include "GitFixture.h"
#include "TempHome.h"
#include "TestMain.h"
#include "TestMount.h"

#include "app/AppState.h"
#include "engine/Cleaner.h"
#include "engine/Exclusions.h"
#include "engine/History.h"
#include "engine/Removal.h"
#include "engine/ScanSnapshot.h"
#include "engine/Scanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qint64 MiB = 1048576;

// The mounts the tests make stay in this program. Before main, while no other thread runs.
[[maybe_unused]] const bool s_ownMounts = TestMount::enterOwnNamespace();

// Three developer caches above the 20 MiB threshold: two safe (selected), one to review.
QStringList devHome()
{
    return {u".gradle/caches/a=%1"_s.arg(21 * MiB), u".npm/_cacache/b=%1"_s.arg(22 * MiB),
            u".codex/sessions/c=%1"_s.arg(23 * MiB)};
}

const CleanItem *itemAt(const AppState &state, const QString &categoryId, const QString &path)
{
    for (const CleanItem &item : state.category(categoryId)->items)
        if (item.path == path)
            return &item;
    return nullptr;
}

/// A selected item that deletes the file at `relative` in `home`.
CleanItem fileItem(const TempHome &home, const QString &relative, qint64 size)
{
    CleanItem i;
    i.name = relative.section(u'/', -1);
    i.path = home(relative);
    i.size = size;
    i.safety = Safety::Safe;
    i.selected = true;
    i.action = CleanAction::del();
    return i;
}

/// Files "<folder>/f<i>" of `count` items, saved as the category's items in the scan cache.
QList<CleanItem> plantFiles(const TempHome &home, ScanSnapshot &snap, const QString &categoryId, const QString &folder,
                            int count)
{
    QList<CleanItem> items;
    for (int i = 0; i < count; ++i) {
        const QString relative = folder + u"/f%1"_s.arg(i);
        home.write(relative, "x");
        items.append(fileItem(home, relative, 1000 + i));
    }
    snap.items.insert(categoryId, items);
    return items;
}

void scanAndWait(AppState &state, bool background = false)
{
    state.scan(background);
    QVERIFY(state.scanning());
    QTRY_VERIFY_WITH_TIMEOUT(!state.scanning(), 60000);
}

void cleanAndWait(AppState &state, const std::optional<QString> &categoryId, bool toTrash)
{
    state.clean(categoryId, toTrash);
    QVERIFY(state.cleaning());
    QTRY_VERIFY_WITH_TIMEOUT(!state.cleaning(), 30000);
}

/// The names in the user's Trash, sorted.
QStringList trashNames()
{
    QStringList names = QDir(Removal::userTrash() + u"/files"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}
}

class AppStateTest : public QObject
{
    Q_OBJECT
private slots:
    void startsBlank();
    void scanPublishesAndSaves();
    void selectionCarriedOver();
    void exclusionDropsItems();
    void exclusionHoldsWhereverItWasMade();
    void removedElsewhereOrAlreadyGone();
    void cacheRestoresExistingPaths();
    void cacheRestoreDropsForbiddenPaths();
    void cleansExactlyTheConfirmedItems();
    void cleanReportsErrors();
    void refusedWorktreeIsReadAgain();
    void refusedItemIsNoLongerSelected();
    void cleanUpRedrawsEachCategoryOnce();
    void cleanUpStopsAfterTheItemInProgress_data();
    void cleanUpStopsAfterTheItemInProgress();
    void confirmedItemsSurviveARescan();
    void cleanUpKeepsWhatItMovesToTheTrash();
    void figuresSayWhereThingsWent_data();
    void figuresSayWhereThingsWent();
    void trashFilledByACleanUpIsNotOfferedToEmpty();
    void trashFilledWhileUnlistedComesBackUnselected();
    void trashEmptiedInPart_data();
    void trashEmptiedInPart();
    void worktreeHoldingAMountIsRefused();
    void scansAndCleanupsExcludeEachOther();
    void derivedFigures();
};

void AppStateTest::startsBlank()
{
    TempHome home;
    AppState state;
    state.start();
    QCOMPARE(state.categories().size(), 8);
    QCOMPARE(state.categories().first().title, u"Sampah sistem"_s);
    QVERIFY(!state.hasScanned());
    QVERIFY(!state.cacheAge());
    QCOMPARE(state.scannedCount(), 0);
    QCOMPARE(state.selection(), Selection{});
}

void AppStateTest::scanPublishesAndSaves()
{
    TempHome home(devHome());
    AppState state;
    state.start();
    QSignalSpy categorySpy(&state, &AppState::categoryChanged);
    qint64 reported = -1;
    state.scan(false, [&](qint64 total) { reported = total; });
    QCOMPARE(state.scanTotal(), 8);
    QCOMPARE(state.scanPending().size(), 8);
    state.scan(false, [&](qint64) { QFAIL("a second scan must be refused"); });
    QTRY_VERIFY_WITH_TIMEOUT(!state.scanning(), 60000);

    QCOMPARE(state.scanDone(), 8);
    QVERIFY(state.scanPending().isEmpty());
    QCOMPARE(state.scannedCount(), 8);
    QVERIFY(state.hasScanned());
    const CleanCategory *dev = state.category(u"dev"_s);
    QCOMPARE(dev->items.size(), 3);
    QCOMPARE(dev->items.first().name, u"Sesi Codex"_s);   // largest first
    QCOMPARE(reported, state.totalFound());
    QVERIFY(reported >= 66 * MiB);
    QVERIFY(categorySpy.count() >= 8);

    const std::optional<ScanSnapshot> saved = ScanSnapshot::load();
    QVERIFY(saved);
    QCOMPARE(saved->items.size(), 8);
    QCOMPARE(saved->items.value(u"dev"_s).size(), 3);
}

void AppStateTest::selectionCarriedOver()
{
    TempHome home(devHome());
    AppState state;
    state.start();
    scanAndWait(state);
    const QString gradle = home(u".gradle/caches"_s), npm = home(u".npm/_cacache"_s);
    QVERIFY(itemAt(state, u"dev"_s, gradle) && itemAt(state, u"dev"_s, npm));
    QVERIFY(itemAt(state, u"dev"_s, gradle)->selected);
    state.toggle(u"dev"_s, itemAt(state, u"dev"_s, gradle)->id);
    QVERIFY(!itemAt(state, u"dev"_s, gradle)->selected);

    scanAndWait(state);
    QVERIFY(!itemAt(state, u"dev"_s, gradle)->selected);
    QVERIFY(itemAt(state, u"dev"_s, npm)->selected);
}

void AppStateTest::exclusionDropsItems()
{
    TempHome home(devHome());
    AppState state;
    state.start();
    scanAndWait(state);
    state.exclude(home(u".npm"_s));   // a folder holding an item
    QVERIFY(!itemAt(state, u"dev"_s, home(u".npm/_cacache"_s)));
    QCOMPARE(ScanSnapshot::load()->items.value(u"dev"_s).size(), 2);

    scanAndWait(state);
    QVERIFY(!itemAt(state, u"dev"_s, home(u".npm/_cacache"_s)));
    QCOMPARE(state.category(u"dev"_s)->items.size(), 2);
}

// Whatever marks a path never to be touched (the worktree page, a row's menu) takes it out of every
// list at once; one marked while a clean-up runs is refused when the clean-up reaches it.
void AppStateTest::exclusionHoldsWhereverItWasMade()
{
    TempHome home;
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc();
    const QList<CleanItem> work = plantFiles(home, snap, u"home"_s, u"h"_s, 3);
    snap.save();
    AppState state;
    state.start();
    QCOMPARE(state.totalSelected(), 1000 + 1001 + 1002);

    // Marked elsewhere, as the worktree page marks it: gone from the category, the totals and the
    // scan cache at once.
    Exclusions::add(work.at(0).path);
    QCOMPARE(state.category(u"home"_s)->items.size(), 2);
    QCOMPARE(state.totalSelected(), 1001 + 1002);
    QCOMPARE(ScanSnapshot::load()->items.value(u"home"_s).size(), 2);

    // Marked while the clean-up removes the item before it.
    Removal::setFailHook([&](const QString &path) -> std::optional<QString> {
        if (path == work.at(1).path)
            Exclusions::add(work.at(2).path);
        return std::nullopt;
    });
    state.clean(std::nullopt, false);
    QTRY_VERIFY_WITH_TIMEOUT(!state.cleaning(), 30000);
    QVERIFY(!QFileInfo::exists(work.at(1).path));
    QVERIFY(QFileInfo::exists(work.at(2).path));
    QCOMPARE(state.errors(), QStringList{u"f2: ditanda jangan sentuh, tiada apa disentuh"_s});
    QCOMPARE(*state.lastFreed(), 1001);
    QCOMPARE(History::all().first().count, 1);
    QVERIFY(state.category(u"home"_s)->items.isEmpty());
}

// What a removal elsewhere took away (the worktree page removes through the same cleaner, from its
// own thread) leaves the lists at once, with what lay inside it. An item whose path is already
// gone when the clean-up reaches it leaves the list with a word of its own: no failure, no space
// freed, no history.
void AppStateTest::removedElsewhereOrAlreadyGone()
{
    TempHome home;
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc();
    const QList<CleanItem> work = plantFiles(home, snap, u"home"_s, u"h"_s, 3);
    plantFiles(home, snap, u"downloads"_s, u"Downloads/d"_s, 2);
    snap.save();
    AppState state;
    state.start();

    const auto elsewhere = [](const CleanItem &item) {
        std::optional<QString> error;
        std::thread([&] { error = Cleaner::perform(item, false); }).join();
        return error;
    };
    QCOMPARE(elsewhere(fileItem(home, u"Downloads/d"_s, 0)), std::nullopt);
    QTRY_VERIFY(state.category(u"downloads"_s)->items.isEmpty());
    QVERIFY(ScanSnapshot::load()->items.value(u"downloads"_s).isEmpty());
    QCOMPARE(elsewhere(work.at(0)), std::nullopt);
    QTRY_COMPARE(state.category(u"home"_s)->items.size(), 2);

    QVERIFY(QFile::remove(work.at(1).path));   // by hand, after the scan
    state.clean(std::nullopt, false);
    QTRY_VERIFY_WITH_TIMEOUT(!state.cleaning(), 30000);
    QVERIFY(!QFileInfo::exists(work.at(2).path));
    QVERIFY(state.errors().isEmpty());
    QCOMPARE(state.gone(), QStringList{u"f1: sudah tiada"_s});
    QVERIFY(state.showErrors());
    QCOMPARE(*state.lastFreed(), 1002);
    QVERIFY(state.category(u"home"_s)->items.isEmpty());
    const QList<HistoryEntry> history = History::all();
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.first().count, 1);
    QCOMPARE(history.first().items->first().name, u"f2"_s);
}

void AppStateTest::cacheRestoresExistingPaths()
{
    TempHome home({u"keep/"_s, u"excluded/inner/"_s});
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc().addSecs(-100);
    auto item = [&](const QString &relative, bool selected) {
        CleanItem i;
        i.name = relative;
        i.path = home(relative);
        i.size = 10;
        i.selected = selected;
        return i;
    };
    snap.items.insert(u"home"_s, {item(u"keep"_s, false), item(u"gone"_s, true), item(u"excluded/inner"_s, true)});
    snap.save();
    Exclusions::add(home(u"excluded"_s));

    AppState state;
    state.start();
    QVERIFY(state.hasScanned());
    QVERIFY(state.category(u"home"_s)->scanned);
    QVERIFY(!state.category(u"xcode"_s)->scanned);
    QCOMPARE(state.category(u"home"_s)->items.size(), 1);
    QVERIFY(!state.category(u"home"_s)->items.first().selected);
    QVERIFY(*state.cacheAge() >= 99);
}

// A damaged or edited scan cache: items whose paths no item may name are dropped on restore,
// like vanished ones, and sizes at the 64-bit edge make no total wrap.
void AppStateTest::cacheRestoreDropsForbiddenPaths()
{
    TempHome home({u"proj/src/main.c"_s, u"proj/node_modules/x"_s, u"keep/"_s});
    QTemporaryDir outside;
    QVERIFY(QDir().mkpath(outside.path() + u"/data"_s));
    QVERIFY(QDir().mkpath(outside.path() + u"/cache/pip"_s));
    // Linked folders in the home that lead out of it: the paths through them are spelled inside.
    QVERIFY(QFile::link(outside.path(), home(u"outlink"_s)));
    QVERIFY(QFile::link(u"/"_s, home(u"rootlink"_s)));
    QVERIFY(QFile::link(outside.path() + u"/cache"_s, home(u".cache"_s)));
    auto item = [](const QString &path, CleanAction action, qint64 size) {
        CleanItem i;
        i.name = path;
        i.path = path;
        i.size = size;
        i.action = std::move(action);
        i.selected = true;
        return i;
    };
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc();
    snap.items.insert(u"node"_s, {item(home(u"proj/node_modules"_s), CleanAction::del(), max - 1),
                                  item(home(u"proj/node_modules/.."_s), CleanAction::del(), 1),
                                  item(u"/"_s, CleanAction::deleteContents(), 1),
                                  item(home.path(), CleanAction::trash(), 1),
                                  item(outside.path() + u"/data"_s, CleanAction::del(), 1),
                                  item(home(u"keep"_s), CleanAction::trashList({home(u"keep"_s), u"/etc"_s}), 1),
                                  item(home(u"outlink/data"_s), CleanAction::del(), 1),
                                  item(home(u"rootlink"_s) + outside.path() + u"/data"_s, CleanAction::deleteContents(), 1),
                                  item(home(u"keep"_s), CleanAction::trashList({home(u"outlink/data"_s)}), 1)});
    snap.items.insert(u"worktree"_s, {item(outside.path() + u"/data"_s, CleanAction::worktree(home(u"proj"_s)), 1),
                                      item(home(u"proj"_s), CleanAction::worktree(home(u"proj"_s)), 1)});
    // A cache folder on another disk is taken only from this run's own scan, never from the file.
    snap.items.insert(u"dev"_s, {item(home(u"keep"_s), CleanAction::del(), max - 1),
                                 item(home(u".cache/pip"_s), CleanAction::del(), 1)});
    snap.save();

    AppState state;
    state.start();
    const QList<CleanItem> &node = state.category(u"node"_s)->items;
    QCOMPARE(node.size(), 1);
    QCOMPARE(node.first().path, home(u"proj/node_modules"_s));
    QVERIFY(state.category(u"worktree"_s)->scanned);
    QVERIFY(state.category(u"worktree"_s)->items.isEmpty());
    QCOMPARE(state.category(u"dev"_s)->items.size(), 1);
    QCOMPARE(state.totalFound(), max);
    QCOMPARE(state.totalSelected(), max);

    // Cleaning everything that was restored leaves every folder outside the home as it was.
    state.requestClean(std::nullopt);
    state.confirmClean(false);
    QTRY_VERIFY_WITH_TIMEOUT(!state.cleaning(), 30000);
    QVERIFY(!QFileInfo::exists(home(u"proj/node_modules"_s)));
    QVERIFY(QFileInfo(outside.path() + u"/data"_s).isDir());
    QVERIFY(QFileInfo(outside.path() + u"/cache/pip"_s).isDir());
}

void AppStateTest::cleansExactlyTheConfirmedItems()
{
    TempHome home(devHome());
    AppState state;
    state.start();
    scanAndWait(state);
    const QString gradle = home(u".gradle/caches"_s), npm = home(u".npm/_cacache"_s), codex = home(u".codex/sessions"_s);
    QVERIFY(itemAt(state, u"dev"_s, codex));
    QVERIFY(!itemAt(state, u"dev"_s, codex)->selected);

    state.requestClean(u"dev"_s);
    QVERIFY(state.pending());
    QCOMPARE(state.pending()->count(), 2);
    QCOMPARE(state.pending()->title, u"Cache developer"_s);
    const qint64 shownTotal = state.pending()->total();

    // Selected after the confirmation was shown: not part of what the user confirmed.
    state.toggle(u"dev"_s, itemAt(state, u"dev"_s, codex)->id);
    // A scheduled scan must not replace the items under the open confirmation.
    state.scan(true);
    QVERIFY(!state.scanning());

    QSignalSpy progress(&state, &AppState::cleanProgressChanged);
    state.confirmClean(false);
    QVERIFY(!state.pending());
    QVERIFY(state.cleaning());
    QTRY_VERIFY_WITH_TIMEOUT(!state.cleaning(), 30000);

    QVERIFY(!QFileInfo::exists(gradle));
    QVERIFY(!QFileInfo::exists(npm));
    QVERIFY(QFileInfo::exists(codex));
    QCOMPARE(state.category(u"dev"_s)->items.size(), 1);
    QCOMPARE(state.cleanProgress(), 1.0);
    QCOMPARE(*state.lastFreed(), shownTotal);
    QVERIFY(!state.lastWasTrash());
    QVERIFY(state.errors().isEmpty());
    QVERIFY(!state.showErrors());

    const QList<HistoryEntry> history = History::all();
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.first().count, 2);
    QCOMPARE(history.first().note, u"Cleaner"_s);
    QCOMPARE(history.first().items->first().category, u"Cache developer"_s);
    QCOMPARE(history.first().items->first().how, u"Dipadam terus"_s);
    QCOMPARE(ScanSnapshot::load()->items.value(u"dev"_s).size(), 1);
}

void AppStateTest::cleanReportsErrors()
{
    // A worktree whose repository is gone: git refuses, the item stays and its error is shown.
    TempHome home({u"a/"_s, u"b/"_s, u"c/"_s});
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc();
    auto item = [&](const QString &name, CleanAction action) {
        CleanItem i;
        i.name = name;
        i.path = home(name);
        i.size = 100;
        i.safety = Safety::Safe;
        i.selected = true;
        i.action = action;
        return i;
    };
    snap.items.insert(u"home"_s, {item(u"a"_s, CleanAction::del()), item(u"b"_s, CleanAction::worktree(home(u"missing"_s))),
                                  item(u"c"_s, CleanAction::del())});
    snap.save();

    AppState state;
    state.start();
    QList<double> steps;
    connect(&state, &AppState::cleanProgressChanged, this, [&] {
        if (steps.isEmpty() || steps.last() != state.cleanProgress())
            steps << state.cleanProgress();
    });
    state.requestClean(std::nullopt);
    QCOMPARE(state.pending()->title, u"Semua kategori"_s);
    state.confirmClean(true);
    QTRY_VERIFY_WITH_TIMEOUT(!state.cleaning(), 30000);

    // Progress reaches the views on a tick, not per item: it starts at 0, only rises, each step a
    // whole number of items, and ends at 1.
    QVERIFY(steps.size() >= 2);
    QCOMPARE(steps.first(), 0.0);
    QCOMPARE(steps.last(), 1.0);
    for (qsizetype i = 1; i < steps.size(); ++i) {
        QVERIFY(steps.at(i) > steps.at(i - 1));
        QVERIFY(QList<double>({1.0 / 3, 2.0 / 3, 1}).contains(steps.at(i)));
    }
    QCOMPARE(state.errors().size(), 1);
    QVERIFY(state.errors().first().startsWith(u"b: "_s));
    QVERIFY(state.showErrors());
    QCOMPARE(state.lastFreed(), std::optional<qint64>(0));
    QCOMPARE(state.lastTrashed(), std::optional<qint64>(200));
    QVERIFY(state.lastWasTrash());
    QCOMPARE(state.category(u"home"_s)->items.size(), 1);
    QVERIFY(QFileInfo::exists(home(u"b"_s)));
    const QList<HistoryEntry> history = History::all();
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.first().count, 2);
    QCOMPARE(history.first().note, u"Cleaner (ke Trash)"_s);
}

// A worktree whose removal is refused (a commit of its own since the scan) shows what stopped it
// and is no longer selected or offered: read again from git, not left as the scan saw it.
void AppStateTest::refusedWorktreeIsReadAgain()
{
    TempHome home;
    GitFixture git(home);
    git.init(u"proj"_s);
    git.commit(u"proj"_s, u"a.txt"_s);
    git(u"proj"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"--detach"_s, home(u"wt"_s)});
    QVERIFY(git.ok());
    AppState state;
    state.start();
    scanAndWait(state);
    const CleanItem *listed = itemAt(state, u"worktree"_s, home(u"wt"_s));
    QVERIFY(listed);
    QCOMPARE(listed->safety, Safety::Safe);
    state.toggle(u"worktree"_s, listed->id);
    git.commit(u"wt"_s, u"b.txt"_s, 1700000100);

    state.requestClean(u"worktree"_s);
    state.confirmClean(false);
    QTRY_VERIFY_WITH_TIMEOUT(!state.cleaning(), 30000);
    QCOMPARE(state.errors().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(itemAt(state, u"worktree"_s, home(u"wt"_s))->detail.endsWith(u"1 commit belum push"_s), 30000);
    const CleanItem *again = itemAt(state, u"worktree"_s, home(u"wt"_s));
    QCOMPARE(again->safety, Safety::Locked);
    QVERIFY(!again->selected);
    QCOMPARE(state.category(u"worktree"_s)->selectedItems().size(), 0);
    QVERIFY(QFileInfo::exists(home(u"wt/b.txt"_s)));
}

// An item the path guard refuses at clean time (its folder became a link out of the home since
// the scan) is not left selected for the next clean-up to meet the same refusal.
void AppStateTest::refusedItemIsNoLongerSelected()
{
    TempHome home(devHome());
    AppState state;
    state.start();
    scanAndWait(state);
    const QString gradle = home(u".gradle/caches"_s);
    QVERIFY(itemAt(state, u"dev"_s, gradle) && itemAt(state, u"dev"_s, gradle)->selected);
    QTemporaryDir elsewhere;
    QVERIFY(QDir().rename(home(u".gradle"_s), elsewhere.filePath(u"gradle"_s)));
    QVERIFY(QFile::link(elsewhere.filePath(u"gradle"_s), home(u".gradle"_s)));

    cleanAndWait(state, u"dev"_s, false);
    QCOMPARE(state.errors().size(), 1);
    QVERIFY2(state.errors().first().contains(u"di luar folder home"_s), qPrintable(state.errors().first()));
    QTRY_VERIFY(!itemAt(state, u"dev"_s, gradle)->selected);
    QVERIFY(QFileInfo::exists(elsewhere.filePath(u"gradle/caches/a"_s)));
    QVERIFY(!itemAt(state, u"dev"_s, home(u".npm/_cacache"_s)));   // the other safe one went
}

// Many items in two categories, some failing: the cleaned ones leave their categories together at
// the end (one redraw per category, not one per item), and the outcome is item by item exactly
// what it would be one at a time: errors and history in work order, failures still listed.
void AppStateTest::cleanUpRedrawsEachCategoryOnce()
{
    TempHome home;
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc();
    constexpr int n = 150;
    // Catalogue order: home comes before downloads, so it is cleaned first.
    const QList<CleanItem> work = plantFiles(home, snap, u"home"_s, u"h"_s, n)
                                  + plantFiles(home, snap, u"downloads"_s, u"Downloads/d"_s, n);
    snap.save();
    auto fails = [](const QString &path) { return path.endsWith(u"7"_s); };
    Removal::setFailHook([fails](const QString &path) {
        return fails(path) ? std::optional(u"tak boleh"_s) : std::nullopt;
    });

    AppState state;
    state.start();
    QSignalSpy category(&state, &AppState::categoryChanged);
    QSignalSpy categories(&state, &AppState::categoriesChanged);
    QList<double> steps;
    connect(&state, &AppState::cleanProgressChanged, this, [&] { steps << state.cleanProgress(); });
    state.requestClean(std::nullopt);
    state.confirmClean(true);
    QTRY_VERIFY_WITH_TIMEOUT(!state.cleaning(), 60000);

    QCOMPARE(category.size(), 2);
    QCOMPARE(category.at(0).first().toString(), u"home"_s);
    QCOMPARE(category.at(1).first().toString(), u"downloads"_s);
    QCOMPARE(categories.size(), 1);
    QVERIFY(std::is_sorted(steps.cbegin(), steps.cend()));
    QCOMPARE(steps.last(), 1.0);
    QCOMPARE(state.cleanLabel(), work.last().name);

    QStringList errors;
    QList<HistoryItem> recorded;
    qint64 freed = 0;
    QStringList kept;
    for (const CleanItem &item : work) {
        const QString title = state.category(item.path.contains(u"/Downloads/"_s) ? u"downloads"_s : u"home"_s)->title;
        if (fails(item.path)) {
            errors << item.name + u": tak boleh"_s;
            kept << item.path;
            QVERIFY(QFileInfo::exists(item.path));
        } else {
            recorded.append({item.name, title, actionLabel(item, true), item.size});
            freed += item.size;
            QVERIFY(!QFileInfo::exists(item.path));
        }
    }
    QCOMPARE(state.errors(), errors);
    QVERIFY(state.showErrors());
    // Moved to the Trash: nothing is freed yet.
    QCOMPARE(state.lastFreed(), std::optional<qint64>(0));
    QCOMPARE(state.lastTrashed(), std::optional(freed));
    QStringList listed;
    for (const QString &id : {u"home"_s, u"downloads"_s})
        for (const CleanItem &item : state.category(id)->items)
            listed << item.path;
    QCOMPARE(listed, kept);
    const QList<HistoryEntry> history = History::all();
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.first().count, recorded.size());
    QCOMPARE(history.first().freed, 0);
    QCOMPARE(history.first().trashed, freed);
    QCOMPARE(*history.first().items, recorded);
    QStringList saved;
    for (const QString &id : {u"home"_s, u"downloads"_s})
        for (const CleanItem &item : ScanSnapshot::load()->items.value(id))
            saved << item.path;
    QCOMPARE(saved, kept);
}

void AppStateTest::cleanUpStopsAfterTheItemInProgress_data()
{
    QTest::addColumn<bool>("quit");
    QTest::newRow("asked to stop") << false;
    QTest::newRow("state goes away") << true;   // quitting: nothing lost from the history
}

void AppStateTest::cleanUpStopsAfterTheItemInProgress()
{
    QFETCH(bool, quit);
    TempHome home;
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc();
    constexpr int n = 10, held = 3;
    const QList<CleanItem> work = plantFiles(home, snap, u"home"_s, u"h"_s, n);
    snap.save();
    // The fourth item is held in progress until the test has asked the run to stop.
    QSemaphore reached, go;
    const QString heldPath = work.at(held).path;
    Removal::setFailHook([&](const QString &path) -> std::optional<QString> {
        if (path == heldPath) {
            reached.release();
            go.tryAcquire(1, quit ? 300 : 30000);   // the state's destructor waits for the item
        }
        return std::nullopt;
    });

    auto state = std::make_unique<AppState>();
    state->start();
    state->clean(std::nullopt, false);
    QVERIFY(reached.tryAcquire(1, 30000));
    if (quit) {
        state.reset();
    } else {
        state->stopClean();
        go.release();
        QTRY_VERIFY_WITH_TIMEOUT(!state->cleaning(), 30000);
        QCOMPARE(state->cleanProgress(), double(held + 1) / n);
        QCOMPARE(state->cleanLabel(), work.at(held).name);
        QCOMPARE(*state->lastFreed(), 1000 + 1001 + 1002 + 1003);
        QCOMPARE(state->category(u"home"_s)->items.size(), n - held - 1);
        QVERIFY(state->errors().isEmpty());
    }
    for (int i = 0; i < n; ++i)
        QCOMPARE(QFileInfo::exists(work.at(i).path), i > held);
    const QList<HistoryEntry> history = History::all();
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.first().count, held + 1);
    QCOMPARE(history.first().items->last().name, work.at(held).name);
    QCOMPARE(ScanSnapshot::load()->items.value(u"home"_s).size(), n - held - 1);
}

void AppStateTest::confirmedItemsSurviveARescan()
{
    TempHome home(devHome());
    AppState state;
    state.start();
    scanAndWait(state);
    state.requestClean(u"dev"_s);
    QCOMPARE(state.pending()->count(), 2);
    // A user's scan (from the tray, say) ends while the confirmation is open: new ids.
    scanAndWait(state);
    state.confirmClean(false);
    QTRY_VERIFY_WITH_TIMEOUT(!state.cleaning(), 30000);
    QVERIFY(!QFileInfo::exists(home(u".gradle/caches"_s)));
    QVERIFY(!QFileInfo::exists(home(u".npm/_cacache"_s)));
    QVERIFY(QFileInfo::exists(home(u".codex/sessions"_s)));
    QCOMPARE(History::all().first().count, 2);
}

// A cache listed before the Trash (it is larger) goes to the Trash in the clean-up that empties
// it: emptying takes what the Trash held when the user confirmed, and the history says that,
// also when it is more than the scan measured.
void AppStateTest::cleanUpKeepsWhatItMovesToTheTrash()
{
    TempHome home({u"Library/Caches/App/blob=%1"_s.arg(31 * MiB), u"old.bin=%1"_s.arg(2 * MiB),
                   u"late.bin=%1"_s.arg(MiB)});
    QCOMPARE(Removal::moveToTrash(home(u"old.bin"_s)), std::nullopt);
    const QString trash = Removal::userTrash();
    AppState state;
    state.start();
    scanAndWait(state);
    const QList<CleanItem> &system = state.category(u"system"_s)->items;
    QCOMPARE(system.size(), 2);
    QCOMPARE(system.at(0).name, u"App"_s);
    QCOMPARE(system.at(1).path, trash);
    QVERIFY(system.at(1).selected);

    QCOMPARE(Removal::moveToTrash(home(u"late.bin"_s)), std::nullopt);   // by hand, after the scan
    state.requestClean(u"system"_s);
    QCOMPARE(state.pending()->count(), 2);
    state.confirmClean(true);
    QTRY_VERIFY_WITH_TIMEOUT(!state.cleaning(), 30000);
    QVERIFY(state.errors().isEmpty());
    QCOMPARE(trashNames(), QStringList{u"App"_s});
    QVERIFY(QFileInfo::exists(trash + u"/info/App.trashinfo"_s));
    QVERIFY(!QFileInfo::exists(trash + u"/info/old.bin.trashinfo"_s));
    QVERIFY(!QFileInfo::exists(trash + u"/info/late.bin.trashinfo"_s));
    const HistoryEntry entry = History::all().first();
    QCOMPARE(entry.items->size(), 2);
    const HistoryItem emptied = entry.items->at(1);
    QCOMPARE(emptied.name, u"Trash"_s);
    QVERIFY2(emptied.size >= 3 * MiB && emptied.size < 3 * MiB + 64 * 1024, qPrintable(QString::number(emptied.size)));
    QCOMPARE(*state.lastFreed(), entry.freed);

    // Listed again as it is now, and not for the next clean-up to empty.
    const CleanItem *again = itemAt(state, u"system"_s, trash);
    QVERIFY(again);
    QVERIFY(!again->selected);
    QCOMPARE(again->size, Scanner::size(trash));
    QCOMPARE(ScanSnapshot::load()->items.value(u"system"_s).size(), 1);
}

void AppStateTest::figuresSayWhereThingsWent_data()
{
    QTest::addColumn<QStringList>("selected");   // of "worktree", "trash", "download"
    QTest::addColumn<bool>("toTrash");
    QTest::addColumn<QString>("note");
    // With the switch on: git removes the worktree and the Trash is emptied for good; only the
    // download goes to the Trash.
    QTest::newRow("mixed") << QStringList{u"worktree"_s, u"trash"_s, u"download"_s} << true
                           << u"Cleaner (sebahagian ke Trash)"_s;
    QTest::newRow("Trash emptied alone") << QStringList{u"trash"_s} << true << u"Cleaner"_s;
    QTest::newRow("download alone") << QStringList{u"download"_s} << true << u"Cleaner (ke Trash)"_s;
    QTest::newRow("switch off") << QStringList{u"worktree"_s, u"download"_s} << false << u"Cleaner"_s;
}

// What a clean-up publishes and records says what went to the Trash and what left the disk for
// good, item by item, whichever way the switch stood.
void AppStateTest::figuresSayWhereThingsWent()
{
    QFETCH(QStringList, selected);
    QFETCH(bool, toTrash);
    QFETCH(QString, note);
    constexpr qint64 worktreeSize = 5'200'000, downloadSize = 512'000;
    TempHome home({u"Downloads/setup.dmg=%1"_s.arg(downloadSize), u"old.bin=%1"_s.arg(MiB)});
    GitFixture git(home);
    git.init(u"proj"_s);
    home.write(u"proj/.gitignore"_s, ".env\nnode_modules/\n");
    git.commit(u"proj"_s, u".gitignore"_s);
    git(u"proj"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"done"_s, home(u"trees/done"_s)});
    QVERIFY(git.ok());
    home.write(u"trees/done/.env"_s, "KEY=1");
    home.write(u"trees/done/node_modules/x/index.js"_s, "x");
    QCOMPARE(Removal::moveToTrash(home(u"old.bin"_s)), std::nullopt);

    auto item = [&](const QString &name, const QString &path, qint64 size, CleanAction action) {
        CleanItem i;
        i.name = name;
        i.path = path;
        i.size = size;
        i.safety = Safety::Safe;
        i.selected = selected.contains(name);
        i.action = std::move(action);
        return i;
    };
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc();
    snap.items.insert(u"worktree"_s, {item(u"worktree"_s, home(u"trees/done"_s), worktreeSize, CleanAction::worktree(home(u"proj"_s)))});
    snap.items.insert(u"system"_s, {item(u"trash"_s, Removal::userTrash(), MiB, CleanAction::deleteContents())});
    snap.items.insert(u"downloads"_s, {item(u"download"_s, home(u"Downloads/setup.dmg"_s), downloadSize, CleanAction::del())});
    snap.save();
    AppState state;
    state.start();
    cleanAndWait(state, std::nullopt, toTrash);
    QVERIFY2(state.errors().isEmpty(), qPrintable(state.errors().join(u'\n')));

    const HistoryEntry entry = History::all().first();
    QCOMPARE(entry.count, selected.size());
    QCOMPARE(entry.note, note);
    qint64 gone = 0, trashed = 0;
    for (const HistoryItem &i : *entry.items) {
        QVERIFY2(i.how != u"Ke Trash"_s || i.name == u"download"_s, qPrintable(i.name));
        (i.how == u"Ke Trash"_s ? trashed : gone) += i.size;
    }
    if (selected.contains(u"worktree"_s))
        QVERIFY(!QFileInfo::exists(home(u"trees/done"_s)));
    const bool downloadToTrash = selected.contains(u"download"_s) && toTrash;
    QCOMPARE(trashed, downloadToTrash ? downloadSize : 0);
    QStringList inTrash;
    if (!selected.contains(u"trash"_s))
        inTrash << u"old.bin"_s;
    if (downloadToTrash)
        inTrash << u"setup.dmg"_s;
    QCOMPARE(trashNames(), inTrash);
    // Emptied: what the Trash held, the one file moved there before.
    const qint64 emptied = selected.contains(u"trash"_s) ? gone - (selected.contains(u"worktree"_s) ? worktreeSize : 0) : 0;
    if (selected.contains(u"trash"_s))
        QVERIFY2(emptied >= MiB && emptied < MiB + 64 * 1024, qPrintable(QString::number(emptied)));

    QCOMPARE(state.lastFreed(), std::optional(gone));
    QCOMPARE(state.lastTrashed(), downloadToTrash ? std::optional(downloadSize) : std::nullopt);
    QCOMPARE(state.lastWasTrash(), downloadToTrash);
    QCOMPARE(entry.freed, gone);
    QCOMPARE(entry.trashed, trashed);
}

// Downloads go to the Trash ("can be restored"): the Trash item measured before does not stay
// selected with its old figure, so the next clean-up of everything leaves them there.
void AppStateTest::trashFilledByACleanUpIsNotOfferedToEmpty()
{
    TempHome home({u"Downloads/setup.dmg=%1"_s.arg(3 * MiB), u".gradle/caches/a=%1"_s.arg(21 * MiB),
                   u"old.bin=%1"_s.arg(2 * MiB)});
    QCOMPARE(Removal::moveToTrash(home(u"old.bin"_s)), std::nullopt);
    const QString trash = Removal::userTrash();
    AppState state;
    state.start();
    scanAndWait(state);
    QVERIFY(itemAt(state, u"system"_s, trash) && itemAt(state, u"system"_s, trash)->selected);

    cleanAndWait(state, u"downloads"_s, false);
    QCOMPARE(trashNames(), (QStringList{u"old.bin"_s, u"setup.dmg"_s}));
    const CleanItem *listed = itemAt(state, u"system"_s, trash);
    QVERIFY(listed && !listed->selected);
    QVERIFY(listed->size >= Scanner::size(trash));

    state.requestClean(std::nullopt);
    for (const PendingClean::Group &group : state.pending()->groups)
        for (const CleanItem &item : group.items)
            QVERIFY(item.path != trash);
    state.confirmClean(false);
    QTRY_VERIFY_WITH_TIMEOUT(!state.cleaning(), 30000);
    QVERIFY(!QFileInfo::exists(home(u".gradle/caches"_s)));
    QCOMPARE(trashNames(), (QStringList{u"old.bin"_s, u"setup.dmg"_s}));
    QVERIFY(QFileInfo::exists(trash + u"/info/setup.dmg.trashinfo"_s));

    // A scan lists it again as it is, still not selected.
    scanAndWait(state);
    listed = itemAt(state, u"system"_s, trash);
    QVERIFY(listed && !listed->selected);
    QVERIFY(listed->size >= Scanner::size(trash));
}

// A clean-up that leaves the Trash too small to be listed: when it is listed later, it still
// holds what that clean-up moved there, and does not come pre-selected.
void AppStateTest::trashFilledWhileUnlistedComesBackUnselected()
{
    TempHome home({u"Downloads/setup.dmg=%1"_s.arg(200 * 1024), u"more.bin=%1"_s.arg(2 * MiB)});
    const QString trash = Removal::userTrash();
    AppState state;
    state.start();
    scanAndWait(state);
    QVERIFY(!itemAt(state, u"system"_s, trash));
    cleanAndWait(state, u"downloads"_s, true);
    QCOMPARE(trashNames(), QStringList{u"setup.dmg"_s});
    QVERIFY(!itemAt(state, u"system"_s, trash));

    QCOMPARE(Removal::moveToTrash(home(u"more.bin"_s)), std::nullopt);   // by hand
    scanAndWait(state);
    const CleanItem *listed = itemAt(state, u"system"_s, trash);
    QVERIFY(listed && !listed->selected);
}

void AppStateTest::trashEmptiedInPart_data()
{
    QTest::addColumn<bool>("unreadable");   // its files folder a link: it cannot be listed
    QTest::addColumn<QString>("error");
    QTest::addColumn<qint64>("freed");      // at least
    QTest::newRow("one entry stays") << false << u"Trash: 1 item tak dapat dipadam"_s << 2 * MiB;
    QTest::newRow("its files cannot be listed") << true << u"Trash: Not a directory"_s << qint64(0);
}

// Emptying the Trash that fails part of the way says so, keeps the Trash listed, and counts (and
// records) the bytes that did go; a Trash that cannot be read is an error, never "emptied, 0 bytes".
void AppStateTest::trashEmptiedInPart()
{
    QFETCH(bool, unreadable);
    QFETCH(QString, error);
    QFETCH(qint64, freed);
    TempHome home;
    const QString trash = Removal::userTrash(), inHome = trash.mid(home.path().size() + 1);
    home.allocate(inHome + u"/files/big"_s, 2 * MiB);
    home.write(inHome + u"/info/big.trashinfo"_s, "[Trash Info]\n");
    home.allocate(inHome + u"/files/stuck/x"_s, MiB);
    home.write(inHome + u"/info/stuck.trashinfo"_s, "[Trash Info]\n");
    if (unreadable) {
        QVERIFY(QFile::rename(trash + u"/files"_s, home(u"elsewhere"_s)));
        QVERIFY(QFile::link(home(u"elsewhere"_s), trash + u"/files"_s));
    }
    Removal::setFailHook([](const QString &path) -> std::optional<QString> {
        if (QFileInfo(path).fileName() == u"x"_s)
            return u"Operation not permitted"_s;
        return std::nullopt;
    });
    CleanItem listed;
    listed.name = u"Trash"_s;
    listed.path = trash;
    listed.size = 3 * MiB;
    listed.safety = Safety::Safe;
    listed.selected = true;
    listed.action = CleanAction::deleteContents();
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc();
    snap.items.insert(u"system"_s, {listed});
    snap.save();

    AppState state;
    state.start();
    QVERIFY(itemAt(state, u"system"_s, trash));
    cleanAndWait(state, u"system"_s, false);
    QCOMPARE(state.errors(), QStringList{error});
    QVERIFY(itemAt(state, u"system"_s, trash));
    QVERIFY(*state.lastFreed() >= freed && *state.lastFreed() < freed + 64 * 1024);
    const QList<HistoryEntry> history = History::all();
    if (freed == 0) {
        QVERIFY(history.isEmpty());
        return;
    }
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.first().freed, *state.lastFreed());
    QCOMPARE(history.first().items->size(), 1);
    QCOMPARE(history.first().items->first().name, u"Trash"_s);
    QCOMPARE(history.first().items->first().size, *state.lastFreed());
    QVERIFY(QFileInfo::exists(trash + u"/files/stuck/x"_s));
    QVERIFY(QFileInfo::exists(trash + u"/info/stuck.trashinfo"_s));
}

// A worktree with a file system mounted in its ignored folder: the clean-up says why it stopped,
// the mounted files stay, and the worktree is no longer selected.
void AppStateTest::worktreeHoldingAMountIsRefused()
{
    QTemporaryDir outside;
    QVERIFY(QDir().mkpath(outside.path() + u"/sets"_s));
    QFile set(outside.path() + u"/sets/train.csv"_s);
    QVERIFY(set.open(QIODevice::WriteOnly) && set.write("precious") == 8);
    set.close();
    TempHome home;
    GitFixture git(home);
    git.init(u"proj"_s);
    home.write(u"proj/.gitignore"_s, "data/\n");
    git.commit(u"proj"_s, u".gitignore"_s);
    git(u"proj"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"topic"_s, home(u"wt"_s)});
    QVERIFY(git.ok());
    QVERIFY(QDir().mkpath(home(u"wt/data/sets"_s)));
    const TestMount mount(home(u"wt/data/sets"_s), outside.path() + u"/sets"_s);
    if (mount.unavailable())
        QSKIP(qPrintable(*mount.unavailable()));

    AppState state;
    state.start();
    scanAndWait(state);
    const CleanItem *listed = itemAt(state, u"worktree"_s, home(u"wt"_s));
    QVERIFY(listed);
    QCOMPARE(listed->safety, Safety::Safe);
    state.toggle(u"worktree"_s, listed->id);
    state.requestClean(u"worktree"_s);
    state.confirmClean(false);
    QTRY_VERIFY_WITH_TIMEOUT(!state.cleaning(), 30000);

    QCOMPARE(state.errors(), QStringList{u"wt: sistem fail lain dipasang di "_s
                                         + QFileInfo(home(u"wt/data/sets"_s)).canonicalFilePath() + u", tiada apa disentuh"_s});
    QTRY_COMPARE_WITH_TIMEOUT(state.category(u"worktree"_s)->selectedItems().size(), 0, 30000);
    QVERIFY(itemAt(state, u"worktree"_s, home(u"wt"_s)));
    QVERIFY(QFileInfo::exists(outside.path() + u"/sets/train.csv"_s));
    QVERIFY(QFileInfo::exists(home(u"wt/data/sets/train.csv"_s)));
}

void AppStateTest::scansAndCleanupsExcludeEachOther()
{
    TempHome home(devHome());
    AppState state;
    state.start();
    scanAndWait(state);
    state.scan(false);
    state.requestClean(u"dev"_s);
    QVERIFY(!state.pending());
    state.clean(u"dev"_s, false);
    QVERIFY(!state.cleaning());
    QTRY_VERIFY_WITH_TIMEOUT(!state.scanning(), 60000);

    state.requestClean(u"nosuch"_s);
    QVERIFY(!state.pending());
}

void AppStateTest::derivedFigures()
{
    TempHome home;
    DiskFigures disk{0, 0};
    AppState state([&] { return std::optional(disk); });
    state.start();
    QCOMPARE(state.usedFraction(), 0.0);
    disk = {1000, 250};
    state.refreshDisk();
    QCOMPARE(state.usedFraction(), 0.75);
    QCOMPARE(state.scanFraction(), 0.0);

    // Selections are equal by kind, and by category id only for category pages.
    QVERIFY(Selection::category(u"a"_s) != Selection::category(u"b"_s));
    QVERIFY(Selection::category(u"a"_s) == Selection::category(u"a"_s));
    QVERIFY((Selection{Selection::History, u"x"_s}) == (Selection{Selection::History, u"y"_s}));
    QCOMPARE(qHash(Selection{Selection::History, u"x"_s}), qHash(Selection{Selection::History, u"y"_s}));
    QSignalSpy changed(&state, &AppState::selectionChanged);
    state.setSelection({Selection::History, u"y"_s});
    state.setSelection({Selection::History, {}});
    QCOMPARE(changed.size(), 1);

    // The screenshot tour skips categories: the cache is never written then.
    state.setSkipIds({u"big"_s});
    state.saveCache();
    QVERIFY(!ScanSnapshot::load());
    state.setSkipIds({});
    state.saveCache();
    QVERIFY(ScanSnapshot::load());
}

TIDRA_TEST_GUILESS_MAIN(AppStateTest)
#include "appstatetest.moc"
