/*
 * A widget fixed at 1 pixel high that stretches sideways and is filled with 12% white.
 */
#include "ui/kit/Rule.h"

#include "ui/kit/Palette.h"

#include <QPainter>

Rule::Rule(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Rule::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::white(0.12));
}
