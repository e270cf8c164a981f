/*
 * Stacks a 40-point glyph, a bold rounded title and a dimmer line of text in a margin-free column,
 * 8 apart, each centred horizontally.
 */
#include "ui/kit/MessageBlock.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Glyph.h"
#include "ui/kit/TextLabel.h"

#include <QLabel>
#include <QVBoxLayout>

MessageBlock::MessageBlock(const QString &icon, const QString &title, const QString &text, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new Glyph(icon, 40, 0.9, this), 0, Qt::AlignHCenter);
    // Each label centres its own lines as well as being centred in the column.
    for (QLabel *line : {textLabel(title, Fonts::rounded(20, QFont::Bold), 1.0, this), textLabel(text, Fonts::system(13), 0.7, this)}) {
        line->setAlignment(Qt::AlignHCenter);
        column->addWidget(line, 0, Qt::AlignHCenter);
    }
}
