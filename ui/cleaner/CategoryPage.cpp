/*
 * Shows one category's items with search, sort, age and chip filters, selection pills and a Clean
 * button, all built once in the constructor and then kept in step with AppState. Control edits go
 * through updateFilter, and AppState signals for this category, scanning or selection go through
 * scheduleRefresh; both request m_refresh rather than redrawing at once. refresh reads the
 * category from the state, picks a content page, filters the items into m_visible, and only when
 * there are items updates the filter bar and the bottom bar. Toggling, selecting, excluding,
 * cleaning and scanning are all passed to AppState, whose signals then bring the page back up to
 * date.
 */
#include "ui/cleaner/CategoryPage.h"

#include "app/AppState.h"
#include "engine/ByteFormat.h"
#include "engine/Clock.h"
#include "engine/Lang.h"
#include "engine/Saturating.h"
#include "ui/Sections.h"
#include "ui/cleaner/ItemList.h"
#include "ui/cleaner/SafetyChip.h"
#include "ui/kit/BarLayout.h"
#include "ui/kit/CentredColumn.h"
#include "ui/kit/ChipStrip.h"
#include "ui/kit/Divider.h"
#include "ui/kit/FilterChip.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/MenuButton.h"
#include "ui/kit/MessageBlock.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/SearchBox.h"
#include "ui/kit/SectionHeader.h"
#include "ui/kit/SelectionText.h"
#include "ui/kit/Shade.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/TextButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/Tr.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Side margin shared by the filter bar, the no-match line and the bottom bar.
constexpr int kSide = 32;

// The age menu's entries: the entry text and the days it stands for.
struct AgeEntry {
    // Source text; retranslate passes it through Tr::text.
    const char16_t *title;
    // 0 means no age limit: refreshFilterBar shows "Umur: semua" unless idleDays is above 0.
    qint64 days;
};
// Order matters: retranslate pairs each age action with kAges by position, and the actions are
// added in this order.
constexpr AgeEntry kAges[] = {
    {u"Semua umur", 0},
    {u"Tak digunakan > 30 hari", 30},
    {u"Tak digunakan > 90 hari", 90},
    {u"Tak digunakan > 180 hari", 180},
    {u"Tak digunakan > 1 tahun", 365},
};

// Kind given to items that have none, one string shared by shownItems and its chip.
const QString &otherKind()
{
    static const QString lain = u"Lain"_s;
    return lain;
}

// Sets the text only when it differs from what is shown.
void setLabelText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

