#pragma once

#include "app/Selection.h"
#include "ui/kit/Coalesced.h"

#include <QList>
#include <QWidget>

class AppState;
class DiskBox;
class EdgeFade;
class HistoryLog;
class HubState;
class Monitor;
class QScrollArea;
struct PageEnv;
class QVBoxLayout;
class SidebarRow;
class SimState;
enum class SidebarPlace;
class UpdateNotice;

/// The left column of the main window: the product header, one row per page with its live figure,
/// the update notice and the disk space. Pressing a row selects its page.
class Sidebar final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int fixedWidth = 272;

    explicit Sidebar(const PageEnv &env, QWidget *parent = nullptr);

    /// State to widgets; idempotent. Runs queued, once per burst of state changes.
    void refresh();
    /// Texts only, in the current interface language.
    void retranslate();

    /// The row that selects `selection` (category rows by their id); nullptr when there is none.
    SidebarRow *row(const Selection &selection) const;

    /// The edges of the scrolling list that fade out because more of it lies behind them: the
    /// sign, with no scroll bar, that a row cut by the edge is not the list's end.
    Qt::Edges fadedEdges() const;
    /// How tall the fade at an edge is: most of a row.
    static constexpr int fadeHeight() { return 28; }

signals:
    /// A refresh has been applied (tests and the screenshot tour wait on it).
    void refreshed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void addRows(QVBoxLayout *layout, SidebarPlace place);
    SidebarRow *addRow(QVBoxLayout *layout, const QString &icon, const QString &title, const Selection &selection);
    void syncCategoryRows();
    void orderTabs();
    /// Scrolls the list so that `row` shows whole, clear of the fades where the list can move.
    void reveal(QWidget *row);

    AppState &m_state;
    HubState &m_hub;
    SimState &m_sims;
    Monitor &m_monitor;
    HistoryLog &m_history;
    Coalesced m_refresh;

    QList<QPair<Selection, SidebarRow *>> m_rows;   // fixed rows and category rows
    QScrollArea *m_list = nullptr;
    EdgeFade *m_fade = nullptr;
    Selection m_revealed;   // the selection whose row was last brought into view
    QVBoxLayout *m_categoryColumn;
    QList<SidebarRow *> m_categoryRows;
    UpdateNotice *m_notice;
    DiskBox *m_disk;
};
