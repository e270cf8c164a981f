#pragma once

#include <QtGlobal>

#include <optional>

/// Full Disk Access: whether the program may read the folders that macOS guards, and the
/// settings page where the user grants it.
namespace Access {
/// True when one of ~/Library/Safari, ~/Library/Mail and ~/Library/Messages (in that order)
/// can be listed, false when some exist and none of those can, nothing when none exists
/// (as on Linux, where these folders normally are not there).
std::optional<bool> fullDisk();
/// Whether there is a settings page to open: only macOS has one.
#ifdef Q_OS_MACOS
inline constexpr bool canOpenSettings = true;
#else
inline constexpr bool canOpenSettings = false;
#endif
/// Opens the Full Disk Access list of the system settings; false when it could not, as
/// always outside macOS.
bool openSettings();
}
