// The worktree page over real git worktrees in a scratch home: merged, dirty, unpushed, open,
// excluded, in three repositories, one of them not yet measured.
#include "GitFixture.h"
#include "MeasureHooks.h"
#include "TempHome.h"
#include "TestMain.h"
#include "WidgetChecks.h"

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "app/Monitor.h"
#include "engine/ByteFormat.h"
#include "engine/DiskUsage.h"
#include "engine/Exclusions.h"
#include "engine/History.h"
#include "engine/Lang.h"
#include "engine/ScanSnapshot.h"
#include "engine/SizeCache.h"
#include "hub/HubSnapshot.h"
#include "hub/HubState.h"
#include "hub/SimState.h"
#include "platform/Opener.h"
#include "ui/Pages.h"
#include "ui/hub/PickerButton.h"
#include "ui/hub/WorktreeRow.h"
#include "ui/hub/WorktreesPage.h"
#include "ui/kit/ClampedText.h"
#include "ui/kit/FilterChip.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/SectionHeader.h"
#include "ui/window/MainWindow.h"

#include <QAction>
#include <QLabel>
#include <QTextLayout>
#include <QToolTip>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kBig = 10'000'000'000;   // shop-merged, the largest

// The worktrees and their cached sizes; shop-dirty has none, so it stays unmeasured while the
// gate file exists.
const QList<QPair<QString, qint64>> kSizes = {
    {u"trees/shop-merged"_s, kBig},       {u"trees/shop-unpushed"_s, 1'000'000},
    {u"trees/shop-open"_s, 3'000'000},    {u"trees/shop-excluded"_s, 2'000'000},
    {u"trees/api-merged"_s, 5'000'000},   {u"trees/zeta-merged"_s, 1'500'000},
};

// Three repositories directly in the home folder ("shop", "api", "Zeta") and their worktrees:
//   shop-merged    clean, at main                        merged, settled
//   shop-dirty     at main with an untracked file and    needs attention
//                  an assume-unchanged edit
//   shop-unpushed  one commit pushed, one more not       needs attention
//   shop-open      a commit of its own, no upstream      settled, not merged
//   shop-excluded  clean, at main, never to be touched   merged, settled, excluded
//   api-merged, zeta-merged                             merged, settled
struct WorktreeFixture {
    TempHome home;
    GitFixture git{home};
    QString gate = home(u"gate"_s);
    // After the gate: the hub waits for its measurement when it goes, which the gate must not hold.
    HubState hub{nullptr, 0};

    WorktreeFixture()
    {
        SizeCache::reset();
        git.init(u"remotes/shop.git"_s, u"main"_s, true);
        git.init(u"shop"_s);
        git.commit(u"shop"_s, u"a.txt"_s);
        git(u"shop"_s, {u"remote"_s, u"add"_s, u"origin"_s, home(u"remotes/shop.git"_s)});
        const QList<QPair<QString, QString>> trees = {{u"shop-merged"_s, u"merged"_s}, {u"shop-dirty"_s, u"dirty"_s},
                                                      {u"shop-unpushed"_s, u"pushed"_s}, {u"shop-open"_s, u"feature"_s},
                                                      {u"shop-excluded"_s, u"kept"_s}};
        for (const auto &[name, branch] : trees)
            git(u"shop"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, branch, home(u"trees/"_s + name)});
        home.write(u"trees/shop-dirty/new.txt"_s, "x");
        // An edit git is told not to look at: neither its status nor its removal would see it.
        git(u"trees/shop-dirty"_s, {u"update-index"_s, u"--assume-unchanged"_s, u"a.txt"_s});
        home.write(u"trees/shop-dirty/a.txt"_s, "edited");
        git.commit(u"trees/shop-unpushed"_s, u"c.txt"_s, 1700000100);
        git(u"trees/shop-unpushed"_s, {u"push"_s, u"-q"_s, u"-u"_s, u"origin"_s, u"pushed"_s});
        git.commit(u"trees/shop-unpushed"_s, u"d.txt"_s, 1700000200);
        git.commit(u"trees/shop-open"_s, u"b.txt"_s, 1700000300);
        Exclusions::add(home(u"trees/shop-excluded"_s));
        for (const QString &repo : {u"api"_s, u"Zeta"_s}) {
            git.init(repo);
            git.commit(repo, u"r.txt"_s);
            git(repo, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"done"_s,
                       home(u"trees/"_s + repo.toLower() + u"-merged"_s)});
        }
        SizeMap sizes;
        for (const auto &[path, size] : kSizes)
            sizes.insert(home(path), size);
        SizeCache::put(sizes);
        home.write(u"gate"_s, {});
        gateMeasurements(gate, 700'000);
    }
    ~WorktreeFixture()
    {
        release();
        DiskUsage::setTestHooks({});
        SizeCache::reset();
    }
    void release() const { QFile::remove(gate); }

    /// Loads the hub and waits for the list; sizes wait for release().
    void load(HubState &hub) const
    {
        hub.loadWorktrees();
        QTRY_VERIFY_WITH_TIMEOUT(!hub.loadingWT(), 30000);
        QCOMPARE(hub.worktrees().size(), 7);
    }
    void measured(HubState &hub) const
    {
        release();
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(hub.worktrees().cbegin(), hub.worktrees().cend(),
                                             [](const WorktreeInfo &wt) { return wt.size.has_value(); }), 30000);
    }
    QString branches(const QString &repo) { return git(repo, {u"branch"_s, u"--format=%(refname:short)"_s}); }
};

QStringList names(const QList<WorktreeInfo> &list)
{
    QStringList out;
    for (const WorktreeInfo &wt : list)
        out.append(wt.name);
    return out;
}

void settle(WorktreesPage &page)
{
    QCoreApplication::processEvents();
    page.refresh();
}

QString currentState(const WorktreesPage &page)
{
    return page.findChild<QStackedWidget *>(u"content"_s)->currentWidget()->objectName();
}

QList<int> chipCounts(const WorktreesPage &page)
{
    QList<int> counts;
    for (int f = 0; f < 4; ++f)
        counts.append(page.findChild<FilterChip *>(u"chip:"_s + QString::number(f))->count());
    return counts;
}

WorktreeRow *row(const WorktreesPage &page, const QString &path)
{
    return page.findChild<WorktreeRow *>(u"worktree:"_s + path);
}

PillButton *bulkButton(const WorktreesPage &page)
{
    return page.findChild<PillButton *>(u"bulkRemove"_s);
}

void pickRepo(WorktreesPage &page, const QString &repo)
{
    auto *picker = page.findChild<PickerButton *>(u"repoPicker"_s);
    QAction *action = picker->menu()->findChild<QAction *>(u"pick:"_s + repo);
    QVERIFY2(action, qPrintable(repo));
    action->trigger();
    settle(page);
}

// The cleaner's worktree category holding `worktrees` as a scan finds them, selected, through
// the scan cache; gives the state started on it.
std::unique_ptr<AppState> cleanerListing(const QList<WorktreeInfo> &worktrees)
{
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc();
    QList<CleanItem> items;
    for (const WorktreeInfo &wt : worktrees) {
        CleanItem item;
        item.name = wt.name;
        item.path = wt.path;
        item.size = wt.size.value_or(0);
        item.safety = Safety::Safe;
        item.selected = true;
        item.action = CleanAction::worktree(wt.repoPath, wt.isDetached());
        items.append(item);
    }
    snap.items.insert(u"worktree"_s, items);
    snap.save();
    auto state = std::make_unique<AppState>([] { return std::optional<DiskFigures>(DiskFigures{1000, 500}); });
    state->start();
    return state;
}

