/*
 * Builds the two centred placeholders a hub page shows in place of its list: a large spinner over
 * a line of text, or the text alone, in a column with 12 points between items.
 */
#include "ui/hub/PageStates.h"

#include "ui/kit/CentredColumn.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/TextLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace PageStates {

QWidget *loading(const QString &malay, QWidget *parent)
{
    auto *page = new QWidget(parent);
    QVBoxLayout *column = centredColumn(page, 12);
    column->addWidget(new Spinner(Spinner::Large, page), 0, Qt::AlignHCenter);
    column->addWidget(textLabel(malay, Fonts::system(14), 0.7, page), 0, Qt::AlignHCenter);
    return page;
}

QWidget *notice(const QString &malay, QWidget *parent)
{
    auto *page = new QWidget(parent);
    QLabel *text = textLabel(malay, Fonts::system(14), 0.7, page);
    // Wrapping lets a long notice break into lines instead of widening the page.
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    centredColumn(page, 12)->addWidget(text);
    return page;
}

}
