/*
 * A divider one pixel high that stretches across its row, painted faint white.
 */
#include "ui/hub/Rule.h"

#include "ui/Palette.h"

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
