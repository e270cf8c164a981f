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

/// Bounds of the Info.plist that identifier() reads. A real one is a few KB and nests some six
/// elements deep (a document type's list of content types); a file past either is no bundle of ours.
inline constexpr qint64 plistLimit = 1024 * 1024;   ///< bytes
inline constexpr int plistDepthLimit = 64;          ///< elements open at once

/// The "CFBundleIdentifier" of the bundle at `bundlePath`, read from its Contents/Info.plist;
/// nothing when the file is missing, unreadable or past the bounds above, or the text is missing
/// or empty.
std::optional<QString> identifier(const QString &bundlePath);

}
