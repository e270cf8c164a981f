#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

/// Reading git's index file ourselves, for the one question a status cannot answer: which files
/// git has been told not to look at. A file marked assume-unchanged (by `git update-index`, or
/// for every file a checkout writes under core.ignoreStat) or skip-worktree is left out of
/// `git status` and out of git's own check before `git worktree remove`, so edits in it go with
/// the folder unseen.
namespace GitIndex {

struct Entry {
    QByteArray path;               ///< relative to the working folder, as git stores it
    bool assumeUnchanged = false;
    bool skipWorktree = false;     ///< a sparse checkout's entries carry it too, their files absent
    friend bool operator==(const Entry &, const Entry &) = default;
};

/// The entries of `index` (the bytes of an index file) that carry either mark. Nothing when the
/// bytes are not an index this reader can follow entry by entry to its end: an unknown version,
/// damage, or a split index, whose entries live in another file. The file comes from a
/// repository anyone may have made, so every length is checked before it is used.
std::optional<QList<Entry>> flagged(const QByteArray &index);

}
