#pragma once

#include "engine/Shell.h"

/// git as the scanners and the hub run it: the folder named with git's own "-C", errors discarded.
namespace Git {

/// One linked worktree as `git worktree list` gives it.
struct LinkedWorktree {
    QString path;
    /// Set when git has locked the worktree (`git worktree lock`), which makes git refuse to
    /// remove it: the reason given, empty when none was.
    std::optional<QString> locked;

    friend bool operator==(const LinkedWorktree &, const LinkedWorktree &) = default;
};

/// A raised `stop` ends the run early (see Shell::run).
Shell::Result run(const QString &folder, const QStringList &args, const std::atomic<bool> *stop = nullptr);
/// "main" or "master", whichever the repository has (in that order), or nothing.
std::optional<QString> defaultBranch(const QString &repo, const std::atomic<bool> *stop = nullptr);
/// The linked worktrees that `git worktree list` names for `repo` (its own working folder, listed
/// first, left out), each still a folder. git gives resolved paths; they come back spelled as
/// `repo` and the home folder are, so they compare equal to the paths found by listing folders.
QList<LinkedWorktree> worktreeList(const QString &repo, const std::atomic<bool> *stop = nullptr);
/// The paths of `worktreeList`.
QStringList linkedWorktrees(const QString &repo, const std::atomic<bool> *stop = nullptr);
/// The commits that removing the worktree would put at risk. On a branch: those its upstream lacks,
/// none without an upstream (the branch stays and keeps them). On a detached HEAD (`detached`):
/// those that no local branch and no remote-tracking branch reaches, which nothing would hold once
/// the worktree is gone. 0 when git gives no count.
qint64 unpushedCount(const QString &worktree, bool detached, const std::atomic<bool> *stop = nullptr);
}
