#include "engine/SmallFile.h"

#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SmallFile {

std::optional<QByteArray> read(const QString &path, qint64 limit)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // Opening some devices does something by itself: look before opening anything.
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit)
        return std::nullopt;
    // The name may be swapped for a FIFO between the look and the open: O_NONBLOCK keeps the open
    // from waiting for a writer, and the open file is looked at again.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit)
        return std::nullopt;

    return readOpen(fd, limit, st.st_size);
}

std::optional<QByteArray> readOpen(int fd, qint64 limit, qint64 expected)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(qBound<qint64>(0, expected, limit)));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        if (bytes.size() + got > limit)
            return std::nullopt;
        bytes.append(buffer, qsizetype(got));
    }
}

}
