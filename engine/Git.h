#pragma once

#include "engine/Shell.h"

/// git as the scanners and the hub run it: the folder named with git's own "-C", errors discarded.
namespace Git {
/// A raised `stop` ends the run early (see Shell::run).
Shell::Result run(const QString &folder, const QStringList &args, const std::atomic<bool> *stop = nullptr);
/// "main" or "master", whichever the repository has (in that order), or nothing.
std::optional<QString> defaultBranch(const QString &repo, const std::atomic<bool> *stop = nullptr);
/// The linked worktrees that `git worktree list` names for `repo` (its own working folder, listed
/// first, left out), each still a folder. git gives resolved paths; they come back spelled as
/// `repo` and the home folder are, so they compare equal to the paths found by listing folders.
QStringList linkedWorktrees(const QString &repo, const std::atomic<bool> *stop = nullptr);
}
