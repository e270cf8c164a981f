#pragma once

#include "engine/Shell.h"

#include <QHash>
#include <QSet>

/// git as the scanners and the hub run it: the folder named with git's own "-C", errors discarded.
namespace Git {

/// One linked worktree as `git worktree list` gives it.
struct LinkedWorktree {
    QString path;
    /// Set when git has locked the worktree (`git worktree lock`), which makes git refuse to
    /// remove it: the reason given, empty when none was.
    std::optional<QString> locked;
    /// The folder passes git's own test (isLinkedWorktree). git lists whatever its records under
    /// ".git/worktrees" name, and an unpacked archive brings those records along: a folder that
    /// fails is no worktree of the repository, whatever git answers inside it.
    bool valid = true;

    friend bool operator==(const LinkedWorktree &, const LinkedWorktree &) = default;
};

/// Runs a read-only git command in `folder`, as a probe (see Shell::probe) with a time limit, a
/// raised `stop` ending it early. The repository's configuration never makes it run a program of
/// its choosing (fsmonitor hooks, filter drivers, hooks, signature checks, submodules' own
/// configurations) and it never writes the index. A status the guards cannot be set up for
/// fails like a tool that could not start.
Shell::Result run(const QString &folder, const QStringList &args, const std::atomic<bool> *stop = nullptr);
/// Seconds each git run may take (30 at start): a repository git cannot answer for in that time is
/// taken as one whose state is unknown. Tests shorten it; 0 or less sets it back.
void setTimeLimit(double seconds);
/// "main" or "master", whichever the repository has (in that order), or nothing.
std::optional<QString> defaultBranch(const QString &repo, const std::atomic<bool> *stop = nullptr);
/// Every linked worktree that `git worktree list` names for `repo` (its own working folder, listed
/// first, left out) and that is still a folder, each with `valid` set as git's own test finds it.
/// git gives resolved paths; they come back spelled as `repo` and the home folder are, so they
/// compare equal to the paths found by listing folders.
QList<LinkedWorktree> worktreeRecords(const QString &repo, const std::atomic<bool> *stop = nullptr);
/// The valid ones of `worktreeRecords`: the linked worktrees of `repo`, all that may be asked
/// about, measured or removed as such.
QList<LinkedWorktree> worktreeList(const QString &repo, const std::atomic<bool> *stop = nullptr);
/// The paths of `worktreeList`.
QStringList linkedWorktrees(const QString &repo, const std::atomic<bool> *stop = nullptr);
/// git's own test of a linked worktree of `repo` (whose ".git" is a folder): `folder`'s ".git" is
/// a file whose "gitdir:" names a record directly in `repo`'s ".git/worktrees", and that record's
/// "gitdir" file names `folder`'s ".git" in turn. Reads only small regular files.
bool isLinkedWorktree(const QString &repo, const QString &folder);

/// What one `git status --porcelain=v2 --branch` tells of a worktree: the answers of
/// `rev-parse --abbrev-ref HEAD`, `status --porcelain` and `rev-list --count @{u}..HEAD` at once.
struct Status {
    int status = -1;               ///< git's exit status
    QString oid;                   ///< HEAD's commit; "(initial)" on a branch without commits
    QString head;                  ///< the branch's name, or "(detached)"
    std::optional<qint64> ahead;   ///< commits its upstream lacks, when it has an upstream git can reach
    int changed = 0;               ///< the lines `status --porcelain` prints: changed, unmerged, untracked
    /// git answered, and HEAD names a commit.
    bool hasCommit() const;
};
Status status(const QString &worktree, const std::atomic<bool> *stop = nullptr);

/// The name `rev-parse --abbrev-ref` gives each local branch ("main", or "heads/v1" when a tag v1
/// exists too), by full name ("refs/heads/main"). Empty when git fails.
QHash<QString, QString> branchNames(const QString &repo, const std::atomic<bool> *stop = nullptr);

/// The repository's default branch ("main", else "master", as `defaultBranch` finds it) and the
/// full names of the local branches whose tips its history holds (what `merge-base --is-ancestor`
/// answers for each), asked of git once for all of them.
struct Merged {
    std::optional<QString> base;
    QSet<QString> branches;
};
Merged mergedBranches(const QString &repo, const std::atomic<bool> *stop = nullptr);
/// The commits that removing the worktree would put at risk. On a branch: those its upstream lacks,
/// none without an upstream (the branch stays and keeps them). On a detached HEAD (`detached`):
/// those that no local branch and no remote-tracking branch reaches, which nothing would hold once
/// the worktree is gone. 0 when git gives no count; nothing when git did not answer (its time
/// limit, a stop or a quit ended it), which leaves what is at risk unknown.
std::optional<qint64> unpushedCount(const QString &worktree, bool detached, const std::atomic<bool> *stop = nullptr);

/// Removes the linked worktree `worktree` of `repo` with `git worktree remove` (never forced: git
/// refuses one holding changed or untracked files), error output merged, no time limit and never
/// ended by a quit. The repository's configuration runs nothing of its own here either, and
/// cannot hide untracked files from git's check. Status -1 when the guards could not be set up.
Shell::Result removeWorktree(const QString &repo, const QString &worktree);
}
