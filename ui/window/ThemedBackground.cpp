/*
 * Paints the window's backdrop: a corner-to-corner gradient between a theme's two colours with a
 * soft radial glow over it. A theme change blends from the colours on screen to the new theme's
 * over 450 ms, eased in and out. The animation only drives m_progress from 0 to 1 and repaints,
 * and shown() mixes m_from with the target theme's colours at that progress on each paint.
 */
#include "ui/window/ThemedBackground.h"

#include "ui/kit/Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QVariantAnimation>

namespace {
constexpr int kBlendMs = 450;
constexpr qreal kGlowOpacity = 0.45, kGlowRadius = 560;
constexpr QPointF kGlowCentre {0.55, 0.35};   // share of width and height

// Straight per-channel blend with full opacity: red 1.0 to 0.0 at t = 0.5 gives 0.5.
QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}
}

ThemedBackground::ThemedBackground(QWidget *parent)
    : QWidget(parent)
    , m_from(coloursOf(Theme::overview()))
    , m_to(Theme::overview())
    , m_blend(new QVariantAnimation(this))
{
    // The gradient covers every pixel, so Qt need not clear the area before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_blend->setDuration(kBlendMs);
    m_blend->setStartValue(0.0);
    m_blend->setEndValue(1.0);
    m_blend->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_blend, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        update();
    });
}

ThemedBackground::Colours ThemedBackground::coloursOf(const Theme &theme)
{
    return {Palette::themeA(theme), Palette::themeB(theme), Palette::themeGlow(theme)};
}

ThemedBackground::Colours ThemedBackground::shown() const
{
    const Colours to = coloursOf(m_to);
    return {mix(m_from.a, to.a, m_progress), mix(m_from.b, to.b, m_progress), mix(m_from.glow, to.glow, m_progress)};
}

bool ThemedBackground::blending() const
{
    return m_blend->state() == QAbstractAnimation::Running;
}

void ThemedBackground::setTheme(const Theme &theme, bool animated)
{
    if (theme == m_to)
        return;
    // Start from what is on screen now, so a change in mid-blend does not jump.
    m_from = shown();
    m_blend->stop();
    m_to = theme;
    m_progress = 0.0;
    // A hidden widget or an unanimated change jumps straight to the new colours.
    if (animated && isVisible())
        m_blend->start();
    else
        m_progress = 1.0;
    update();
}

void ThemedBackground::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colours c = shown();

    // In the area's own unit square, as the platform draws a corner-to-corner gradient: the
    // colour bands run parallel to the other diagonal whatever the window's shape.
    QLinearGradient diagonal(0, 0, 1, 1);
    diagonal.setCoordinateMode(QGradient::ObjectMode);
    diagonal.setColorAt(0, c.a);
    diagonal.setColorAt(1, c.b);
    p.fillRect(rect(), diagonal);

    // The centre scales with the window (1240 × 840 gives 682, 294), but the radius stays 560
    // whatever the size.
    const QPointF centre(width() * kGlowCentre.x(), height() * kGlowCentre.y());
    QRadialGradient light(centre, kGlowRadius);
    // The glow falls from 45% opacity at the centre to fully clear at the radius.
    light.setColorAt(0, Palette::withOpacity(c.glow, kGlowOpacity));
    light.setColorAt(1, Palette::withOpacity(c.glow, 0));
    p.fillRect(rect(), light);
}
