#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

/// What the file system says about one entry itself; a link is not followed.
struct FileAttributes {
    bool isDir = false;
    bool isRegular = false;
    qint64 size = 0;        // the size attribute (the length of a file)
    qint64 allocated = 0;   // bytes allocated on disk
    std::optional<QDateTime> modified;
};

/// The entry's attributes, or nothing when they cannot be read.
std::optional<FileAttributes> fileAttributes(const QString &path);
