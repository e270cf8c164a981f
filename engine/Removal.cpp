#include "engine/Removal.h"

#include "engine/PathGuard.h"
#include "engine/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef Q_OS_LINUX
#include <sys/sysmacros.h>
#endif

using namespace Qt::Literals::StringLiterals;
namespace fs = std::filesystem;

namespace Removal {

namespace {

QMutex s_hookLock;
FailHook s_hook;

std::optional<QString> hookFailure(const QString &path)
{
    FailHook hook;
    {
        QMutexLocker locker(&s_hookLock);
        hook = s_hook;
    }
    return hook ? hook(path) : std::nullopt;
}

fs::path native(const QString &path) { return fs::path(QFile::encodeName(path).toStdString()); }
QString fromNative(const fs::path &path) { return QFile::decodeName(QByteArray::fromStdString(path.native())); }
QString describe(const std::error_code &ec) { return QString::fromStdString(ec.message()); }
QString describe(std::errc e) { return describe(std::make_error_code(e)); }

bool exists(const QString &path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(native(path), ec));
}

QString describeErrno() { return describe(std::error_code(errno, std::generic_category())); }

/// Where a folder lies: its device, and whether the system marks it as the root of a mount.
struct Place {
    quint64 device = 0;
    bool mountRoot = false;
};

/// `follow`: the folder a link leads to, else the entry itself.
std::optional<Place> place(const fs::path &p, bool follow)
{
#ifdef Q_OS_LINUX
    struct statx sx;
    if (::statx(AT_FDCWD, p.c_str(), follow ? 0 : AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO, &sx) != 0)
        return std::nullopt;
    return Place{quint64(makedev(sx.stx_dev_major, sx.stx_dev_minor)),
                 (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT)};
#else
    struct stat st;
    if ((follow ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st)) != 0)
        return std::nullopt;
    return Place{quint64(st.st_dev), false};
#endif
}

/// Why the folder `p` is not to be entered: another file system was mounted there after the
/// removal was checked. A bind mount shows the device of the file system it comes from, so where
/// the system marks the roots of mounts (Linux) that mark is read too. `device` gets the folder's.
std::optional<QString> mountedHere(const fs::path &p, std::optional<quint64> parentDevice, quint64 &device)
{
    const std::optional<Place> here = place(p, false);
    if (!here)
        return describeErrno();
    device = here->device;
    if (here->mountRoot || (parentDevice && *parentDevice != here->device))
        return u"sistem fail lain dipasang di "_s + fromNative(p) + u", dibiarkan"_s;
    return std::nullopt;
}

/// Deletes `p` and, when it is a real folder, everything in it; links are removed, never entered,
/// and so is a folder on another file system than the folder holding it (`parentDevice`): it is
/// left whole and said. Keeps going past a failure so that as little as possible is left; gives
/// the first failure. `freed`, when given, grows by the allocated bytes of each entry that went
/// and held its blocks alone (a file with other hard links frees nothing).
std::optional<QString> removeTree(const fs::path &p, fs::file_status status, std::optional<quint64> parentDevice,
                                  qint64 *freed = nullptr)
{
    if (std::optional<QString> failure = hookFailure(fromNative(p)))
        return failure;
    std::optional<QString> first;
    if (fs::is_directory(status)) {   // symlink_status: a link to a folder is not a directory here
        quint64 device = 0;
        if (std::optional<QString> mounted = mountedHere(p, parentDevice, device))
            return mounted;
        std::error_code ec;
        fs::directory_iterator it(p, ec), end;
        if (ec)
            first = describe(ec);
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code sec;
            const fs::file_status child = it->symlink_status(sec);
            std::optional<QString> failure =
                sec ? std::optional(describe(sec)) : removeTree(it->path(), child, device, freed);
            if (failure && !first)
                first = failure;
        }
        if (ec && !first)
            first = describe(ec);
    }
    struct stat st;
    const bool counted = freed && ::lstat(p.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || st.st_nlink <= 1);
    std::error_code ec;
    if (!fs::remove(p, ec)) {
        if (!first)
            first = describe(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
    } else if (counted) {
        *freed += qint64(st.st_blocks) * 512;
    }
    return first;
}

