#pragma once

#include <QString>

#include <optional>

/// Opening the program at login: a LaunchAgent property list on macOS, an autostart desktop
/// entry in the user's config folder (XDG_CONFIG_HOME or ~/.config) on Linux. Either points at
/// the running program.
namespace LoginItem {
/// Registers (`on`) or unregisters the program; nothing on success, else the error text.
/// Unregistering what is not registered succeeds.
std::optional<QString> set(bool on);
/// Whether the program is registered and not switched off in its entry.
bool enabled();
/// The file that registers it.
QString file();
}
