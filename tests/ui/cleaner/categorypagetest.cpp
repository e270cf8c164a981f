#include "TempHome.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "engine/Catalog.h"
#include "engine/Clock.h"
#include "engine/Exclusions.h"
#include "engine/History.h"
#include "engine/Lang.h"
#include "engine/Prefs.h"
#include "engine/Removal.h"
#include "engine/ScanSnapshot.h"
#include "platform/Opener.h"
#include "ui/cleaner/CategoryPage.h"
#include "ui/cleaner/CleanSheet.h"
#include "ui/cleaner/ItemList.h"
#include "ui/cleaner/ItemRow.h"
#include "ui/kit/ChipStrip.h"
#include "ui/kit/FilterChip.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/PillButton.h"
#include "ui/window/MainWindow.h"
#include "ui/window/Sidebar.h"

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kCategory = u"downloads"_s;

QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::UTC);
}

struct FixtureItem {
    QString name;
    qint64 size;
    Safety safety;
    std::optional<QString> kind;
    std::optional<QDateTime> added, lastUsed;
    QString detail = {};
    bool selected = false;
};

// The fixture category: each item is a real file under Downloads, so the state keeps it when it
// loads the saved scan and a clean-up really removes it.
QList<FixtureItem> fixture()
{
    return {
        {u"alpha.dmg"_s, 300, Safety::Safe, u"Pemasang"_s, day(2024, 1, 10), day(2024, 3, 1)},
        {u"beta.zip"_s, 500, Safety::Review, u"Arkib"_s, day(2024, 2, 1), day(2023, 6, 1)},
        {u"Gamma.zip"_s, 100, Safety::Safe, u"Arkib"_s, day(2023, 12, 1), std::nullopt},
        {u"delta"_s, 700, Safety::Locked, std::nullopt, std::nullopt, std::nullopt},
        {u"file 10.pdf"_s, 200, Safety::Review, u"Dokumen"_s, day(2023, 5, 1), day(2024, 3, 20), u"search me"_s},
        {u"file 2.pdf"_s, 50, Safety::Safe, u"Dokumen"_s, day(2022, 1, 1), day(2023, 1, 1)},
    };
}

// Saves `rows` as the last scan of the Downloads category, before any state exists.
void saveCategory(const TempHome &home, const QList<FixtureItem> &rows, const QString &id = kCategory)
{
    ScanSnapshot snap;
    snap.date = Clock::now();
    QList<CleanItem> items;
    for (const FixtureItem &s : rows) {
        home.write(u"Downloads/"_s + s.name, QByteArray(int(s.size), 'x'));
        CleanItem item;
        item.name = s.name;
        item.path = home(u"Downloads/"_s + s.name);
        item.detail = s.detail.isEmpty() ? u"Downloads"_s : s.detail;
        item.size = s.size;
        item.safety = s.safety;
        item.action = CleanAction::del();
        item.selected = s.selected;
        item.kind = s.kind;
        item.added = s.added;
        item.lastUsed = s.lastUsed;
        items.append(item);
    }
    snap.items.insert(id, items);
    snap.save();
}

QStringList names(const QList<CleanItem> &items)
{
    QStringList out;
    for (const CleanItem &item : items)
        out << item.name;
    return out;
}

template <typename T>
T *child(QWidget *parent, const QString &name)
{
    T *w = parent->findChild<T *>(name);
    if (!w)
        qWarning("no child named %s", qUtf8Printable(name));
    return w;
}

void click(QWidget *w)
{
    QVERIFY(w && w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void settle(CategoryPage &page)
{
    QCoreApplication::processEvents();
    page.refresh();
}

const CleanItem *itemNamed(const AppState &state, const QString &name)
{
    for (const CleanItem &item : state.category(kCategory)->items)
        if (item.name == name)
            return &item;
    return nullptr;
}

// A category page over a saved scan: `saved` is written as the last scan of Downloads (nothing
// is saved without it), then the state loads it and the page for `categoryId` is shown.
struct PageFixture {
    explicit PageFixture(const std::optional<QList<FixtureItem>> &saved = fixture(), const QString &categoryId = kCategory)
    {
        if (saved)
            saveCategory(home, *saved);
        state = std::make_unique<AppState>();
        state->start();
        page = std::make_unique<CategoryPage>(*state, categoryId);
        page->resize(1000, 700);
        page->show();
    }

    TempHome home;
    std::unique_ptr<AppState> state;
    std::unique_ptr<CategoryPage> page;
};

// The sheet the window would open for the state's pending clean-up.
std::unique_ptr<CleanSheet> openSheet(AppState &state)
{
    auto sheet = std::make_unique<CleanSheet>(state, *state.pending(), Prefs::get(Prefs::trashFirst));
    sheet->open();
    return sheet;
}

}

class CategoryPageTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void filtersAndSorts_data();
    void filtersAndSorts();
    void controlsEditTheFilter();
    void chipsAndCounts();
    void chipRowFollowsItemsWhileShown_data();
    void chipRowFollowsItemsWhileShown();
    void wheelScrollsChipRowSideways();
    void contentFollowsTheCategory_data();
    void contentFollowsTheCategory();
    void scanDisablesCleanAndShowsProgress();
    void rowsToggleRevealAndExclude();
    void rowTexts();
    void rowDatesShowWhole_data();
    void rowDatesShowWhole();
    void listShowsTheKeyboardFocus();
    void tabGoesInReadingOrderAndShowsEachStop();
    void tabKeepsTheFocusedChipInView();
    void selectAllAndCleanRemovesExactlyTheShownItems_data();
    void selectAllAndCleanRemovesExactlyTheShownItems();
    void tenThousandItemsAreRowsNotWidgets();
};

