#pragma once

#include <QDir>
#include <QFile>
#include <QList>

/// The processes of process group `group` that are still running: zombies, already ended and only
/// waiting for a parent to reap them, are left out (Linux: /proc/<pid>/stat).
inline QList<qint64> groupMembers(qint64 group)
{
    QList<qint64> members;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(0) != "Z" && fields.at(2).toLongLong() == group)
            members.append(pid.toLongLong());
    }
    return members;
}

/// Whether process `pid` still runs (a zombie does not).
inline bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

/// The peak resident memory of this process in bytes (VmHWM), 0 when it cannot be read.
inline qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

/// The pids a test tool wrote to `file` on one line (its own first, then its helpers'); none
/// before the line is whole.
inline QList<qint64> pidsIn(const QString &file)
{
    QFile f(file);
    const QByteArray line = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    QList<qint64> pids;
    if (line.endsWith('\n'))
        for (const QByteArray &pid : line.trimmed().split(' '))
            pids.append(pid.toLongLong());
    return pids;
}

/// What still runs of the tool of `file` and of its process group, or of the helpers it named.
inline QList<qint64> stillRunning(const QString &file)
{
    const QList<qint64> pids = pidsIn(file);
    if (pids.isEmpty())
        return {};
    QList<qint64> left = groupMembers(pids.value(0));
    for (qint64 pid : pids)
        if (running(pid) && !left.contains(pid))
            left.append(pid);
    return left;
}
