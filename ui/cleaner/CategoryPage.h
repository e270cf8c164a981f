#pragma once

#include "engine/ItemFilter.h"
#include "ui/kit/Coalesced.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>

class AppState;
class BarLayout;
class ChipStrip;
class FilterChip;
class ItemList;
class MenuButton;
class PillButton;
class QActionGroup;
class QHBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class SearchBox;
class SectionHeader;
class SelectionText;
class TextButton;

/// The page of one cleaning category: its header and total, a filter bar (search, sort, age,
/// kind and safety chips), the item list, and a bottom bar that selects and asks to clean.
/// The page owns only its filter; everything else is read from the state and every change goes
/// through the state's operations.
class CategoryPage final : public QWidget
{
    Q_OBJECT
public:
    CategoryPage(AppState &state, QString categoryId, QWidget *parent = nullptr);

    const QString &categoryId() const { return m_categoryId; }
    const ItemFilter &filter() const { return m_filter; }
    /// Replaces the filter; the page redraws on its next turn of the event loop.
    void setFilter(const ItemFilter &filter);
    /// The items the list shows, in its order, as of the last refresh.
    const QList<CleanItem> &visibleItems() const { return m_visible; }

public slots:
    /// State and filter -> widgets. Idempotent.
    void refresh();
    /// Texts of the menus; every other text follows the language by itself. Idempotent.
    void retranslate();

private:
    // The parts of the page, top to bottom, each built once.
    QWidget *buildHeader();
    QWidget *buildFilterBar();
    QWidget *buildControlRow(QWidget *filterBar);
    QWidget *buildChipRow(QWidget *bar);
    QWidget *buildContent();
    QWidget *buildListPage(QWidget *parent);
    QWidget *buildScanningPage(QWidget *parent);
    QWidget *buildNotScannedPage(QWidget *parent);
    QWidget *buildBottomBar();
    void connectControls();
    void connectState();

    // What refresh() redraws, part by part.
    void refreshFilterBar(const QList<CleanItem> &items);
    void refreshBottomBar(const CleanCategory &cat);
    void rebuildChips(const QList<QPair<QString, int>> &kinds, const QList<QPair<Safety, int>> &levels, int all);

    void scheduleRefresh();
    void updateFilter(const std::function<void(ItemFilter &)> &change);
    QList<CleanItem> shownItems() const;
    void selectVisible(bool safeOnly);

    AppState &m_state;
    const QString m_categoryId;
    ItemFilter m_filter;
    QList<CleanItem> m_visible;
    Coalesced m_refresh{this, [this] { refresh(); }};

    SectionHeader *m_header = nullptr;
    QWidget *m_filterBar = nullptr;
    SearchBox *m_search = nullptr;
    MenuButton *m_sortButton = nullptr;
    MenuButton *m_ageButton = nullptr;
    QMenu *m_sortMenu = nullptr;
    QMenu *m_ageMenu = nullptr;
    QActionGroup *m_sortGroup = nullptr;
    QActionGroup *m_ageGroup = nullptr;
    TextButton *m_reset = nullptr;
    QLabel *m_count = nullptr;
    ChipStrip *m_chipStrip = nullptr;
    QWidget *m_chipRow = nullptr;
    QHBoxLayout *m_chipLayout = nullptr;
    QString m_chipSignature;
    QList<QPair<FilterChip *, std::function<bool(const ItemFilter &)>>> m_chips;

    QStackedWidget *m_content = nullptr;
    ItemList *m_list = nullptr;
    QWidget *m_listPage = nullptr;
    QStackedWidget *m_listStack = nullptr;
    QWidget *m_cleanPage = nullptr;
    QWidget *m_scanningPage = nullptr;
    QWidget *m_notScannedPage = nullptr;
    QWidget *m_emptyPage = nullptr;
    PillButton *m_scanNow = nullptr;

    QWidget *m_bottomBar = nullptr;
    BarLayout *m_bottomLayout = nullptr;
    PillButton *m_selectSafe = nullptr;
    PillButton *m_selectAll = nullptr;
    PillButton *m_selectNone = nullptr;
    SelectionText *m_selection = nullptr;
    PillButton *m_clean = nullptr;
};
