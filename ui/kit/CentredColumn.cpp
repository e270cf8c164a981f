/*
 * Nests the returned column in an outer layout set on the page.
 */
#include "ui/kit/CentredColumn.h"

#include <QVBoxLayout>

QVBoxLayout *centredColumn(QWidget *page, int spacing)
{
    constexpr int side = 32;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(side, 0, side, 0);
    // Matching stretch factors split spare height evenly.
    outer->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(spacing);
    outer->addLayout(column);
    outer->addStretch(1);
    return column;
}