QStringList cleanerPaths(const AppState &state)
{
    QStringList paths;
    for (const CleanItem &item : state.category(u"worktree"_s)->items)
        paths.append(item.path);
    return paths;
}

void answer(WorktreesPage &page, bool confirm)
{
    QPointer<QMessageBox> box = page.confirmation();
    QVERIFY(box);
    box->findChild<QPushButton *>(confirm ? u"confirm"_s : u"cancel"_s)->click();
    QTRY_VERIFY(box.isNull());
}

}

class WorktreesPageTest : public QObject
{
    Q_OBJECT
private slots:
    void emptyAndLoading();
    void order();
    void listed();
    void bulkSet_data();
    void bulkSet();
    void repoChoiceStaysMalay();
    void removeInBulk();
    void bulkRemovalWithARefusal();
    void removeOne();
    void neverTouch();
    void bothSides();
    void lockedAndDetached();
    void openers();
    void agoColumnShowsWhole_data();
    void agoColumnShowsWhole();
    void confirmationKeepsNamesWhole_data();
    void confirmationKeepsNamesWhole();
    void errorsKeepALineEach();
    void errorsOfSeveralLinesKeepOneEach_data();
    void errorsOfSeveralLinesKeepOneEach();
    void render_data();
    void render();
    void refusalInTheWindowsLanguage_data();
    void refusalInTheWindowsLanguage();
    void reasonsNotToRemoveFitTheRow_data();
    void reasonsNotToRemoveFitTheRow();
};

void WorktreesPageTest::emptyAndLoading()
{
    TempHome home;
    HubState hub(nullptr, 0);
    WorktreesPage page(hub);
    QCOMPARE(currentState(page), u"empty"_s);
    QVERIFY(!page.findChild<SectionHeader *>()->trailing());
    QCOMPARE(chipCounts(page), (QList<int>{0, 0, 0, 0}));
    QCOMPARE(bulkButton(page)->title(), u"Tiada yang dah merge"_s);
    QVERIFY(!bulkButton(page)->isEnabled());
    QCOMPARE(bulkButton(page)->opacity(), 0.5);
    QCOMPARE(page.findChild<PickerButton *>()->entries(), QStringList{u"Semua repo"_s});
    QVERIFY(!page.findChild<ClampedText *>(u"message"_s)->isVisibleTo(&page));

    auto *rescan = page.findChild<IconButton *>(u"rescan"_s);
    QVERIFY(rescan->isEnabled());
    rescan->click();
    QVERIFY(hub.loadingWT());
    page.refresh();
    QCOMPARE(currentState(page), u"loading"_s);
    QVERIFY(!rescan->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!hub.loadingWT(), 30000);
    settle(page);
    QCOMPARE(currentState(page), u"empty"_s);
    QVERIFY(rescan->isEnabled());
}

// The list's order and the bulk set over made-up records: ties keep the hub's order.
void WorktreesPageTest::order()
{
    TempHome home;
    auto wt = [](const QString &name, bool valid, qint64 dirty, qint64 unpushed, bool merged, std::optional<qint64> size) {
        WorktreeInfo w;
        w.name = name;
        w.path = u"/home/u/trees/"_s + name;
        w.repoName = u"r"_s;
        w.valid = valid;
        w.dirty = dirty;
        w.unpushed = unpushed;
        w.merged = merged;
        w.size = size;
        return w;
    };
    const QList<WorktreeInfo> hubOrder = {
        wt(u"big"_s, true, 0, 0, true, kBig),          wt(u"a1"_s, true, 2, 0, false, 500),
        wt(u"unsized"_s, true, 1, 0, true, {}),        wt(u"a2"_s, false, 0, 0, false, 500),
        wt(u"open"_s, true, 0, 0, false, 900),         wt(u"inside"_s, true, 0, 0, true, 800),
        wt(u"ahead"_s, true, 0, 3, false, 500),
    };
    Exclusions::add(u"/home/u/trees/inside/sub"_s);   // the worktree holds an excluded folder
    const QList<WorktreeInfo> shown = WorktreeFilter::shown(hubOrder, WTFilter::All, u"Semua repo"_s);
    QCOMPARE(names(shown), (QStringList{u"a1"_s, u"a2"_s, u"ahead"_s, u"unsized"_s, u"big"_s, u"open"_s, u"inside"_s}));
    QCOMPARE(names(WorktreeFilter::bulk(shown)), QStringList{u"big"_s});
    QCOMPARE(WorktreeFilter::detail(hubOrder[3]), u"r · bukan worktree git yang sah"_s);
    QCOMPARE(WorktreeFilter::detail(hubOrder[1]), u"r · 2 fail belum commit"_s);
    int sum = 0;
    for (WTFilter f : {WTFilter::Attention, WTFilter::Merged, WTFilter::Open})
        sum += WorktreeFilter::count(hubOrder, f);
    QCOMPARE(sum, WorktreeFilter::count(hubOrder, WTFilter::All));
}

