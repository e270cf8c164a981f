/*
 * Draws a 28-point square tile with 8-point rounded corners and a 12-point icon centred in it;
 * shape() gives the rounded outline that DrawnButton uses as the press target. The tile brightens
 * from 0.1 to 0.2 white under the pointer, and all painting drops to 0.35 opacity when disabled.
 */
#include "ui/kit/IconButton.h"

#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Tr.h"

#include <QPainter>

namespace {
constexpr int kSide = 28;
constexpr qreal kRadius = 8, kIconSize = 12;
}

IconButton::IconButton(const QString &icon, const QString &help, QWidget *parent)
    : DrawnButton(parent)
    , m_icon(icon)
{
    setFixedSize(kSide, kSide);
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
    // The Malay source is kept for help(); Tr::setHelp puts the translated tooltip on the button.
    m_help = help;
    Tr::setHelp(this, help);
}

QSize IconButton::sizeHint() const
{
    return {kSide, kSide};
}

QPainterPath IconButton::shape() const
{
    return RoundedShape::rect(rect(), kRadius);
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.35);
    p.fillPath(shape(), Palette::white(hovered() ? 0.2 : 0.1));
    if (showsFocusRing())
        p.strokePath(RoundedShape::rect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), kRadius), QPen(Palette::white(0.6), 1.5));
    Icons::paint(p, rect(), m_icon, kIconSize, Palette::text);
}
