#pragma once

#include "engine/ItemFilter.h"
#include "ui/Coalesced.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>

class AppState;
class FilterChip;
class ItemList;
class PillButton;
class QAbstractButton;
class QActionGroup;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class SectionHeader;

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
    /// Texts of the fixed controls. Idempotent.
    void retranslate();

private:
    void scheduleRefresh();
    void updateFilter(const std::function<void(ItemFilter &)> &change);
    QList<CleanItem> shownItems() const;
    void rebuildChips(const QList<QPair<QString, int>> &kinds, const QList<QPair<Safety, int>> &levels, int all);
    void selectVisible(bool safeOnly);

    AppState &m_state;
    const QString m_categoryId;
    ItemFilter m_filter;
    QList<CleanItem> m_visible;
    Coalesced m_refresh{this, [this] { refresh(); }};

    SectionHeader *m_header;
    QWidget *m_filterBar;
    QLineEdit *m_search;
    QAbstractButton *m_clearSearch;
    QAbstractButton *m_sortButton;
    QAbstractButton *m_ageButton;
    QMenu *m_sortMenu;
    QMenu *m_ageMenu;
    QActionGroup *m_sortGroup;
    QActionGroup *m_ageGroup;
    QAbstractButton *m_reset;
    QLabel *m_count;
    QWidget *m_chipScroll;
    QWidget *m_chipRow;
    QHBoxLayout *m_chipLayout;
    QString m_chipSignature;
    QList<QPair<FilterChip *, std::function<bool(const ItemFilter &)>>> m_chips;

    QStackedWidget *m_content;
    ItemList *m_list;
    QWidget *m_listPage;
    QStackedWidget *m_listStack;
    QLabel *m_noMatch;
    QWidget *m_cleanPage;
    QWidget *m_scanningPage;
    QWidget *m_notScannedPage;
    QWidget *m_emptyPage;
    PillButton *m_scanNow;
    QList<QPair<QLabel *, QString>> m_fixedTexts;   // labels with a fixed Malay text

    QWidget *m_bottomBar;
    PillButton *m_selectSafe;
    PillButton *m_selectAll;
    PillButton *m_selectNone;
    QWidget *m_selection;
    PillButton *m_clean;
};
