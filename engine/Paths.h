#pragma once

#include <QString>

/// The home folder and the home-relative display form, in one place.
namespace Paths {
/// The user's home folder as the system reports it ($HOME), without a trailing "/".
QString home();
/// `path` with "~" in place of the home folder prefix.
QString tilde(const QString &path);
/// True when `path` lies inside `folder`: it starts with the folder followed by "/".
inline bool isInside(const QString &path, const QString &folder)
{
    return path.size() > folder.size() && path.startsWith(folder) && path.at(folder.size()) == u'/';
}
/// True when `path`, with every link on the way resolved, lies inside `folder` resolved likewise;
/// false when either does not exist.
bool resolvesInside(const QString &path, const QString &folder);
/// True when `a` and `b` name the same thing: the same text, or the same existing file or folder
/// once every link is resolved (a worktree spelled through a linked repository or home).
bool samePlace(const QString &a, const QString &b);
}
