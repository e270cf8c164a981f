/*
 * A capsule button that paints an optional icon and a translated title centred as one group. The
 * title stays a Malay source and is translated each time it is measured or painted, so a language
 * change needs only a relayout and repaint. sizeHintFor and paintEvent use the same font, padding
 * and spacing, so the hint fits the painting. Setters that change size call updateGeometry, while
 * those that change only colour or opacity just repaint.
 */
#include "ui/kit/PillButton.h"

#include "engine/Lang.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Tr.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace {
constexpr qreal kPadX = 20, kPadY = 11, kSpacing = 8;
constexpr qreal kIconSize = 13, kTitleSize = 14;

QFont titleFont(const QPaintDevice *device)
{
    return Fonts::system(kTitleSize, QFont::DemiBold, device);
}

// Filled pills are nearly opaque white, dipping to 0.92 under hover; translucent ones rise from
// 0.12 to 0.2.
qreal fillOpacity(bool filled, bool hover)
{
    if (filled)
        return hover ? 0.92 : 1.0;
    return hover ? 0.2 : 0.12;
}
}

PillButton::PillButton(const QString &title, const QString &icon, bool filled, const QColor &tint, QWidget *parent)
    : DrawnButton(parent)
    , m_title(title)
    , m_icon(icon)
    , m_filled(filled)
    , m_tint(tint)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    // No stored translation exists to refresh: Tr::text runs in every measure and paint, so
    // relayout and repaint are enough.
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { updateGeometry(); update(); });
}

void PillButton::setTitle(const QString &title)
{
    m_title = title;
    updateGeometry();
    update();
}

void PillButton::setIcon(const QString &icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

void PillButton::setFilled(bool filled)
{
    // Filling changes colours, not size, so no updateGeometry is needed.
    m_filled = filled;
    update();
}

void PillButton::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

void PillButton::setOpacity(qreal opacity)
{
    // paintEvent applies this to the whole painter, dimming fill, ring, icon and title together.
    m_opacity = opacity;
    update();
}

QSize PillButton::sizeHint() const
{
    return sizeHintFor(m_title);
}

QSize PillButton::sizeHintFor(const QString &title) const
{
    const QFontMetricsF fm(titleFont(this), this);
    const QFontMetricsF im(Icons::font(kIconSize, this), this);
    // An empty icon name drops both the glyph and its spacing, so a title-only pill has no leading
    // gap.
    const qreal iconW = m_icon.isEmpty() ? 0 : im.height() + kSpacing;   // glyphs are one em square
    // Width example: icon height 16 and title advance 60 give 16 + 8 + 60 + 40 = 124.
    const qreal w = iconW + fm.horizontalAdvance(Tr::text(title)) + 2 * kPadX;
    // The height takes the taller of the title line and the icon, plus 11 above and below.
    const qreal h = std::max(fm.height(), m_icon.isEmpty() ? 0.0 : im.height()) + 2 * kPadY;
    return QSize(qCeil(w), qCeil(h));
}

QPainterPath PillButton::shape() const
{
    return RoundedShape::capsule(rect());
}

void PillButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(m_opacity);
    p.fillPath(shape(), Palette::white(fillOpacity(m_filled, hovered())));
    if (showsFocusRing())
        p.strokePath(RoundedShape::capsule(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75)),
                     QPen(m_filled ? Palette::withOpacity(m_tint, 0.6) : Palette::white(0.6), 1.5));

    // The label is in the tint on a white fill and white on a translucent one.
    const QColor label = m_filled ? m_tint : Palette::text;
    const QFont tf = titleFont(p.device());
    const QString title = Tr::text(m_title);
    const qreal titleW = QFontMetricsF(tf, p.device()).horizontalAdvance(title);
    const qreal iconSide = m_icon.isEmpty() ? 0 : QFontMetricsF(Icons::font(kIconSize, p.device()), p.device()).height();
    const qreal iconW = m_icon.isEmpty() ? 0 : iconSide + kSpacing;
    // The group is centred: at width 124 with a 24-wide icon cell and a 60-wide title, x is 20,
    // which equals kPadX when the pill has its hinted width.
    const qreal x = (width() - (iconW + titleW)) / 2;

    if (!m_icon.isEmpty())
        Icons::paint(p, QRectF(x, (height() - iconSide) / 2, iconSide, iconSide), m_icon, kIconSize, label);
    p.setFont(tf);
    p.setPen(label);
    p.drawText(QRectF(x + iconW, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, title);
}
