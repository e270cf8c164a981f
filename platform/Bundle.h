#pragma once

#include <QString>

#include <optional>

/// Where the running program lives, and the identity of application bundles. A bundle is a
/// "*.app" folder laid out as Contents/MacOS/<program> with Contents/Info.plist beside it; the
/// same layout is used on Linux, so a program started from a plain folder has no bundle.
namespace Bundle {

/// The running program's file (QCoreApplication's, unless a test replaced it).
QString executable();
/// Replaces the running program's file (tests); an empty text puts the real one back.
void setExecutable(const QString &path);

/// The bundle the program runs from: the "*.app" folder two levels above a Contents/MacOS
/// folder holding the program; nothing when it runs from anywhere else.
std::optional<QString> running();

/// The "CFBundleIdentifier" of the bundle at `bundlePath`, read from its Contents/Info.plist;
/// nothing when the file is missing or unreadable, or the text is missing or empty.
std::optional<QString> identifier(const QString &bundlePath);

}
