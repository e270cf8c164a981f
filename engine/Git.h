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
/// configurations, a transport to fetch what a partial clone lacks), the environment we started
/// with never points it elsewhere, and it never writes the index. A status the guards cannot be
/// set up for fails like a tool that could not start; output that is not UTF-8 fails as
/// `undecodable`.
Shell::Result run(const QString &folder, const QStringList &args, const std::atomic<bool> *stop = nullptr);
/// Seconds each git run may take (30 at start): a repository git cannot answer for in that time is
/// taken as one whose state is unknown. Tests shorten it; 0 or less sets it back.
void setTimeLimit(double seconds);
/// The repository's default branch: "main" or "master", whichever it has (in that order).
struct DefaultBranch {
    std::optional<QString> name;   ///< none when it has neither
    /// git said which names exist. When it did not (cut short, killed, a repository it cannot
    /// read), which branch is the default, and so what is merged, is unknown.
    bool answered = true;
    friend bool operator==(const DefaultBranch &, const DefaultBranch &) = default;
};
DefaultBranch defaultBranch(const QString &repo, const std::atomic<bool> *stop = nullptr);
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

/// The status of a git run whose output was not UTF-8 (`Shell::Result::garbled`): no answer, as
/// a run cut short is (its `exited` is false too), never an empty one.
constexpr int undecodable = -3;

/// What one `git status --porcelain=v2 --branch` tells of a worktree: the answers of
/// `rev-parse --abbrev-ref HEAD`, `status --porcelain` and `rev-list --count @{u}..HEAD` at once.
struct Status {
    int status = -1;               ///< git's exit status
    bool exited = false;           ///< git ended by itself (Shell::Result::exited)
    QString oid;                   ///< HEAD's commit; "(initial)" on a branch without commits
    QString head;                  ///< the branch's name, or "(detached)"
    bool upstream = false;         ///< the branch has an upstream, reachable or not
    bool counted = false;          ///< git compared it with that upstream (which it can reach)
    std::optional<qint64> ahead;   ///< commits the upstream lacks, when git counted them
    int changed = 0;               ///< the lines `status --porcelain` prints: changed, unmerged, untracked
    /// git answered: it ended by itself with status 0.
    bool answered() const;
    /// git answered, and HEAD names a commit.
    bool hasCommit() const;
    /// The commits the branch's upstream lacks: 0 without an upstream, or with one git no longer
    /// has (the branch keeps them either way), nothing when git did not answer or could not count.
    std::optional<qint64> unpushed() const;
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
    /// git answered both questions; when not, a worktree's answer is asked on its own.
    bool answered = true;
};
Merged mergedBranches(const QString &repo, const std::atomic<bool> *stop = nullptr);
/// Whether `base`'s history holds the worktree's HEAD (`merge-base --is-ancestor`, which answers
/// with its status 0 or 1); nothing when git gives any other answer or none.
std::optional<bool> isAncestor(const QString &worktree, const QString &base, const std::atomic<bool> *stop = nullptr);
/// The commits that only the worktree holds, which nothing keeps once it is gone: those its HEAD
/// reaches (when `head`) and those its own refs reach (when `ownRefs`: refs/worktree/,
/// refs/bisect/ and refs/rewritten/, which live in its own records and go with them), that no
/// local branch and no remote-tracking branch reaches. Nothing unless git answers with a number:
/// a history git cannot walk (an object missing) is not a history without such commits.
std::optional<qint64> commitsOnlyHere(const QString &worktree, bool head, bool ownRefs,
                                      const std::atomic<bool> *stop = nullptr);
/// `commitsOnlyHere` of HEAD alone (0 on a branch: the branch reaches HEAD).
std::optional<qint64> detachedCommits(const QString &worktree, const std::atomic<bool> *stop = nullptr);

/// What a worktree holds that git's status does not show, and why git would refuse to remove it
/// although the status is clean, read from the worktree's records and folders (git runs only
/// when its index cannot be read here). The worktree is not known to be clean while any of it
/// holds.
struct Unseen {
    /// Files git is told not to look at: marked assume-unchanged, or skip-worktree while the file
    /// is there (a sparse checkout's absent files do not count). git's status and its check
    /// before a removal both pass over them.
    qint64 marked = 0;
    /// Files in the folder of a submodule that is not checked out (as `git worktree add` leaves
    /// it): git looks into it neither in its status nor before a removal.
    qint64 inSubmoduleFolders = 0;
    /// A submodule is checked out, or the worktree's records hold one's repository: git refuses
    /// to remove such a worktree, and the status leaves out the submodule's own changes.
    bool submodule = false;
    /// The worktree's records may hold refs of its own, whose commits `commitsOnlyHere` counts.
    bool ownRefs = false;
    /// Files hidden from git, of either kind.
    qint64 hidden() const { return marked + inSubmoduleFolders; }
};
/// Nothing when neither the worktree's records nor git tell, or a folder cannot be read.
std::optional<Unseen> unseen(const QString &worktree, const std::atomic<bool> *stop = nullptr);

/// The commits at risk when the worktree goes, from its `status` and what it holds unseen, once
/// it is known whether the default branch holds HEAD (`merged`): on a branch the default branch
/// lacks, those its upstream lacks (Status::unpushed); on a detached HEAD it lacks, those only
/// that HEAD holds; wherever the worktree may have refs of its own, those only they hold. git is
/// asked at most once, and only where such commits may be. Nothing when git cannot tell.
std::optional<qint64> commitsAtRisk(const QString &worktree, const Status &status, const Unseen &unseen, bool merged,
                                    bool detached, const std::atomic<bool> *stop = nullptr);

/// Whether the worktree's folder is itself a symbolic link (a worktree moved to another disk with
/// a link left in its place): `git worktree remove` would empty the folder it leads to and leave
/// the link, so no worktree reached that way is offered or removed.
bool folderIsLink(const QString &worktree);

/// Removes the linked worktree `worktree` of `repo` with `git worktree remove` (never forced: git
/// refuses one holding changed or untracked files), error output merged, no time limit and never
/// ended by a quit. The repository's configuration runs nothing of its own here either, and
/// cannot hide untracked files from git's check. git speaks English here, whatever the user's
/// locale, so that its refusal can be told apart. Status -1 when the guards could not be set up.
Shell::Result removeWorktree(const QString &repo, const QString &worktree);
}
