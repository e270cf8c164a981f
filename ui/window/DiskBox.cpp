/*
 * Paints a rounded box with a free-space line, a capsule bar of the used share and a capacity
 * line. setFigures stores the three figures and repaints only when one differs. Both lines are
 * built as Malay sources and translated at paint time, so a language change needs only a repaint.
 * sizeHint stacks the padding, both font heights, the gaps and the bar in the same order
 * paintEvent draws them.
 */
#include "ui/window/DiskBox.h"

#include "engine/ByteFormat.h"
#include "engine/Lang.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/Tr.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {
// Top to bottom: pad, free line, gap, bar, gap, total line, pad.
constexpr qreal kPad = 12, kGap = 6, kBar = 5, kRadius = 12;
constexpr qreal kFreeSize = 13, kTotalSize = 11;

QFont freeFont(const QPaintDevice *d) { return Fonts::system(kFreeSize, QFont::DemiBold, d); }
QFont totalFont(const QPaintDevice *d) { return Fonts::system(kTotalSize, QFont::Normal, d); }
}

DiskBox::DiskBox(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"diskBox"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Lang::shared(), &Lang::codeChanged, this, qOverload<>(&QWidget::update));
}

void DiskBox::setFigures(qint64 free, qint64 total, double usedFraction)
{
    // Exact comparison; a NaN fraction never equals itself, so every call with NaN repaints.
    if (free == m_free && total == m_total && usedFraction == m_used)
        return;
    m_free = free;
    m_total = total;
    m_used = usedFraction;
    update();
}

QString DiskBox::freeLine() const
{
    return formatBytes(m_free) + u" kosong"_s;
}

QString DiskBox::totalLine() const
{
    return u"daripada "_s + formatBytes(m_total);
}

QSize DiskBox::sizeHint() const
{
    const qreal h = kPad + QFontMetricsF(freeFont(this), this).height() + kGap + kBar + kGap
        + QFontMetricsF(totalFont(this), this).height() + kPad;
    // 200 is only the preferred width; the policy lets the box stretch.
    return QSize(200, qCeil(h));
}

QSize DiskBox::minimumSizeHint() const
{
    // The minimum width holds only the padding; narrower text is elided.
    return QSize(qCeil(2 * kPad), sizeHint().height());
}

void DiskBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPaintDevice *d = p.device();
    p.fillPath(RoundedShape::rect(rect(), kRadius), Palette::white(0.07));

    const qreal w = width() - 2 * kPad;
    qreal y = kPad;
    const QFont f1 = freeFont(d);
    const qreal h1 = QFontMetricsF(f1, d).height();
    p.setFont(f1);
    p.setPen(Palette::text);
    p.drawText(QRectF(kPad, y, w, h1), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(f1, d).elidedText(Tr::text(freeLine()), Qt::ElideRight, w));
    y += h1 + kGap;

    const QRectF track(kPad, y, w, kBar);
    p.fillPath(RoundedShape::capsule(track), Palette::white(0.15));
    // The bar is clamped to 0–1, so 1.2 fills it and NaN or a negative value leaves it empty.
    const double used = std::isfinite(m_used) ? std::clamp(m_used, 0.0, 1.0) : 0.0;
    // A zero share draws only the track, no zero-width capsule.
    if (used > 0)
        p.fillPath(RoundedShape::capsule(QRectF(track.left(), y, w * used, kBar)), Palette::white(0.85));
    y += kBar + kGap;

    const QFont f2 = totalFont(d);
    p.setFont(f2);
    p.setPen(Palette::white(0.6));
    p.drawText(QRectF(kPad, y, w, QFontMetricsF(f2, d).height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(f2, d).elidedText(Tr::text(totalLine()), Qt::ElideRight, w));
}