void WorktreesPageTest::listed()
{
    WorktreeFixture f;
    QVERIFY(f.git.ok());
    HubState &hub = f.hub;
    f.load(hub);
    WorktreesPage page(hub);
    const auto path = [&](const QString &name) { return f.home(u"trees/"_s + name); };

    // Those needing attention first (the unmeasured one too), then the largest settled ones.
    QCOMPARE(names(page.shown()), (QStringList{u"shop-unpushed"_s, u"shop-dirty"_s, u"shop-merged"_s, u"api-merged"_s,
                                               u"shop-open"_s, u"shop-excluded"_s, u"zeta-merged"_s}));
    QCOMPARE(chipCounts(page), (QList<int>{7, 2, 4, 1}));
    QCOMPARE(page.findChild<PickerButton *>()->entries(),
             (QStringList{u"Semua repo"_s, u"Zeta"_s, u"api"_s, u"shop"_s}));
    QCOMPARE(page.findChild<PickerButton *>()->current(), u"Semua repo"_s);

    auto *header = page.findChild<SectionHeader *>();
    QCOMPARE(header->trailing(), u"Mengira saiz"_s);
    QCOMPARE(header->trailingNote(), u"7 worktree"_s);
    // Every worktree of the bulk set is measured, but one elsewhere is not: no size in the title.
    QCOMPARE(names(page.bulk()), (QStringList{u"shop-merged"_s, u"api-merged"_s, u"zeta-merged"_s}));
    QCOMPARE(bulkButton(page)->title(), u"Buang 3 yang dah merge"_s);
    QVERIFY(bulkButton(page)->isEnabled());

    struct Expect {
        QString name, icon;
        QColor color;
        QString detail;
        QString help;   // of the remove button, which is enabled only with "Buang worktree"
    };
    const QString unsafe = u"Ada kerja belum selamat, tak boleh dibuang"_s, remove = u"Buang worktree"_s;
    const QList<Expect> expected = {
        {u"shop-unpushed"_s, u"exclamationmark.triangle.fill"_s, Palette::badColor, u"shop · pushed · 1 commit belum push"_s, unsafe},
        {u"shop-dirty"_s, u"exclamationmark.triangle.fill"_s, Palette::badColor, u"shop · dirty · 1 fail belum commit · 1 fail disorok daripada git"_s, unsafe},
        {u"shop-merged"_s, u"checkmark.circle.fill"_s, Palette::okColor, u"shop · merged · dah merge"_s, remove},
        {u"shop-open"_s, u"circle.dashed"_s, Palette::warnColor, u"shop · feature"_s, remove},
        // Never to be touched: listed as it is, but offers no removal.
        {u"shop-excluded"_s, u"checkmark.circle.fill"_s, Palette::okColor, u"shop · kept · dah merge"_s,
         u"Ditanda jangan sentuh, tak boleh dibuang"_s},
    };
    for (const Expect &e : expected) {
        WorktreeRow *r = row(page, path(e.name));
        QVERIFY2(r, qPrintable(e.name));
        QCOMPARE(r->statusIcon(), e.icon);
        QCOMPARE(r->statusColor(), e.color);
        QCOMPARE(r->detailText(), e.detail);
        QCOMPARE(r->removeButton()->isEnabled(), e.help == remove);
        QCOMPARE(r->removeButton()->help(), e.help);
        QVERIFY(r->agoText().contains(u' '));   // a relative time, never a bare date
    }
    QCOMPARE(row(page, path(u"shop-dirty"_s))->sizeText(), u"..."_s);
    QCOMPARE(row(page, path(u"shop-merged"_s))->sizeText(), formatBytes(kBig));

    // Sizes arrive: the rows are updated in place, not rebuilt.
    const QPointer<WorktreeRow> kept = row(page, path(u"shop-dirty"_s));
    f.measured(hub);
    settle(page);
    QVERIFY(kept);
    QCOMPARE(kept->sizeText(), formatBytes(700'000));
    QCOMPARE(header->trailing(), formatBytes(kBig + 1'000'000 + 700'000 + 3'000'000 + 2'000'000 + 5'000'000 + 1'500'000));
    QCOMPARE(bulkButton(page)->title(), u"Buang 3 yang dah merge ("_s + formatBytes(kBig + 5'000'000 + 1'500'000) + u')');

    // A reload keeps the list on show, the rows included; only the rescan button waits.
    hub.loadWorktrees();
    page.refresh();
    QCOMPARE(currentState(page), u"list"_s);
    QVERIFY(!page.findChild<IconButton *>(u"rescan"_s)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!hub.loadingWT(), 30000);
    settle(page);
    QVERIFY(kept);
    QVERIFY(page.findChild<IconButton *>(u"rescan"_s)->isEnabled());
}

void WorktreesPageTest::bulkSet_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("repo");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("bulk");

    const QStringList merged{u"shop-merged"_s, u"api-merged"_s, u"zeta-merged"_s};
    QTest::newRow("all") << int(WTFilter::All) << u"Semua repo"_s
        << QStringList{u"shop-unpushed"_s, u"shop-dirty"_s, u"shop-merged"_s, u"api-merged"_s, u"shop-open"_s,
                       u"shop-excluded"_s, u"zeta-merged"_s} << merged;
    QTest::newRow("attention") << int(WTFilter::Attention) << u"Semua repo"_s
        << QStringList{u"shop-unpushed"_s, u"shop-dirty"_s} << QStringList{};
    QTest::newRow("merged") << int(WTFilter::Merged) << u"Semua repo"_s
        << QStringList{u"shop-merged"_s, u"api-merged"_s, u"shop-excluded"_s, u"zeta-merged"_s} << merged;
    QTest::newRow("open") << int(WTFilter::Open) << u"Semua repo"_s << QStringList{u"shop-open"_s} << QStringList{};
    QTest::newRow("one repository") << int(WTFilter::All) << u"shop"_s
        << QStringList{u"shop-unpushed"_s, u"shop-dirty"_s, u"shop-merged"_s, u"shop-open"_s, u"shop-excluded"_s}
        << QStringList{u"shop-merged"_s};
    QTest::newRow("merged, other repository") << int(WTFilter::Merged) << u"api"_s << QStringList{u"api-merged"_s}
        << QStringList{u"api-merged"_s};
    QTest::newRow("open, one repository") << int(WTFilter::Open) << u"api"_s << QStringList{} << QStringList{};
}

void WorktreesPageTest::bulkSet()
{
    QFETCH(int, filter);
    QFETCH(QString, repo);
    QFETCH(QStringList, bulk);
    WorktreeFixture f;
    HubState &hub = f.hub;
    f.load(hub);
    WorktreesPage page(hub);
    page.findChild<FilterChip *>(u"chip:"_s + QString::number(filter))->click();
    if (repo != u"Semua repo"_s)
        pickRepo(page, repo);
    settle(page);

    QCOMPARE(page.filter(), WTFilter(filter));
    QCOMPARE(page.repo(), repo);
    QCOMPARE(page.findChild<PickerButton *>()->current(), repo);
    QTEST(names(page.shown()), "shown");
    QCOMPARE(names(page.bulk()), bulk);
    for (int f = 0; f < 4; ++f)
        QCOMPARE(page.findChild<FilterChip *>(u"chip:"_s + QString::number(f))->selected(), f == filter);
    // The chips count every worktree, whatever the repository.
    QCOMPARE(chipCounts(page), (QList<int>{7, 2, 4, 1}));
    QCOMPARE(page.findChild<SectionHeader *>()->trailingNote(), u"7 worktree"_s);
    QCOMPARE(currentState(page), page.shown().isEmpty() ? u"empty"_s : u"list"_s);
    QCOMPARE(bulkButton(page)->isEnabled(), !bulk.isEmpty());
    QCOMPARE(bulkButton(page)->title(),
             bulk.isEmpty() ? u"Tiada yang dah merge"_s : u"Buang "_s + QString::number(bulk.size()) + u" yang dah merge"_s);
}

void WorktreesPageTest::repoChoiceStaysMalay()
{
    WorktreeFixture f;
    HubState &hub = f.hub;
    f.load(hub);
    Lang::shared().setCodeForRun(u"en"_s);
    WorktreesPage page(hub);
    auto *picker = page.findChild<PickerButton *>(u"repoPicker"_s);
    QAction *all = picker->menu()->findChild<QAction *>(u"pick:Semua repo"_s);
    QCOMPARE(all->text(), u"All repos"_s);
    pickRepo(page, u"api"_s);
    QCOMPARE(page.repo(), u"api"_s);
    all->trigger();
    settle(page);
    QCOMPARE(page.repo(), u"Semua repo"_s);
    QCOMPARE(picker->shownText(), u"All repos"_s);
    QCOMPARE(page.shown().size(), 7);
}

void WorktreesPageTest::removeInBulk()
{
    WorktreeFixture f;
    HubState &hub = f.hub;
    f.load(hub);
    f.measured(hub);
    WorktreesPage page(hub);
    page.show();
    const QString before = f.branches(u"shop"_s);

    // "Batal": nothing is removed.
    bulkButton(page)->click();
    QCOMPARE(page.confirmation()->text(), u"Buang 3 worktree?"_s);
    QCOMPARE(page.confirmation()->informativeText(),
             u"Semuanya dah merge dan bersih. Folder dibuang, branch kekal dalam repo."_s);
    QCOMPARE(page.confirmation()->findChild<QPushButton *>(u"confirm"_s)->text(), u"Buang"_s);
    answer(page, false);
    QVERIFY(!hub.busy());
    QCOMPARE(hub.worktrees().size(), 7);
    QVERIFY(QFileInfo::exists(f.home(u"trees/shop-merged"_s)));

    // Narrowed to one repository while the question is open: "Buang" takes the set of that moment.
    bulkButton(page)->click();
    pickRepo(page, u"shop"_s);
    QCOMPARE(page.confirmation()->text(), u"Buang 1 worktree?"_s);
    pickRepo(page, u"Semua repo"_s);
    QCOMPARE(page.confirmation()->text(), u"Buang 3 worktree?"_s);
    answer(page, true);
    QVERIFY(hub.busy());

    // While it runs, nothing can start another removal; the rows stay listed.
    page.refresh();
    QVERIFY(!bulkButton(page)->isEnabled());
    QCOMPARE(bulkButton(page)->opacity(), 0.5);
    for (WorktreeRow *r : page.findChildren<WorktreeRow *>())
        QVERIFY2(!r->removeButton()->isEnabled(), qPrintable(r->worktree().name));
    QCOMPARE(page.shown().size(), 7);

    QTRY_VERIFY_WITH_TIMEOUT(!hub.busy(), 30000);
    settle(page);
    QCOMPARE(names(page.shown()), (QStringList{u"shop-unpushed"_s, u"shop-dirty"_s, u"shop-open"_s, u"shop-excluded"_s}));
    for (const QString &gone : {u"shop-merged"_s, u"api-merged"_s, u"zeta-merged"_s})
        QVERIFY2(!QFileInfo::exists(f.home(u"trees/"_s + gone)), qPrintable(gone));
    for (const QString &kept : {u"shop-dirty"_s, u"shop-unpushed"_s, u"shop-open"_s, u"shop-excluded"_s})
        QVERIFY2(QFileInfo::exists(f.home(u"trees/"_s + kept)), qPrintable(kept));
    QVERIFY(QFileInfo::exists(f.home(u"trees/shop-dirty/new.txt"_s)));
    QCOMPARE(f.branches(u"shop"_s), before);   // every branch stays, the removed ones' too
    QVERIFY(f.branches(u"api"_s).contains(u"done"_s));

    auto *message = page.findChild<ClampedText *>(u"message"_s);
    QVERIFY(message->isVisible());
    QCOMPARE(message->text(), u"3 worktree dibuang. Branch kekal."_s);
    // The one left merged is marked never to be touched: the button counts it as its chip does.
    QCOMPARE(chipCounts(page), (QList<int>{4, 2, 1, 1}));
    QCOMPARE(bulkButton(page)->title(), u"1 dah merge, tak boleh dibuang"_s);
    QCOMPARE(page.findChild<PickerButton *>()->entries(), (QStringList{u"Semua repo"_s, u"shop"_s}));
}

// git locked one of the merged worktrees after they were listed: the bulk removal removes the
// others and is refused that one. The bar says both, and the bulk button counts what is merged
// as the chip does, saying why it removes none.
void WorktreesPageTest::bulkRemovalWithARefusal()
{
    WorktreeFixture f;
    HubState &hub = f.hub;
    f.load(hub);
    f.measured(hub);
    WorktreesPage page(hub);
    page.resize(1100 - MainWindow::sidebarWidth - 1, 700);   // the page of the smallest window
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(names(page.bulk()), (QStringList{u"shop-merged"_s, u"api-merged"_s, u"zeta-merged"_s}));
    f.git(u"api"_s, {u"worktree"_s, u"lock"_s, f.home(u"trees/api-merged"_s)});
    QVERIFY(f.git.ok());

    bulkButton(page)->click();
    answer(page, true);
    QTRY_VERIFY_WITH_TIMEOUT(!hub.busy(), 30000);
    QVERIFY(QFileInfo::exists(f.home(u"trees/api-merged"_s)));
    QVERIFY(!QFileInfo::exists(f.home(u"trees/shop-merged"_s)));
    // Read again from git: it shows why it stayed.
    QTRY_VERIFY_WITH_TIMEOUT(row(page, f.home(u"trees/api-merged"_s))
                                 && row(page, f.home(u"trees/api-merged"_s))->worktree().locked, 30000);
    settle(page);

    auto *message = page.findChild<ClampedText *>(u"message"_s);
    QTRY_VERIFY(message->isVisible() && message->width() > 0);
    const QStringList lines = message->shownLines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), u"2 worktree dibuang. Branch kekal."_s);
    QVERIFY2(lines.at(1).startsWith(u"api-merged: "_s), qPrintable(lines.at(1)));

    // Left merged: shop-excluded (never to be touched) and api-merged (locked).
    QCOMPARE(chipCounts(page), (QList<int>{5, 2, 2, 1}));
    QVERIFY(page.bulk().isEmpty());
    QVERIFY(!bulkButton(page)->isEnabled());
    QCOMPARE(bulkButton(page)->title(), u"2 dah merge, tak boleh dibuang"_s);
    QCOMPARE(Lang::translate(bulkButton(page)->title()), u"2 merged, none can be removed"_s);
    QCOMPARE(Lang::translate(u"1 dah merge, tak boleh dibuang"_s), u"1 merged, cannot be removed"_s);
}

void WorktreesPageTest::removeOne()
{
    WorktreeFixture f;
    HubState &hub = f.hub;
    f.load(hub);
    WorktreesPage page(hub);
    page.show();
    const QString open = f.home(u"trees/shop-open"_s);

    for (const bool confirm : {false, true}) {
        row(page, open)->removeButton()->click();
        QCOMPARE(page.confirmation()->text(), u"Buang worktree ini?"_s);
        QCOMPARE(page.confirmation()->informativeText(), u"shop-open dalam shop. Branch kekal dalam repo."_s);
        // The list is read again meanwhile; the answer still acts on the worktree asked about.
        hub.loadWorktrees();
        QTRY_VERIFY_WITH_TIMEOUT(!hub.loadingWT(), 30000);
        settle(page);
        answer(page, confirm);
        if (!confirm) {
            QVERIFY(!hub.busy());
            QVERIFY(QFileInfo::exists(open));
        }
    }
    QVERIFY(hub.busy());
    QTRY_VERIFY_WITH_TIMEOUT(!hub.busy(), 30000);
    settle(page);
    QVERIFY(!QFileInfo::exists(open));
    QCOMPARE(hub.worktrees().size(), 6);
    QVERIFY(f.branches(u"shop"_s).contains(u"feature"_s));
    QCOMPARE(page.findChild<ClampedText *>(u"message"_s)->text(), u"1 worktree dibuang. Branch kekal."_s);

    // Attention rows cannot be asked about at all.
    row(page, f.home(u"trees/shop-dirty"_s))->removeButton()->click();
    QVERIFY(!page.confirmation());
}

// Marked never to be touched on this page: out of the cleaner's lists and totals at once, listed
// here as it was but offering no removal, and refused by the removal layer whoever asks.
void WorktreesPageTest::neverTouch()
{
    WorktreeFixture f;
    HubState &hub = f.hub;
    f.load(hub);
    f.measured(hub);
    const QString merged = f.home(u"trees/shop-merged"_s);
    const std::unique_ptr<AppState> state = cleanerListing({*std::find_if(
        hub.worktrees().cbegin(), hub.worktrees().cend(), [&](const WorktreeInfo &wt) { return wt.path == merged; })});
    QCOMPARE(state->totalSelected(), kBig);
    WorktreesPage page(hub);
    const QPointer<WorktreeRow> r = row(page, merged);
    QSignalSpy announced(&hub, &HubState::worktreesChanged);

    std::unique_ptr<QMenu> menu(r->menuFor(nullptr));
    QCOMPARE(menu->actions().size(), 1);
    QAction *exclude = menu->findChild<QAction *>(u"exclude"_s);
    QCOMPARE(exclude->text(), u"Jangan sentuh worktree ini"_s);
    exclude->trigger();
    QVERIFY(Exclusions::isExcluded(merged));
    QCOMPARE(announced.size(), 1);
    QCOMPARE(hub.worktrees().size(), 7);
    QVERIFY(cleanerPaths(*state).isEmpty());
    QCOMPARE(state->totalSelected(), 0);
    QCOMPARE(state->totalFound(), 0);
    settle(page);

    // Still listed as it was, but offering no removal, and no longer in the bulk set.
    QVERIFY(r);
    QCOMPARE(r->statusIcon(), u"checkmark.circle.fill"_s);
    QVERIFY(!r->removeButton()->isEnabled());
    QCOMPARE(r->removeButton()->help(), u"Ditanda jangan sentuh, tak boleh dibuang"_s);
    r->removeButton()->click();
    QVERIFY(!page.confirmation());
    QCOMPARE(names(page.bulk()), (QStringList{u"api-merged"_s, u"zeta-merged"_s}));
    QCOMPARE(bulkButton(page)->title(), u"Buang 2 yang dah merge ("_s + formatBytes(5'000'000 + 1'500'000) + u')');

    // Asked for all the same (a list taken before the mark): refused, nothing touched.
    hub.remove({*std::find_if(hub.worktrees().cbegin(), hub.worktrees().cend(),
                              [&](const WorktreeInfo &wt) { return wt.path == merged; })});
    QTRY_VERIFY_WITH_TIMEOUT(!hub.busy(), 30000);
    QCOMPARE(hub.message(), u"shop-merged: ditanda jangan sentuh, tiada apa disentuh"_s);
    QVERIFY(QFileInfo::exists(merged + u"/a.txt"_s));
    QVERIFY(History::all().isEmpty());
}

// The worktree page and the cleaner over the same worktrees: what one side removed leaves the
// other's list at once; started together, each worktree goes once and is recorded once, by the
// side that removed it, and the freed total is what went.
void WorktreesPageTest::bothSides()
{
    WorktreeFixture f;
    f.release();
    for (int i = 0; i < 8; ++i)
        f.git(u"api"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"race"_s + QString::number(i),
                         f.home(u"trees/race"_s + QString::number(i))});
    QVERIFY(f.git.ok());
    HubState &hub = f.hub;
    hub.loadWorktrees();
    QTRY_VERIFY_WITH_TIMEOUT(!hub.loadingWT() && hub.worktrees().size() == 15, 30000);
    f.measured(hub);
    const QList<WorktreeInfo> merged = hub.safeWorktrees();
    QCOMPARE(merged.size(), 11);
    const std::unique_ptr<AppState> state = cleanerListing(merged);
    qint64 total = 0;
    for (const WorktreeInfo &wt : merged)
        total += *wt.size;
    QCOMPARE(state->totalSelected(), total);

    // Removed on the worktree page: out of the cleaner's list and totals at once.
    hub.remove({merged.first()});
    QTRY_VERIFY_WITH_TIMEOUT(!hub.busy(), 30000);
    QVERIFY(!cleanerPaths(*state).contains(merged.first().path));
    QCOMPARE(state->totalSelected(), total - *merged.first().size);
    // Cleaned in the cleaner: out of the hub's list.
    const std::unique_ptr<AppState> one = cleanerListing({merged.at(1)});
    one->clean(std::nullopt, false);
    QTRY_VERIFY_WITH_TIMEOUT(!one->cleaning(), 30000);
    QVERIFY(!names(hub.worktrees()).contains(merged.at(1).name));
    QTRY_VERIFY(!cleanerPaths(*state).contains(merged.at(1).path));

    // Both at once over the rest.
    hub.remove(merged.mid(2));
    state->clean(u"worktree"_s, false);
    QTRY_VERIFY_WITH_TIMEOUT(!hub.busy() && !state->cleaning(), 60000);
    for (const WorktreeInfo &wt : merged)
        QVERIFY2(!QFileInfo::exists(wt.path), qPrintable(wt.name));
    QVERIFY2(state->errors().isEmpty(), qPrintable(state->errors().join(u'\n')));
    for (const QString &line : hub.message()->split(u'\n'))
        QVERIFY2(line.endsWith(u"sudah tiada"_s) || line.contains(u"worktree dibuang"_s), qPrintable(line));
    QStringList recorded;
    qint64 freed = 0;
    for (const HistoryEntry &entry : History::all()) {
        freed += entry.freed;
        for (const HistoryItem &item : *entry.items)
            recorded << item.name.section(u'/', -1);
    }
    recorded.sort();
    QStringList went = names(merged);
    went.sort();
    QCOMPARE(recorded, went);
    QCOMPARE(freed, total);
    QVERIFY(cleanerPaths(*state).isEmpty());
    QVERIFY(hub.safeWorktrees().isEmpty());
}

