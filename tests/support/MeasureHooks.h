#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <optional>

/// Folder measurements as a test wants them, through DiskUsage's test hooks (put back by the seal
/// after every test function).

/// Counts the folders measured from now on; each then measures `bytes`, or as usual when none.
std::shared_ptr<std::atomic<int>> countMeasurements(std::optional<qint64> bytes = std::nullopt);

/// The folders asked to be measured from now on, in the order asked; none is walked, each measures
/// `bytes`.
class MeasuredFolders
{
public:
    QStringList paths() const
    {
        QMutexLocker locker(&m_lock);
        return m_paths;
    }
    void add(const QString &path)
    {
        QMutexLocker locker(&m_lock);
        m_paths.append(path);
    }

private:
    mutable QMutex m_lock;
    QStringList m_paths;
};
std::shared_ptr<MeasuredFolders> recordMeasurements(qint64 bytes = 4096);

/// Every folder measured from now on waits while the file `gate` exists, then measures `bytes`:
/// a scan held in progress for as long as a test needs.
void gateMeasurements(const QString &gate, qint64 bytes);

/// Returns once the file `gate` is gone; for a hook that holds other work at the same gate.
void waitAtGate(const QString &gate);
