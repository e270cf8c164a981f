#include "platform/Opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace Opener {

namespace {
QMutex s_lock;
std::function<void(const Launch &)> s_launcher;
std::function<QString(const QString &)> s_finder;

bool launch(const Launch &request)
{
    std::function<void(const Launch &)> launcher;
    {
        QMutexLocker locker(&s_lock);
        launcher = s_launcher;
    }
    if (launcher) {
        launcher(request);
        return true;
    }
    if (request.program == u"url"_s)
        return QDesktopServices::openUrl(QUrl(request.args.value(0)));
    return QProcess::startDetached(request.program, request.args, request.cwd);
}

QString find(const QString &name)
{
    std::function<QString(const QString &)> finder;
    {
        QMutexLocker locker(&s_lock);
        finder = s_finder;
    }
    return finder ? finder(name) : QStandardPaths::findExecutable(name);
}
}

void setLauncher(std::function<void(const Launch &)> launcher)
{
    QMutexLocker locker(&s_lock);
    s_launcher = std::move(launcher);
}

void setFinder(std::function<QString(const QString &)> finder)
{
    QMutexLocker locker(&s_lock);
    s_finder = std::move(finder);
}

std::optional<QString> editorURL()
{
#ifdef Q_OS_MACOS
    for (const QString &app : {u"/Applications/Visual Studio Code.app"_s, u"/Applications/Cursor.app"_s, u"/Applications/Xcode.app"_s})
        if (QFileInfo(app).isDir())
            return app;
    return std::nullopt;
#else
    for (const QString &name : {u"code"_s, u"cursor"_s}) {
        const QString path = find(name);
        if (!path.isEmpty())
            return path;
    }
    return std::nullopt;
#endif
}

void openInEditor(const QString &folder)
{
    const std::optional<QString> editor = editorURL();
    if (!editor)
        return;
#ifdef Q_OS_MACOS
    launch({u"/usr/bin/open"_s, {u"-a"_s, *editor, folder}, folder});
#else
    launch({*editor, {folder}, folder});
#endif
}

std::optional<QString> terminalApp()
{
#ifdef Q_OS_MACOS
    for (const QString &app : {u"/System/Applications/Utilities/Terminal.app"_s, u"/Applications/Utilities/Terminal.app"_s})
        if (QFileInfo(app).isDir())
            return app;
    return std::nullopt;
#else
    const QString program = find(u"x-terminal-emulator"_s);
    return program.isEmpty() ? std::nullopt : std::optional(program);
#endif
}

bool terminal(const QString &folder)
{
    const std::optional<QString> app = terminalApp();
    if (!app)
        return false;
#ifdef Q_OS_MACOS
    return launch({u"/usr/bin/open"_s, {u"-b"_s, u"com.apple.Terminal"_s, folder}, folder});
#else
    return launch({*app, {}, folder});
#endif
}

void url(const QString &text)
{
    const QUrl address(text, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty())
        return;
    launch({u"url"_s, {address.toString()}, {}});
}

void reveal(const QString &path)
{
#ifdef Q_OS_MACOS
    launch({u"/usr/bin/open"_s, {u"-R"_s, path}, {}});
#else
    const QFileInfo info(path);
    launch({u"url"_s, {QUrl::fromLocalFile(info.absolutePath()).toString()}, {}});
#endif
}

void dockerDesktop()
{
#ifdef Q_OS_MACOS
    launch({u"/usr/bin/open"_s, {u"/Applications/Docker.app"_s}, {}});
#else
    // Docker Desktop for Linux runs as a user service; a plain engine has nothing to open.
    const QString systemctl = find(u"systemctl"_s);
    if (systemctl.isEmpty())
        return;
    launch({systemctl, {u"--user"_s, u"start"_s, u"docker-desktop"_s}, {}});
#endif
}

}
