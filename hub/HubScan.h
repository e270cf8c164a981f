#pragma once

#include "hub/HubRecords.h"

#include <QList>
#include <QSet>
#include <QStringList>

/// The hub's probes: look at the home folder's repositories and ask developer tools about them.
/// Everything here blocks the calling thread, keeps no state and reports no errors (a failure
/// gives the empty answer); call it off the GUI thread.
namespace HubScan {

/// The user's home folder, the same text as Scanner::home().
QString home();
/// Folder names the app-project search never enters.
const QSet<QString> &skipDirs();
/// Direct children of home that are git repositories (a `.git` folder, not a file), skipping
/// hidden names and Scanner::skipTop(); in listing order, or by name when `sorted`.
QStringList repositories(bool sorted = false);

/// Every linked worktree git lists for those repositories, plus the folders in each repository's
/// ".claude/worktrees", with their git state; in completion order, never with a size. Only a
/// folder that passes git's own test (Git::isLinkedWorktree) is valid; git is not asked about a
/// listed folder that fails it.
QList<WorktreeInfo> worktrees();
/// One worktree of `worktrees()` asked about again (after its removal was refused: a commit, an
/// edit or a lock since it was listed), with the size it had.
WorktreeInfo worktreeAgain(const WorktreeInfo &wt);

/// Expo, Flutter and native iOS projects of the repositories (by repository name, then Expo and
/// Flutter before native), with branch, last commit and web address from git; no CI run.
QList<BuildApp> apps();

// Project readers: the folder examined and its repository; nothing when the file does not make an app.
std::optional<BuildApp> expoJSON(const QString &dir, const QString &repo);
/// `file` is "app.config.ts" or "app.config.js".
std::optional<BuildApp> expoTS(const QString &dir, const QString &repo, const QString &file);
std::optional<BuildApp> flutter(const QString &dir, const QString &repo);
/// `project` is the ".xcodeproj" package itself, not its folder.
std::optional<BuildApp> native(const QString &project, const QString &repo);

/// The last CI run of `repo` from the GitHub client at its Homebrew path; nothing when the
/// client is missing or fails, or the repository has no run.
std::optional<CIStatus> ci(const QString &repo);
DockerInfo docker();
/// Simulators the simulator tool reports booted.
qint64 bootedSims();
/// Android virtual device names in ~/.android/avd, sorted.
QStringList avds();
/// Running Android emulator processes.
qint64 emulatorsRunning();

}
