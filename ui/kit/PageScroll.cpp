/*
 * Wraps content in a vertical-only scroll area with the thin scroll bar, no frame and no painted
 * background, so the page's own background shows through; widgetResizable makes content follow the
 * viewport's width.
 */
#include "ui/kit/PageScroll.h"

#include "ui/kit/ThinScrollBar.h"

#include <QScrollArea>

QScrollArea *pageScroll(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBar(new ThinScrollBar(scroll));
    scroll->setWidgetResizable(true);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);   // setWidget() turned it on
    return scroll;
}
