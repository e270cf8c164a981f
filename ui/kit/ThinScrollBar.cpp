/*
 * Slim vertical scroll bar that keeps QScrollBar's behaviour but repaints only its handle. The
 * handle is a capsule placed by the style's slider rectangle.
 */
#include "ui/kit/ThinScrollBar.h"

#include "ui/kit/HoverTracker.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"

#include <QPainter>
#include <QStyleOptionSlider>

ThinScrollBar::ThinScrollBar(QWidget *parent)
    : QScrollBar(Qt::Vertical, parent)
    , m_hover(new HoverTracker(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QSize ThinScrollBar::sizeHint() const
{
    return {10, QScrollBar::sizeHint().height()};
}

void ThinScrollBar::paintEvent(QPaintEvent *)
{
    // With no range to scroll, nothing is drawn at all.
    if (maximum() <= minimum())
        return;
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    // The style still decides where the handle is, so dragging and clicking agree with it.
    const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
    const bool active = m_hover->hovered() || isSliderDown();
    const qreal w = active ? 7 : 5;
    // The handle sits 2 px off the right edge. It is 7 px wide when hovered or dragged and 5 px
    // otherwise, 2 px shorter at each end, and never under 12 px tall.
    const QRectF handle(width() - w - 2, slider.top() + 2, w, std::max(slider.height() - 4, 12));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(RoundedShape::capsule(handle), Palette::white(active ? 0.45 : 0.28));
}
