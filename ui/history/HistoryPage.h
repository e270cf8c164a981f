#pragma once

#include "app/HistoryModel.h"
#include "ui/kit/Coalesced.h"

#include <QList>
#include <QWidget>

class FilterChip;
class HistoryChart;
class HistoryDayList;
class HistoryLog;
class Panel;
class PillButton;
class QDateEdit;
class QLabel;
class QScrollArea;
class QStackedWidget;
class SectionHeader;
struct PageEnv;

/// The clean history: the total of the chosen range in the header, range chips and a date
/// picker, a chart of the bytes freed per day, and one panel per day with its entries and their
/// items. The page keeps its model (range, picked day, open days); the entries come from the
/// window's HistoryLog, taken afresh whenever it changes.
class HistoryPage final : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryPage(const PageEnv &env, QWidget *parent = nullptr);

    const HistoryModel &model() const { return m_model; }

public slots:
    /// Model to widgets; idempotent.
    void refresh();

signals:
    /// A refresh has been applied (tests wait on it).
    void refreshed();

private:
    QWidget *buildControls();
    QWidget *buildBody();
    void reload();
    void change(const std::function<void(HistoryModel &)> &action, bool toTop = true);

    HistoryLog &m_history;
    HistoryModel m_model;
    Coalesced m_reload;

    SectionHeader *m_header;
    QStackedWidget *m_stack;
    QWidget *m_loading;
    QWidget *m_empty;
    QWidget *m_main;
    QList<FilterChip *> m_chips;
    QDateEdit *m_picker;
    PillButton *m_clearDay;
    QScrollArea *m_scroll;
    Panel *m_chartPanel;
    HistoryChart *m_chart;
    Panel *m_summaryPanel;
    QLabel *m_summary;
    HistoryDayList *m_days;
};
