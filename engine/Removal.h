#pragma once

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
};
/// Removes every entry of `folder` (hidden ones too), each on its own; the folder stays.
/// A folder that is itself a link is not entered.
EmptyResult emptyFolder(const QString &folder, bool toTrash);
/// Empties the user's Trash for good. On Linux the trashed files and their info records go
/// together: a record stays exactly as long as its file does.
EmptyResult emptyUserTrash(const QString &path);

/// Names in `folder`, hidden ones included, unsorted; nothing (and `error` set) when it cannot
/// be listed or is a link.
std::optional<QStringList> list(const QString &folder, QString *error = nullptr);

/// Test seam: called with every path about to be removed or moved; a returned text makes that
/// one step fail with it. An empty function removes the hook.
using FailHook = std::function<std::optional<QString>(const QString &path)>;
void setFailHook(FailHook hook);

}
