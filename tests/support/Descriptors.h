#pragma once

#include <QDir>

/// The number of file descriptors this process holds open (Linux: the entries of /proc/self/fd).
inline qsizetype openDescriptors()
{
    // Pipes and sockets are links to nothing on disk: listed only with QDir::System.
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}
