/*
 * Returns a single process-wide fixed time under one mutex when one is set, otherwise the current
 * UTC wall-clock time.
 */
#include "engine/Clock.h"

#include <QMutex>

namespace Clock {

namespace {
QMutex s_lock;
std::optional<QDateTime> s_fixed;
}

QDateTime now()
{
    QMutexLocker locker(&s_lock);
    return s_fixed ? *s_fixed : QDateTime::currentDateTimeUtc();
}

void set(const std::optional<QDateTime> &fixed)
{
    QMutexLocker locker(&s_lock);
    s_fixed = fixed;
}

}
