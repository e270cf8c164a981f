/*
 * Describes an entry through lstat, so a link describes itself rather than its target. Gives
 * nothing for an empty path or a failed call.
 */
#include "engine/FileAttributes.h"

#include <QFile>

#include <sys/stat.h>

std::optional<FileAttributes> fileAttributes(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    FileAttributes a;
    a.isDir = S_ISDIR(st.st_mode);
    a.isRegular = S_ISREG(st.st_mode);
    a.size = qint64(st.st_size);
    a.allocated = qint64(st.st_blocks) * 512;
#ifdef Q_OS_MACOS
    const struct timespec &m = st.st_mtimespec;
#else
    const struct timespec &m = st.st_mtim;
#endif
    // Nanoseconds are cut to whole milliseconds: 10 s plus 999999999 ns gives 10999 ms.
    a.modified = QDateTime::fromMSecsSinceEpoch(qint64(m.tv_sec) * 1000 + m.tv_nsec / 1000000, Qt::UTC);
    return a;
}