void CategoryPageTest::init()
{
    Clock::set(day(2024, 4, 1));
}

void CategoryPageTest::filtersAndSorts_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("safety");   // -1: any
    QTest::addColumn<int>("idleDays");
    QTest::addColumn<int>("sort");
    QTest::addColumn<QStringList>("shown");

    const int any = -1, size = int(ItemSort::Size), added = int(ItemSort::Added), used = int(ItemSort::Used),
              name = int(ItemSort::Name);
    QTest::newRow("no filter, largest first")
        << QString() << QString() << any << 0 << size
        << QStringList{u"delta"_s, u"beta.zip"_s, u"alpha.dmg"_s, u"file 10.pdf"_s, u"Gamma.zip"_s, u"file 2.pdf"_s};
    QTest::newRow("query matches detail, any case") << u"SEARCH"_s << QString() << any << 0 << size << QStringList{u"file 10.pdf"_s};
    QTest::newRow("query by name, name order")
        << u"zip"_s << QString() << any << 0 << name << QStringList{u"beta.zip"_s, u"Gamma.zip"_s};
    QTest::newRow("no kind counts as Lain") << QString() << u"Lain"_s << any << 0 << size << QStringList{u"delta"_s};
    QTest::newRow("review, newest added first")
        << QString() << QString() << int(Safety::Review) << 0 << added << QStringList{u"beta.zip"_s, u"file 10.pdf"_s};
    QTest::newRow("idle 90 days, least recently used first")
        << QString() << QString() << any << 90 << used << QStringList{u"Gamma.zip"_s, u"file 2.pdf"_s, u"beta.zip"_s};
    QTest::newRow("numbers in names in numeric order")
        << u"file"_s << QString() << any << 0 << name << QStringList{u"file 2.pdf"_s, u"file 10.pdf"_s};
    QTest::newRow("nothing matches") << u"zzz"_s << QString() << any << 0 << size << QStringList{};
}

void CategoryPageTest::filtersAndSorts()
{
    QFETCH(QString, query);
    QFETCH(QString, kind);
    QFETCH(int, safety);
    QFETCH(int, idleDays);
    QFETCH(int, sort);
    QFETCH(QStringList, shown);

    PageFixture f;
    CategoryPage &page = *f.page;

    ItemFilter filter;
    filter.query = query;
    if (!kind.isEmpty())
        filter.kind = kind;
    if (safety >= 0)
        filter.safety = Safety(safety);
    filter.idleDays = idleDays;
    filter.sort = ItemSort(sort);
    page.setFilter(filter);
    QTRY_COMPARE(names(page.visibleItems()), shown);

    // The list shows exactly that, and the bar counts it against the whole category.
    auto *list = child<ItemList>(&page, u"itemList"_s);
    QCOMPARE(names(list->items()), shown);
    QCOMPARE(child<QLabel>(&page, u"visibleCount"_s)->text(), u"%1 daripada 6"_s.arg(shown.size()));
    QCOMPARE(child<QWidget>(&page, u"noMatch"_s)->isVisible(), shown.isEmpty());
    QVERIFY(child<QWidget>(&page, u"filterBar"_s)->isVisible());
    QVERIFY(child<QWidget>(&page, u"bottomBar"_s)->isVisible());
    QCOMPARE(child<QWidget>(&page, u"resetFilter"_s)->isVisible(), filter.active());
}

