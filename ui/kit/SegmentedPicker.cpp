/*
 * Builds a capsule track that holds one checkable Segment per option, in the given order. The
 * segments sit in a QButtonGroup, which is exclusive by default, so checking one unchecks the
 * others. The picker paints only the track, while each segment paints its own fill, focus ring and
 * text. A click emits chosen with the segment's value; setValue checks a segment without emitting,
 * and value() and segment() search the value-and-button list in option order.
 */
#include "ui/kit/SegmentedPicker.h"

#include "ui/kit/DrawnButton.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"

#include <QButtonGroup>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QtMath>

using namespace Qt::Literals::StringLiterals;

namespace {
// kInset is the gap between the track and the segments, so a segment is kHeight - 2 * kInset = 22
// high.
constexpr int kInset = 2, kHeight = 26;

class Segment final : public DrawnButton
{
public:
    Segment(const QString &text, QWidget *parent)
        : DrawnButton(parent)
    {
        setText(text);
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(kHeight - 2 * kInset);
    }

    // The preferred width is the text's advance at 12.5 points plus 24 of padding; the Expanding
    // policy lets the row spread extra width across the segments.
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(Fonts::system(12.5, QFont::Medium, this), this);
        return QSize(qCeil(fm.horizontalAdvance(text())) + 24, kHeight - 2 * kInset);
    }

protected:
    QPainterPath shape() const override { return RoundedShape::capsule(rect()); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The checked fill is brighter than the hover fill, and a checked segment shows no hover
        // fill.
        if (isChecked())
            p.fillPath(shape(), Palette::white(0.28));
        else if (hovered())
            p.fillPath(shape(), Palette::white(0.08));
        if (showsFocusRing())
            p.strokePath(RoundedShape::capsule(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75)), QPen(Palette::white(0.6), 1.5));
        p.setFont(Fonts::system(12.5, isChecked() ? QFont::DemiBold : QFont::Medium, p.device()));
        p.setPen(Palette::white(isChecked() ? 1.0 : 0.75));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};
}

SegmentedPicker::SegmentedPicker(const QList<QPair<QString, QString>> &options, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, kInset, kInset, kInset);
    row->setSpacing(0);
    auto *group = new QButtonGroup(this);
    for (const auto &[value, text] : options) {
        auto *segment = new Segment(text, this);
        // The object name carries the value, so the segment can be found by name.
        segment->setObjectName(u"segment-"_s + value);
        group->addButton(segment);
        row->addWidget(segment);
        m_segments.append({value, segment});
        // The init-capture copies the value into the lambda, because the loop's binding does not
        // outlive its iteration.
        connect(segment, &QAbstractButton::clicked, this, [this, value = value] { emit chosen(value); });
    }
    setFixedHeight(kHeight);
}

// An unknown value leaves the current choice as it is.
void SegmentedPicker::setValue(const QString &value)
{
    for (const auto &[v, segment] : std::as_const(m_segments))
        if (v == value)
            segment->setChecked(true);
}

QString SegmentedPicker::value() const
{
    for (const auto &[v, segment] : m_segments)
        if (segment->isChecked())
            return v;
    // Empty when no segment is checked, as before any setValue or click.
    return {};
}

QAbstractButton *SegmentedPicker::segment(const QString &value) const
{
    for (const auto &[v, segment] : m_segments)
        if (v == value)
            return segment;
    // nullptr for a value that is not among the options.
    return nullptr;
}

void SegmentedPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(RoundedShape::capsule(rect()), Palette::white(0.1));
}
