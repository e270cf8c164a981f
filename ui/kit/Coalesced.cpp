#include "ui/kit/Coalesced.h"

#include <QMetaObject>

Coalesced::Coalesced(QObject *owner, std::function<void()> run)
    : m_owner(owner)
    , m_run(std::move(run))
{
}

void Coalesced::request()
{
    if (m_pending)
        return;
    m_pending = true;
    // The owner is the context: the call is dropped if it is destroyed first.
    QMetaObject::invokeMethod(m_owner, [this] {
        m_pending = false;
        m_run();
    }, Qt::QueuedConnection);
}