void CategoryPageTest::controlsEditTheFilter()
{
    PageFixture f;
    CategoryPage &page = *f.page;

    auto *search = child<QLineEdit>(&page, u"search"_s);
    QVERIFY(!child<QWidget>(&page, u"clearSearch"_s)->isVisible());
    QTest::keyClicks(search, u"zip"_s);
    QCOMPARE(page.filter().query, u"zip"_s);
    settle(page);
    QCOMPARE(names(page.visibleItems()), (QStringList{u"beta.zip"_s, u"Gamma.zip"_s}));

    // Sort and age menus: entries set the filter, labels follow it; the label shows the days,
    // whatever the entry's wording.
    page.findChild<QAction *>(u"sort:Nama"_s)->trigger();
    page.findChild<QAction *>(u"age:365"_s)->trigger();
    QCOMPARE(page.filter().sort, ItemSort::Name);
    QCOMPARE(page.filter().idleDays, 365);
    settle(page);
    QCOMPARE(child<QWidget>(&page, u"sortMenu"_s)->accessibleName(), u"Isih: Nama"_s);
    QCOMPARE(child<QWidget>(&page, u"ageMenu"_s)->accessibleName(), u"Tak digunakan > 365 hari"_s);
    QCOMPARE(page.findChild<QAction *>(u"age:365"_s)->text(), u"Tak digunakan > 1 tahun"_s);
    QVERIFY(page.visibleItems().isEmpty());   // both archives were used within the year
    QVERIFY(child<QWidget>(&page, u"noMatch"_s)->isVisible());

    // Reset keeps the order.
    click(child<QWidget>(&page, u"resetFilter"_s));
    settle(page);
    QCOMPARE(page.filter().query, QString());
    QCOMPARE(page.filter().idleDays, 0);
    QCOMPARE(page.filter().sort, ItemSort::Name);
    QCOMPARE(search->text(), QString());
    QCOMPARE(page.visibleItems().size(), 6);
    QVERIFY(!child<QWidget>(&page, u"resetFilter"_s)->isVisible());

    QTest::keyClicks(search, u"file"_s);
    settle(page);
    click(child<QWidget>(&page, u"clearSearch"_s));
    QCOMPARE(page.filter().query, QString());
}

void CategoryPageTest::chipsAndCounts()
{
    QList<FixtureItem> rows = fixture();
    rows[0].selected = true;   // alpha.dmg, Pemasang
    rows[5].selected = true;   // file 2.pdf, Dokumen
    PageFixture f(rows);
    AppState &state = *f.state;
    CategoryPage &page = *f.page;

    // Kinds by number, most first; counts cover the whole category whatever the filter says.
    auto *all = child<FilterChip>(&page, u"kind:*"_s);
    QCOMPARE(all->count(), 6);
    QVERIFY(all->selected());
    QCOMPARE(child<FilterChip>(&page, u"kind:Lain"_s)->count(), 1);
    QCOMPARE(child<FilterChip>(&page, u"kind:Arkib"_s)->count(), 2);
    QCOMPARE(child<FilterChip>(&page, u"safety:2"_s)->count(), 1);

    click(child<FilterChip>(&page, u"kind:Dokumen"_s));
    settle(page);
    QCOMPARE(page.filter().kind, u"Dokumen"_s);
    QVERIFY(child<FilterChip>(&page, u"kind:Dokumen"_s)->selected());
    QCOMPARE(child<FilterChip>(&page, u"kind:*"_s)->count(), 6);
    // One selected item is hidden by the filter: the bottom bar says so, and "select all"
    // counts only what is shown and not locked.
    QCOMPARE(child<QWidget>(&page, u"selectionText"_s)->accessibleName(), u"2 dipilih (1 tersembunyi oleh tapisan)"_s);
    QCOMPARE(child<PillButton>(&page, u"selectAll"_s)->title(), u"Pilih semua (2)"_s);
    QCOMPARE(child<PillButton>(&page, u"cleanButton"_s)->title(), u"Clean 350 bytes"_s);

    // "Select the safe ones" selects the visible safe items and drops the hidden selection.
    click(child<PillButton>(&page, u"selectSafe"_s));
    QVERIFY(!itemNamed(state, u"alpha.dmg"_s)->selected);
    QVERIFY(itemNamed(state, u"file 2.pdf"_s)->selected);
    QVERIFY(!itemNamed(state, u"file 10.pdf"_s)->selected);

    // Pressing the chosen chip again clears it; "Kosongkan" clears every selection.
    click(child<FilterChip>(&page, u"kind:Dokumen"_s));
    settle(page);
    QVERIFY(!page.filter().kind);
    QCOMPARE(child<PillButton>(&page, u"selectAll"_s)->title(), u"Pilih semua"_s);
    click(child<PillButton>(&page, u"selectNone"_s));
    QVERIFY(state.category(kCategory)->selectedItems().isEmpty());
    settle(page);
    QCOMPARE(child<QWidget>(&page, u"selectionText"_s)->accessibleName(), u"0 dipilih"_s);
    QVERIFY(!child<PillButton>(&page, u"cleanButton"_s)->isEnabled());
    QCOMPARE(child<PillButton>(&page, u"cleanButton"_s)->title(), u"Clean"_s);

    // One kind and one level: no chip row at all.
    PageFixture plain(QList<FixtureItem>{{u"a"_s, 10, Safety::Safe, u"Arkib"_s, {}, {}}, {u"b"_s, 20, Safety::Safe, u"Arkib"_s, {}, {}}});
    QVERIFY(!child<QWidget>(plain.page.get(), u"chipRow"_s)->isVisible());
    QVERIFY(child<QWidget>(plain.page.get(), u"filterBar"_s)->isVisible());
}

