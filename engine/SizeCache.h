#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

/// Bytes by path; a path that could not be measured, or has no entry, is absent (never 0).
using SizeMap = QHash<QString, qint64>;

/// Measured sizes by path with the moment they were measured, shared by every thread of the
/// process behind one lock and kept in "size-cache.json". The file is written by one background
/// writer: changes made while it writes go into its next save, so a scan's many puts cost a few
/// saves, and a save never replaces the file with an older map than the one it holds. What is
/// unsaved when the application ends is written then.
namespace SizeCache {
/// Stores every pair stamped now, drops entries 14 days old or older, and has the file saved.
void put(const SizeMap &sizes);
/// The listed paths whose entry is at most `maxAge` seconds old.
SizeMap fresh(const QStringList &paths, double maxAge);
/// The listed paths that have an entry, whatever its age.
SizeMap any(const QStringList &paths);
/// Drops the entry of `path`, of every path inside it and of every folder that contains it; the
/// file is saved when anything went. Costs lookups in the size of `path`, not a pass over the map.
void invalidate(const QString &path);
/// While a Batch lives, changes stay in memory (where every operation sees them at once) and the
/// file is saved when the last Batch ends: a clean-up of many items writes it once, not per item.
/// `flush`, `reset` and the save at exit still write.
class Batch
{
public:
    Batch();
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;
};
/// Returns once the file holds every change made before the call (unless writing fails).
void flush();
/// Saves what is unsaved, then forgets the in-memory map so the next operation reads the file.
void reset();
}
