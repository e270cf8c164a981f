/*
 * Keeps a qint64 inside its bounds and shows it, followed by its unit, in a label before a minus
 * and plus pair. Both buttons auto-repeat and call stepBy, which adds the step, clamps the result
 * and emits stepped only when the value actually changed. sync() rewrites the label and disables
 * the button that has reached its bound. The constructor, setValue and stepBy all end with a call
 * to sync().
 */
#include "ui/kit/Stepper.h"

#include "engine/Saturating.h"
#include "ui/kit/DrawnButton.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
// Each half is 22 square, and the pair shares a corner radius of 6.
constexpr int kButton = 22;
constexpr qreal kRadius = 6;

// One half of the minus/plus pair: rounded on its outer side only.
class StepButton final : public DrawnButton
{
public:
    StepButton(const QString &icon, bool leading, QWidget *parent)
        : DrawnButton(parent)
        , m_icon(icon)
        , m_leading(leading)
    {
        setFixedSize(kButton, kButton);
        setFocusPolicy(Qt::TabFocus);
        setAutoRepeat(true);
    }

protected:
    QPainterPath shape() const override
    {
        // The pair shares one rounded outline; each half is that outline cut down the middle.
        const QRectF pair = m_leading ? QRectF(0, 0, 2 * width(), height()) : QRectF(-width(), 0, 2 * width(), height());
        QPainterPath half;
        half.addRect(rect());
        return RoundedShape::rect(pair, kRadius).intersected(half);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A button disabled at its bound is dimmed to 0.35.
        p.setOpacity(isEnabled() ? 1.0 : 0.35);
        p.fillPath(shape(), Palette::white(isDown() ? 0.28 : hovered() ? 0.2 : 0.12));
        if (showsFocusRing())
            p.strokePath(shape(), QPen(Palette::white(0.6), 1.5));
        Icons::paint(p, rect(), m_icon, 12, Palette::text);
    }

private:
    QString m_icon;
    bool m_leading;
};
}

Stepper::Stepper(qint64 minimum, qint64 maximum, qint64 step, const QString &unit, QWidget *parent)
    : QWidget(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_step(step)
    , m_value(minimum)
    , m_unit(unit)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_label = textLabel(Fonts::system(13), 1.0, this);
    m_label->setObjectName(u"stepperValue"_s);
    row->addWidget(m_label, 1);
    m_down = new StepButton(u"minus"_s, true, this);
    m_down->setObjectName(u"stepDown"_s);
    m_down->setAccessibleName(u"-"_s);
    m_up = new StepButton(u"plus"_s, false, this);
    m_up->setObjectName(u"stepUp"_s);
    m_up->setAccessibleName(u"+"_s);
    row->addWidget(m_down);
    // A one-pixel gap separates the two halves.
    row->addSpacing(1);
    row->addWidget(m_up);
    connect(m_down, &QAbstractButton::clicked, this, [this] { stepBy(-1); });
    connect(m_up, &QAbstractButton::clicked, this, [this] { stepBy(1); });
    sync();
}

void Stepper::setValue(qint64 value)
{
    // std::clamp requires the minimum to be no greater than the maximum.
    m_value = std::clamp(value, m_minimum, m_maximum);
    sync();
}

QString Stepper::text() const
{
    return m_label->text();
}

void Stepper::stepBy(int direction)
{
    // With bounds 0 to 100 and a step of 30, a step up from 90 gives 120, clamped to 100; another
    // step up leaves 100 unchanged and returns without emitting.
    const qint64 next = std::clamp(Saturating::add(m_value, direction * m_step), m_minimum, m_maximum);
    if (next == m_value)
        return;
    m_value = next;
    sync();
    emit stepped(m_value);
}

void Stepper::sync()
{
    // The label reads the number, a space and the unit, as in "50 GB".
    m_label->setText(QString::number(m_value) + u' ' + m_unit);
    m_down->setEnabled(m_value > m_minimum);
    m_up->setEnabled(m_value < m_maximum);
}
