#pragma once

#include "engine/Shell.h"

/// git as the scanners and the hub run it: the folder named with git's own "-C", errors discarded.
namespace Git {
Shell::Result run(const QString &folder, const QStringList &args);
/// "main" or "master", whichever the repository has (in that order), or nothing.
std::optional<QString> defaultBranch(const QString &repo);
}