// A worktree git has locked is never offered for removal and says why; a detached one with
// commits only it holds needs attention; the confirmations, the result and the history of a
// detached one speak of no branch.
void WorktreesPageTest::lockedAndDetached()
{
    TempHome home;
    GitFixture git(home);
    git.init(u"shop"_s);
    git.commit(u"shop"_s, u"a.txt"_s);
    git(u"shop"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"kept"_s, home(u"trees/kept"_s)});
    git(u"shop"_s, {u"worktree"_s, u"lock"_s, u"--reason"_s, u"on the backup disk"_s, home(u"trees/kept"_s)});
    git(u"shop"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"--detach"_s, home(u"trees/lost"_s)});
    git.commit(u"trees/lost"_s, u"b.txt"_s, 1700000100);
    for (const QString &name : {u"at-main"_s, u"at-main-too"_s})
        git(u"shop"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"--detach"_s, home(u"trees/"_s + name)});
    git(u"shop"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"done"_s, home(u"trees/done"_s)});
    QVERIFY(git.ok());
    HubState hub(nullptr, 0);
    hub.loadWorktrees();
    QTRY_VERIFY_WITH_TIMEOUT(!hub.loadingWT(), 30000);
    QCOMPARE(hub.worktrees().size(), 5);
    QStringList safe = names(hub.safeWorktrees());
    safe.sort();
    QCOMPARE(safe, (QStringList{u"at-main"_s, u"at-main-too"_s, u"done"_s}));
    QCOMPARE(hub.attentionCount(), 1);

    for (const QString &lang : {u"ms"_s, u"en"_s}) {
        Lang::shared().setCodeForRun(lang);
        const bool en = lang == u"en"_s;
        WorktreesPage page(hub);
        page.show();
        QCOMPARE(page.bulk().size(), 3);
        QCOMPARE(chipCounts(page), (QList<int>{5, 1, 4, 0}));

        WorktreeRow *kept = row(page, home(u"trees/kept"_s));
        QCOMPARE(kept->statusIcon(), u"checkmark.circle.fill"_s);
        QCOMPARE(kept->detailText(), en ? u"shop · kept · merged · locked by git: on the backup disk"_s
                                        : u"shop · kept · dah merge · dikunci oleh git: on the backup disk"_s);
        QVERIFY(!kept->removeButton()->isEnabled());
        QCOMPARE(kept->removeButton()->help(), u"Dikunci oleh git, tak boleh dibuang"_s);
        kept->removeButton()->click();
        QVERIFY(!page.confirmation());

        WorktreeRow *lost = row(page, home(u"trees/lost"_s));
        QCOMPARE(lost->statusIcon(), u"exclamationmark.triangle.fill"_s);
        QCOMPARE(lost->detailText(), en ? u"shop · detached · 1 unpushed commit"_s : u"shop · detached · 1 commit belum push"_s);
        QVERIFY(!lost->removeButton()->isEnabled());

        row(page, home(u"trees/at-main"_s))->removeButton()->click();
        QVERIFY(page.confirmation());
        QCOMPARE(page.confirmation()->informativeText(),
                 en ? u"at-main in shop. Its HEAD is detached, so no branch stays; all its commits are on other branches or remotes."_s
                    : u"at-main dalam shop. HEAD terlepas, jadi tiada branch yang kekal; semua commit-nya ada pada branch lain atau remote."_s);
        answer(page, false);

        bulkButton(page)->click();
        QCOMPARE(page.confirmation()->informativeText(),
                 en ? u"Everything is merged and clean. The folders are removed and the branches stay in the repo; 2 with a detached HEAD have no branch, and all their commits are on other branches or remotes."_s
                    : u"Semuanya dah merge dan bersih. Folder dibuang, branch kekal dalam repo; 2 dengan HEAD terlepas tiada branch, dan semua commit-nya ada pada branch lain atau remote."_s);
        answer(page, false);
    }
    QVERIFY(!hub.busy());

    const auto worktree = [&](const QString &name) {
        return *std::find_if(hub.worktrees().cbegin(), hub.worktrees().cend(),
                             [&](const WorktreeInfo &wt) { return wt.name == name; });
    };
    hub.remove({worktree(u"at-main-too"_s)});
    QTRY_VERIFY_WITH_TIMEOUT(!hub.busy(), 30000);
    QCOMPARE(Lang::translate(*hub.message()), u"1 worktree removed. Its HEAD was detached: there was no branch to keep."_s);
    hub.remove({worktree(u"at-main"_s), worktree(u"done"_s)});
    QTRY_VERIFY_WITH_TIMEOUT(!hub.busy(), 30000);
    QCOMPARE(hub.message(), u"2 worktree dibuang. Branch kekal; 1 dengan HEAD terlepas tiada branch."_s);
    QCOMPARE(Lang::translate(*hub.message()), u"2 worktrees removed. Branches kept; 1 with a detached HEAD had none."_s);

    QStringList hows;
    for (const HistoryEntry &entry : History::all())
        for (const HistoryItem &item : *entry.items)
            hows << item.name + u": "_s + item.how;
    hows.sort();
    QCOMPARE(hows, (QStringList{u"shop/at-main-too: Worktree dibuang, tiada branch (HEAD terlepas)"_s,
                                u"shop/at-main: Worktree dibuang, tiada branch (HEAD terlepas)"_s,
                                u"shop/done: Worktree dibuang, branch kekal"_s}));
}