// Whether the chip row is on show with exactly `expected` chips, each whole inside the row.
static bool chipRowShows(CategoryPage &page, const QStringList &expected)
{
    auto *row = page.findChild<QWidget *>(u"chipRow"_s);
    if (!row || !row->isVisible())
        return false;
    QStringList shown;
    for (FilterChip *chip : row->findChildren<FilterChip *>()) {
        if (!chip->isVisible())
            return false;
        const QRect inRow(chip->mapTo(row, QPoint(0, 0)), chip->size());
        // Sideways the row may scroll; up and down every chip shows whole.
        if (inRow.top() < 0 || inRow.bottom() > row->height() - 1 || chip->height() < chip->sizeHint().height())
            return false;
        shown << chip->objectName();
    }
    shown.sort();
    QStringList want = expected;
    want.sort();
    return shown == want;
}

void CategoryPageTest::chipRowFollowsItemsWhileShown_data()
{
    QTest::addColumn<bool>("byScan");
    QTest::newRow("a clean-up removes the only installer") << false;
    QTest::newRow("the first scan result arrives") << true;
}

void CategoryPageTest::chipRowFollowsItemsWhileShown()
{
    QFETCH(bool, byScan);
    PageFixture f(byScan ? std::nullopt : std::optional(fixture()));
    AppState &state = *f.state;
    CategoryPage &page = *f.page;
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QStringList expected;

    if (byScan) {
        // Never scanned: no filter bar yet; the scan finds three kinds while the page is shown.
        QCOMPARE(child<QStackedWidget>(&page, u"content"_s)->currentWidget()->objectName(), u"notScannedMessage"_s);
        // An installer counts from 100 KiB, any other file from 5 MiB.
        f.home.allocate(u"Downloads/setup.dmg"_s, 200 * 1024);
        for (const QString &name : {u"photos.zip"_s, u"notes.pdf"_s, u"report.pdf"_s})
            f.home.allocate(u"Downloads/"_s + name, 6 * 1024 * 1024);
        QStringList skip = Catalog::ids();
        skip.removeAll(kCategory);
        state.setSkipIds(QSet<QString>(skip.begin(), skip.end()));
        state.scan(false);
        QTRY_VERIFY(!state.scanning());
        QCOMPARE(state.category(kCategory)->items.size(), 4);
        expected = QStringList{u"kind:*"_s, u"kind:Pemasang"_s, u"kind:Arkib"_s, u"kind:Dokumen"_s};
        for (const CleanItem &item : state.category(kCategory)->items)
            if (!expected.contains(u"safety:%1"_s.arg(int(item.safety))))
                expected << u"safety:%1"_s.arg(int(item.safety));
        if (expected.size() == 5)   // one level only: no safety chips
            expected.removeLast();
    } else {
        QVERIFY(chipRowShows(page, {u"kind:*"_s, u"kind:Pemasang"_s, u"kind:Arkib"_s, u"kind:Dokumen"_s, u"kind:Lain"_s,
                                    u"safety:0"_s, u"safety:1"_s, u"safety:2"_s}));
        // Cleaning the only installer leaves three kinds and all three levels: the chip set changes.
        state.select(kCategory, [](const CleanItem &item) { return item.name == u"alpha.dmg"_s; });
        state.requestClean(kCategory);
        state.confirmClean(false);
        QTRY_VERIFY(!state.cleaning());
        QCOMPARE(state.category(kCategory)->items.size(), 5);
        expected = QStringList{u"kind:*"_s, u"kind:Arkib"_s, u"kind:Dokumen"_s, u"kind:Lain"_s,
                               u"safety:0"_s, u"safety:1"_s, u"safety:2"_s};
    }
    // Shown at once, without leaving the page.
    QTRY_VERIFY2(chipRowShows(page, expected), qPrintable(expected.join(u' ')));
    QTest::qWait(50);
    QVERIFY(chipRowShows(page, expected));
}

