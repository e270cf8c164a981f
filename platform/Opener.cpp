#include "platform/Opener.h"

#include "engine/Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#ifndef Q_OS_MACOS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include <memory>

#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace Opener {

namespace {
QMutex s_lock;
// Long enough for a service that starts slowly, short enough that a hung one is reported.
constexpr double kDockerTimeoutS = 60;
std::function<bool(const Launch &)> s_launcher;
std::function<QString(const QString &)> s_finder;

QString find(const QString &name)
{
    std::function<QString(const QString &)> finder;
    {
        QMutexLocker locker(&s_lock);
        finder = s_finder;
    }
    return finder ? finder(name) : QStandardPaths::findExecutable(name);
}

#ifndef Q_OS_MACOS
// How long the desktop's opener is listened to. xdg-open hands the address on and ends at once,
// its exit status saying whether anything took it; one that runs the application in the
// foreground (a desktop it does not know) has opened it by then, and a failure said later would
// come as a surprise.
constexpr int kOpenerWaitMs = 5000;

// Runs the opener `program` and judges the opening by its exit status: `failed` runs on the GUI
// thread when it could not start or ended with anything but 0 within the wait. Nothing waits for
// it, so a slow one never holds the window; one still running at a quit is left to run.
void openThrough(const QString &program, const QStringList &args, std::function<void()> failed)
{
    auto *opener = new QProcess;
    opener->setProgram(program);
    opener->setArguments(args);
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    // A session of its own: an application it starts never waits on our terminal, nor takes its Ctrl-C.
    opener->setChildProcessModifier([] { ::setsid(); });
    auto listening = std::make_shared<bool>(true);
    auto fail = [listening, failed = std::move(failed)] {
        if (std::exchange(*listening, false) && failed)
            failed();
    };
    QObject::connect(opener, &QProcess::finished, opener, [opener, fail](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            fail();
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, fail](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            fail();
            opener->deleteLater();
        }
    });
    QTimer::singleShot(kOpenerWaitMs, opener, [listening] { *listening = false; });
    opener->start(QIODevice::NotOpen);
}
#endif

// Asks the desktop for `request`: false when it could not be started. `failed` runs later, on the
// GUI thread, when what was started says it could not open it.
bool launch(const Launch &request, std::function<void()> failed = {})
{
    std::function<bool(const Launch &)> launcher;
    {
        QMutexLocker locker(&s_lock);
        launcher = s_launcher;
    }
    if (launcher)
        return launcher(request);
    if (request.program == u"url"_s) {
#ifndef Q_OS_MACOS
        // Qt starts xdg-open detached and never hears how it ended: without a browser or a file
        // manager set up, nothing opens and nothing says so.
        const QString opener = find(u"xdg-open"_s);
        if (!opener.isEmpty() && QCoreApplication::instance()) {
            openThrough(opener, request.args, std::move(failed));
            return true;
        }
#else
        Q_UNUSED(failed);   // the workspace answers at once
#endif
        return QDesktopServices::openUrl(QUrl(request.args.value(0)));
    }
    return QProcess::startDetached(request.program, request.args, request.cwd);
}

#ifndef Q_OS_MACOS
const QString s_fileManager = u"org.freedesktop.FileManager1"_s;
// The bus may start the file manager for this call, which can take a few seconds.
constexpr int kShowTimeoutMs = 10000;

// Where no file manager selects the item, its folder at least opens.
void openFolder(const QString &path, const std::function<void()> &failed)
{
    if (!launch({u"url"_s, {QUrl::fromLocalFile(QFileInfo(path).absolutePath()).toString()}, {}}, failed) && failed)
        failed();
}
#endif
}

void setLauncher(std::function<bool(const Launch &)> launcher)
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

bool openInEditor(const QString &folder)
{
    const std::optional<QString> editor = editorURL();
    if (!editor)
        return false;
#ifdef Q_OS_MACOS
    return launch({u"/usr/bin/open"_s, {u"-a"_s, *editor, folder}, folder});
#else
    return launch({*editor, {folder}, folder});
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
    QString program = find(u"x-terminal-emulator"_s);
    if (program.isEmpty()) {
        // The variable names a program, not a command line: nothing of it reaches a shell.
        const QString named = qEnvironmentVariable("TERMINAL").trimmed();
        if (!named.isEmpty())
            program = find(named);
    }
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

bool url(const QString &text, std::function<void()> failed)
{
    const QUrl address(text, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty())
        return false;
    return launch({u"url"_s, {address.toString()}, {}}, std::move(failed));
}

void reveal(const QString &path, std::function<void()> failed)
{
#ifdef Q_OS_MACOS
    if (!launch({u"/usr/bin/open"_s, {u"-R"_s, path}, {}}) && failed)
        failed();
#else
    QCoreApplication *app = QCoreApplication::instance();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!app || !bus.isConnected()) {
        openFolder(path, failed);
        return;
    }
    // The item's URI, fully encoded, and no startup notification id.
    const QString uri = QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded());
    QDBusMessage call = QDBusMessage::createMethodCall(s_fileManager, u"/org/freedesktop/FileManager1"_s,
                                                       s_fileManager, u"ShowItems"_s);
    call << QStringList{uri} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kShowTimeoutMs), app);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, app, [watcher, path, failed] {
        watcher->deleteLater();
        if (watcher->isError())
            openFolder(path, failed);
    });
#endif
}

void dockerDesktop(std::function<void()> failed)
{
#ifdef Q_OS_MACOS
    const QString tool = u"/usr/bin/open"_s;
    const QStringList args{u"/Applications/Docker.app"_s};
#else
    // Docker Desktop for Linux runs as a user service; a plain engine has nothing to open. Where
    // systemctl lives depends on the system (/usr/bin, /bin, a NixOS profile): found like the
    // other desktop programs, and none found is a start that failed.
    const QString tool = find(u"systemctl"_s);
    const QStringList args{u"--user"_s, u"start"_s, u"docker-desktop"_s};
#endif
    // The exit status is the only word on whether it started, and waiting for it may take a
    // while: the run goes to the pool and only a failure comes back. A quit ends the wait like a
    // probe's (the application waits for the pool): the service's start goes on without its
    // client.
    QThreadPool::globalInstance()->start([tool, args, failed = std::move(failed)] {
        if (Shell::probe(tool, args, false, std::nullopt, kDockerTimeoutS).status == 0 || !failed)
            return;
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, failed, Qt::QueuedConnection);
    });
}

}
