/*
 * Draws one clickable status row of the tray panel: an icon box followed by word-wrapped text,
 * both in the row's colour or the default text colour. setStatus keeps the untranslated source and
 * the colour, and retranslate turns that source into the shown text, then asks for new geometry
 * and a repaint; a language change reruns it. Width, height and painting all use the same padding,
 * icon box and gap constants, and height follows width, so long text wraps instead of being cut.
 */
#include "ui/tray/StatusLine.h"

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
// Across the row the order is left pad, icon box, gap, text, right pad; the vertical pad sits
// above and below.
constexpr qreal kIconBox = 18, kIconSize = 13, kGap = 10, kPadX = 4, kPadY = 3, kRadius = 6;

QFont lineFont(const QPaintDevice *d)
{
    return Fonts::system(12.5, QFont::Normal, d);
}
}

StatusLine::StatusLine(const QString &icon, QWidget *parent)
    : DrawnButton(parent)
    , m_icon(icon)
{
    // Expanding width plus height-for-width makes the layout ask heightForWidth for the row's
    // height.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Focus comes only by tabbing, so clicking a row does not take keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    connect(&Lang::shared(), &Lang::codeChanged, this, &StatusLine::retranslate);
}

void StatusLine::setStatus(const QString &malay, const std::optional<QColor> &color)
{
    m_source = malay;
    m_color = color;
    retranslate();
}

void StatusLine::retranslate()
{
    setText(Tr::text(m_source));
    // The text length changes the size hints, so the layout must be told before the repaint.
    updateGeometry();
    update();
}

QSize StatusLine::sizeHint() const
{
    const QFontMetricsF fm(lineFont(this), this);
    return QSize(qCeil(kPadX + kIconBox + kGap + fm.horizontalAdvance(text()) + kPadX),
                 qCeil(std::max(kIconBox, fm.height()) + 2 * kPadY));
}

QSize StatusLine::minimumSizeHint() const
{
    // Room for at least 60 points of text: 4 + 18 + 10 + 60 + 4 gives a minimum width of 96.
    return QSize(qCeil(kPadX + kIconBox + kGap + 60 + kPadX), sizeHint().height());
}

int StatusLine::heightForWidth(int width) const
{
    // A long line (English, a big count) wraps under itself rather than being cut.
    const QFontMetricsF fm(lineFont(this), this);
    // Clamped to 1 so a very narrow row never wraps into a zero or negative width; at width 96 the
    // text gets 96 - 36 = 60.
    const qreal textWidth = std::max(qreal(1), width - kPadX - kIconBox - kGap - kPadX);
    // The very tall box lets the bounding rect report the whole wrapped height.
    const QRectF bounds = fm.boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap, text());
    return qCeil(std::max(kIconBox, bounds.height()) + 2 * kPadY);
}

void StatusLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (hovered() || isDown())
        p.fillPath(RoundedShape::rect(rect(), kRadius), Palette::white(isDown() ? 0.12 : 0.07));
    if (showsFocusRing())
        p.strokePath(RoundedShape::rect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), kRadius), QPen(Palette::white(0.5), 1.5));
    const QColor color = m_color.value_or(Palette::text);
    const QFont font = lineFont(p.device());
    const QFontMetricsF fm(font, p.device());
    // The icon sits level with the first line of text.
    const qreal firstLine = std::max(kIconBox, fm.height());
    Icons::paint(p, QRectF(kPadX, kPadY, kIconBox, firstLine), m_icon, kIconSize, color);
    const qreal left = kPadX + kIconBox + kGap;
    p.setFont(font);
    p.setPen(color);
    // The offset centres the first text line in the first-line box when the icon box is taller
    // than the font.
    p.drawText(QRectF(left, kPadY + (firstLine - fm.height()) / 2, width() - left - kPadX, height() - 2 * kPadY),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());
}
