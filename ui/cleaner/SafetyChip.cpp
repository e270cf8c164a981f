/*
 * Draws a safety capsule: a dark rounded shape, a dot coloured by the Safety value, and the
 * translated label. The static size() and paint() serve ItemRow's painted rows, and the widget
 * form uses the same pair, so both draw alike. Widths come from the translated text, so a language
 * change relayouts the widget.
 */
#include "ui/cleaner/SafetyChip.h"

#include "engine/Lang.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Tr.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qreal kPadX = 8, kPadY = 4, kSpacing = 5, kDot = 6, kFontSize = 11;

QFont labelFont(const QPaintDevice *device)
{
    return Fonts::system(kFontSize, QFont::Medium, device);
}
}

SafetyChip::SafetyChip(Safety safety, QWidget *parent)
    : QWidget(parent)
    , m_safety(safety)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A new language changes the label's width, so the geometry is recomputed as well as
    // repainted.
    connect(&Lang::shared(), &Lang::codeChanged, this, [this] { updateGeometry(); update(); });
}

void SafetyChip::setSafety(Safety safety)
{
    if (m_safety == safety)
        return;
    m_safety = safety;
    updateGeometry();
    update();
}

QColor SafetyChip::color(Safety safety)
{
    switch (safety) {
    case Safety::Safe: return Palette::okColor;
    case Safety::Review: return Palette::warnColor;
    case Safety::Locked: return Palette::badColor;
    }
    // Reached only for a value outside the three enumerators.
    return Palette::warnColor;
}

QString SafetyChip::label(Safety safety)
{
    switch (safety) {
    case Safety::Safe: return u"Selamat"_s;
    case Safety::Review: return u"Semak dulu"_s;
    case Safety::Locked: return u"Dikunci"_s;
    }
    return {};
}

QSizeF SafetyChip::size(Safety safety, const QPaintDevice *device)
{
    const QFontMetricsF fm(labelFont(device), device);
    // For a label 50 wide: 8 + 6 + 5 + 50 + 8 = 77.
    const qreal w = kPadX + kDot + kSpacing + fm.horizontalAdvance(Tr::text(label(safety))) + kPadX;
    // The height ignores the label, so every Safety value gives the same height.
    return {w, qMax(fm.height(), kDot) + 2 * kPadY};
}

void SafetyChip::paint(QPainter &painter, const QPointF &topLeft, Safety safety)
{
    const QPaintDevice *device = painter.device();
    const QRectF r(topLeft, size(safety, device));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillPath(RoundedShape::capsule(r), Palette::black(0.25));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(safety));
    // The dot is centred vertically, one pad in from the left edge.
    painter.drawEllipse(QRectF(r.left() + kPadX, r.center().y() - kDot / 2, kDot, kDot));
    painter.setFont(labelFont(device));
    painter.setPen(Palette::text);
    painter.drawText(QRectF(r.left() + kPadX + kDot + kSpacing, r.top(), r.width(), r.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, Tr::text(label(safety)));
    painter.restore();
}

QSize SafetyChip::sizeHint() const
{
    const QSizeF s = size(m_safety, this);
    return {qCeil(s.width()), qCeil(s.height())};
}

void SafetyChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QSizeF s = size(m_safety, this);
    // Centres the chip when layout gives the widget more room than sizeHint.
    paint(p, QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), m_safety);
}
