/*
 * Makes a plain-text QLabel in white at the given opacity and font, owned by parent.
 */
#include "ui/TextLabel.h"

#include "ui/Palette.h"

#include <QLabel>

QLabel *textLabel(const QFont &font, qreal opacity, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Palette::white(opacity));
    label->setPalette(pal);
    label->setTextFormat(Qt::PlainText);
    return label;
}