// Widgets are built first, since connectControls and refresh use the members the build functions
// set.
CategoryPage::CategoryPage(AppState &state, QString categoryId, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_categoryId(std::move(categoryId))
{
    setObjectName(u"categoryPage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addSpacing(2);   // the kit's header leaves 16 below it; this page has 18
    layout->addWidget(buildFilterBar());
    layout->addWidget(buildContent(), 1);
    layout->addWidget(buildBottomBar());

    // Connections need the built widgets; retranslate then fills the menu texts and refresh the
    // rest.
    connectControls();
    connectState();
    retranslate();
    refresh();
}

QWidget *CategoryPage::buildHeader()
{
    m_header = new SectionHeader(this);
    m_header->setObjectName(u"categoryHeader"_s);
    return m_header;
}

// Search, sort, age, reset and the count on one row; the kind and safety chips under it.
QWidget *CategoryPage::buildFilterBar()
{
    m_filterBar = new QWidget(this);
    m_filterBar->setObjectName(u"filterBar"_s);
    auto *bar = new QVBoxLayout(m_filterBar);
    bar->setContentsMargins(kSide, 0, kSide, 10);
    bar->setSpacing(8);
    bar->addWidget(buildControlRow(m_filterBar));
    bar->addWidget(buildChipRow(m_filterBar));
    return m_filterBar;
}

// On a narrow window the reset button and the count move under the search and the menus.
QWidget *CategoryPage::buildControlRow(QWidget *filterBar)
{
    auto *bar = new QWidget(filterBar);
    bar->setObjectName(u"controlRow"_s);
    auto *controls = new BarLayout(bar);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(10);
    // Gap between lines when the row wraps on a narrow window.
    controls->setLineSpacing(8);

    m_search = new SearchBox(u"Cari nama"_s, bar);
    controls->addLeading(m_search);

    m_sortMenu = new QMenu(this);
    m_sortGroup = new QActionGroup(this);
    // A QActionGroup is exclusive by default, so only one sort is checked at a time.
    for (ItemSort sort : allItemSorts()) {
        // Text stays empty until retranslate sets it.
        QAction *action = m_sortMenu->addAction(QString());
        action->setCheckable(true);
        // The sort is stored as an int and read back as ItemSort by the trigger handler and
        // refreshFilterBar.
        action->setData(int(sort));
        action->setObjectName(u"sort:"_s + itemSortLabel(sort));
        m_sortGroup->addAction(action);
    }
    m_sortButton = new MenuButton(u"arrow.up.arrow.down"_s, m_sortMenu, bar);
    m_sortButton->setObjectName(u"sortMenu"_s);
    Tr::setHelp(m_sortButton, u"Isih"_s);
    controls->addLeading(m_sortButton);

    m_ageMenu = new QMenu(this);
    m_ageGroup = new QActionGroup(this);
    for (const AgeEntry &age : kAges) {
        QAction *action = m_ageMenu->addAction(QString());
        action->setCheckable(true);
        // Days as qint64, compared with m_filter.idleDays to find the checked entry.
        action->setData(age.days);
        action->setObjectName(u"age:"_s + QString::number(age.days));
        m_ageGroup->addAction(action);
    }
    m_ageButton = new MenuButton(u"clock"_s, m_ageMenu, bar);
    m_ageButton->setObjectName(u"ageMenu"_s);
    Tr::setHelp(m_ageButton, u"Umur"_s);
    controls->addLeading(m_ageButton);

    m_reset = new TextButton(u"Set semula tapisan"_s, bar);
    m_reset->setObjectName(u"resetFilter"_s);
    controls->addTrailing(m_reset);
    // Filled by refreshFilterBar with "%1 daripada %2".
    m_count = textLabel(Fonts::system(12), 0.6, bar);
    m_count->setObjectName(u"visibleCount"_s);
    controls->addTrailing(m_count);
    return bar;
}

// A row of chips that scrolls sideways without bars; rebuildChips() fills it.
QWidget *CategoryPage::buildChipRow(QWidget *bar)
{
    m_chipStrip = new ChipStrip(bar);
    m_chipStrip->setObjectName(u"chipRow"_s);
    // Row widget and layout are kept for rebuildChips, which empties and refills them.
    m_chipRow = m_chipStrip->widget();
    m_chipLayout = m_chipStrip->row();
    return m_chipStrip;
}

// One page per state of the category: its items, clean, scanning, not scanned, or no category.
QWidget *CategoryPage::buildContent()
{
    m_content = new QStackedWidget(this);
    m_content->setObjectName(u"content"_s);

    // refresh picks these pages by widget, so their order in the stack does not matter.
    m_listPage = buildListPage(m_content);
    m_content->addWidget(m_listPage);

    m_cleanPage = new QWidget(m_content);
    m_cleanPage->setObjectName(u"cleanMessage"_s);
    centredColumn(m_cleanPage, 8)
        ->addWidget(new MessageBlock(u"checkmark.seal.fill"_s, u"Bersih"_s, u"Tiada apa untuk dibuang di sini."_s, m_cleanPage));
    m_content->addWidget(m_cleanPage);

    m_scanningPage = buildScanningPage(m_content);
    m_content->addWidget(m_scanningPage);
    m_notScannedPage = buildNotScannedPage(m_content);
    m_content->addWidget(m_notScannedPage);

    // Blank page shown when the state has no category with this id.
    m_emptyPage = new QWidget(m_content);
    m_content->addWidget(m_emptyPage);
    return m_content;
}

// The item list, or the line that says the filter matches nothing.
QWidget *CategoryPage::buildListPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *listLayout = new QVBoxLayout(page);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_listStack = new QStackedWidget(page);
    listLayout->addWidget(m_listStack);
    m_list = new ItemList(m_listStack);
    // Index 0 is the list and index 1 the no-match line; refresh switches by index.
    m_listStack->addWidget(m_list);

    auto *noMatchPage = new QWidget(m_listStack);
    auto *noMatchLayout = new QVBoxLayout(noMatchPage);
    noMatchLayout->setContentsMargins(kSide, 30, kSide, 16);
    QLabel *noMatch = textLabel(u"Tiada item yang sepadan dengan tapisan."_s, Fonts::system(13), 0.65, noMatchPage);
    noMatch->setObjectName(u"noMatch"_s);
    noMatchLayout->addWidget(noMatch, 0, Qt::AlignHCenter);
    noMatchLayout->addStretch(1);
    m_listStack->addWidget(noMatchPage);
    return page;
}

QWidget *CategoryPage::buildScanningPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(u"scanningMessage"_s);
    QVBoxLayout *column = centredColumn(page, 12);
    column->addWidget(new Spinner(Spinner::Large, page), 0, Qt::AlignHCenter);
    column->addWidget(textLabel(u"Scanning"_s, Fonts::system(14), 0.7, page), 0, Qt::AlignHCenter);
    return page;
}

