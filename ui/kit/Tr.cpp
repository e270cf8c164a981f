#include "ui/kit/Tr.h"

#include "engine/Lang.h"

#include <QLabel>
#include <QPushButton>

namespace Tr {

namespace {
// Re-applies `apply` with the current text now and on every change of language, for as long as
// `widget` lives.
template <typename Apply>
void follow(QWidget *widget, const QString &malay, Apply apply)
{
    apply(text(malay));
    QObject::connect(&Lang::shared(), &Lang::codeChanged, widget, [malay, apply] { apply(text(malay)); });
}
}

QString text(const QString &malay)
{
    return Lang::text(malay);
}

QString text(const QString &malay, qsizetype count)
{
    return Lang::text(malay, count);
}

QString lines(const QString &malay)
{
    QStringList each = malay.split(u'\n');
    for (QString &line : each)
        line = Lang::text(line);
    return each.join(u'\n');
}

QString help(const QString &malay)
{
    return Lang::text(malay);
}

QLabel *label(const QString &malay, QWidget *parent)
{
    auto *w = new QLabel(parent);
    follow(w, malay, [w](const QString &t) { w->setText(t); });
    return w;
}

QPushButton *button(const QString &malay, QWidget *parent)
{
    auto *w = new QPushButton(parent);
    follow(w, malay, [w](const QString &t) { w->setText(t); });
    return w;
}

void setHelp(QWidget *widget, const QString &malay)
{
    // The source text lives on the widget, so setting it again replaces it instead of adding a
    // second follower.
    static const char *const key = "tidraHelpSource";
    const bool following = widget->property(key).isValid();
    widget->setProperty(key, malay);
    widget->setToolTip(help(malay));
    if (!following)
        QObject::connect(&Lang::shared(), &Lang::codeChanged, widget,
                         [widget] { widget->setToolTip(help(widget->property(key).toString())); });
}

}
