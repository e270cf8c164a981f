#pragma once

#include <QString>

class QWidget;

/// Shows `path` selected in the file manager (Opener::reveal). When no file manager could show
/// it, a window-modal alert named "revealFailed" over `from`'s window says so; it deletes itself
/// once closed. The answer can come after `from` is gone: then the window alone carries it.
void showInFileManager(QWidget *from, const QString &path);
