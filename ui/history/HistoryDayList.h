#pragma once

#include "app/HistoryModel.h"

#include <QWidget>

/// The history page's day panels, drawn as one widget: per day a card with its header (chevron,
/// title, counts, bytes) and, while open, a card per entry with its item rows. Only the part on
/// screen is painted, so a history of thousands of entries costs no widget per entry or item.
/// Pressing a day's header row anywhere emits dayToggled(); the page decides what is open.
class HistoryDayList final : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryDayList(QWidget *parent = nullptr);

    /// The days to draw, newest first, and which of them are open.
    void setDays(const QList<DaySummary> &days, const QList<bool> &open);

    qsizetype dayCount() const { return m_days.size(); }
    const DaySummary &day(qsizetype index) const { return m_days.at(index).summary; }
    bool isOpen(qsizetype index) const { return m_days.at(index).open; }
    /// The day's header row, the area that toggles it.
    QRectF headerRect(qsizetype index) const;
    /// What an open day lists: its entry cards and their item rows and closing lines (Malay).
    int cardCount() const { return int(m_cards.size()); }
    int itemRowCount() const;
    QStringList closingLines() const;

    QSize sizeHint() const override;

signals:
    void dayToggled(const QDate &day);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Day {
        DaySummary summary;
        bool open = false;
        QList<HistoryEntry> entries;    // open days only, in panel order
        QList<EntryItems> items;        // per entry
    };
    enum class Kind { Header, Entry, Item, Closing };
    // One drawn line, top to bottom; `top` in widget coordinates.
    struct Line {
        qreal top, height;
        Kind kind;
        int day, entry = -1, item = -1;
    };
    struct Box {
        qreal top, height;
        qreal headerBottom = 0;   // panels: where the header row ends
    };

    struct LineFonts;

    void layoutLines();
    int dayAt(const QPointF &pos) const;
    void paintHeader(QPainter &p, const LineFonts &f, const Line &line, const QRectF &row);
    void paintEntry(QPainter &p, const LineFonts &f, const Line &line, const QRectF &row);
    void paintItem(QPainter &p, const LineFonts &f, const Line &line, const QRectF &row);
    void paintClosing(QPainter &p, const LineFonts &f, const Line &line, const QRectF &row);

    QList<Day> m_days;
    QList<Line> m_lines;
    QList<Box> m_panels;
    QList<Box> m_cards;
    qreal m_height = 0;
    int m_pressed = -1;
};
