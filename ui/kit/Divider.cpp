/*
 * Paints a fixed 1 by 18 strip, filled with white at 0.2 alpha.
 */
#include "ui/kit/Divider.h"

#include "ui/kit/Palette.h"

#include <QPainter>

Divider::Divider(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(1, 18);
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::white(0.2));
}
