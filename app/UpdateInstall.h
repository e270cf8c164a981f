#pragma once

#include "app/Updater.h"

#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace Updater {

/// Bounds of an update package. A release is a zipped application bundle of some tens of MB that
/// unpacks to a few hundred MB in a few thousand files; each bound is several times that, so
/// only a package made to exhaust the disk meets one.
inline constexpr qint64 packageLimit = qint64(1) << 30;        ///< bytes downloaded: 1 GiB
inline constexpr qint64 unpackedLimit = qint64(2) << 30;       ///< bytes unpacked (apparent sizes): 2 GiB
inline constexpr qint64 unpackedEntriesLimit = 100'000;        ///< files, folders and links unpacked

/// Replaces the running application with the release `info` describes: streams the package from
/// the allowed hosts over HTTPS into a fresh temporary folder (at most `packageLimit`), checks its
/// SHA-256 digest against the release's checksum file, unpacks it there (stopped past
/// `unpackedLimit` or `unpackedEntriesLimit`), checks that the bundle inside holds no link that
/// leads out of it and has the running bundle's identifier, and hands the swap to a script that
/// runs once the application has quit. Blocks (network and disk): run it on a pool thread.
/// Nothing on success, and the application quits through the GUI thread; else a message for
/// the user, and nothing of the package is left behind. A copy that does not run from a bundle
/// of ours, or whose folder is not writable, is never replaced: the new bundle is shown to the
/// user instead, and stays for them.
std::optional<QString> install(const UpdateInfo &info);

/// Whether the install may download `url`: a scheme of `InstallSteps::schemes` and a host equal
/// to one of downloadDomains() or ending with "." and one of them.
bool downloadAllowed(const QUrl &url);

/// What the install reaches outside its own temporary folder. An empty member keeps the real
/// behaviour, so tests replace only what must not really happen.
struct InstallSteps {
    QStringList schemes;                                   ///< allowed schemes; empty: "https" only
    std::optional<qint64> pid;                             ///< the process the swap waits for; default: this one
    std::function<bool(const QString &folder)> writable;   ///< may the running bundle's folder be written?
    std::function<void(const QString &bundle)> reveal;     ///< show the new bundle (GUI thread, later)
    /// Start "/bin/sh" with `args` without waiting; nothing when it started, else the error text.
    std::function<std::optional<QString>(const QStringList &args)> startShell;
    std::function<QStringList(const QString &bundle)> relaunch;   ///< the command that opens `bundle`
    std::function<void()> quit;                            ///< end the application (GUI thread, later)
    std::optional<qint64> packageLimit;                    ///< in place of Updater::packageLimit
    std::optional<qint64> unpackedLimit;                   ///< in place of Updater::unpackedLimit
    std::optional<qint64> unpackedEntriesLimit;            ///< in place of Updater::unpackedEntriesLimit
};
/// Replaces the steps (tests); `InstallSteps{}` puts the real ones back. Set it before install runs.
void setInstallSteps(InstallSteps steps);

}
