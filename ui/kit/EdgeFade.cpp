/*
 * Fades a scroll area's edges by becoming its opacity effect with a linear gradient mask. update()
 * works out the edges to fade from the scroll bar of the chosen orientation; that bar's
 * valueChanged and rangeChanged signals, and the area's resize events caught by eventFilter(),
 * call it. With no edge to fade, or an area of zero length, the effect is disabled and the area
 * draws plainly.
 */
#include "ui/kit/EdgeFade.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLinearGradient>
#include <QScrollBar>

#include <algorithm>

EdgeFade::EdgeFade(QAbstractScrollArea *area, Qt::Orientation orientation, int band)
    : QGraphicsOpacityEffect(area)
    , m_area(area)
    , m_orientation(orientation)
    , m_band(band)
{
    // Qt's opacity effect starts at 0.7: left so, the whole area would be drawn dimmed, not
    // only its faded edges.
    setOpacity(1.0);
    // Stays off until an update() finds an edge to fade.
    setEnabled(false);
    area->setGraphicsEffect(this);
    area->installEventFilter(this);
    QScrollBar *bar = orientation == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &EdgeFade::update);
    connect(bar, &QScrollBar::rangeChanged, this, &EdgeFade::update);
}

bool EdgeFade::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize)
        update();
    // The event is handed on to the base filter, not consumed.
    return QGraphicsOpacityEffect::eventFilter(watched, event);
}

void EdgeFade::update()
{
    const bool vertical = m_orientation == Qt::Vertical;
    const QScrollBar *bar = vertical ? m_area->verticalScrollBar() : m_area->horizontalScrollBar();
    const Qt::Edge start = vertical ? Qt::TopEdge : Qt::LeftEdge;
    const Qt::Edge end = vertical ? Qt::BottomEdge : Qt::RightEdge;
    Qt::Edges edges;
    if (bar->value() > bar->minimum())
        edges |= start;
    if (bar->value() < bar->maximum())
        edges |= end;
    const int length = vertical ? m_area->height() : m_area->width();
    m_edges = length > 0 ? edges : Qt::Edges();
    setEnabled(bool(m_edges));
    if (!m_edges)
        return;
    // The mask's alpha is the area's: opaque, and clear at a faded edge.
    const qreal band = std::min(0.5, qreal(m_band) / length);
    // The band is a fraction of the length, capped at half so the two inner stops never cross: a
    // band of 24 over a 120-pixel area gives 0.2, opaque from 0.2 to 0.8.
    QLinearGradient mask(0, 0, vertical ? 0 : 1, vertical ? 1 : 0);
    mask.setCoordinateMode(QGradient::ObjectBoundingMode);
    mask.setColorAt(0, m_edges & start ? Qt::transparent : Qt::black);
    mask.setColorAt(band, Qt::black);
    mask.setColorAt(1 - band, Qt::black);
    mask.setColorAt(1, m_edges & end ? Qt::transparent : Qt::black);
    setOpacityMask(mask);
}
