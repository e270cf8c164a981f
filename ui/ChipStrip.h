#pragma once

#include <QScrollArea>

class QHBoxLayout;

/// A row of chips that scrolls sideways, without bars: as tall as its tallest chip, whether the
/// chips were just added or have been on show, and a plain (vertical) mouse wheel over it moves
/// it sideways, so chips past the right edge stay in reach. Add the chips to row().
class ChipStrip final : public QScrollArea
{
    Q_OBJECT
public:
    explicit ChipStrip(QWidget *parent = nullptr);

    /// The layout the chips go in, 8 apart.
    QHBoxLayout *row() const { return m_row; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int rowHeight() const;

    QHBoxLayout *m_row;
};
