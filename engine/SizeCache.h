#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

/// Bytes by path; a path that could not be measured, or has no entry, is absent (never 0).
using SizeMap = QHash<QString, qint64>;

/// Measured sizes by path with the moment they were measured, shared by every thread of the
/// process behind one lock and kept in "size-cache.json".
namespace SizeCache {
/// Stores every pair stamped now, drops entries 14 days old or older, saves the file.
void put(const SizeMap &sizes);
/// The listed paths whose entry is at most `maxAge` seconds old.
SizeMap fresh(const QStringList &paths, double maxAge);
/// The listed paths that have an entry, whatever its age.
SizeMap any(const QStringList &paths);
/// Drops the entry of `path`, of every path inside it and of every folder that contains it.
void invalidate(const QString &path);
/// Forgets the in-memory map so the next operation reads the file again.
void reset();
}