template <typename Time> qint64 nanoseconds(const Time &t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

/// The entry at `path` itself (a link, not its target); nothing when it cannot be looked at, with
/// `error` set to the system's error number (ENOENT: nothing is there).
std::optional<EntryId> entryId(const QString &path, int *error = nullptr)
{
    const QByteArray name = QFile::encodeName(path);
    auto fail = [error]() -> std::optional<EntryId> {
        if (error)
            *error = errno == ENOTDIR ? ENOENT : errno;
        return std::nullopt;
    };
#ifdef Q_OS_LINUX
    struct statx sx;
    if (::statx(AT_FDCWD, name.constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_CTIME | STATX_BTIME, &sx) != 0)
        return fail();
    return EntryId{quint64(makedev(sx.stx_dev_major, sx.stx_dev_minor)), quint64(sx.stx_ino),
                   (sx.stx_mask & STATX_BTIME) ? nanoseconds(sx.stx_btime) : 0, nanoseconds(sx.stx_ctime)};
#else
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return fail();
#ifdef Q_OS_MACOS
    // A file system without birth times gives 0 here.
    return EntryId{quint64(st.st_dev), quint64(st.st_ino), qMax<qint64>(nanoseconds(st.st_birthtimespec), 0),
                   nanoseconds(st.st_ctimespec)};
#else
    return EntryId{quint64(st.st_dev), quint64(st.st_ino), 0, nanoseconds(st.st_ctim)};
#endif
#endif
}

/// What lies now at a name where `listed` was.
enum class Now {
    Same,     ///< the very entry listed
    Other,    ///< another entry, put there since
    Unsure,   ///< perhaps the one listed: no birth time, and its change time moved (or no answer)
    Gone,     ///< nothing
};

Now lookAgain(const QString &at, const EntryId &listed)
{
    int error = 0;
    const std::optional<EntryId> now = entryId(at, &error);
    if (!now)
        return error == ENOENT ? Now::Gone : Now::Unsure;
    if (now->device != listed.device || now->inode != listed.inode)
        return Now::Other;
    if (listed.bornNs != 0 && now->bornNs != 0)
        return now->bornNs == listed.bornNs ? Now::Same : Now::Other;
    // Without a birth time an inode number used again cannot be told from the listed entry
    // changed since: only an untouched one is taken.
    if (listed.bornNs == 0 && now->bornNs == 0 && now->changedNs == listed.changedNs)
        return Now::Same;
    return Now::Unsure;
}

/// The entries of `folder` as they are now; nothing (and `error` set) when it cannot be listed or
/// an entry of it cannot be looked at. A folder that does not exist holds nothing.
std::optional<QHash<QString, EntryId>> entryIds(const QString &folder, QString *error)
{
    QHash<QString, EntryId> ids;
    if (!exists(folder))
        return ids;
    const std::optional<QStringList> names = list(folder, error);
    if (!names)
        return std::nullopt;
    for (const QString &name : *names) {
        int failure = 0;
        if (const std::optional<EntryId> id = entryId(folder + u'/' + name, &failure)) {
            ids.insert(name, *id);
        } else if (failure != ENOENT) {   // one gone since the listing is simply not there
            *error = describe(std::error_code(failure, std::generic_category()));
            return std::nullopt;
        }
    }
    return ids;
}

/// Where a user's Trash keeps what it holds: ~/.Trash (and macOS) keeps its entries in itself, the
/// freedesktop Trash in "files" with one record each in "info".
struct TrashLayout {
    QString root, files, info;   // `info` empty: no records
};

TrashLayout layout(const QString &path)
{
#ifdef Q_OS_MACOS
    return {path, path, {}};
#else
    if (path == Paths::home() + u"/.Trash"_s)
        return {path, path, {}};
    const QString root = path.endsWith(u"/files"_s) ? path.chopped(6) : path;
    return {root, root + u"/files"_s, root + u"/info"_s};
#endif
}

std::optional<QString> deleteCounting(const QString &path, qint64 *freed)
{
    if (std::optional<QString> why = PathGuard::refusal(path))
        return why;
    std::error_code ec;
    const fs::path p = native(path);
    const fs::file_status status = fs::symlink_status(p, ec);
    if (!fs::exists(status))
        return describe(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
    const std::optional<Place> parent = place(p.parent_path(), true);
    return removeTree(p, status, parent ? std::optional(parent->device) : std::nullopt, freed);
}

/// Where a trashed file may rightly end up: the "files" folder of the home Trash or of a
/// volume's Trash.
bool liesInTrash(const QString &result)
{
    const QFileInfo info(result);
    if (result.isEmpty() || info.isRelative() || !exists(result))
        return false;
#ifdef Q_OS_MACOS
    return result.contains(u"/.Trash/"_s) || result.contains(u"/.Trashes/"_s);
#else
    const QFileInfo files(info.absolutePath());
    if (files.fileName() != u"files"_s)
        return false;
    const QFileInfo root(files.absolutePath());
    return root.absoluteFilePath() == QDir::cleanPath(userTrash()) || root.fileName().startsWith(u".Trash-"_s)
        || QFileInfo(root.absolutePath()).fileName() == u".Trash"_s;
#endif
}

bool ensureTrashFolders()
{
#ifdef Q_OS_MACOS
    return true;
#else
    const QString trash = userTrash();
    const bool made = !QFileInfo::exists(trash);
    if (!QDir().mkpath(trash + u"/files"_s) || !QDir().mkpath(trash + u"/info"_s))
        return false;
    if (made)
        QFile::setPermissions(trash, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
#endif
}

} // namespace

QString userTrash()
{
#ifdef Q_OS_MACOS
    return Paths::home() + u"/.Trash"_s;
#else
    // The very folder QFile::moveToTrash picks for files on the home volume.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash"_s;
#endif
}

bool isUserTrash(const QString &path)
{
    if (path == Paths::home() + u"/.Trash"_s)
        return true;
#ifdef Q_OS_MACOS
    return false;
#else
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    const QString xdgTrash = (xdg.startsWith(u'/') ? xdg : Paths::home() + u"/.local/share"_s) + u"/Trash"_s;
    for (const QString &trash : {userTrash(), xdgTrash})
        if (path == trash || path == trash + u"/files"_s)
            return true;
    return false;
#endif
}

std::optional<QString> moveToTrash(const QString &path)
{
    if (std::optional<QString> why = PathGuard::refusal(path))
        return why;
    if (std::optional<QString> failure = hookFailure(path))
        return failure;
    if (!exists(path))
        return describe(std::errc::no_such_file_or_directory);
    // Qt 6.4 moveToTrash() reports success when ~/.local/share is missing (the file lands in
    // ./files of the working folder), so make the Trash first and check where it went.
    if (!ensureTrashFolders())
        return u"The Trash folder could not be created"_s;
    QFile file(path);
    if (!file.moveToTrash())
        return file.errorString();
    const QString result = file.fileName();
    if (liesInTrash(result))
        return std::nullopt;
    if (QFile::rename(result, path))
        return u"The Trash could not take it"_s;
    return u"The Trash could not take it; it now lies at "_s + QFileInfo(result).absoluteFilePath();
}

std::optional<QString> deletePermanently(const QString &path)
{
    return deleteCounting(path, nullptr);
}

std::optional<QString> remove(const QString &path, bool toTrash)
{
    return toTrash ? moveToTrash(path) : deletePermanently(path);
}

std::optional<QStringList> list(const QString &folder, QString *error)
{
    auto fail = [error](const QString &text) -> std::optional<QStringList> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    std::error_code ec;
    const fs::path p = native(folder);
    const fs::file_status status = fs::symlink_status(p, ec);
    if (!fs::exists(status))
        return fail(describe(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory)));
    if (!fs::is_directory(status))   // also a link to a folder: its contents lie outside
        return fail(describe(std::errc::not_a_directory));
    QStringList names;
    fs::directory_iterator it(p, ec), end;
    for (; !ec && it != end; it.increment(ec))
        names.append(fromNative(it->path().filename()));
    if (ec)
        return fail(describe(ec));
    return names;
}

EmptyResult emptyFolder(const QString &folder, bool toTrash)
{
    EmptyResult result;
    if (std::optional<QString> why = PathGuard::refusal(folder)) {
        result.listError = why;
        return result;
    }
    QString error;
    const std::optional<QStringList> names = list(folder, &error);
    if (!names) {
        result.listError = error;
        return result;
    }
    for (const QString &name : *names)
        if (remove(folder + u'/' + name, toTrash))
            ++result.failed;
    return result;
}

TrashContents trashContents(const QString &path)
{
    const TrashLayout t = layout(path);
    TrashContents held;
    if (!exists(t.root))
        return held;
    QString error;
    if (!list(t.root, &error)) {
        held.listError = error;
        return held;
    }
    // A Trash whose contents cannot be read is not an empty one.
    std::optional<QHash<QString, EntryId>> files = entryIds(t.files, &error);
    if (!files) {
        held.listError = error;
        return held;
    }
    held.files = std::move(*files);
    if (!t.info.isEmpty()) {
        std::optional<QHash<QString, EntryId>> info = entryIds(t.info, &error);
        if (!info) {
            held = TrashContents();
            held.listError = error;
            return held;
        }
        held.info = std::move(*info);
    }
    return held;
}

EmptyResult emptyUserTrash(const QString &path, const TrashContents *held)
{
    const TrashLayout t = layout(path);
    EmptyResult result;
    if (std::optional<QString> why = PathGuard::refusal(t.root)) {
        result.listError = why;
        return result;
    }
    QString error;
    if (!list(t.root, &error)) {
        result.listError = error;
        return result;
    }
    const TrashContents now = held ? TrashContents() : trashContents(path);
    const TrashContents &taken = held ? *held : now;
    if (taken.listError) {
        result.listError = taken.listError;
        return result;
    }
    // An entry goes only while it is the very one listed: one gone since is left alone, and one
    // put there since under its name belongs to what is kept, with its record.
    QSet<QString> tried;   // records already tried with their files
    for (auto it = taken.files.cbegin(); it != taken.files.cend(); ++it) {
        const QString file = t.files + u'/' + it.key();
        const Now now = lookAgain(file, it.value());
        if (now == Now::Unsure)
            ++result.unconfirmed;
        if (now != Now::Same)
            continue;
        // Its record must be the one listed with it (or none then and now): a file never goes
        // with another's record, nor leaves its own behind.
        QString record;
        Now recordNow = Now::Gone;
        if (!t.info.isEmpty()) {
            const QString name = it.key() + u".trashinfo"_s;
            record = t.info + u'/' + name;
            const auto listed = taken.info.constFind(name);
            recordNow = listed != taken.info.cend() ? lookAgain(record, *listed)
                                                    : (exists(record) ? Now::Other : Now::Gone);
            if (recordNow == Now::Other || recordNow == Now::Unsure) {
                ++result.unconfirmed;
                continue;
            }
        }
        // The file first, and its record only once nothing of it is left: a file that stays, in
        // part, can still be restored. Only a record that cannot go is left alone, which no file
        // manager shows as an item and the next emptying takes.
        deleteCounting(file, &result.freed);
        if (exists(file)) {
            ++result.failed;
            continue;
        }
        tried.insert(it.key() + u".trashinfo"_s);
        if (recordNow == Now::Same && deleteCounting(record, &result.freed))
            ++result.failed;
    }
    if (t.info.isEmpty())
        return result;
    // Records listed whose files were already gone.
    for (auto it = taken.info.cbegin(); it != taken.info.cend(); ++it) {
        const QString record = t.info + u'/' + it.key();
        if (!it.key().endsWith(u".trashinfo"_s) || tried.contains(it.key()) || exists(t.files + u'/' + it.key().chopped(10))
            || lookAgain(record, it.value()) != Now::Same)
            continue;
        if (deleteCounting(record, &result.freed))
            ++result.failed;
    }
    // The sizes cache of trashed folders describes what is gone now.
    if (exists(t.root + u"/directorysizes"_s))
        deletePermanently(t.root + u"/directorysizes"_s);
    return result;
}

void setFailHook(FailHook hook)
{
    QMutexLocker locker(&s_hookLock);
    s_hook = std::move(hook);
}

}
