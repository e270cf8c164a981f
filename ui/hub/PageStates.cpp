#include "ui/hub/PageStates.h"

#include "ui/Fonts.h"
#include "ui/Spinner.h"
#include "ui/TextLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace PageStates {

namespace {

// A column in the middle of `page`, 12 points between its items, 32 in from the sides.
QVBoxLayout *centredColumn(QWidget *page)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(32, 0, 32, 0);
    outer->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    outer->addLayout(column);
    outer->addStretch(1);
    return column;
}

}

QWidget *loading(const QString &malay, QWidget *parent)
{
    auto *page = new QWidget(parent);
    QVBoxLayout *column = centredColumn(page);
    column->addWidget(new Spinner(Spinner::Large, page), 0, Qt::AlignHCenter);
    column->addWidget(textLabel(malay, Fonts::system(14), 0.7, page), 0, Qt::AlignHCenter);
    return page;
}

QWidget *notice(const QString &malay, QWidget *parent)
{
    auto *page = new QWidget(parent);
    QLabel *text = textLabel(malay, Fonts::system(14), 0.7, page);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    centredColumn(page)->addWidget(text);
    return page;
}

}
