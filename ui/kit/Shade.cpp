/*
 * Fills its whole rectangle with black at 0.22 on every paint.
 */
#include "ui/kit/Shade.h"

#include "ui/kit/Palette.h"

#include <QPainter>

Shade::Shade(QWidget *parent)
    : QWidget(parent)
{
}

void Shade::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::black(0.22));
}
