#pragma once

#include <QObject>
#include <QStringList>

/// Announces the paths that a removal took away (or found already gone), whoever asked for it,
/// so that every state listing them drops them at once: what the worktree page removed leaves the
/// cleaner's lists, and what a clean-up removed leaves the hub's. Lives on the GUI thread: an
/// announcement from any thread reaches its listeners there.
class RemovalNotice final : public QObject
{
    Q_OBJECT
public:
    static RemovalNotice &shared();
    /// Tells the listeners that `paths`, and everything inside them, are gone.
    static void announce(const QStringList &paths);
    /// Tells the listeners that the removal of the item at `path` was refused, with nothing
    /// touched (by a check before it, or by git for a worktree): what they know of it is out of
    /// date, since something changed there after they looked, and it is not to be offered again
    /// as it was.
    static void announceRefusal(const QString &path);

signals:
    void removed(const QStringList &paths);
    void refused(const QString &path);

private:
    using QObject::QObject;
};
