#pragma once

#include <QString>

class QWidget;

/// Opening things in other applications from the views (Opener), each saying so when it fails:
/// a window-modal alert over `from`'s window, in the interface language, that deletes itself once
/// closed. An answer that comes after `from` is gone is carried by the window alone, or dropped
/// with it.

/// Shows `path` selected in the file manager; the alert is named "revealFailed".
void showInFileManager(QWidget *from, const QString &path);
/// Opens a terminal in `folder`; the alert is named "terminalFailed".
void openTerminal(QWidget *from, const QString &folder);
/// Opens `folder` in the code editor; the alert is named "editorFailed".
void openEditor(QWidget *from, const QString &folder);
/// Opens a web address in the browser; the alert is named "browserFailed".
void openAddress(QWidget *from, const QString &address);
/// Starts Docker Desktop; the alert is named "dockerFailed".
void startDocker(QWidget *from);

/// The text of a "show in the file manager" action: the Mac's own words (`finderText`) there,
/// the file manager's everywhere else.
QString revealText(const QString &finderText);

/// The alert itself, for an opening that failed: `title` and `message` are Malay texts.
void showOpenFailed(QWidget *from, const QString &name, const QString &title, const QString &message);
