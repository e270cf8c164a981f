#pragma once

#include "engine/SizeCache.h"

#include <atomic>
#include <functional>
#include <optional>

/// Folder sizes measured inside the process, counted exactly as `du -sk PATH` counts them.
namespace DiskUsage {

/// For every path, the bytes `du -sk PATH` would print (its KiB times 1024): the allocated blocks
/// of the path and of everything below it, links counted as themselves and never followed, a file
/// with several hard links once, other file systems crossed, unreadable folders counted by their
/// own blocks only. A path that cannot be looked at at all is absent, never 0. One call spreads
/// over the engine's pool, the calling thread included. When `stop` is raised the walk ends at the
/// next folder and the paths not finished by then are absent.
SizeMap measure(const QStringList &paths, const std::atomic<bool> *stop = nullptr);

/// Test seams; empty in normal runs.
struct TestHooks {
    /// Called on the calling thread before a path is measured; a value it returns is taken as
    /// the path's size and nothing is walked. It may block, to hold a scan open.
    std::function<std::optional<qint64>(const QString &path)> before;
    /// Called on a worker thread with the name of every folder about to be opened (the measured
    /// folder's path as given, the others by their own name); true makes it fail as an unreadable
    /// folder does, since root reads folders that chmod closed.
    std::function<bool(const char *name)> openFails;
};
void setTestHooks(TestHooks hooks);

}
