#include "engine/MountTable.h"

#include "engine/SmallFile.h"

#include <QFile>
#include <QMutex>

#ifdef Q_OS_LINUX
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

#ifdef Q_OS_MACOS
#include <sys/mount.h>
#include <sys/param.h>
#include <sys/ucred.h>

#include <vector>
#endif

using namespace Qt::Literals::StringLiterals;

namespace MountTable {

namespace {

#ifdef Q_OS_LINUX
// Far above the table of a machine running thousands of containers (some 150 bytes a mount), and
// small enough to read before every removal.
constexpr qint64 s_tableLimit = 16 * 1024 * 1024;

/// A mount point as mountinfo writes it: blank, tab, newline and backslash as three octal digits
/// after a backslash ("\040"). Nothing when an escape is not one.
std::optional<QByteArray> unescape(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) != '\\') {
            out.append(field.at(i));
            continue;
        }
        if (i + 3 >= field.size())
            return std::nullopt;
        int value = 0;
        for (qsizetype k = i + 1; k <= i + 3; ++k) {
            const char c = field.at(k);
            if (c < '0' || c > '7')
                return std::nullopt;
            value = value * 8 + (c - '0');
        }
        if (value > 0xff)
            return std::nullopt;
        out.append(char(value));
        i += 3;
    }
    return out;
}

/// The mount points of a mountinfo table ("36 35 98:0 /root /mount/point opts - type src opts"),
/// or nothing when a line is not of that shape.
std::optional<QStringList> parse(const QByteArray &table)
{
    QStringList points;
    for (const QByteArray &line : table.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5 || !fields.at(4).startsWith('/'))
            return std::nullopt;
        const std::optional<QByteArray> point = unescape(fields.at(4));
        if (!point)
            return std::nullopt;
        points.append(QFile::decodeName(*point));
    }
    return points;
}
// The table as last read through `fd`, an open /proc/self/mountinfo: the system marks it with
// POLLPRI whenever something is mounted or unmounted in this process's namespace, so it is read
// again only then.
struct Kept {
    QMutex lock;
    int fd = -1;
    std::optional<QStringList> points;
};

Kept &kept()
{
    static Kept k;
    return k;
}

std::optional<QStringList> readPoints(int fd)
{
    // From its start: the same open file serves every read.
    const std::optional<QByteArray> table =
        ::lseek(fd, 0, SEEK_SET) == 0 ? SmallFile::readOpen(fd, s_tableLimit) : std::nullopt;
    // Even a bare container has its root mounted: an empty table is one not read.
    if (!table || table->isEmpty())
        return std::nullopt;
    return parse(*table);
}
#endif

} // namespace

std::optional<QStringList> points()
{
#if defined(Q_OS_LINUX)
    Kept &k = kept();
    QMutexLocker locker(&k.lock);
    if (k.fd < 0) {
        // Kept open for the process's life; a proc file, so reading it never waits on anyone.
        k.fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        if (k.fd < 0)
            return std::nullopt;
        k.points = readPoints(k.fd);
        return k.points;
    }
    pollfd changed{k.fd, POLLPRI, 0};
    int ready;
    do
        ready = ::poll(&changed, 1, 0);
    while (ready < 0 && errno == EINTR);
    // A change seen, a poll that failed, or a table not read last time: read it now. A mount made
    // after this look is seen by the next one.
    if (ready != 0 || !k.points)
        k.points = readPoints(k.fd);
    return k.points;
#elif defined(Q_OS_MACOS)
    // getmntinfo() keeps its answer in a buffer shared by every thread; getfsstat fills our own.
    // MNT_NOWAIT: the figures cached by the system, so a hung network volume cannot stall us.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int count = ::getfsstat(nullptr, 0, MNT_NOWAIT);
        if (count <= 0)
            return std::nullopt;
        std::vector<struct statfs> buffer(size_t(count) + 8);
        const int got = ::getfsstat(buffer.data(), int(buffer.size() * sizeof(struct statfs)), MNT_NOWAIT);
        if (got < 0)
            return std::nullopt;
        if (size_t(got) == buffer.size())   // more were mounted meanwhile: the list may be cut
            continue;
        QStringList points;
        for (int i = 0; i < got; ++i)
            points.append(QFile::decodeName(buffer[size_t(i)].f_mntonname));
        return points;
    }
    return std::nullopt;
#else
    return std::nullopt;
#endif
}

void forget()
{
#ifdef Q_OS_LINUX
    Kept &k = kept();
    QMutexLocker locker(&k.lock);
    if (k.fd >= 0)
        ::close(k.fd);
    k.fd = -1;
    k.points.reset();
#endif
}

}