QWidget *CategoryPage::buildNotScannedPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(u"notScannedMessage"_s);
    QVBoxLayout *column = centredColumn(page, 16);
    column->addWidget(new MessageBlock(u"magnifyingglass"_s, u"Belum di-scan"_s,
                                       u"Scan dulu untuk lihat apa yang boleh dibuang."_s, page));
    // Its tint is reset in refresh from the current section.
    m_scanNow = new PillButton(u"Scan sekarang"_s, u"sparkles"_s, true, Palette::pillTint, page);
    m_scanNow->setObjectName(u"scanNow"_s);
    column->addWidget(m_scanNow, 0, Qt::AlignHCenter);
    return page;
}

// The three selection pills, the selection text and the Clean pill, on a shade edge to edge.
// On a narrow window the text and the Clean pill take a line of their own under the pills.
QWidget *CategoryPage::buildBottomBar()
{
    m_bottomBar = new Shade(this);
    m_bottomBar->setObjectName(u"bottomBar"_s);
    // Kept so refreshBottomBar can reserve widths for the selection text and the Clean pill.
    auto *bottom = m_bottomLayout = new BarLayout(m_bottomBar);
    bottom->setContentsMargins(kSide, 16, kSide, 16);
    bottom->setSpacing(10);
    bottom->setLineSpacing(10);
    m_selectSafe = new PillButton(u"Pilih yang selamat"_s, u"checkmark.shield"_s, false, Palette::pillTint, m_bottomBar);
    m_selectSafe->setObjectName(u"selectSafe"_s);
    m_selectAll = new PillButton(u"Pilih semua"_s, u"checklist"_s, false, Palette::pillTint, m_bottomBar);
    m_selectAll->setObjectName(u"selectAll"_s);
    m_selectNone = new PillButton(u"Kosongkan"_s, u"xmark"_s, false, Palette::pillTint, m_bottomBar);
    m_selectNone->setObjectName(u"selectNone"_s);
    m_selection = new SelectionText(m_bottomBar);
    m_selection->setObjectName(u"selectionText"_s);
    m_clean = new PillButton(u"Clean"_s, u"sparkles"_s, true, Palette::pillTint, m_bottomBar);
    m_clean->setObjectName(u"cleanButton"_s);
    bottom->addLeading(m_selectSafe);
    bottom->addLeading(m_selectAll);
    bottom->addLeading(m_selectNone);
    bottom->addTrailing(m_selection);
    bottom->addTrailing(m_clean);
    return m_bottomBar;
}

