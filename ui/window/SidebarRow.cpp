/*
 * Draws one sidebar entry as a button: a rounded fill when selected or hovered, a focus ring, an
 * icon tile, the translated title elided to fit, and an optional translated figure at the right
 * end. Setters act only on a real change; a new title or figure also asks for a new layout, while
 * a new icon or selection only repaints. The size hints always measure the bolder, selected title,
 * so selecting a row never needs more width. Texts are translated when drawn, so a language change
 * needs only a relayout and a repaint.
 */
#include "ui/window/SidebarRow.h"

#include "engine/Lang.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Tr.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {
// Measures in points. kMinGap separates title from figure in both sizeHint and paintEvent, so the
// two stay in step.
constexpr qreal kPadX = 8, kPadY = 5, kSpacing = 10, kMinGap = 4, kRadius = 10;
constexpr qreal kTile = 26, kTileRadius = 7, kIconSize = 13, kTitleSize = 13.5, kTrailingSize = 11;

// Only a selected row draws the title DemiBold.
QFont titleFont(bool selected, const QPaintDevice *d)
{
    return Fonts::system(kTitleSize, selected ? QFont::DemiBold : QFont::Normal, d);
}
}

SidebarRow::SidebarRow(const QString &icon, const QString &title, QWidget *parent)
    : DrawnButton(parent)
    , m_icon(icon)
    , m_title(title)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { updateGeometry(); update(); });
}

QString SidebarRow::trailingText() const
{
    return m_trailing ? Tr::text(*m_trailing) : QString();
}

// The tile has a fixed size, so a new icon needs no new geometry.
void SidebarRow::setIcon(const QString &icon)
{
    if (m_icon == icon)
        return;
    m_icon = icon;
    update();
}

void SidebarRow::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    updateGeometry();
    update();
}

void SidebarRow::setTrailing(const std::optional<QString> &trailing)
{
    if (m_trailing == trailing)
        return;
    m_trailing = trailing;
    updateGeometry();
    update();
}

// The width already allows for the bold title, so selection only repaints.
void SidebarRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

// Wide enough for the title in its bolder, selected weight and the trailing figure.
QSize SidebarRow::sizeHint() const
{
    const QFontMetricsF fm(titleFont(true, this), this);
    const qreal trailing = m_trailing ? QFontMetricsF(Fonts::system(kTrailingSize, QFont::Medium, this), this)
                                            .horizontalAdvance(trailingText()) + kMinGap
                                      : 0;
    const qreal w = kPadX + kTile + kSpacing + fm.horizontalAdvance(Tr::text(m_title)) + kMinGap + trailing + kPadX;
    // Height is the taller of tile and text plus top and bottom padding: a 17-point line gives
    // max(26, 17) + 10 = 36.
    return QSize(qCeil(w), qCeil(std::max(kTile, fm.height()) + 2 * kPadY));
}

QSize SidebarRow::minimumSizeHint() const
{
    // Keeps the padding and tile but no title room; paintEvent elides whatever title does not fit.
    return QSize(qCeil(kPadX + kTile + kSpacing + kPadX), sizeHint().height());
}

void SidebarRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPaintDevice *d = p.device();

    // A selected row keeps its stronger fill under the pointer.
    const qreal fill = m_selected ? 0.16 : (hovered() ? 0.07 : 0.0);
    if (fill > 0)
        p.fillPath(RoundedShape::rect(rect(), kRadius), Palette::white(fill));
    if (showsFocusRing())
        p.strokePath(RoundedShape::rect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), kRadius),
                     QPen(Palette::white(0.5), 1.5));

    const qreal midY = height() / 2.0;
    const QRectF tile(kPadX, midY - kTile / 2, kTile, kTile);
    p.fillPath(RoundedShape::rect(tile, kTileRadius), Palette::white(m_selected ? 0.22 : 0.1));
    Icons::paint(p, tile, m_icon, kIconSize, Palette::text);

    // The figure is laid from the right edge first; the title gets what is left.
    qreal right = width() - kPadX;
    if (m_trailing) {
        const QFont font = Fonts::system(kTrailingSize, QFont::Medium, d);
        const QString text = trailingText();
        const qreal w = QFontMetricsF(font, d).horizontalAdvance(text);
        p.setFont(font);
        p.setPen(Palette::white(0.7));
        p.drawText(QRectF(right - w, 0, w, height()), Qt::AlignRight | Qt::AlignVCenter, text);
        right -= w + kMinGap;
    }

    const QFont font = titleFont(m_selected, d);
    const qreal left = tile.right() + kSpacing;
    // Clamped so a figure wider than the row leaves the title zero width, not a negative one.
    const qreal avail = std::max(qreal(0), right - left);
    p.setFont(font);
    p.setPen(Palette::text);
    p.drawText(QRectF(left, 0, avail, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font, d).elidedText(Tr::text(m_title), Qt::ElideRight, avail));
}
