#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

/// Reading git's index file ourselves, for what a status cannot answer. A file marked
/// assume-unchanged (by `git update-index`, or for every file a checkout writes under
/// core.ignoreStat) or skip-worktree is left out of `git status` and out of git's own check before
/// `git worktree remove`, so edits in it go with the folder unseen; and the folder of a submodule
/// (a gitlink entry) is never looked into by either while the submodule is not checked out.
namespace GitIndex {

struct Entry {
    QByteArray path;               ///< relative to the working folder, as git stores it
    bool assumeUnchanged = false;
    bool skipWorktree = false;     ///< a sparse checkout's entries carry it too, their files absent
    bool gitlink = false;          ///< a submodule's commit: its folder belongs to the submodule
    friend bool operator==(const Entry &, const Entry &) = default;
};

/// The longest name an entry may have: longer than any path the system opens, and a bound on
/// what version 4, which writes each name as a change of the one before, can make us build.
inline constexpr qsizetype nameLimit = 4096;

/// The entries of `index` (the bytes of an index file whose object names are `hashSize` bytes:
/// 20 for SHA-1, 32 for SHA-256) that carry either mark or are gitlinks. Nothing when the bytes
/// are not an index this reader can follow entry by entry to its end: an unknown version, damage,
/// a name past `nameLimit`, or a split index, whose entries live in another file. The file comes
/// from a repository anyone may have made, so every length is checked before it is used.
std::optional<QList<Entry>> flagged(const QByteArray &index, qsizetype hashSize);

}