void WorktreesPageTest::openers()
{
    WorktreeFixture f;
    HubState &hub = f.hub;
    f.load(hub);
    QList<Opener::Launch> launches;
    Opener::setLauncher([&](const Opener::Launch &l) { launches.append(l); return true; });
    const QString path = f.home(u"trees/shop-open"_s);

    // No editor: the button is disabled on every row. No terminal either: nothing starts, and
    // the page says so.
    Opener::setFinder([](const QString &) { return QString(); });
    {
        WorktreesPage page(hub);
        for (WorktreeRow *r : page.findChildren<WorktreeRow *>())
            QVERIFY(!r->editorButton()->isEnabled());
        row(page, path)->editorButton()->click();
        QVERIFY(!page.findChild<QMessageBox *>(u"terminalFailed"_s));
        row(page, path)->terminalButton()->click();
        QMessageBox *alert = page.findChild<QMessageBox *>(u"terminalFailed"_s);
        QVERIFY(alert);
        QCOMPARE(alert->informativeText(), u"Tiada terminal yang dapat dibuka di "_s + path + u'.');
    }
    QVERIFY(launches.isEmpty());

    Opener::setFinder([&](const QString &name) { return f.home(u"bin/"_s + name); });
    WorktreesPage page(hub);
    WorktreeRow *r = row(page, path);
    QVERIFY(r->editorButton()->isEnabled());
    QCOMPARE(r->terminalButton()->help(), u"Buka di Terminal"_s);
    QCOMPARE(r->editorButton()->help(), u"Buka di editor"_s);
    // The file manager is named as the desktop names it.
    QCOMPARE(r->revealButton()->help(), Opener::fileManagerIsFinder ? u"Tunjuk di Finder"_s : u"Tunjuk dalam pengurus fail"_s);
    r->terminalButton()->click();
    r->editorButton()->click();
    r->revealButton()->click();
    QCOMPARE(launches.size(), 3);
    QCOMPARE(launches[0].cwd, path);
    QCOMPARE(launches[1].args.last(), path);
    QVERIFY(launches[1].program.endsWith(u"code"_s) || launches[1].args.contains(u"-a"_s));
    QVERIFY(launches[2].args.join(u' ').contains(u"trees"_s));
    QVERIFY(!page.findChild<QMessageBox *>(u"revealFailed"_s));

    // Nothing could show the folder: the page says so, in the interface language.
    Lang::shared().setCodeForRun(u"en"_s);
    Opener::setLauncher([](const Opener::Launch &) { return false; });
    r->revealButton()->click();
    QMessageBox *alert = page.findChild<QMessageBox *>(u"revealFailed"_s);
    QVERIFY(alert);
    QCOMPARE(alert->windowTitle(), u"Couldn't open the file manager"_s);
    QCOMPARE(alert->informativeText(), u"No file manager could show "_s + path + u'.');
    // The editor that is there but will not start is reported too.
    r->editorButton()->click();
    QVERIFY(page.findChild<QMessageBox *>(u"editorFailed"_s));
}

