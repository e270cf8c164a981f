/*
 * A frameless scroll area whose resizable body holds a vertical column that ends in a stretch, so
 * cards stack from the top; append inserts each new card just before that stretch.
 */
#include "ui/hub/ScrollColumn.h"

#include "ui/kit/ThinScrollBar.h"

#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

ScrollColumn::ScrollColumn(int spacing, QWidget *parent, int bottom)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new ThinScrollBar(this));
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setObjectName(u"scrollBody"_s);
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(32, 0, 32, bottom);
    m_column->setSpacing(spacing);
    // The stretch takes the spare height; append, and callers that insert at count() - 1, keep it
    // last.
    m_column->addStretch(1);
    setWidget(body);
    body->setAutoFillBackground(false);   // setWidget() turns it on; the themed background must show
}

void ScrollColumn::append(QWidget *widget)
{
    m_column->insertWidget(m_column->count() - 1, widget);
}
