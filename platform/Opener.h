#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// Opens things in other applications: a folder in a code editor or a terminal, a file in the
/// file manager, a web address in the browser. Programs start with argument lists, never a shell.
namespace Opener {

/// One request to the desktop, as a test sees it.
struct Launch {
    QString program;     ///< the program started, or "url" for an address handed to the desktop
    QStringList args;
    QString cwd;
};

/// The first installed code editor (Visual Studio Code, Cursor, then Xcode on macOS; `code`,
/// `cursor` on PATH elsewhere); nothing when none is installed.
std::optional<QString> editorURL();
/// Opens `folder` with the editor; false when there is none or it could not be started.
bool openInEditor(const QString &folder);
/// The terminal application `terminal` opens. On macOS Terminal; elsewhere as the desktop finds
/// one: the `x-terminal-emulator` alternative on PATH, then the program `$TERMINAL` names (taken
/// as one program name or path, never as a command line). Nothing when none is installed.
std::optional<QString> terminalApp();
/// Opens a terminal in `folder`; false when none is installed or it could not be started.
bool terminal(const QString &folder);
/// Opens a web address (or a file:// one); false when the text is not a valid address or nothing
/// could be started to open it. On Linux xdg-open is run and heard: `failed` runs later, on the
/// GUI thread, when it says it could not (no browser or file manager set up).
bool url(const QString &text, std::function<void()> failed = {});
/// Shows `path` selected in the file manager. On Linux the desktop's file manager is asked over
/// the session bus (org.freedesktop.FileManager1); when none answers, the folder holding `path`
/// is opened instead (see `url`). `failed` runs on the GUI thread, possibly after this returned,
/// when neither worked.
void reveal(const QString &path, std::function<void()> failed = {});
/// Starts Docker Desktop: the application at /Applications/Docker.app on macOS (through `open`),
/// its user service elsewhere (through `systemctl --user start docker-desktop`, systemctl found
/// on PATH as the other desktop programs are), both run through the tool seam on a pool thread.
/// `failed` runs on the GUI thread when the tool is missing or says it could not; a start that
/// works shows in the next Docker probe.
void dockerDesktop(std::function<void()> failed = {});

/// Whether the desktop's file manager is the Mac's Finder, which texts name there.
#ifdef Q_OS_MACOS
inline constexpr bool fileManagerIsFinder = true;
#else
inline constexpr bool fileManagerIsFinder = false;
#endif

/// Replaces what actually starts programs and opens addresses (tests record instead); it returns
/// whether the request started. An empty function puts the real launcher back.
void setLauncher(std::function<bool(const Launch &)> launcher);
/// Replaces how programs are found (tests); returns the path of `name`, or empty.
void setFinder(std::function<QString(const QString &name)> finder);

}
