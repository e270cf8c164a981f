/*
 * Draws the overview's disk gauge: a track circle, a clockwise arc for the used share, and the
 * percentage with its label in the middle. setFraction() stores the exact fraction for the text
 * and eases the arc's on-screen share m_shown toward arcFraction() with a QVariantAnimation, whose
 * value changes repaint the widget. Language changes also repaint, so the translated texts follow.
 */
#include "ui/cleaner/DiskRing.h"

#include "engine/Lang.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Tr.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qreal kSide = 168, kStroke = 16;
constexpr qreal kPercentSize = 38, kLabelSize = 12, kGap = 2;
}

DiskRing::DiskRing(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(u"diskRing"_s);
    setFixedSize(int(kSide), int(kSide));
    m_animation->setDuration(600);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_shown = v.toDouble();
        update();
    });
    connect(&Lang::shared(), &Lang::codeChanged, this, qOverload<>(&QWidget::update));
}

double DiskRing::arcFraction(double fraction)
{
    // NaN counts as empty; 0 and negatives give 0.01 and 1.3 gives 1, so the arc never vanishes or
    // wraps past a full turn.
    if (std::isnan(fraction))
        return 0.01;
    return std::clamp(fraction, 0.01, 1.0);
}

void DiskRing::setFraction(double fraction, bool animated)
{
    m_fraction = fraction;
    const double target = arcFraction(fraction);
    const bool running = m_animation->state() == QAbstractAnimation::Running;
    // Compared with where the arc is heading, so a repeated target neither restarts a running
    // animation nor jumps it to its end.
    const double heading = running ? m_animation->endValue().toDouble() : m_shown;
    if (heading != target) {
        m_animation->stop();
        if (animated && isVisible()) {
            // Starting from the share on screen lets a new target mid-animation turn the arc
            // smoothly.
            m_animation->setStartValue(m_shown);
            m_animation->setEndValue(target);
            m_animation->start();
        } else {
            // A hidden ring, or a call with animated false, jumps straight to the target.
            m_shown = target;
        }
    }
    // Repaints even when the arc stays put: 0.002 and 0.005 both draw 0.01, but the text reads 0%
    // and 1%.
    update();
}

QString DiskRing::percentText() const
{
    // NaN and infinities show 0%.
    if (!std::isfinite(m_fraction))
        return u"0%"_s;
    // 0.995 * 100 lands a hair under 99.5 in binary; settle such noise before rounding halves up.
    const double percent = std::round(m_fraction * 100 * 1e6) / 1e6;
    return QString::number(qint64(std::round(percent))) + u'%';
}

void DiskRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The stroke is centred on the circle's edge, so inset by half its width to stay in the frame.
    const QRectF circle = QRectF(rect()).adjusted(kStroke / 2, kStroke / 2, -kStroke / 2, -kStroke / 2);
    p.setPen(QPen(Palette::white(0.14), kStroke));
    p.drawEllipse(circle);

    QPen arc(Palette::text, kStroke);
    // Round caps make the 0.01 minimum a visible dot.
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // Qt angles run counter-clockwise from three o'clock in sixteenths of a degree.
    p.drawArc(circle, 90 * 16, -qRound(m_shown * 360 * 16));

    const QFont percentFont = Fonts::rounded(kPercentSize, QFont::Bold, p.device());
    const QFont labelFont = Fonts::system(kLabelSize, QFont::Normal, p.device());
    const qreal h1 = QFontMetricsF(percentFont, p.device()).height();
    const qreal h2 = QFontMetricsF(labelFont, p.device()).height();
    // The percent and label lines, kGap apart, are centered vertically as one block.
    qreal y = (height() - (h1 + kGap + h2)) / 2;
    p.setFont(percentFont);
    p.setPen(Palette::text);
    p.drawText(QRectF(0, y, width(), h1), Qt::AlignCenter, Tr::text(percentText()));
    y += h1 + kGap;
    p.setFont(labelFont);
    p.setPen(Palette::white(0.7));
    p.drawText(QRectF(0, y, width(), h2), Qt::AlignCenter, Tr::text(u"digunakan"_s));
}
