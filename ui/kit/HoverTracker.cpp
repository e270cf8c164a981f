/*
 * Watches one widget through an event filter, turning Enter into hovered and Leave or Hide into
 * not hovered, and repaints the widget only when the flag changes.
 */
#include "ui/kit/HoverTracker.h"

#include <QEvent>
#include <QWidget>

HoverTracker::HoverTracker(QWidget *widget)
    : QObject(widget)
    , m_widget(widget)
{
    widget->installEventFilter(this);
}

bool HoverTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::Enter: set(true); break;
        case QEvent::Leave:
        case QEvent::Hide: set(false); break;
        default: break;
        }
    }
    // Never consumes the event.
    return false;
}

void HoverTracker::set(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_widget->update();
}
