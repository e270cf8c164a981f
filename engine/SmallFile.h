#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// Reading a file that comes from outside (a cloned repository's manifest, git's records in it):
/// whoever made the clone chose what the name leads to.
namespace SmallFile {

/// Well above any real project manifest (an app.json or a pubspec.yaml of a few KB, the largest
/// Xcode project files a few MB), and small enough that reading one never strains the process.
inline constexpr qint64 manifestLimit = 32 * 1024 * 1024;

/// The bytes of `path` when it is a regular file, or a link that leads to one, of at most
/// `limit` bytes; nothing otherwise. A FIFO, a device (/dev/zero) or a socket is never opened
/// for reading, so nothing waits on a writer or reads without end; a larger file, or one that
/// grows past `limit` while it is read, counts as unreadable.
std::optional<QByteArray> read(const QString &path, qint64 limit = manifestLimit);
/// The rest of the file open at `fd`, from where it stands; nothing on a read error or past
/// `limit` bytes. The caller has made sure `fd` is a file whose reads end.
std::optional<QByteArray> readOpen(int fd, qint64 limit, qint64 expected = 0);

}
