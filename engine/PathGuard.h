#pragma once

#include "engine/CleanItem.h"

#include <QList>
#include <QString>

#include <optional>

/// Which paths a clean-up may touch. Items also come back from the scan cache and the hub cache,
/// which a damaged or hand-edited file can fill with anything, so every removal asks here first.
namespace PathGuard {

/// Why `path` may not be removed or emptied (a Malay text), or nothing when it may: it must be
/// absolute, plain (no empty, "." or ".." component) and strictly inside the home folder, as
/// spelled (the home as spelled or resolved) and again with every folder on the way resolved
/// through its links, so a linked folder cannot lead out of the home. The last component is not
/// resolved: a link there is removed itself. The home folder itself and "/" never pass; what
/// resolves outside the home passes only when this process's own scan found it (noteFound).
std::optional<QString> refusal(const QString &path);

/// Why the clean action of `item` may not run at all, or nothing: its path, every path it lists
/// and a worktree's repository. A worktree outside the home, as spelled or resolved, passes only
/// when it is among the linked worktrees git lists for its repository (Git::linkedWorktrees;
/// this runs git and blocks).
std::optional<QString> refusal(const CleanItem &item);

/// Why removing `paths` would reach into another file system (a Malay text), or nothing: one is
/// mounted at or under one of them, as spelled or with the folders on the way resolved (the last
/// component is a link removed itself, never followed), or the mount table cannot be read. Bind
/// mounts keep the device of the file system they show, so only the table tells them.
std::optional<QString> mountRefusal(const QStringList &paths);

/// `items` without the refused ones, in order; git runs at most once per repository.
QList<CleanItem> allowed(const QList<CleanItem> &items);

/// Takes note of what this process's own scan found (ScanRun does, for every category): an item
/// under a catalogue folder that is a link to another disk (a ~/.cache kept elsewhere) resolves
/// outside the home, and stays removable while it resolves exactly as it did when found. Items
/// from anywhere else (the scan cache, the hub's file, a caller's own) never come through here.
/// A link to "/" or to a folder around the home finds nothing that counts.
void noteFound(const QList<CleanItem> &items);
/// Forgets every item noted (tests).
void forgetFound();

/// A folder this process made for its own scratch files (a self-check's, in the temporary
/// folder): what lies strictly inside it may be removed as if it lay in the home. Nothing by
/// default; a path that is not absolute and plain is not taken.
void setScratchFolder(const std::optional<QString> &folder);

}
