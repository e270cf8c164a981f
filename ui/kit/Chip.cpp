/*
 * Sizes and paints a capsule label from the translated text, measured in a medium system font of
 * size 11 plus fixed padding. Text and language changes re-measure and repaint; colour and opacity
 * changes only repaint.
 */
#include "ui/kit/Chip.h"

#include "engine/Lang.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Tr.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {
constexpr qreal kPadX = 8, kPadY = 3, kFontSize = 11;
}

Chip::Chip(const QString &text, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A translation changes the text's width, so the fixed size must be recomputed.
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { updateGeometry(); update(); });
}

void Chip::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
}

void Chip::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void Chip::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

QSize Chip::sizeHint() const
{
    const QFontMetricsF fm(Fonts::system(kFontSize, QFont::Medium, this), this);
    // For example, text 40 wide gives a width of 56, with 8 padding on each side.
    return QSize(qCeil(fm.horizontalAdvance(Tr::text(m_text)) + 2 * kPadX), qCeil(fm.height() + 2 * kPadY));
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(m_opacity);
    // Insetting by a quarter pixel keeps the 0.5-wide stroke inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    const QPainterPath capsule = RoundedShape::capsule(r);
    // The fill is fainter than the outline.
    p.fillPath(capsule, Palette::withOpacity(m_color, 0.18));
    p.strokePath(capsule, QPen(Palette::withOpacity(m_color, 0.35), 0.5));
    p.setFont(Fonts::system(kFontSize, QFont::Medium, p.device()));
    p.setPen(Palette::text);
    p.drawText(rect(), Qt::AlignCenter, Tr::text(m_text));
}
