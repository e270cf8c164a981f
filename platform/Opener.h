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
/// Opens `folder` with the editor; nothing when there is none.
void openInEditor(const QString &folder);
/// The terminal application `terminal` opens (Terminal on macOS, `x-terminal-emulator` on PATH
/// elsewhere); nothing when none is installed.
std::optional<QString> terminalApp();
/// Opens a terminal in `folder`; false when none is installed or it could not be started.
bool terminal(const QString &folder);
/// Opens a web address; nothing when the text is not a valid address.
void url(const QString &text);
/// Shows `path` selected in the file manager. On Linux the desktop's file manager is asked over
/// the session bus (org.freedesktop.FileManager1); when none answers, the folder holding `path`
/// is opened instead. `failed` runs on the GUI thread, possibly after this returned, when
/// neither worked.
void reveal(const QString &path, std::function<void()> failed = {});
/// Starts Docker Desktop: the application at /Applications/Docker.app on macOS, its user
/// service elsewhere. Whether it started is not reported; the next Docker probe tells.
void dockerDesktop();

/// Replaces what actually starts programs and opens addresses (tests record instead); it returns
/// whether the request started. An empty function puts the real launcher back.
void setLauncher(std::function<bool(const Launch &)> launcher);
/// Replaces how programs are found (tests); returns the path of `name`, or empty.
void setFinder(std::function<QString(const QString &name)> finder);

}