// A plain mouse wheel turns only vertically; over a chip row wider than the page it moves the row.
void CategoryPageTest::wheelScrollsChipRowSideways()
{
    PageFixture f;
    CategoryPage &page = *f.page;
    page.resize(420, 700);
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *row = child<ChipStrip>(&page, u"chipRow"_s);
    QScrollBar *bar = row->horizontalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(row->fadedEdges(), Qt::Edges(Qt::RightEdge));   // more chips behind the right edge
    auto *last = child<FilterChip>(&page, u"safety:2"_s);
    QVERIFY(last->mapTo(row->viewport(), QPoint(last->width(), 0)).x() > row->viewport()->width());

    auto wheel = [&](int dy) {
        const QPointF at = row->viewport()->rect().center();
        QWheelEvent event(at, row->viewport()->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(row->viewport(), &event);
    };
    // Turning the wheel down moves towards the end, until the last chip is in reach; up goes back.
    wheel(-120);
    const int once = bar->value();
    QVERIFY(once > 0);
    for (int i = 0; i < 50; ++i)
        wheel(-120);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(last->mapTo(row->viewport(), QPoint(last->width(), 0)).x() <= row->viewport()->width());
    QCOMPARE(row->fadedEdges(), Qt::Edges(Qt::LeftEdge));
    wheel(120);
    QVERIFY(bar->value() < bar->maximum());
    for (int i = 0; i < 50; ++i)
        wheel(120);
    QCOMPARE(bar->value(), 0);
}

void CategoryPageTest::contentFollowsTheCategory_data()
{
    QTest::addColumn<QString>("categoryId");
    QTest::addColumn<bool>("saved");   // the category has a saved, empty scan
    QTest::addColumn<QString>("shown");
    QTest::newRow("never scanned") << kCategory << false << u"notScannedMessage"_s;
    QTest::newRow("scanned, nothing found") << kCategory << true << u"cleanMessage"_s;
    QTest::newRow("unknown category") << u"nope"_s << false << QString();
}

void CategoryPageTest::contentFollowsTheCategory()
{
    QFETCH(QString, categoryId);
    QFETCH(bool, saved);
    QFETCH(QString, shown);

    PageFixture f(saved ? std::optional(QList<FixtureItem>{}) : std::nullopt, categoryId);
    CategoryPage &page = *f.page;
    auto *content = child<QStackedWidget>(&page, u"content"_s);
    QCOMPARE(content->currentWidget()->objectName(), shown);
    QVERIFY(!child<QWidget>(&page, u"filterBar"_s)->isVisible());
    QVERIFY(!child<QWidget>(&page, u"bottomBar"_s)->isVisible());
    QCOMPARE(child<QWidget>(&page, u"categoryHeader"_s)->isVisible(), categoryId == kCategory);
}

void CategoryPageTest::scanDisablesCleanAndShowsProgress()
{
    QList<FixtureItem> rows = fixture();
    rows[0].selected = true;
    PageFixture f(rows);
    AppState &state = *f.state;
    CategoryPage &page = *f.page;
    CategoryPage unscanned(state, u"big"_s);
    auto *clean = child<PillButton>(&page, u"cleanButton"_s);
    QVERIFY(clean->isEnabled());

    // A scan that leaves every category out: it runs without touching the disk.
    const QStringList ids = Catalog::ids();
    state.setSkipIds(QSet<QString>(ids.begin(), ids.end()));
    state.scan(false);
    page.refresh();
    unscanned.refresh();
    QVERIFY(!clean->isEnabled());
    QCOMPARE(clean->opacity(), 0.5);
    QCOMPARE(child<QStackedWidget>(&unscanned, u"content"_s)->currentWidget()->objectName(), u"scanningMessage"_s);
    QTRY_VERIFY(!state.scanning());
}

void CategoryPageTest::rowsToggleRevealAndExclude()
{
    PageFixture f;
    const TempHome &home = f.home;
    AppState &state = *f.state;
    CategoryPage &page = *f.page;
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *list = child<ItemList>(&page, u"itemList"_s);

    // Rows in size order: delta (locked), beta, alpha, ...
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(1).center());
    QVERIFY(itemNamed(state, u"beta.zip"_s)->selected);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center());
    QVERIFY(!itemNamed(state, u"delta"_s)->selected);
    // The gap under a row is not the row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(2).bottomLeft() + QPoint(10, 3));
    QVERIFY(!itemNamed(state, u"alpha.dmg"_s)->selected);

    QList<Opener::Launch> launched;
    Opener::setLauncher([&](const Opener::Launch &l) { launched.append(l); return true; });
    std::unique_ptr<QMenu> menu(list->menuFor(2, nullptr));
    // The file manager is named as the desktop names it.
    QCOMPARE(menu->findChild<QAction *>(u"reveal"_s)->text(),
             Opener::fileManagerIsFinder ? u"Tunjuk dalam Finder"_s : u"Tunjuk dalam pengurus fail"_s);
    menu->findChild<QAction *>(u"reveal"_s)->trigger();
    QCOMPARE(launched.size(), 1);
    QVERIFY(launched.first().args.join(u' ').contains(u"Downloads"_s));
    QVERIFY(!page.findChild<QMessageBox *>(u"revealFailed"_s));
    // Nothing could show it: the window says so instead of staying silent.
    Opener::setLauncher([](const Opener::Launch &) { return false; });
    menu->findChild<QAction *>(u"reveal"_s)->trigger();
    QMessageBox *alert = page.findChild<QMessageBox *>(u"revealFailed"_s);
    QVERIFY(alert);
    QTRY_VERIFY(alert->isVisible());
    QCOMPARE(alert->text(), u"Tak dapat buka pengurus fail"_s);
    QCOMPARE(alert->informativeText(), u"Tiada pengurus fail yang dapat tunjuk "_s + home(u"Downloads/alpha.dmg"_s) + u'.');
    alert->buttons().first()->click();

    const QString alpha = home(u"Downloads/alpha.dmg"_s);
    menu->findChild<QAction *>(u"exclude"_s)->trigger();
    QCOMPARE(Exclusions::list(), QStringList{alpha});
    QVERIFY(!itemNamed(state, u"alpha.dmg"_s));
    QTRY_COMPARE(list->items().size(), 5);
    QVERIFY(!names(list->items()).contains(u"alpha.dmg"_s));
    QVERIFY(QFileInfo::exists(alpha));   // never touched, only hidden

    list->setExcludable(false);
    std::unique_ptr<QMenu> bare(list->menuFor(0, nullptr));
    QVERIFY(!bare->findChild<QAction *>(u"exclude"_s));
    QCOMPARE(bare->actions().size(), 1);
}

