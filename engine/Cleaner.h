#pragma once

#include "engine/CleanItem.h"
#include "engine/Removal.h"

#include <atomic>
#include <optional>

/// Carries out the clean action of one item. Blocking (it may wait for git or the simulator
/// tool); call it off the GUI thread. Several calls may run at once; worktrees go one at a time.
namespace Cleaner {

/// What one attempt came to.
struct Outcome {
    enum Kind {
        Done,     ///< removed (or emptied, or erased) completely
        Gone,     ///< its path was already gone: nothing was left to remove
        Failed,   ///< refused or failed; `message` says why
    };
    Kind kind = Done;
    /// "name: why" for Failed (a line for each reason, when several left something), "name: sudah
    /// tiada" for Gone (Malay); empty when done.
    QString message;
    /// Bytes the removal counted as it removed them (emptying the user's Trash, which may hold
    /// more or less than when it was measured), also when it Failed part of the way; otherwise the
    /// item's measured size stands.
    std::optional<qint64> freed;
};

/// Removes what `item` names and nothing else. The user's Trash is always emptied for good,
/// whatever `toTrash` says. Refused whole, with nothing touched: a path no item may name
/// (PathGuard), one the user marked never to be touched (Exclusions, read at this moment), or one
/// with another file system mounted at or under it (or when the mount table cannot be read). A
/// worktree is checked again against git right before git removes it, under one lock that every
/// worktree removal of the process takes: its folder must be no link, git must still list it and
/// not have locked it, no commit may be held only by its HEAD or its own refs, and it may hold no
/// checked-out submodule and no file hidden from git; so of two removals of one worktree, the
/// later finds it gone. The size-cache entries of the item go after every attempt that got as far
/// as acting, since a failure may come after part of it was removed. What went (or was already
/// gone) is announced through RemovalNotice, and so is a refusal of the path guard, the mount
/// check, the worktree check or git, so that no state keeps offering the item as it was. Emptying
/// the user's Trash takes what `trashHeld` lists when given (what it held when a run of removals
/// began, so that nothing the run moved there goes with it), else what it holds now.
Outcome attempt(const CleanItem &item, bool toTrash, const Removal::TrashContents *trashHeld = nullptr);
/// `attempt`, with the message as the answer: nothing on complete success.
std::optional<QString> perform(const CleanItem &item, bool toTrash);

/// Whether cleaning `item` empties the user's Trash.
bool emptiesUserTrash(const CleanItem &item);
/// Whether cleaning `item` with the choice `toTrash` moves anything into the user's Trash.
bool movesToTrash(const CleanItem &item, bool toTrash);

/// Held by a run of removals that takes worktrees (the hub's removal, a clean-up) from its first
/// worktree to its end, so two such runs never go over the same worktrees at once: the later one
/// waits for the earlier one to end and then finds gone what that removed. Taken and dropped on
/// the run's own thread.
class WorktreeTurn
{
public:
    WorktreeTurn() = default;
    ~WorktreeTurn();
    WorktreeTurn(const WorktreeTurn &) = delete;
    WorktreeTurn &operator=(const WorktreeTurn &) = delete;

    /// Waits for the turn, or returns at once when this run holds it already; false when `stop`
    /// was raised while waiting.
    bool take(const std::atomic_bool *stop = nullptr);
    bool held() const { return m_held; }

private:
    bool m_held = false;
};

}
