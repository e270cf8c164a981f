#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// Removing files: to the user's Trash or permanently, never following a link out of what is
/// named. A path that PathGuard refuses is never touched and its reason comes back; every other
/// failure comes back as the system's description of it.
namespace Removal {

/// The user's own Trash: ~/.Trash on macOS, the freedesktop Trash (with "files" and "info")
/// elsewhere, where Qt moves things.
QString userTrash();
/// True when `path` names the user's Trash, which is emptied permanently and never moved to
/// itself: ~/.Trash everywhere, and on Linux the freedesktop Trash or its "files" folder.
bool isUserTrash(const QString &path);

/// Moves `path` (a link itself, not its target) into the Trash.
std::optional<QString> moveToTrash(const QString &path);
/// Deletes `path` for good. A link is removed itself; inside a folder, links are removed and
/// their targets stay.
std::optional<QString> deletePermanently(const QString &path);
/// `moveToTrash` or `deletePermanently`.
std::optional<QString> remove(const QString &path, bool toTrash);

/// What emptying a folder left: why it could not be listed, or how many entries stayed.
struct EmptyResult {
    std::optional<QString> listError;
    int failed = 0;
    /// Entries listed that were left because they could not be told to be the very ones listed
    /// (emptyUserTrash only): they stay, as their Trash records do.
    int unconfirmed = 0;
    qint64 freed = 0;   ///< allocated bytes of what went (counted by emptyUserTrash only)
};

/// One file-system entry as itself, not by its name: an entry put later under a name that was
/// freed in between is another entry. The birth time tells apart an inode number used again and
/// stays whatever is done to the entry (a chmod, an extended attribute, a new child); where the
/// file system keeps none, the change time stands in, which those do move.
struct EntryId {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 bornNs = 0;      ///< 0: the file system keeps no birth time
    qint64 changedNs = 0;
};

/// What the user's Trash held at one moment, entry by entry.
struct TrashContents {
    std::optional<QString> listError;   ///< it could not be read then
    QHash<QString, EntryId> files;      ///< trashed entries (on Linux, of its "files" folder)
    QHash<QString, EntryId> info;       ///< on Linux, the entries of its "info" folder
};
/// Removes every entry of `folder` (hidden ones too), each on its own; the folder stays.
/// A folder that is itself a link is not entered.
EmptyResult emptyFolder(const QString &folder, bool toTrash);
/// What the user's Trash at `path` (as isUserTrash takes it) holds now; a Trash (or a folder of
/// it) that does not exist holds nothing, one that cannot be read is a `listError`.
TrashContents trashContents(const QString &path);
/// Empties the user's Trash for good: exactly what `held` lists (what it holds now when not
/// given), so that what was put there since, even under a name that was freed, stays. An entry
/// listed that cannot be told to be the same one is left and counted, never taken on a guess.
/// On Linux the trashed files and their info records go together: a file goes only with the
/// record listed with it (or none, when none was and none is), and the record only once nothing
/// of its file is left.
EmptyResult emptyUserTrash(const QString &path, const TrashContents *held = nullptr);

/// Names in `folder`, hidden ones included, unsorted; nothing (and `error` set) when it cannot
/// be listed or is a link.
std::optional<QStringList> list(const QString &folder, QString *error = nullptr);

/// Test seam: called with every path about to be removed or moved; a returned text makes that
/// one step fail with it. An empty function removes the hook.
using FailHook = std::function<std::optional<QString>(const QString &path)>;
void setFailHook(FailHook hook);

}