void WorktreesPageTest::agoColumnShowsWhole_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ms") << u"ms"_s << u"tarikh tak diketahui"_s;
    QTest::newRow("en") << u"en"_s << u"date unknown"_s;
}

// A worktree without a last commit: the relative-time column shows its whole text.
void WorktreesPageTest::agoColumnShowsWhole()
{
    QFETCH(QString, lang);
    QFETCH(QString, shown);
    Lang::shared().setCodeForRun(lang);
    WorktreeInfo wt;
    wt.name = u"feature-login"_s;
    wt.path = u"/home/u/trees/feature-login"_s;
    wt.repoName = u"shop"_s;
    wt.valid = true;
    WorktreeRow r;
    r.set(wt, false, true);
    r.resize(800, r.sizeHint().height());
    r.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r));
    auto *label = r.findChild<QLabel *>(u"ago"_s);
    QCOMPARE(r.agoText(), shown);
    QCOMPARE(label->text(), shown);
    QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(),
             qPrintable(u"%1 wide"_s.arg(label->width())));
    QVERIFY(label->toolTip().isEmpty());
    QVERIFY(label->width() >= 90);
}

void WorktreesPageTest::confirmationKeepsNamesWhole_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("name");
    QTest::newRow("ms") << u"ms"_s << u"webapp-clean-pushed"_s;
    QTest::newRow("en") << u"en"_s << u"webapp-clean-pushed"_s;
    QTest::newRow("long name") << u"ms"_s << u"webapp-clean-pushed-feature-for-the-new-checkout-flow-v2"_s;
}

// The single-removal question is sized for its message: a short one stays on one line, and no
// line ends inside a name (Qt would break "webapp-clean-pushed" after a hyphen).
void WorktreesPageTest::confirmationKeepsNamesWhole()
{
    QFETCH(QString, lang);
    QFETCH(QString, name);
    TempHome home;
    Lang::shared().setCodeForRun(lang);
    WorktreeInfo wt;
    wt.name = name;
    wt.path = home(u"trees/"_s + name);
    wt.repoName = u"webapp-monorepo"_s;
    wt.repoPath = home(u"webapp-monorepo"_s);
    wt.valid = true;
    wt.merged = true;
    wt.size = 1000;
    home.make({u"trees/"_s + name + u'/'});
    HubSnapshot{QDateTime::currentDateTimeUtc(), {wt}, {}}.save();
    HubState hub(nullptr, 0);
    WorktreesPage page(hub);
    page.resize(900, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    settle(page);
    row(page, wt.path)->removeButton()->click();
    QPointer<QMessageBox> box = page.confirmation();
    QVERIFY(box);
    auto *label = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s);
    QVERIFY(label);
    QTRY_VERIFY(label->isVisible() && label->width() > 0);
    const QString text = label->text();
    QVERIFY(text.contains(name));

    QTextLayout layout(text, label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label->contentsRect().width());
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        QVERIFY2(lines[i].back().isSpace(), qPrintable(lines.join(u" | "_s)));
    if (label->fontMetrics().horizontalAdvance(text) <= 420)
        QCOMPARE(lines.size(), 1);
    box->findChild<QPushButton *>(u"cancel"_s)->click();
    QTRY_VERIFY(box.isNull());
}

