#pragma once

#include "hub/HubRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <span>

/// The status chips of the worktree page, in chip order.
enum class WTFilter { All, Attention, Merged, Open };

/// What the worktree page derives from the hub's list: every value is worked out again from the
/// list it is given, nothing is kept.
namespace WorktreeFilter {

/// The repository choice that lets every repository through, stored as this Malay literal
/// whatever the interface language.
inline constexpr QStringView allRepos = u"Semua repo";

std::span<const WTFilter> all();
/// The chip's Malay title.
QString title(WTFilter filter);
/// Invalid, or holding uncommitted files or unpushed commits.
bool needsAttention(const WorktreeInfo &wt);
/// Valid with nothing uncommitted and nothing unpushed.
bool settled(const WorktreeInfo &wt);
/// Settled, not locked by git (git refuses to remove a locked worktree) and not marked never to
/// be touched: offered for removal.
bool removable(const WorktreeInfo &wt);
bool passes(WTFilter filter, const WorktreeInfo &wt);
/// How many of `worktrees` pass `filter`.
int count(const QList<WorktreeInfo> &worktrees, WTFilter filter);

/// "Semua repo", then the distinct repository names sorted by character code.
QStringList repos(const QList<WorktreeInfo> &worktrees);
/// The worktrees passing the filter and the repository choice; those that need attention first,
/// then larger first (an unknown size counts 0), ties in the given order.
QList<WorktreeInfo> shown(const QList<WorktreeInfo> &worktrees, WTFilter filter, const QString &repo);
/// Of `shown`, in its order: the removable, merged ones.
QList<WorktreeInfo> bulk(const QList<WorktreeInfo> &shown);

/// At least one worktree, and every size known.
bool sizesReady(const QList<WorktreeInfo> &worktrees);
/// Sum of the known sizes.
qint64 totalSize(const QList<WorktreeInfo> &worktrees);

/// The row's second line as a Malay source: repository, branch, then what keeps it or "dah merge".
QString detail(const WorktreeInfo &wt);
/// The bulk button's Malay title for the worktrees `shown`: how many of them it removes, with their
/// size only when every size of the whole list is known. When it removes none, it counts the
/// merged ones by the rule of the "Dah merge" chip, so the two never disagree.
QString bulkTitle(const QList<WorktreeInfo> &shown, bool sizesReady);

}