// Reached with Tab, the list rings the row that Space toggles; a click takes the ring away.
void CategoryPageTest::listShowsTheKeyboardFocus()
{
    PageFixture f;
    CategoryPage &page = *f.page;
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    auto *list = child<ItemList>(&page, u"itemList"_s);
    const auto rowImage = [list](int row) { return list->viewport()->grab(list->rowRect(row)).toImage(); };
    list->clearFocus();
    const QImage plain = rowImage(1);
    QCOMPARE(list->focusedRow(), -1);

    list->setFocus(Qt::TabFocusReason);
    QCOMPARE(list->focusedRow(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->focusedRow(), 1);
    QVERIFY(rowImage(1) != plain);   // the ring is drawn
    const QString name = list->items().at(1).name;
    const bool was = itemNamed(*f.state, name)->selected;
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(itemNamed(*f.state, name)->selected, !was);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(2).center());
    QVERIFY(list->hasFocus());
    QCOMPARE(list->focusedRow(), -1);
}

// From the search field, Tab goes down the page as it reads: the filter controls, the chips made
// after the page, the list, the bottom bar. Every stop looks different while it has the focus.
void CategoryPageTest::tabGoesInReadingOrderAndShowsEachStop()
{
    PageFixture f;
    CategoryPage &page = *f.page;
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    f.state->select(kCategory, [](const CleanItem &) { return true; });   // Clean can be pressed
    ItemFilter filter;
    filter.query = u"e"_s;   // the reset button shows; the list still has items
    page.setFilter(filter);
    settle(page);
    QVERIFY(!page.visibleItems().isEmpty());

    const QStringList expected{u"sortMenu"_s, u"ageMenu"_s, u"resetFilter"_s, u"kind:*"_s, u"kind:Arkib"_s,
                               u"kind:Dokumen"_s, u"kind:Pemasang"_s, u"kind:Lain"_s, u"safety:0"_s, u"safety:1"_s,
                               u"safety:2"_s, u"itemList"_s, u"selectSafe"_s, u"selectAll"_s, u"selectNone"_s,
                               u"cleanButton"_s, u"search"_s};
    child<QLineEdit>(&page, u"search"_s)->setFocus(Qt::TabFocusReason);
    QStringList order;
    QList<QPair<QWidget *, QImage>> focused;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *w = QApplication::focusWidget();
        QVERIFY(w);
        order << w->objectName();
        focused.append({w, w->grab().toImage()});
    }
    QCOMPARE(order, expected);

    // The same stops without the focus: each looks different from how it looked with it.
    page.setFocus(Qt::OtherFocusReason);
    for (const auto &[w, image] : std::as_const(focused)) {
        if (qobject_cast<QLineEdit *>(w))
            continue;   // its caret blinks: shown by the field itself
        QVERIFY2(w->grab().toImage() != image, qPrintable(w->objectName() + u" shows no focus"_s));
    }
}

// On a narrow page the chips run past the edge: one reached with the keyboard is scrolled into
// view, clear of the fade.
void CategoryPageTest::tabKeepsTheFocusedChipInView()
{
    PageFixture f;
    CategoryPage &page = *f.page;
    page.resize(420, 700);
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    auto *strip = child<ChipStrip>(&page, u"chipRow"_s);
    QTRY_VERIFY(strip->horizontalScrollBar()->maximum() > 0);
    auto *list = child<ItemList>(&page, u"itemList"_s);
    // Inside the strip, and clear of a fade wherever more chips lie behind that edge.
    const auto inView = [strip](QWidget *chip) {
        const QRect r(chip->mapTo(strip->viewport(), QPoint(0, 0)), chip->size());
        const QScrollBar *bar = strip->horizontalScrollBar();
        const int fade = 24;
        return strip->viewport()->rect().contains(r) && (bar->value() == bar->minimum() || r.left() >= fade)
            && (bar->value() == bar->maximum() || r.right() < strip->viewport()->width() - fade);
    };
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Backtab);
    auto *last = child<FilterChip>(&page, u"safety:2"_s);
    QCOMPARE(QApplication::focusWidget(), last);
    QVERIFY(inView(last));
    for (int i = 0; i < 7; ++i) {   // back over the other seven chips
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        auto *chip = qobject_cast<FilterChip *>(QApplication::focusWidget());
        QVERIFY(chip);
        QVERIFY2(inView(chip), qPrintable(chip->objectName()));
    }
    QCOMPARE(QApplication::focusWidget(), child<FilterChip>(&page, u"kind:*"_s));
    QCOMPARE(strip->horizontalScrollBar()->value(), 0);
}

