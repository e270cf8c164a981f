/*
 * Supplies what self-drawn buttons share: a HoverTracker child keeps the hover flag,
 * focusInEvent() records whether the focus came from the keyboard for showsFocusRing(), and
 * hitButton() tests presses against the virtual shape(), so a subclass that overrides shape() also
 * narrows its press target.
 */
#include "ui/kit/DrawnButton.h"

#include "ui/kit/HoverTracker.h"

#include <QFocusEvent>

DrawnButton::DrawnButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_hover(new HoverTracker(this))
{
}

bool DrawnButton::hovered() const
{
    return m_hover->hovered();
}

QPainterPath DrawnButton::shape() const
{
    QPainterPath path;
    path.addRect(rect());
    return path;
}

bool DrawnButton::showsFocusRing() const
{
    return hasFocus() && m_keyboardFocus;
}

bool DrawnButton::hitButton(const QPoint &pos) const
{
    // Pixel centres, so the last row and column of a rectangle still count as inside.
    return shape().contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void DrawnButton::focusInEvent(QFocusEvent *event)
{
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason: m_keyboardFocus = true; break;
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason: break;
    default: m_keyboardFocus = false; break;
    }
    // The base handler still runs, so QAbstractButton keeps its own focus handling.
    QAbstractButton::focusInEvent(event);
}
