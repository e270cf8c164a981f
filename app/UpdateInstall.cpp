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
#include <QScopeGuard>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace Updater {

namespace {

QMutex s_lock;
InstallSteps s_steps;

const QString s_noPackage = u"This release has no update package"_s;
const QString s_badHost = QString::fromUtf16(otherHostText);
const QString s_noChecksum = u"Checksum could not be fetched"_s;
const QString s_mismatch = u"Checksum mismatch. Update rejected."_s;
const QString s_notUnpacked = u"Could not unpack the update"_s;
const QString s_invalid = u"The package does not contain a valid Tidra.app"_s;
// The Mac's words on a Mac; elsewhere the desktop's file manager, and no Applications folder.
const QString s_cannotReplace = Opener::fileManagerIsFinder
    ? u"No permission to replace the app here. The new version was opened in Finder, drag it to Applications."_s
    : u"Tiada kebenaran untuk ganti app di sini. Versi baru dibuka dalam pengurus fail, alihkan ia ke tempat Tidra dipasang."_s;
const QString s_packageTooLarge = u"Pakej update lebih besar daripada yang dibenarkan. Update ditolak."_s;
const QString s_unpackedTooLarge = u"Pakej update terlalu besar apabila dibuka. Update ditolak."_s;
const QString s_linkLeaves = u"Pakej update ada pautan yang keluar dari Tidra.app. Update ditolak."_s;

namespace fs = std::filesystem;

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

fs::path fsPath(const QString &path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

/// Gives the owner full access to every folder below `folder`, one that an archive unpacked
/// without it included, so that all of it can be counted and removed.
void openUp(const QString &folder)
{
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(fsPath(folder), error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        std::error_code ignored;
        if (it->symlink_status(ignored).type() == fs::file_type::directory)
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
}

/// Removes `folder` and everything below it; links are removed, never followed.
void removeFolder(const QString &folder)
{
    openUp(folder);
    std::error_code ignored;
    fs::remove_all(fsPath(folder), ignored);
}

struct Limits {
    qint64 package = packageLimit;
    qint64 unpacked = unpackedLimit;
    qint64 entries = unpackedEntriesLimit;
};

/// Whether what lies in `folder` beside the package file (`packageSize` bytes, one entry) stays
/// within the limits: apparent sizes count (a sparse file takes its whole length once copied into
/// place), and every file, folder and link counts as an entry. The package is counted like any
/// file, since an archive may unpack over it. Stops at the first limit passed. A folder that
/// cannot be read counts as too much when `strict`, and is passed over otherwise (while the tool
/// still writes).
bool fits(const QString &folder, qint64 packageSize, const Limits &limits, bool strict)
{
    const qint64 maxBytes = limits.unpacked + packageSize, maxEntries = limits.entries + 1;
    std::error_code error;
    qint64 bytes = 0, entries = 0;
    auto it = fs::recursive_directory_iterator(fsPath(folder), error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (++entries > maxEntries)
            return false;
        std::error_code ignored;
        if (it->symlink_status(ignored).type() != fs::file_type::regular)
            continue;
        const std::uintmax_t size = it->file_size(ignored);
        if (!ignored && (size > std::uintmax_t(maxBytes) || (bytes += qint64(size)) > maxBytes))
            return false;
    }
    return !error || !strict;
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

/// Unpacks `package` into `folder`, looking at what has been unpacked several times a second:
/// an archive a few MB large can hold many GB, and the tool is stopped once the limits are past.
std::optional<QString> unpack(const QString &package, qint64 packageSize, const QString &folder, const Limits &limits)
{
#ifdef Q_OS_MACOS
    const QString tool = u"/usr/bin/ditto"_s;
    const QStringList args{u"-xk"_s, package, folder};
#else
    const QString tool = u"/usr/bin/unzip"_s;
    const QStringList args{u"-q"_s, u"-o"_s, package, u"-d"_s, folder};
#endif
    std::atomic<bool> tooLarge{false};
    std::mutex lock;
    std::condition_variable wake;
    bool ended = false;
    std::thread watch([&] {
        std::unique_lock<std::mutex> locker(lock);
        while (!wake.wait_for(locker, std::chrono::milliseconds(100), [&] { return ended; })) {
            if (!fits(folder, packageSize, limits, false)) {
                tooLarge = true;   // the run below ends the tool
                return;
            }
        }
    });
    const Shell::Result result = Shell::run(tool, args, false, std::nullopt, 0, &tooLarge);
    {
        const std::lock_guard<std::mutex> locker(lock);
        ended = true;
    }
    wake.notify_all();
    watch.join();
    // What the tool wrote after the last look counts too.
    openUp(folder);
    if (tooLarge || !fits(folder, packageSize, limits, true))
        return s_unpackedTooLarge;
    if (result.status == -1)
        return u"Could not start "_s + tool;
    if (result.status != 0)
        return s_notUnpacked;
    return std::nullopt;
}

/// Follows a link's text `target` from the folder `at` (as names below the bundle `root`) as the
/// system resolves it, one name at a time and through further links, but on the bundle's own
/// names only: false as soon as it would leave the bundle (an absolute link, ".." at the top),
/// ends at the bundle itself, or passes too many links. It reads nothing outside the bundle, so
/// the answer holds wherever the bundle is moved.
bool staysInside(const fs::path &root, std::vector<fs::path> at, const fs::path &target)
{
    if (target.is_absolute())
        return false;
    std::deque<fs::path> rest(target.begin(), target.end());
    int links = 0;
    while (!rest.empty()) {
        const fs::path name = rest.front();
        rest.pop_front();
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            if (at.empty())
                return false;
            at.pop_back();
            continue;
        }
        fs::path here = root;
        for (const fs::path &part : at)
            here /= part;
        here /= name;
        std::error_code error;
        if (fs::symlink_status(here, error).type() != fs::file_type::symlink) {
            at.push_back(name);   // a folder, a file, or nothing yet: the same wherever the bundle goes
            continue;
        }
        const fs::path next = fs::read_symlink(here, error);
        if (error || next.is_absolute() || ++links > 40)
            return false;
        rest.insert(rest.begin(), next.begin(), next.end());
    }
    return !at.empty();
}

/// Whether a link inside `bundle` leads out of it (or to the bundle itself): once installed, such
/// a link would make a folder of the user's a part of the application.
bool linkLeaves(const QString &bundle)
{
    std::error_code error;
    const fs::path root = fsPath(bundle);
    for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (error)
            return true;   // what cannot be looked at cannot be vouched for
        if (it->symlink_status(error).type() != fs::file_type::symlink)
            continue;
        const fs::path target = fs::read_symlink(it->path(), error);
        const fs::path folder = it->path().parent_path().lexically_relative(root);
        std::vector<fs::path> at;
        for (const fs::path &part : folder)
            if (!part.empty() && part != ".")
                at.push_back(part);
        if (error || !staysInside(root, at, target))
            return true;
    }
    return bool(error);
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
    const InstallSteps s = steps();
    Limits limits;
    limits.package = s.packageLimit.value_or(limits.package);
    limits.unpacked = s.unpackedLimit.value_or(limits.unpacked);
    limits.entries = s.unpackedEntriesLimit.value_or(limits.entries);

    // The package goes straight to its file as it arrives, never whole into memory; whatever
    // ends the install from here on takes the folder with it, unless it is left for the user.
    const QString folder = QDir::tempPath() + u"/mirelo-update-"_s
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (const auto error = makeFolder(folder))
        return error;
    bool keep = false;
    const auto cleanUp = qScopeGuard([&] {
        if (!keep)
            removeFolder(folder);
    });
    const QString packageFile = folder + u"/update.zip"_s;
    QFile out(packageFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return out.errorString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 received = 0;
    const FetchResult package = fetch(*packageURL, 300, downloadAllowed, [&](QByteArrayView piece) -> std::optional<QString> {
        received += piece.size();
        if (received > limits.package)
            return s_packageTooLarge;
        hash.addData(piece);
        if (out.write(piece.data(), piece.size()) != piece.size())
            return out.errorString();
        return std::nullopt;
    });
    if (downloadsStopped())
        return QString::fromUtf16(stoppedText);
    if (package.status != 200 || !package.body) {
        if (package.error)
            return *package.error;
        return u"Download failed (HTTP "_s + QString::number(package.status) + u')';
    }
    if (!out.flush())
        return out.errorString();
    out.close();

    // The checksum must come from where the package may come from, or it proves nothing.
    const std::optional<QUrl> checksumURL = address(info.checksumURL);
    if (!checksumURL)
        return s_noChecksum;
    if (!downloadAllowed(*checksumURL))
        return s_badHost;
    const FetchResult checksum = fetch(*checksumURL, 30, downloadAllowed);
    // Quitting ends the downloads, and nothing of them stays on the disk.
    if (downloadsStopped())
        return QString::fromUtf16(stoppedText);
    if (checksum.error == s_badHost)   // redirected elsewhere
        return s_badHost;
    if (checksum.status != 200 || !checksum.body)
        return s_noChecksum;
    if (expectedDigest(*checksum.body) != QString::fromLatin1(hash.result().toHex()))
        return s_mismatch;

    if (const auto error = unpack(packageFile, received, folder, limits))
        return error;
    const std::optional<QString> bundle = findBundle(folder);
    if (!bundle)
        return s_invalid;
    // Before anything inside is read: a link could make Info.plist any file of the user's.
    if (linkLeaves(*bundle))
        return s_linkLeaves;
    const std::optional<QString> newIdentity = Bundle::identifier(*bundle);
    if (!newIdentity)
        return s_invalid;

    // Only a bundle of ours is replaced: a copy run from a plain folder (or a bundle without an
    // identity) would otherwise have that folder swapped away.
    const std::optional<QString> running = Bundle::running();
    const std::optional<QString> identity = running ? Bundle::identifier(*running) : std::nullopt;
    if (!identity) {
        keep = true;   // the user moves it by hand
        revealBundle(*bundle);
        return s_cannotReplace;
    }
    if (*identity != *newIdentity)
        return s_invalid;

    const QString home = QFileInfo(*running).absolutePath();
    if (!(s.writable ? s.writable(home) : QFileInfo(home).isWritable())) {
        keep = true;
        revealBundle(*bundle);
        return s_cannotReplace;
    }

    // The application began to quit while the package was unpacked: nothing is installed behind
    // the user's back, and nothing of the download stays.
    if (downloadsStopped())
        return QString::fromUtf16(stoppedText);
    const qint64 pid = s.pid.value_or(QCoreApplication::applicationPid());
    QStringList args{u"-c"_s, s_swapScript, u"sh"_s, QString::number(pid), *running, *bundle, folder,
                     besideName(*running, u"update"_s), besideName(*running, u"old"_s), Shell::resolve(s_copyTool)};
    args += relaunchCommand(*running);
    if (const auto error = startShell(args))
        return error;
    keep = true;   // the swap takes the folder away once the new bundle is in place
    if (s.quit)
        s.quit();
    else
        onGuiThread([] { QCoreApplication::quit(); });
    return std::nullopt;
}

}