void CategoryPageTest::rowTexts()
{
    CleanItem item;
    item.safety = Safety::Locked;
    item.selected = true;
    QCOMPARE(ItemRow::mark(item).icon, u"lock.fill"_s);
    QCOMPARE(ItemRow::backgroundOpacity(item, false), 0.07);
    QCOMPARE(ItemRow::addedLine(item), u"Ditambah -"_s);
    QCOMPARE(ItemRow::usedLine(item), u"Digunakan -"_s);

    item.safety = Safety::Safe;
    item.added = day(2024, 1, 3);
    item.lastUsed = Clock::now();
    QCOMPARE(ItemRow::mark(item).icon, u"checkmark.circle.fill"_s);
    QCOMPARE(ItemRow::backgroundOpacity(item, true), 0.15);
    QCOMPARE(ItemRow::addedLine(item), u"Ditambah "_s + QLocale(u"ms_MY"_s).toString(item.added->toLocalTime(), u"d MMM yyyy"_s));
    QCOMPARE(ItemRow::usedLine(item), u"Digunakan baru sebentar tadi"_s);

    Lang::shared().setCodeForRun(u"en"_s);
    QCOMPARE(ItemRow::addedLine(item), u"Added "_s + QLocale(u"en_MY"_s).toString(item.added->toLocalTime(), u"d MMM yyyy"_s));
    QCOMPARE(ItemRow::usedLine(item), u"Used just now"_s);
    item.added.reset();
    QCOMPARE(ItemRow::addedLine(item), u"Added -"_s);
}

void CategoryPageTest::rowDatesShowWhole_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QSize>("window");
    for (const char *lang : {"ms", "en"})
        for (const QSize window : {MainWindow::minimumContent, MainWindow::defaultSize})
            QTest::addRow("%s %dx%d", lang, window.width(), window.height()) << QString::fromLatin1(lang) << window;
}

// The longest dates a row shows ("Digunakan baru sebentar tadi", a September date) show whole in
// the page as wide as the window leaves it, in both languages; the name keeps room of its own.
void CategoryPageTest::rowDatesShowWhole()
{
    QFETCH(QString, lang);
    QFETCH(QSize, window);
    Lang::shared().setCodeForRun(lang);
    PageFixture f({{{u"Docker-Desktop-4.38.0-arm64.dmg"_s, 300, Safety::Review, u"Pemasang"_s, day(2024, 9, 30), Clock::now()},
                    {u"Screen Recording 2024-02-03 at 09.15.42 with a name longer than any row.mov"_s, 200, Safety::Safe,
                     u"Video"_s, day(2024, 2, 3), Clock::now().addSecs(-3 * 3600)}}});
    CategoryPage &page = *f.page;
    page.resize(window.width() - Sidebar::fixedWidth, window.height());
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    settle(page);
    auto *list = child<ItemList>(&page, u"itemList"_s);
    QCOMPARE(list->items().size(), 2);
    const CleanItem &item = list->items().first();
    if (const QString dir = qEnvironmentVariable("TIDRA_RENDER_DIR"); !dir.isEmpty())
        QVERIFY(page.grab().save(u"%1/category-dates-%2-%3x%4.png"_s.arg(dir, lang).arg(window.width()).arg(window.height())));
    QCOMPARE(ItemRow::usedLine(item), lang == u"en"_s ? u"Used just now"_s : u"Digunakan baru sebentar tadi"_s);

    const QPaintDevice *device = list->viewport();
    const QFontMetricsF dates(Fonts::system(11, QFont::Normal, device), device);
    const qreal column = ItemRow::datesWidth(item, list->rowRect(0).width(), device);
    QVERIFY2(dates.horizontalAdvance(ItemRow::usedLine(item)) <= column, qPrintable(ItemRow::usedLine(item)));
    QVERIFY2(dates.horizontalAdvance(ItemRow::addedLine(item)) <= column, qPrintable(ItemRow::addedLine(item)));
    // A row with no room to spare keeps the name's room and the column's own width.
    QCOMPARE(ItemRow::datesWidth(item, 400, device), 150);
}

void CategoryPageTest::selectAllAndCleanRemovesExactlyTheShownItems_data()
{
    QTest::addColumn<bool>("toTrash");
    QTest::newRow("delete") << false;
    QTest::newRow("to the Trash") << true;
}

