/*
 * Draws a capsule progress bar driven by two animations: a slide that moves the painted length
 * toward a newly set fraction, and an endless shimmer that fades the highlight at the bar's end.
 * m_fraction keeps the value as given, while m_shown holds the clamped length actually painted,
 * and each slide step writes it and repaints. The shimmer runs only between showEvent and
 * hideEvent. setFraction skips the slide while the widget is hidden, so a bar shown later already
 * sits at its value.
 */
#include "ui/cleaner/ScanBar.h"

#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int kSlideMs = 350;
constexpr int kShimmerMs = 800;
// The shortest bar drawn, so a fraction of 0 still paints a 5% stub.
constexpr qreal kMinFraction = 0.05;
constexpr qreal kHighlightWidth = 26;
}

ScanBar::ScanBar(double fraction, int height, QWidget *parent)
    : QWidget(parent)
    , m_fraction(fraction)
    , m_shown(clamped(fraction))
    , m_slide(new QVariantAnimation(this))
    , m_shimmer(new QVariantAnimation(this))
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_shown = v.toDouble();
        update();
    });
    // One loop goes there and back, each half eased in and out.
    m_shimmer->setStartValue(0.0);
    m_shimmer->setEndValue(1.0);
    m_shimmer->setDuration(2 * kShimmerMs);
    m_shimmer->setLoopCount(-1);
    connect(m_shimmer, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        static const QEasingCurve ease(QEasingCurve::InOutSine);
        const qreal t = v.toReal();
        // The 0→1 loop is folded into a triangle: t = 0.25 and t = 0.75 both give 0.5, so the
        // phase rises over the first 0.8 s and falls back over the second.
        m_phase = ease.valueForProgress(t < 0.5 ? 2 * t : 2 - 2 * t);
        update();
    });
}

double ScanBar::clamped(double fraction)
{
    // The negated comparison sends NaN to the minimum along with small values: 0.02 gives 0.05 and
    // 1.5 gives 1.
    if (!(fraction >= kMinFraction))   // NaN too
        return kMinFraction;
    return qMin(fraction, 1.0);
}

void ScanBar::setFraction(double fraction)
{
    // Compares the raw value, so a repeated progress signal does not restart a slide already in
    // flight.
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    // A running slide is stopped so the new one starts from the length painted now.
    m_slide->stop();
    if (!isVisible()) {
        m_shown = clamped(fraction);
        update();
        return;
    }
    // Starting from m_shown rather than the old target lets an interrupted slide carry on from
    // where the bar is drawn.
    m_slide->setStartValue(m_shown);
    m_slide->setEndValue(clamped(fraction));
    m_slide->start();
}

qreal ScanBar::targetWidth() const
{
    // Uses m_fraction, not m_shown, so the result ignores any slide in progress: width 90 and
    // fraction 0 give 4.5.
    return width() * clamped(m_fraction);
}

bool ScanBar::shimmering() const
{
    return m_shimmer->state() == QAbstractAnimation::Running;
}

QSize ScanBar::sizeHint() const
{
    return {90, height()};
}

void ScanBar::showEvent(QShowEvent *)
{
    // The pulse always begins at full brightness when the bar appears.
    m_phase = 0;
    m_shimmer->start();
}

void ScanBar::hideEvent(QHideEvent *)
{
    m_shimmer->stop();
    m_phase = 0;
}

void ScanBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), height());
    p.fillPath(RoundedShape::capsule(track), Palette::white(0.15));

    const QRectF bar(0, 0, width() * m_shown, height());
    const QPainterPath shape = RoundedShape::capsule(bar);
    p.fillPath(shape, Palette::white(0.92));
    // Clipping to the bar keeps the highlight capsule from spilling past the bar's rounded end.
    p.setClipPath(shape);
    // Linear between the two opacities: phase 0 gives 0.7, phase 0.5 gives 0.425 and phase 1 gives
    // 0.15.
    const qreal opacity = 0.7 + (0.15 - 0.7) * m_phase;
    const QRectF highlight(bar.right() - kHighlightWidth, 0, kHighlightWidth, height());
    p.fillPath(RoundedShape::capsule(highlight), Palette::white(opacity));
}