// Two removals that git refuses: each error starts a line of its own within the two lines (the
// first cut at its end, not run on into the second), and the whole text is a tooltip that shows.
void WorktreesPageTest::errorsKeepALineEach()
{
    WorktreeFixture f;
    HubState &hub = f.hub;
    f.load(hub);
    f.home.write(u"trees/shop-open/untracked.txt"_s, "x");
    WorktreesPage page(hub);
    page.resize(1100 - MainWindow::sidebarWidth - 1, 700);   // the page of the smallest window
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QList<WorktreeInfo> refused;
    for (const WorktreeInfo &wt : hub.worktrees())
        if (wt.name == u"shop-dirty"_s || wt.name == u"shop-open"_s)
            refused.append(wt);
    QCOMPARE(refused.size(), 2);
    hub.remove(refused);
    QTRY_VERIFY_WITH_TIMEOUT(!hub.busy(), 30000);
    settle(page);
    QVERIFY(QFileInfo::exists(f.home(u"trees/shop-open"_s)));

    auto *message = page.findChild<ClampedText *>(u"message"_s);
    QTRY_VERIFY(message->isVisible() && message->width() > 0);
    const QStringList errors = message->text().split(u'\n');
    QCOMPARE(errors.size(), 2);
    const QStringList lines = message->shownLines();
    QCOMPARE(lines.size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        const QString who = errors[i].section(u':', 0, 0) + u':';
        QVERIFY2(lines[i].startsWith(who), qPrintable(lines.join(u" | "_s)));
        QVERIFY2(!lines[i].contains(i == 0 ? errors[1].section(u':', 0, 0) : errors[0].section(u':', 0, 0)),
                 qPrintable(lines.join(u" | "_s)));
    }
    QVERIFY(message->height() >= message->heightForWidth(message->width()));
    // Long errors do not push the bar, and the page, wider than the window gives it.
    QVERIFY(message->mapTo(&page, QPoint(message->width(), 0)).x() <= page.width());
    QVERIFY(page.minimumSizeHint().width() <= page.width());

    // The errors do not fit the bar whole: the tooltip holds them, and shows under the pointer.
    QVERIFY(lines.join(u' ') != errors.join(u' '));
    QCOMPARE(message->toolTip(), message->text());
    const QPoint at = message->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, message->mapToGlobal(at));
    QCoreApplication::sendEvent(message, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), message->text());
    QToolTip::hideText();
}

// Two refusals of locked worktrees, each too long for its line: each still gets a line of its own
// (git's own refusal ran over two lines, and the first error took both), cut where it does not
// fit, and the tooltip holds both whole.
void WorktreesPageTest::errorsOfSeveralLinesKeepOneEach_data()
{
    render_data();
}

void WorktreesPageTest::errorsOfSeveralLinesKeepOneEach()
{
    QFETCH(QString, lang);
    QFETCH(QSize, size);
    Lang::shared().setCodeForRun(lang);
    // Long enough that neither refusal fits its line at either size.
    const QString reason = u"on the backup disk that only comes out on Fridays, kept in the drawer beside the printer"_s;
    TempHome home;
    GitFixture git(home);
    git.init(u"shop"_s);
    git.commit(u"shop"_s, u"a.txt"_s);
    for (const QString &name : {u"kept-a"_s, u"kept-b"_s}) {
        git(u"shop"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, name, home(u"trees/"_s + name)});
        git(u"shop"_s, {u"worktree"_s, u"lock"_s, u"--reason"_s, reason, home(u"trees/"_s + name)});
    }
    QVERIFY(git.ok());
    HubState hub(nullptr, 0);
    hub.loadWorktrees();
    QTRY_VERIFY_WITH_TIMEOUT(!hub.loadingWT(), 30000);
    QCOMPARE(hub.worktrees().size(), 2);
    WorktreesPage page(hub);
    page.resize(size.width() - MainWindow::sidebarWidth - 1, size.height());   // the page in the window
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    hub.remove(hub.worktrees());
    QTRY_VERIFY_WITH_TIMEOUT(!hub.busy(), 30000);
    settle(page);
    QVERIFY(QFileInfo::exists(home(u"trees/kept-a"_s)) && QFileInfo::exists(home(u"trees/kept-b"_s)));
    const QString raw = hub.message().value_or(QString());
    QVERIFY2(raw.count(u'\n') == 1, qPrintable(raw));   // the hub gives each error one line

    auto *message = page.findChild<ClampedText *>(u"message"_s);
    QTRY_VERIFY(message->isVisible() && message->width() > 0);
    const QStringList errors = message->text().split(u'\n');
    QCOMPARE(errors.size(), 2);
    const QStringList lines = message->shownLines();
    QCOMPARE(lines.size(), 2);
    QStringList who;
    for (const QString &line : lines)
        who << line.section(u':', 0, 0);
    who.sort();
    QCOMPARE(who, (QStringList{u"kept-a"_s, u"kept-b"_s}));
    // Nothing is lost where a line is cut: the tooltip holds both errors whole.
    QVERIFY(lines.first().endsWith(u'…') && lines.last().endsWith(u'…'));
    for (const QString &line : errors)
        QVERIFY2(message->toolTip().contains(line), qPrintable(line));
    if (const QString dir = qEnvironmentVariable("TIDRA_RENDER_DIR"); !dir.isEmpty())
        QVERIFY(page.grab().save(u"%1/worktrees-errors-%2-%3x%4.png"_s.arg(dir, lang).arg(size.width()).arg(size.height())));
}

void WorktreesPageTest::render_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QSize>("size");
    for (const char *lang : {"ms", "en"})
        for (const QSize size : {QSize(1240, 840), QSize(1100, 780)})
            QTest::addRow("%s %dx%d", lang, size.width(), size.height()) << QString::fromLatin1(lang) << size;
}

