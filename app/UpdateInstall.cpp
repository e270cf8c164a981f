#include "app/UpdateInstall.h"

#include "engine/Shell.h"
#include "platform/Bundle.h"
#include "platform/Opener.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QUuid>

#include <algorithm>
#include <filesystem>
#include <system_error>

using namespace Qt::Literals::StringLiterals;

namespace Updater {

namespace {

QMutex s_lock;
InstallSteps s_steps;

const QString s_noPackage = u"This release has no update package"_s;
const QString s_badHost = u"Unexpected download host"_s;
const QString s_noChecksum = u"Checksum could not be fetched"_s;
const QString s_mismatch = u"Checksum mismatch. Update rejected."_s;
const QString s_notUnpacked = u"Could not unpack the update"_s;
const QString s_invalid = u"The package does not contain a valid Tidra.app"_s;
const QString s_cannotReplace
    = u"No permission to replace the app here. The new version was opened in Finder, drag it to Applications."_s;

#ifdef Q_OS_MACOS
const QString s_copyTool = u"/usr/bin/ditto"_s;
const QString s_copyLine = uR"("$copy" "$new" "$staged")"_s;
#else
const QString s_copyTool = u"/bin/cp"_s;
const QString s_copyLine = uR"("$copy" -a "$new" "$staged")"_s;
#endif

/// Runs after the application quits. The new bundle is copied beside the running one and the
/// two are swapped by renaming, so a failed copy leaves the application as it was; the old
/// bundle and the temporary folder go only once the new one is in place. Every value arrives
/// as a positional argument: nothing in a path is read by the shell. After the fixed seven
/// come the words of the command that opens the new version.
const QString s_swapScript = uR"(pid=$1 app=$2 new=$3 tmp=$4 staged=$5 old=$6 copy=$7
shift 7
while kill -0 "$pid" 2>/dev/null; do /bin/sleep 0.3; done
)"_s + s_copyLine + uR"( || { /bin/rm -rf "$staged"; exit 1; }
/bin/mv "$app" "$old" || { /bin/rm -rf "$staged"; exit 1; }
if ! /bin/mv "$staged" "$app"; then /bin/mv "$old" "$app"; /bin/rm -rf "$staged"; exit 1; fi
"$@" </dev/null >/dev/null 2>&1 &
/bin/rm -rf "$old" "$tmp"
)"_s;

InstallSteps steps()
{
    QMutexLocker locker(&s_lock);
    return s_steps;
}

/// Runs `work` later on the GUI thread, where the window and the quit live.
void onGuiThread(std::function<void()> work)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void revealBundle(const QString &bundle)
{
    const InstallSteps s = steps();
    if (s.reveal) {
        s.reveal(bundle);
        return;
    }
    onGuiThread([bundle] { Opener::reveal(bundle); });
}

std::optional<QString> startShell(const QStringList &args)
{
    if (const InstallSteps s = steps(); s.startShell)
        return s.startShell(args);
    QProcess shell;
    shell.setProgram(Shell::resolve(u"/bin/sh"_s));
    shell.setArguments(args);
    shell.setStandardInputFile(QProcess::nullDevice());
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.setStandardErrorFile(QProcess::nullDevice());
    if (!shell.startDetached())
        return shell.errorString();
    return std::nullopt;
}

QStringList relaunchCommand(const QString &bundle)
{
    if (const InstallSteps s = steps(); s.relaunch)
        return s.relaunch(bundle);
#ifdef Q_OS_MACOS
    return {Shell::resolve(u"/usr/bin/open"_s), bundle};
#else
    return {bundle + u"/Contents/MacOS/"_s + QFileInfo(Bundle::executable()).fileName()};
#endif
}

/// The address in `text` when it is a whole absolute URL.
std::optional<QUrl> address(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

/// The first word of a checksum file ("<digest>  <file name>" or the digest alone), lower-cased;
/// any white space ends it (a tab before the name, a file written with CRLF line ends).
QString expectedDigest(const QByteArray &file)
{
    QString word;
    for (QChar c : QString::fromUtf8(file)) {
        if (!c.isSpace())
            word += c;
        else if (!word.isEmpty())
            break;
    }
    return word.toLower();
}

std::optional<QString> makeFolder(const QString &path)
{
    std::error_code error;
    const std::filesystem::path folder(QFile::encodeName(path).toStdString());
    std::filesystem::create_directories(folder.parent_path(), error);
    if (!error && !std::filesystem::create_directory(folder, error) && !error)
        error = std::make_error_code(std::errc::file_exists);
    if (!error)   // the package waits here until the swap: for this user only
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    if (error)
        return QString::fromLocal8Bit(error.message());
    return std::nullopt;
}

std::optional<QString> unpack(const QString &package, const QString &folder)
{
#ifdef Q_OS_MACOS
    const QString tool = u"/usr/bin/ditto"_s;
    const QStringList args{u"-xk"_s, package, folder};
#else
    const QString tool = u"/usr/bin/unzip"_s;
    const QStringList args{u"-q"_s, u"-o"_s, package, u"-d"_s, folder};
#endif
    const Shell::Result result = Shell::run(tool, args);
    if (result.status == -1)
        return u"Could not start "_s + tool;
    if (result.status != 0)
        return s_notUnpacked;
    return std::nullopt;
}

/// The first entry named "Tidra.app" anywhere below `folder`, if it is a real folder.
std::optional<QString> findBundle(const QString &folder)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName() != u"Tidra.app"_s)
            continue;
        const QFileInfo found = it.fileInfo();
        if (found.isSymLink() || !found.isDir())
            return std::nullopt;
        return found.absoluteFilePath();
    }
    return std::nullopt;
}

