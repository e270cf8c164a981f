/*
 * Draws a 28-pixel rounded tile with a symbol, fixed in size. Presses count only inside the
 * rounded shape. Hover is tracked through the enter, leave and hide events, and the focus ring
 * shows only when focus came from Tab or Backtab. The tooltip is set through Tr::setHelp whenever
 * the help text changes.
 */
#include "ui/IconButton.h"

#include "ui/Icons.h"
#include "ui/Palette.h"
#include "ui/RoundedShape.h"
#include "ui/Tr.h"

#include <QFocusEvent>
#include <QPainter>

namespace {
constexpr int kSide = 28;
constexpr qreal kRadius = 8, kIconSize = 12;
}

IconButton::IconButton(const QString &icon, const QString &help, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
{
    setFixedSize(kSide, kSide);
    // Tab focus only, so a mouse click does not move focus to the button.
    setFocusPolicy(Qt::TabFocus);
    setHelp(help);
}

void IconButton::setIcon(const QString &icon)
{
    m_icon = icon;
    update();
}

void IconButton::setHelp(const QString &help)
{
    m_help = help;
    Tr::setHelp(this, help);
}

QSize IconButton::sizeHint() const
{
    return {kSide, kSide};
}

// The drawn shape is the press target, not the corners around it.
bool IconButton::hitButton(const QPoint &pos) const
{
    // Adding 0.5 tests the pixel's centre, so a press in a corner outside the curve does nothing.
    return RoundedShape::rect(rect(), kRadius).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void IconButton::focusInEvent(QFocusEvent *event)
{
    // Every focus-in records how focus arrived; a click or any other reason clears the flag, so no
    // ring is drawn.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The opacity applies to the tile, the ring and the icon alike.
    p.setOpacity(isEnabled() ? 1.0 : 0.35);
    const QPainterPath tile = RoundedShape::rect(rect(), kRadius);
    p.fillPath(tile, Palette::white(m_hover ? 0.2 : 0.1));
    if (hasFocus() && m_keyboardFocus)
        p.strokePath(RoundedShape::rect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), kRadius), QPen(Palette::white(0.6), 1.5));
    Icons::paint(p, rect(), m_icon, kIconSize, Palette::text);
}

void IconButton::enterEvent(QEnterEvent *event)
{
    setHover(true);
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent *event)
{
    setHover(false);
    QAbstractButton::leaveEvent(event);
}

void IconButton::hideEvent(QHideEvent *event)
{
    // Hover is cleared on hide, so the tile is not bright when it is shown again away from the
    // pointer.
    setHover(false);
    QAbstractButton::hideEvent(event);
}

void IconButton::setHover(bool hover)
{
    // An unchanged hover state does not repaint.
    if (m_hover == hover)
        return;
    m_hover = hover;
    update();
}
