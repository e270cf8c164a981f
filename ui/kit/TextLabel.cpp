/*
 * Factory functions for plain-text QLabels. Each overload creates a label, bare or through
 * Tr::label, and passes it through styled(), which sets the font, the WindowText colour and the
 * plain-text format.
 */
#include "ui/kit/TextLabel.h"

#include "ui/kit/Palette.h"
#include "ui/kit/Tr.h"

#include <QLabel>

namespace {
QLabel *styled(QLabel *label, const QFont &font, const QColor &color)
{
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    // Plain text keeps any markup inside names or paths from being rendered.
    label->setTextFormat(Qt::PlainText);
    return label;
}
}

QLabel *textLabel(const QFont &font, qreal opacity, QWidget *parent)
{
    return styled(new QLabel(parent), font, Palette::white(opacity));
}

QLabel *textLabel(const QFont &font, const QColor &color, QWidget *parent)
{
    return styled(new QLabel(parent), font, color);
}

QLabel *textLabel(const QString &malay, const QFont &font, qreal opacity, QWidget *parent)
{
    return styled(Tr::label(malay, parent), font, Palette::white(opacity));
}
