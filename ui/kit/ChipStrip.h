#pragma once

#include <QScrollArea>

class EdgeFade;
class QHBoxLayout;

/// A row of chips that scrolls sideways, without bars: as tall as its tallest chip, whether the
/// chips were just added or have been on show; a plain (vertical) mouse wheel over it moves it
/// sideways, so chips past the right edge stay in reach, and an edge with more chips behind it
/// fades out. Add the chips to row().
class ChipStrip final : public QScrollArea
{
    Q_OBJECT
public:
    explicit ChipStrip(QWidget *parent = nullptr);

    /// The layout the chips go in, 8 apart.
    QHBoxLayout *row() const { return m_row; }
    /// The edges that fade because more chips lie behind them.
    Qt::Edges fadedEdges() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int rowHeight() const;

    QHBoxLayout *m_row;
    EdgeFade *m_fade;
};