// Controls edit the page's filter or call the state; the page redraws on its next turn.
void CategoryPage::connectControls()
{
    connect(m_search, &SearchBox::textEdited, this, [this](const QString &text) {
        // Capturing text by reference holds because updateFilter runs the change before it
        // returns.
        updateFilter([&](ItemFilter &f) { f.query = text; });
    });
    connect(m_sortGroup, &QActionGroup::triggered, this, [this](QAction *a) {
        // The action's data is read at once, while it is known to be valid.
        updateFilter([a](ItemFilter &f) { f.sort = ItemSort(a->data().toInt()); });
    });
    connect(m_ageGroup, &QActionGroup::triggered, this, [this](QAction *a) {
        updateFilter([a](ItemFilter &f) { f.idleDays = a->data().toLongLong(); });
    });
    connect(m_reset, &QAbstractButton::clicked, this, [this] {
        updateFilter([](ItemFilter &f) {
            const ItemSort sort = f.sort;   // the order is not a filter: it stays
            f = ItemFilter();
            f.sort = sort;
        });
    });
    // Changes go to the state; its selectionChanged or categoryChanged signal then schedules the
    // refresh.
    connect(m_list, &ItemList::toggleRequested, this, [this](const QUuid &id) { m_state.toggle(m_categoryId, id); });
    connect(m_list, &ItemList::excludeRequested, this, [this](const QString &path) { m_state.exclude(path); });
    connect(m_selectSafe, &QAbstractButton::clicked, this, [this] { selectVisible(true); });
    connect(m_selectAll, &QAbstractButton::clicked, this, [this] { selectVisible(false); });
    // The predicate rejects every item of the category.
    connect(m_selectNone, &QAbstractButton::clicked, this,
            [this] { m_state.select(m_categoryId, [](const CleanItem &) { return false; }); });
    connect(m_clean, &QAbstractButton::clicked, this, [this] { m_state.requestClean(m_categoryId); });
    connect(m_scanNow, &QAbstractButton::clicked, this, [this] { m_state.scan(false); });
}

// State changes arrive in bursts (a scan publishes every category, a clean-up every item);
// one queued refresh takes them all.
void CategoryPage::connectState()
{
    connect(&m_state, &AppState::categoryChanged, this, [this](const QString &id) {
        // Changes to other categories are ignored.
        if (id == m_categoryId)
            scheduleRefresh();
    });
    connect(&m_state, &AppState::scanningChanged, this, &CategoryPage::scheduleRefresh);
    connect(&m_state, &AppState::selectionChanged, this, &CategoryPage::scheduleRefresh);
    // A language change retranslates at once instead of waiting for the queued refresh.
    connect(&Lang::shared(), &Lang::codeChanged, this, &CategoryPage::retranslate);
}

void CategoryPage::setFilter(const ItemFilter &filter)
{
    // Replaces the whole filter, sort included, unlike the reset button.
    updateFilter([&](ItemFilter &f) { f = filter; });
}

void CategoryPage::updateFilter(const std::function<void(ItemFilter &)> &change)
{
    // The change runs synchronously, so references a caller captured are still alive here.
    change(m_filter);
    scheduleRefresh();
}

void CategoryPage::scheduleRefresh()
{
    m_refresh.request();
}

void CategoryPage::retranslate()
{
    m_sortMenu->setTitle(Tr::text(u"Isih"_s));
    m_ageMenu->setTitle(Tr::text(u"Umur"_s));
    for (QAction *a : m_sortGroup->actions())
        a->setText(Tr::text(itemSortLabel(ItemSort(a->data().toInt()))));
    const QList<QAction *> ages = m_ageGroup->actions();
    // Action i matches kAges[i] because the constructor adds them in that order.
    for (qsizetype i = 0; i < ages.size(); ++i)
        ages[i]->setText(Tr::text(QString::fromUtf16(kAges[i].title)));
    // refresh rewrites the count, button labels and chip titles in the new language.
    refresh();
}

// The category's items as the filter sees them: an item without a kind is shown and counted
// under "Lain", so choosing that chip lists exactly the items it counts.
QList<CleanItem> CategoryPage::shownItems() const
{
    const CleanCategory *cat = m_state.category(m_categoryId);
    // A missing category yields no items.
    if (!cat)
        return {};
    QList<CleanItem> items = cat->items;
    // Only the copy gets the "Lain" kind; the state's items are left as they are.
    for (CleanItem &item : items)
        if (!item.kind)
            item.kind = otherKind();
    return items;
}

