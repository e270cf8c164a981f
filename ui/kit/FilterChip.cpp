/*
 * Draws a capsule chip holding a translated title and a count, the title demibold when selected.
 * sizeHint() and paintEvent() measure the same two strings with the same fonts, so the width is
 * title, gap, count and padding on both sides. Each setter calls updateGeometry() so the layout
 * asks for the hint again, and a language change from Lang does the same and repaints, since both
 * strings pass through Tr::text.
 */
#include "ui/kit/FilterChip.h"

#include "engine/Lang.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Tr.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace {
// Layout points: horizontal padding, vertical padding, and the gap between title and count.
constexpr qreal kPadX = 12, kPadY = 6, kSpacing = 6;
constexpr qreal kTitleSize = 12.5, kCountSize = 11;

QFont titleFont(bool selected, const QPaintDevice *device)
{
    return Fonts::system(kTitleSize, selected ? QFont::DemiBold : QFont::Normal, device);
}

QFont countFont(const QPaintDevice *device)
{
    return Fonts::system(kCountSize, QFont::Normal, device);
}
}

FilterChip::FilterChip(const QString &title, int count, bool selected, QWidget *parent)
    : DrawnButton(parent)
    , m_title(title)
    , m_count(count)
    , m_selected(selected)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Tab focus only, so a click does not give the chip the focus.
    setFocusPolicy(Qt::TabFocus);
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { updateGeometry(); update(); });
}

void FilterChip::setTitle(const QString &title)
{
    m_title = title;
    updateGeometry();
    update();
}

void FilterChip::setCount(int count)
{
    m_count = count;
    updateGeometry();
    update();
}

void FilterChip::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    updateGeometry();   // the title's weight changes its width
    update();
}

QSize FilterChip::sizeHint() const
{
    const QFontMetricsF title(titleFont(m_selected, this), this);
    const QFontMetricsF count(countFont(this), this);
    // For a 50-point title and a 10-point count: 50 + 6 + 10 + 2 × 12 = 90, rounded up.
    const qreal w = title.horizontalAdvance(Tr::text(m_title)) + kSpacing
        + count.horizontalAdvance(Tr::text(QString::number(m_count))) + 2 * kPadX;
    // The height is the taller font's line height plus 6 above and 6 below.
    return QSize(qCeil(w), qCeil(std::max(title.height(), count.height()) + 2 * kPadY));
}

QPainterPath FilterChip::shape() const
{
    return RoundedShape::capsule(rect());
}

void FilterChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillPath(shape(), Palette::white(m_selected ? 0.24 : 0.09));
    // The 1.5 pen is centred on a capsule inset by 0.75, so the ring's outer edge meets the chip's
    // edge.
    if (showsFocusRing())
        p.strokePath(RoundedShape::capsule(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75)), QPen(Palette::white(0.6), 1.5));

    const QFont tf = titleFont(m_selected, p.device());
    const QFont cf = countFont(p.device());
    const QString title = Tr::text(m_title);
    const QString count = Tr::text(QString::number(m_count));
    // Measured on the painter's device, matching the fonts just made for it.
    const qreal titleW = QFontMetricsF(tf, p.device()).horizontalAdvance(title);
    const qreal countW = QFontMetricsF(cf, p.device()).horizontalAdvance(count);
    // Centre the pair, so a chip stretched by its layout still looks balanced.
    const qreal x = (width() - (titleW + kSpacing + countW)) / 2;

    p.setFont(tf);
    p.setPen(Palette::text);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setFont(cf);
    p.setPen(Palette::white(0.7));
    // The count starts after the title's width and the gap, in the same vertically centred band.
    p.drawText(QRectF(x + titleW + kSpacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, count);
}
