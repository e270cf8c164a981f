/*
 * Delivers removal and refusal announcements through one shared notifier on the GUI thread: a
 * caller already on that thread emits at once, and any other thread queues the emission so that
 * listeners run there.
 */
#include "engine/RemovalNotice.h"

#include <QCoreApplication>
#include <QThread>

RemovalNotice &RemovalNotice::shared()
{
    // Made on the first call and never deleted; when no application exists yet, it stays on the
    // thread that first asked.
    static RemovalNotice *object = [] {
        auto *made = new RemovalNotice;
        // Its listeners are the states, which live on the GUI thread.
        if (QCoreApplication *app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return *object;
}

void RemovalNotice::announce(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    RemovalNotice &target = shared();
    if (QThread::currentThread() == target.thread()) {
        emit target.removed(paths);
        return;
    }
    // The list is copied into the lambda, so the caller's own may be gone before the queued
    // emission runs.
    QMetaObject::invokeMethod(&target, [&target, paths] { emit target.removed(paths); }, Qt::QueuedConnection);
}

void RemovalNotice::announceRefusal(const QString &path)
{
    RemovalNotice &target = shared();
    if (QThread::currentThread() == target.thread()) {
        emit target.refused(path);
        return;
    }
    QMetaObject::invokeMethod(&target, [&target, path] { emit target.refused(path); }, Qt::QueuedConnection);
}