void CategoryPage::selectVisible(bool safeOnly)
{
    QSet<QUuid> visible;
    // Filtered afresh rather than taken from m_visible, which changes only when the queued refresh
    // runs.
    for (const CleanItem &item : m_filter.apply(shownItems(), Clock::now()))
        visible.insert(item.id);
    m_state.select(m_categoryId, [&](const CleanItem &item) {
        // With safeOnly, a visible item marked Review is rejected too; any item the filter hides
        // is rejected either way.
        return visible.contains(item.id) && (!safeOnly || item.safety == Safety::Safe);
    });
}

void CategoryPage::refresh()
{
    const CleanCategory *cat = m_state.category(m_categoryId);
    // No category: hide the header and both bars, show the blank page and clear the list.
    if (!cat) {
        m_header->hide();
        m_filterBar->hide();
        m_bottomBar->hide();
        m_content->setCurrentWidget(m_emptyPage);
        m_visible.clear();
        m_list->setItems({});
        return;
    }
    m_header->show();

    // Header.
    m_header->setIcon(cat->icon);
    m_header->setTitle(cat->title);
    m_header->setSubtitle(cat->subtitle);
    m_header->setGlow(Palette::themeGlow(cat->theme));
    const qint64 total = cat->total();
    // Size and count appear in the header only after a scan that found more than 0 bytes.
    if (cat->scanned && total > 0)
        m_header->setTrailing(formatBytes(total), u"%1 item"_s.arg(cat->items.size()));
    else
        m_header->setTrailing(std::nullopt);

    // Both bars are shown only for a scanned category that has items.
    const bool hasItems = cat->scanned && !cat->items.isEmpty();
    m_filterBar->setVisible(hasItems);
    m_bottomBar->setVisible(hasItems);

    const QList<CleanItem> items = shownItems();
    // The age filter is measured against the current time on each refresh.
    m_visible = hasItems ? m_filter.apply(items, Clock::now()) : QList<CleanItem>{};
    m_list->setItems(m_visible);

    // Content.
    if (hasItems) {
        m_content->setCurrentWidget(m_listPage);
        // A filter that matches nothing shows the no-match line instead of an empty list.
        m_listStack->setCurrentIndex(m_visible.isEmpty() ? 1 : 0);
    } else if (cat->scanned) {
        m_content->setCurrentWidget(m_cleanPage);
    } else if (m_state.scanning()) {
        m_content->setCurrentWidget(m_scanningPage);
    } else {
        m_scanNow->setTint(Palette::themeA(Sections::current(m_state)));
        m_content->setCurrentWidget(m_notScannedPage);
    }
    // With the bars hidden there is nothing more to update.
    if (!hasItems)
        return;
    refreshFilterBar(items);
    refreshBottomBar(*cat);
}

