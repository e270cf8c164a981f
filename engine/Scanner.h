#pragma once

#include "engine/CleanItem.h"
#include "engine/SizeCache.h"

#include <QSet>

#include <atomic>

/// Scans one catalogue category by its own rules, and the folder tools every scanner shares.
/// Everything here blocks and runs off the GUI thread.
namespace Scanner {

/// The user's home folder, without a trailing "/".
QString home();
/// Home-level folder names that home-folder searches never enter.
const QSet<QString> &skipTop();
/// Greatest age (seconds) of a size-cache entry the category scanners accept; 10800 at start.
double sizeMaxAge();
void setSizeMaxAge(double seconds);

/// The items of category `id` with kinds and dates filled, in the category's final order.
QList<CleanItem> scan(const QString &id);

/// Bytes of one path measured now, as `du -sk` counts them; 0 when it cannot be measured.
qint64 size(const QString &path);
/// Every path measured now (DiskUsage::measure); failed or stopped measurements are absent.
SizeMap sizes(const QStringList &paths, const std::atomic<bool> *stop = nullptr);
/// Sizes from the size cache where at most `maxAge` seconds old, the rest measured and cached.
SizeMap cachedSizes(const QStringList &paths, double maxAge, const std::atomic<bool> *stop = nullptr);
/// Names in a folder (hidden ones included), unsorted; empty when it cannot be listed.
QStringList children(const QString &folder);

// The category scanners, reached through scan().
QList<CleanItem> system();
QList<CleanItem> xcode();
QList<CleanItem> dev();
QList<CleanItem> nodeModules();
QList<CleanItem> worktrees();
QList<CleanItem> homeFolders();
QList<CleanItem> downloads();
QList<CleanItem> bigFiles();

}
