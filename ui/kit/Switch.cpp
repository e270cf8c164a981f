/*
 * Hand-drawn checkable switch, fixed at 38x22 and reachable with the keyboard. Each paint derives
 * everything from isChecked(): the capsule track's fill, a focus outline while showsFocusRing()
 * holds, and which end the knob sits at.
 */
#include "ui/kit/Switch.h"

#include "ui/kit/Palette.h"
#include "ui/kit/RoundedShape.h"

#include <QPainter>

Switch::Switch(QWidget *parent)
    : DrawnButton(parent)
{
    setCheckable(true);
    setFixedSize(38, 22);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void Switch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.fillPath(RoundedShape::capsule(track), isChecked() ? Palette::okColor : Palette::white(0.22));
    if (showsFocusRing())
        p.strokePath(RoundedShape::capsule(track), QPen(Palette::white(0.6), 1.5));
    // The knob is inset 2 px inside the track. The track is 1,1,36x20, so the knob is 16 px, at x
    // 3 when off and at 37-2-16 = 19 when on.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::text);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}
