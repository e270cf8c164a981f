#pragma once

#include <QString>

#include <optional>

/// The per-user folder of the application's files.
namespace AppSupport {
/// The folder (created when missing), without a trailing "/". Moves an older "Kelvra" folder
/// into place once, when no "Tidra" folder exists yet.
QString dir();
/// The folder used instead of the user's own (self-checks, the screenshot tour); nothing puts it back.
void setOverride(const std::optional<QString> &folder);
std::optional<QString> override();
/// Where the application-support folders live: ~/Library/Application Support on macOS,
/// the XDG data folder (~/.local/share) elsewhere.
QString base();
}