void CategoryPageTest::selectAllAndCleanRemovesExactlyTheShownItems()
{
    QFETCH(bool, toTrash);
    QList<FixtureItem> rows = fixture();
    rows[5].selected = true;   // file 2.pdf: selected, but hidden by the search below
    PageFixture f(rows);
    TempHome &home = f.home;
    AppState &state = *f.state;
    CategoryPage &page = *f.page;

    ItemFilter zips;
    zips.query = u"zip"_s;
    page.setFilter(zips);
    QTRY_COMPARE(page.visibleItems().size(), 2);
    click(child<PillButton>(&page, u"selectAll"_s));
    QCOMPARE(names(state.category(kCategory)->selectedItems()), (QStringList{u"beta.zip"_s, u"Gamma.zip"_s}));

    settle(page);
    click(child<PillButton>(&page, u"cleanButton"_s));
    QVERIFY(state.pending());
    QCOMPARE(state.pending()->count(), 2);

    std::unique_ptr<CleanSheet> sheet = openSheet(state);
    QVERIFY(!sheet->toTrash());
    if (toTrash)
        click(sheet->findChild<QWidget *>(u"trashSwitch"_s));
    QCOMPARE(sheet->toTrash(), toTrash);
    click(sheet->findChild<QWidget *>(u"confirmButton"_s));
    QVERIFY(!sheet->isVisible());
    QCOMPARE(sheet->result(), int(QDialog::Accepted));
    QVERIFY(!state.pending());
    QTRY_VERIFY(!state.cleaning());
    QTRY_COMPARE(History::all().size(), 1);

    const HistoryEntry entry = History::all().first();
    QCOMPARE(entry.count, 2);
    // Moved to the Trash is not freed yet: it is counted apart.
    QCOMPARE(entry.freed, toTrash ? 0 : 600);
    QCOMPARE(entry.trashed, toTrash ? 600 : 0);
    for (const QString &gone : {u"beta.zip"_s, u"Gamma.zip"_s}) {
        QVERIFY(!QFileInfo::exists(home(u"Downloads/"_s + gone)));
        QCOMPARE(QFileInfo::exists(Removal::userTrash() + u"/files/"_s + gone), toTrash);
    }
    for (const QString &kept : {u"alpha.dmg"_s, u"delta"_s, u"file 10.pdf"_s, u"file 2.pdf"_s})
        QVERIFY(QFileInfo::exists(home(u"Downloads/"_s + kept)));
    QCOMPARE(home.settings().boolValue(u"tidra.trashFirst"_s), std::optional<bool>(toTrash));

    // The page follows: the cleaned rows are gone and the search now matches nothing.
    QTRY_VERIFY(page.visibleItems().isEmpty());
    QVERIFY(child<QWidget>(&page, u"noMatch"_s)->isVisible());
    QCOMPARE(state.category(kCategory)->items.size(), 4);
}

void CategoryPageTest::tenThousandItemsAreRowsNotWidgets()
{
    TempHome home;
    home.write(u"Downloads/big"_s, {});
    ScanSnapshot snap;
    snap.date = Clock::now();
    QList<CleanItem> items;
    for (int i = 0; i < 10000; ++i) {
        CleanItem item;
        item.name = u"file %1"_s.arg(i);
        item.path = home(u"Downloads/big"_s);   // one real path: the state keeps items that exist
        item.size = i;
        item.safety = i % 3 ? Safety::Safe : Safety::Review;
        item.kind = i % 2 ? u"Arkib"_s : u"Video"_s;
        item.selected = true;
        items.append(item);
    }
    snap.items.insert(kCategory, items);
    snap.save();
    AppState state;
    state.start();
    QCOMPARE(state.category(kCategory)->items.size(), 10000);

    CategoryPage page(state, kCategory);
    page.resize(1100, 780);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *list = child<ItemList>(&page, u"itemList"_s);
    QCOMPARE(list->model()->rowCount(), 10000);
    QCOMPARE(list->items().first().name, u"file 9999"_s);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QVERIFY(!page.grab().isNull());
    QVERIFY(list->indexAt(list->rowRect(9999).center()).isValid() || list->rowRect(9999).top() > 0);
    const qsizetype widgets = page.findChildren<QWidget *>().size();
    QVERIFY2(widgets < 150, qPrintable(u"%1 widgets"_s.arg(widgets)));

    // Toggling one row redraws in place: same rows, same scroll position.
    const int scrolled = list->verticalScrollBar()->value();
    state.toggle(kCategory, list->items().last().id);
    settle(page);
    QCOMPARE(list->model()->rowCount(), 10000);
    QCOMPARE(list->verticalScrollBar()->value(), scrolled);

    // The confirmation of all of them is a painted list too.
    state.requestClean(kCategory);
    QVERIFY(state.pending());
    CleanSheet sheet(state, *state.pending(), false);
    sheet.show();
    QCOMPARE(sheet.findChild<QAbstractItemView *>(u"sheetList"_s)->model()->rowCount(), 10000);   // a header and 9999 items
    QVERIFY(sheet.findChildren<QWidget *>().size() < 50);
}

TIDRA_TEST_MAIN(CategoryPageTest)
#include "categorypagetest.moc"