/// A path beside `bundle` that does not exist yet.
QString besideName(const QString &bundle, const QString &what)
{
    const QFileInfo info(bundle);
    const QString tag = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    return info.absolutePath() + u"/."_s + info.fileName() + u'.' + what + u'-' + tag;
}

}

bool downloadAllowed(const QUrl &url)
{
    QStringList schemes = steps().schemes;
    if (schemes.isEmpty())
        schemes = {u"https"_s};
    const QString host = url.host();
    if (!schemes.contains(url.scheme()) || host.isEmpty())
        return false;
    const QStringList domains = downloadDomains();
    return std::any_of(domains.begin(), domains.end(), [&host](const QString &domain) {
        return !domain.isEmpty() && (host == domain || host.endsWith(u'.' + domain));
    });
}

void setInstallSteps(InstallSteps replacement)
{
    QMutexLocker locker(&s_lock);
    s_steps = std::move(replacement);
}

std::optional<QString> install(const UpdateInfo &info)
{
    const std::optional<QUrl> packageURL = address(info.packageURL);
    if (!packageURL)
        return s_noPackage;
    if (!downloadAllowed(*packageURL))
        return s_badHost;
    const FetchResult package = fetch(*packageURL, 300);
    if (downloadsStopped())
        return QString::fromUtf16(stoppedText);
    if (package.status != 200 || !package.body) {
        if (package.error)
            return *package.error;
        return u"Download failed (HTTP "_s + QString::number(package.status) + u')';
    }

    // The checksum must come from where the package may come from, or it proves nothing.
    const std::optional<QUrl> checksumURL = address(info.checksumURL);
    if (!checksumURL)
        return s_noChecksum;
    if (!downloadAllowed(*checksumURL))
        return s_badHost;
    const FetchResult checksum = fetch(*checksumURL, 30);
    // Quitting ends the downloads, and nothing of them reaches the disk.
    if (downloadsStopped())
        return QString::fromUtf16(stoppedText);
    if (checksum.status != 200 || !checksum.body)
        return s_noChecksum;
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(*package.body, QCryptographicHash::Sha256).toHex());
    if (expectedDigest(*checksum.body) != digest)
        return s_mismatch;

    const QString folder = QDir::tempPath() + u"/mirelo-update-"_s
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (const auto error = makeFolder(folder))
        return error;
    const QString packageFile = folder + u"/update.zip"_s;
    QFile out(packageFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(*package.body) != package.body->size()
        || !out.flush()) {
        return out.errorString();
    }
    out.close();
    if (const auto error = unpack(packageFile, folder))
        return error;

    const std::optional<QString> bundle = findBundle(folder);
    const std::optional<QString> newIdentity = bundle ? Bundle::identifier(*bundle) : std::nullopt;
    if (!newIdentity)
        return s_invalid;

    // Only a bundle of ours is replaced: a copy run from a plain folder (or a bundle without an
    // identity) would otherwise have that folder swapped away.
    const std::optional<QString> running = Bundle::running();
    const std::optional<QString> identity = running ? Bundle::identifier(*running) : std::nullopt;
    if (!identity) {
        revealBundle(*bundle);
        return s_cannotReplace;
    }
    if (*identity != *newIdentity)
        return s_invalid;

    const InstallSteps s = steps();
    const QString home = QFileInfo(*running).absolutePath();
    if (!(s.writable ? s.writable(home) : QFileInfo(home).isWritable())) {
        revealBundle(*bundle);
        return s_cannotReplace;
    }

    // The application began to quit while the package was unpacked: nothing is installed behind
    // the user's back, and nothing of the download stays.
    if (downloadsStopped()) {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(folder).toStdString()), ignored);
        return QString::fromUtf16(stoppedText);
    }
    const qint64 pid = s.pid.value_or(QCoreApplication::applicationPid());
    QStringList args{u"-c"_s, s_swapScript, u"sh"_s, QString::number(pid), *running, *bundle, folder,
                     besideName(*running, u"update"_s), besideName(*running, u"old"_s), Shell::resolve(s_copyTool)};
    args += relaunchCommand(*running);
    if (const auto error = startShell(args))
        return error;
    if (s.quit)
        s.quit();
    else
        onGuiThread([] { QCoreApplication::quit(); });
    return std::nullopt;
}

}
