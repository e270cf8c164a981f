#pragma once

#include "engine/CleanItem.h"
#include "engine/ScanRun.h"
#include "engine/SizeCache.h"

#include <QSet>

#include <atomic>

/// The catalogue categories' own rules, and the folder tools every scanner shares.
/// Everything here blocks and runs off the GUI thread.
namespace Scanner {

/// The user's home folder, without a trailing "/".
QString home();
/// Home-level folder names that home-folder searches never enter.
const QSet<QString> &skipTop();
/// Bytes of one path measured now, as `du -sk` counts them; 0 when it cannot be measured.
qint64 size(const QString &path);
/// Every path measured now (DiskUsage::measure); failed or stopped measurements are absent.
SizeMap sizes(const QStringList &paths, const std::atomic<bool> *stop = nullptr);
/// Sizes from the size cache where at most `maxAge` seconds old, the rest measured and cached.
SizeMap cachedSizes(const QStringList &paths, double maxAge, const std::atomic<bool> *stop = nullptr);
/// The same, with the missing paths measured by `measure`.
SizeMap cachedSizes(const QStringList &paths, double maxAge, const std::function<SizeMap(const QStringList &)> &measure);
/// Names in a folder (hidden ones included), unsorted; empty when it cannot be listed.
QStringList children(const QString &folder);

// The category scanners, reached through ScanRun::scan(); the items come without kinds and
// dates, in the order found.
QList<CleanItem> system(const ScanRun &run = ScanRun());
QList<CleanItem> xcode(const ScanRun &run = ScanRun());
QList<CleanItem> dev(const ScanRun &run = ScanRun());
QList<CleanItem> nodeModules(const ScanRun &run = ScanRun());
QList<CleanItem> worktrees(const ScanRun &run = ScanRun());
/// One item of the worktree category read again from git as the category reads it, after its
/// removal was refused (a commit, an edit or a lock since the scan): its detail, safety and action
/// as git answers now, its other fields as they were, no longer selected.
CleanItem worktreeAgain(const CleanItem &item);
QList<CleanItem> homeFolders(const ScanRun &run = ScanRun());
QList<CleanItem> downloads(const ScanRun &run = ScanRun());
QList<CleanItem> bigFiles(const ScanRun &run = ScanRun());
/// The system category's Trash item alone, measured now: nothing when the Trash holds less than
/// the category takes or cannot be measured.
std::optional<CleanItem> userTrashItem(const ScanRun &run = ScanRun());

}
