#pragma once

#include <QScrollArea>

class QVBoxLayout;

/// The scrolling body of a hub page under its header: a column of cards with the page's side
/// margins, a slim scroll bar when it runs long, and the themed background showing through.
class ScrollColumn final : public QScrollArea
{
    Q_OBJECT
public:
    /// `spacing` between the column's children; 32 points at the sides and `bottom` below.
    explicit ScrollColumn(int spacing, QWidget *parent = nullptr, int bottom = 24);

    /// The column to add cards to; it ends with a stretch, so insert before the last item.
    QVBoxLayout *column() const { return m_column; }
    /// Adds `widget` at the end of the column, above the closing stretch.
    void append(QWidget *widget);

private:
    QVBoxLayout *m_column;
};
