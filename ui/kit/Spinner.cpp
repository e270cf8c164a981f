/*
 * Animates either a wheel of spokes or a turning arc from one looping QVariantAnimation that runs
 * from show to hide. The animation's value is reduced to a phase, a spoke index or an angle in
 * degrees, and only a change of phase triggers a repaint. paintEvent draws spokes for Small and
 * the arc for Large, both sized from the widget's smaller side.
 */
#include "ui/kit/Spinner.h"

#include "ui/kit/Palette.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {
constexpr int kSpokes = 8;
constexpr int kSpokesTurnMs = 800;
constexpr int kArcTurnMs = 960;   // 6 degrees every 16 ms
constexpr qreal kSmallSide = 14, kLargeSide = 32;
}

Spinner::Spinner(Kind kind, QWidget *parent)
    : Spinner(kind, kind == Small ? kSmallSide : kLargeSide, parent)
{
}

Spinner::Spinner(Kind kind, qreal side, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_side(side)
    , m_turn(new QVariantAnimation(this))
{
    // The size is fixed to the side rounded up, so a side of 14.5 gives 15 by 15.
    setFixedSize(sizeHint());
    // One loop is one turn: through the spokes, or once round for the arc.
    m_turn->setStartValue(0);
    m_turn->setEndValue(kind == Small ? kSpokes : 360);
    m_turn->setDuration(kind == Small ? kSpokesTurnMs : kArcTurnMs);
    // The loop never ends on its own; hideEvent stops it.
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // The modulo folds the end value into the start of the next turn, so a value of 8 is spoke
        // 0.
        const int phase = v.toInt() % (m_kind == Small ? kSpokes : 360);
        if (phase != m_phase) {
            m_phase = phase;
            update();
        }
    });
}

QSize Spinner::sizeHint() const
{
    const int side = int(std::ceil(m_side));
    return {side, side};
}

bool Spinner::spinning() const
{
    return m_turn->state() == QAbstractAnimation::Running;
}

void Spinner::showEvent(QShowEvent *)
{
    m_turn->start();
}

void Spinner::hideEvent(QHideEvent *)
{
    m_turn->stop();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_kind == Small)
        paintSpokes(p);
    else
        paintArc(p);
}

void Spinner::paintSpokes(QPainter &p)
{
    const qreal side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    const qreal outer = side / 2.0, inner = outer * 0.45, thick = qMax<qreal>(1.5, side * 0.13);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the current step is brightest; the ones behind it fade out.
        const int age = (m_phase - i + kSpokes) % kSpokes;
        p.setPen(QPen(Palette::white(1.0 - 0.8 * age / (kSpokes - 1)), thick, Qt::SolidLine, Qt::RoundCap));
        p.save();
        p.rotate(360.0 * i / kSpokes);
        // The line stops half a thickness short of the edge so the round cap stays inside the
        // widget.
        p.drawLine(QPointF(0, -inner), QPointF(0, -outer + thick / 2));
        p.restore();
    }
}

void Spinner::paintArc(QPainter &p)
{
    // Drawn for 32 points: a ring 3.5 wide, 3 in from the edge, and a quarter-and-a-bit arc on it.
    const qreal scale = qMin(width(), height()) / kLargeSide;
    // A 64-point spinner gives scale 2, an inset of 6 and a thickness of 7.
    const qreal inset = 3 * scale, thick = 3.5 * scale;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(QPen(Palette::white(0.18), thick));
    p.drawEllipse(ring);
    QPen arc(Palette::text, thick);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // drawArc takes sixteenths of a degree and counts angles anticlockwise, so a negative start
    // that grows with the phase turns the 100-degree arc clockwise.
    p.drawArc(ring, -m_phase * 16, 100 * 16);
}
