#pragma once

#include <QGraphicsOpacityEffect>

class QAbstractScrollArea;

/// Fades a scroll area out at the edges that have more of its content behind them: the sign,
/// where the area shows no scroll bar, that an item cut by the edge is not the end. Vertical
/// areas fade at the top and bottom, horizontal ones at the left and right; an edge with nothing
/// behind it stays sharp. Installs itself as the area's graphics effect.
///
/// The area, its viewport and its content must not fill their own background (setWidget() turns
/// that on): Qt 6.4 does not paint the parent beneath an opaque child, effect or not, so a faded
/// edge would let through whatever the window held before instead of the background.
class EdgeFade final : public QGraphicsOpacityEffect
{
    Q_OBJECT
public:
    EdgeFade(QAbstractScrollArea *area, Qt::Orientation orientation, int band);

    /// The edges faded now.
    Qt::Edges edges() const { return m_edges; }
    /// How deep the fade reaches into the area.
    int band() const { return m_band; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    QAbstractScrollArea *m_area;
    Qt::Orientation m_orientation;
    int m_band;
    Qt::Edges m_edges;
};