// `items` are all the category's items, kinds filled in.
void CategoryPage::refreshFilterBar(const QList<CleanItem> &items)
{
    // Mirrors the filter into the box, so a reset or setFilter also clears the shown query.
    m_search->setText(m_filter.query);
    for (QAction *a : m_sortGroup->actions())
        a->setChecked(ItemSort(a->data().toInt()) == m_filter.sort);
    for (QAction *a : m_ageGroup->actions())
        a->setChecked(a->data().toLongLong() == m_filter.idleDays);
    m_sortButton->setLabel(QStringList{u"Isih: "_s, itemSortLabel(m_filter.sort)});
    // For example, idleDays 90 gives "Tak digunakan > 90 hari".
    m_ageButton->setLabel(m_filter.idleDays > 0 ? u"Tak digunakan > %1 hari"_s.arg(m_filter.idleDays) : u"Umur: semua"_s);
    m_reset->setVisible(m_filter.active());
    // For example, 3 of 12 items passing the filter gives "3 daripada 12".
    setLabelText(m_count, Tr::text(u"%1 daripada %2"_s.arg(m_visible.size()).arg(items.size())));

    // Chips: kinds by number, most first; safety levels that occur, in order.
    QHash<QString, int> kindCounts;
    QStringList kindOrder;
    // One slot per Safety value, indexed by its int.
    int levelCount[3] = {0, 0, 0};
    for (const CleanItem &item : items) {
        // First-seen order is recorded so the stable sort keeps it among equal counts.
        if (!kindCounts.contains(*item.kind))
            kindOrder.append(*item.kind);
        ++kindCounts[*item.kind];
        ++levelCount[int(item.safety)];
    }
    QList<QPair<QString, int>> kinds;
    for (const QString &k : std::as_const(kindOrder))
        kinds.append({k, kindCounts.value(k)});
    // Counts A 2, B 5, C 2 in that first-seen order sort to B, A, C.
    std::stable_sort(kinds.begin(), kinds.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QList<QPair<Safety, int>> levels;
    // Levels keep this fixed order, and those with no items are dropped.
    for (Safety s : {Safety::Safe, Safety::Review, Safety::Locked})
        if (levelCount[int(s)] > 0)
            levels.append({s, levelCount[int(s)]});
    rebuildChips(kinds, levels, int(items.size()));
}

void CategoryPage::refreshBottomBar(const CleanCategory &cat)
{
    const QList<CleanItem> selected = cat.selectedItems();
    QSet<QUuid> visibleIds;
    int selectable = 0;
    for (const CleanItem &item : std::as_const(m_visible)) {
        visibleIds.insert(item.id);
        // Only visible items that are not Locked count toward "Pilih semua (n)".
        selectable += item.safety != Safety::Locked;
    }
    int hidden = 0;
    qint64 selectedBytes = 0;
    for (const CleanItem &item : selected) {
        // Selected items the filter hides; 5 selected with 3 visible gives "(2 tersembunyi oleh
        // tapisan)".
        hidden += !visibleIds.contains(item.id);
        // The size sum uses Saturating::addBytes rather than a plain +.
        selectedBytes = Saturating::addBytes(selectedBytes, item.size);
    }
    // The count appears only while a filter narrows the list.
    m_selectAll->setTitle(m_filter.active() ? u"Pilih semua (%1)"_s.arg(selectable) : u"Pilih semua"_s);
    m_selection->set(u"%1 dipilih"_s.arg(selected.size()),
                     hidden > 0 ? u" (%1 tersembunyi oleh tapisan)"_s.arg(hidden) : QString(),
                     hidden > 0 ? Palette::withOpacity(Palette::warnColor, 0.95) : Palette::white(0.75));
    m_clean->setTitle(selectedBytes > 0 ? u"Clean %1"_s.arg(formatBytes(selectedBytes)) : u"Clean"_s);

    // The selection text and the Clean pill change at every click: the bar keeps its lines as if
    // they showed their widest (counts as large as the category's, the widest byte texts), so
    // no pill moves under the pointer.
    const QString most = QString::number(cat.items.size());
    // Reserves the width the selection text would need if every item of the category were selected
    // and hidden.
    m_bottomLayout->setReserve(m_selection, m_selection->minimumWidthFor(u"%1 dipilih"_s.arg(most),
                                                                         u" (%1 tersembunyi oleh tapisan)"_s.arg(most)));
    int cleanWidest = 0;
    for (const QString &bytes : {u"888.88 GB"_s, u"888.8 MB"_s, u"888 KB"_s, u"888 bytes"_s})
        cleanWidest = std::max(cleanWidest, m_clean->sizeHintFor(u"Clean %1"_s.arg(bytes)).width());
    m_bottomLayout->setReserve(m_clean, cleanWidest);
    m_clean->setTint(Palette::themeA(cat.theme));
    // Clean stays off while a scan runs or nothing is selected, and is dimmed to half opacity.
    const bool canClean = !selected.isEmpty() && !m_state.scanning();
    m_clean->setEnabled(canClean);
    m_clean->setOpacity(canClean ? 1.0 : 0.5);
}

void CategoryPage::rebuildChips(const QList<QPair<QString, int>> &kinds, const QList<QPair<Safety, int>> &levels, int all)
{
    // A group shows only with two entries or more; with a single kind, its chip would list every
    // item anyway.
    const bool showKinds = kinds.size() >= 2;
    const bool showLevels = levels.size() >= 2;
    m_chipStrip->setVisible(showKinds || showLevels);

    // The chips are rebuilt only when their set changes; otherwise counts and marks update in place.
    QStringList parts;
    if (showKinds)
        for (const auto &[kind, n] : kinds)
            parts << u"k:"_s + kind;
    if (showLevels)
        for (const auto &[level, n] : levels)
            parts << u"s:"_s + QString::number(int(level));
    // The signature names the chips in order without their counts, so a change in counts alone
    // does not rebuild them.
    const QString signature = parts.join(u'\n');
    if (signature != m_chipSignature) {
        m_chipSignature = signature;
        // Old chips go through deleteLater; their layout items are removed just below.
        for (const auto &[chip, test] : std::as_const(m_chips))
            chip->deleteLater();
        m_chips.clear();
        // Empties the row: the Divider is deleted, chips are already queued for deletion, and
        // stretch items go with their layout item.
        while (QLayoutItem *item = m_chipLayout->takeAt(0)) {
            if (QWidget *w = item->widget(); w && !qobject_cast<FilterChip *>(w))
                w->deleteLater();
            delete item;
        }
        auto add = [this](const QString &objectName, const QString &title, std::function<void(ItemFilter &)> press,
                          std::function<bool(const ItemFilter &)> selected) {
            auto *chip = new FilterChip(title, 0, false, m_chipRow);
            chip->setObjectName(objectName);
            // The press change is copied into the connection and applied through updateFilter.
            connect(chip, &QAbstractButton::clicked, this, [this, press] { updateFilter(press); });
            m_chipLayout->addWidget(chip);
            m_chips.append({chip, std::move(selected)});
        };
        if (showKinds) {
            // The "all kinds" chip clears the kind filter and is marked whenever no kind is set.
            add(u"kind:*"_s, u"Semua jenis"_s, [](ItemFilter &f) { f.kind.reset(); },
                [](const ItemFilter &f) { return !f.kind.has_value(); });
            for (const auto &[kind, n] : kinds) {
                const QString k = kind;
                add(u"kind:"_s + k, k,
                    [k](ItemFilter &f) {
                        // Pressing the chosen kind again clears it, so each chip toggles.
                        if (f.kind == k)
                            f.kind.reset();
                        else
                            f.kind = k;
                    },
                    [k](const ItemFilter &f) { return f.kind == k; });
            }
            if (showLevels)
                m_chipLayout->addWidget(new Divider(m_chipRow));
        }
        if (showLevels) {
            for (const auto &[level, n] : levels) {
                const Safety s = level;
                add(u"safety:"_s + QString::number(int(s)), SafetyChip::label(s),
                    [s](ItemFilter &f) {
                        if (f.safety == s)
                            f.safety.reset();
                        else
                            f.safety = s;
                    },
                    [s](const ItemFilter &f) { return f.safety == s; });
            }
        }
        // Stretch keeps the chips packed to the left.
        m_chipLayout->addStretch(1);
        // Made after the page, the chips came last in the focus chain: Tab reaches them where
        // they are read, after the filter controls and before the list.
        QWidget *before = m_reset;
        // Tab order runs from the reset button through the chips in their row order.
        for (const auto &[chip, selected] : std::as_const(m_chips)) {
            QWidget::setTabOrder(before, chip);
            before = chip;
        }
    }

    // Counts: all items of the category, whatever the filter.
    qsizetype i = 0;
    // m_chips was built in this same order: the all-kinds chip, each kind, then each level; the
    // unchanged signature keeps the indexes in step.
    if (showKinds) {
        // The all-kinds chip shows every item of the category.
        m_chips[i++].first->setCount(all);
        for (const auto &[kind, n] : kinds)
            m_chips[i++].first->setCount(n);
    }
    if (showLevels)
        for (const auto &[level, n] : levels)
            m_chips[i++].first->setCount(n);
    for (const auto &[chip, selected] : std::as_const(m_chips))
        chip->setSelected(selected(m_filter));
}