// The page inside the real window: empty, loading, then listed after one removal. Set
// TIDRA_RENDER_DIR to keep the images.
void WorktreesPageTest::render()
{
    QFETCH(QString, lang);
    QFETCH(QSize, size);
    WorktreeFixture f;
    Lang::shared().setCodeForRun(lang);
    AppState state([] { return std::optional<DiskFigures>(DiskFigures{500'000'000'000, 120'000'000'000}); });
    state.start();
    HubState &hub = f.hub;
    SimState sims;
    Monitor monitor(state, {[](const QString &, const QString &) {}, [] { return UpdateResult{}; }});
    HistoryLog history;
    const PageEnv env{state, hub, sims, monitor, history};
    MainWindow w(env);
    w.resize(size);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    state.setSelection({Selection::Worktrees, {}});
    QTRY_VERIFY(qobject_cast<WorktreesPage *>(w.page()));
    auto *page = qobject_cast<WorktreesPage *>(w.page());
    QCoreApplication::processEvents();   // the new page's layout
    const QString dir = qEnvironmentVariable("TIDRA_RENDER_DIR");
    const QString stem = dir + u"/worktrees-"_s + lang + u'-' + QString::number(size.width()) + u'x' + QString::number(size.height());
    auto shot = [&](const QString &suffix) {
        const QImage image = w.grab().toImage();
        QVERIFY(!image.isNull());
        if (!dir.isEmpty())
            QVERIFY(image.save(stem + suffix + u".png"_s));
    };

    QCOMPARE(currentState(*page), u"empty"_s);
    shot(u"-empty"_s);
    hub.loadWorktrees();
    page->refresh();   // the list is published on a later turn of the loop: still loading here
    QCOMPARE(currentState(*page), u"loading"_s);
    shot(u"-loading"_s);

    f.load(hub);
    f.measured(hub);
    hub.remove({*std::find_if(hub.worktrees().cbegin(), hub.worktrees().cend(),
                              [](const WorktreeInfo &wt) { return wt.name == u"zeta-merged"_s; })});
    QTRY_VERIFY_WITH_TIMEOUT(!hub.busy(), 30000);
    settle(*page);
    QCoreApplication::processEvents();

    checkNoOverlap(page->findChild<QWidget *>(u"filterBar"_s));
    checkNoOverlap(page->findChild<QWidget *>(u"bottomBar"_s));
    auto *message = page->findChild<ClampedText *>(u"message"_s);
    QVERIFY(message->isVisible());
    QVERIFY(!message->shownLines().join(u' ').contains(u'…'));
    // Rows show their whole name and detail at either size.
    for (WorktreeRow *r : page->findChildren<WorktreeRow *>()) {
        for (auto *line : r->findChildren<ClampedText *>())
            QVERIFY2(!line->shownLines().constFirst().contains(u'…'), qPrintable(line->text()));
    }
    bulkButton(*page)->click();
    QVERIFY(page->confirmation());
    if (!dir.isEmpty())
        QVERIFY(page->confirmation()->grab().save(stem + u"-alert.png"_s));
    if (lang == u"en"_s) {
        QCOMPARE(message->text(), u"1 worktree removed. Branch kept."_s);
        QCOMPARE(page->confirmation()->text(), u"Remove 2 worktrees?"_s);
        QCOMPARE(page->confirmation()->findChild<QPushButton *>(u"cancel"_s)->text(), u"Cancel"_s);
    }
    answer(*page, false);
    if (lang == u"en"_s) {
        QCOMPARE(row(*page, f.home(u"trees/shop-open"_s))->detailText(), u"shop · feature"_s);
        QCOMPARE(row(*page, f.home(u"trees/shop-dirty"_s))->detailText(), u"shop · dirty · 1 uncommitted file · 1 file hidden from git"_s);
        QCOMPARE(row(*page, f.home(u"trees/shop-merged"_s))->detailText(), u"shop · merged · merged"_s);
    }
    shot(QString());
}

void WorktreesPageTest::refusalInTheWindowsLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("expected");
    const QString ms = u"shop-open: ada fail berubah atau belum commit, git tak buang, tiada apa disentuh"_s;
    const QString en = u"shop-open: it holds changed or uncommitted files, so git did not remove it; nothing was touched"_s;
    for (const QSize size : {QSize(1240, 840), QSize(1100, 780)}) {
        QTest::addRow("ms %dx%d", size.width(), size.height()) << u"ms"_s << size << ms;
        QTest::addRow("en %dx%d", size.width(), size.height()) << u"en"_s << size << en;
    }
}

// git refuses a worktree holding an untracked file: the page says so in the window's language,
// that nothing was touched, whole, and without git's advice to force it. Set TIDRA_RENDER_DIR to
// keep the images.
void WorktreesPageTest::refusalInTheWindowsLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QSize, size);
    QFETCH(QString, expected);
    WorktreeFixture f;
    Lang::shared().setCodeForRun(lang);
    f.load(f.hub);
    f.home.write(u"trees/shop-open/untracked.txt"_s, "x");
    WorktreesPage page(f.hub);
    page.resize(size.width() - MainWindow::sidebarWidth - 1, size.height());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    f.hub.remove({*std::find_if(f.hub.worktrees().cbegin(), f.hub.worktrees().cend(),
                                [](const WorktreeInfo &wt) { return wt.name == u"shop-open"_s; })});
    QTRY_VERIFY_WITH_TIMEOUT(!f.hub.busy(), 30000);
    settle(page);
    QVERIFY(QFileInfo::exists(f.home(u"trees/shop-open/untracked.txt"_s)));
    auto *message = page.findChild<ClampedText *>(u"message"_s);
    QTRY_VERIFY(message->isVisible() && message->width() > 0);
    QCOMPARE(message->text(), expected);
    QVERIFY2(!message->shownLines().join(u' ').contains(u'…'), qPrintable(message->shownLines().join(u" | "_s)));
    if (const QString dir = qEnvironmentVariable("TIDRA_RENDER_DIR"); !dir.isEmpty())
        QVERIFY(page.grab().save(u"%1/worktrees-refused-%2-%3x%4.png"_s.arg(dir, lang).arg(size.width()).arg(size.height())));
}

void WorktreesPageTest::reasonsNotToRemoveFitTheRow_data()
{
    render_data();
}

// A worktree git would refuse for its submodule, and one whose folder is a link: each row says
// why in full at the narrow window, and neither is offered.
void WorktreesPageTest::reasonsNotToRemoveFitTheRow()
{
    QFETCH(QString, lang);
    QFETCH(QSize, size);
    TempHome home;
    Lang::shared().setCodeForRun(lang);
    QList<WorktreeInfo> list;
    for (const QString &name : {u"webapp-payments-submodule"_s, u"webapp-moved-to-the-other-disk"_s}) {
        WorktreeInfo wt;
        wt.name = name;
        wt.path = home(u"trees/"_s + name);
        wt.repoName = u"webapp-monorepo"_s;
        wt.repoPath = home(u"webapp-monorepo"_s);
        wt.branch = u"feature/checkout-flow-v2"_s;
        wt.valid = true;
        wt.merged = true;
        wt.size = 1000;
        wt.submodule = name.endsWith(u"submodule"_s);
        wt.link = !wt.submodule;
        home.make({u"trees/"_s + name + u'/'});
        list.append(wt);
    }
    HubSnapshot{QDateTime::currentDateTimeUtc(), list, {}}.save();
    HubState hub(nullptr, 0);
    WorktreesPage page(hub);
    page.resize(size.width() - MainWindow::sidebarWidth - 1, size.height());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    settle(page);
    QVERIFY(bulkButton(page)->isEnabled() == false);
    const bool en = lang == u"en"_s;
    const QString repo = u"webapp-monorepo · feature/checkout-flow-v2 · "_s;
    const QStringList details{repo + (en ? u"holds a submodule, git won't remove it"_s : u"ada submodule, git enggan buang"_s),
                              repo + (en ? u"merged · this folder is a link, left alone"_s : u"dah merge · folder ini pautan, tak disentuh"_s)};
    for (qsizetype i = 0; i < list.size(); ++i) {
        WorktreeRow *r = row(page, list[i].path);
        QVERIFY(r);
        QCOMPARE(r->detailText(), details[i]);
        for (auto *line : r->findChildren<ClampedText *>())
            QVERIFY2(!line->shownLines().join(u' ').contains(u'…'), qPrintable(line->shownLines().join(u" | "_s)));
        QVERIFY(!r->removeButton()->isEnabled());
    }
    QCOMPARE(row(page, list[1].path)->removeButton()->help(), u"Folder ini pautan, tak boleh dibuang"_s);
    if (const QString dir = qEnvironmentVariable("TIDRA_RENDER_DIR"); !dir.isEmpty())
        QVERIFY(page.grab().save(u"%1/worktrees-reasons-%2-%3x%4.png"_s.arg(dir, lang).arg(size.width()).arg(size.height())));
}

TIDRA_TEST_MAIN(WorktreesPageTest)
#include "worktreespagetest.moc"
