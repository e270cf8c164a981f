#pragma once

#include "engine/CleanItem.h"
#include "engine/SizeCache.h"

#include <QMutex>
#include <QSet>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

class QThreadPool;

/// One scan of catalogue categories, shared by the window and the terminal scan: the age of
/// size-cache entries its categories accept, a flag that stops it (checked between folders and
/// handed to every tool it runs), and the folders it has already measured, so a folder that two
/// categories measure is walked once.
class ScanRun final : public std::enable_shared_from_this<ScanRun>
{
public:
    /// `sizeMaxAge`: seconds a size-cache entry may be old and still be used (900 for a scan the
    /// user waits for, 10800 for one in the background).
    explicit ScanRun(double sizeMaxAge = 10800);
    ScanRun(const ScanRun &) = delete;
    ScanRun &operator=(const ScanRun &) = delete;

    double sizeMaxAge() const { return m_sizeMaxAge; }

    /// Stops the run from any thread: running tools are ended, categories not yet done come back
    /// empty, folders not yet measured stay unmeasured.
    void stop() { m_stop.store(true); }
    bool stopped() const { return m_stop.load(std::memory_order_relaxed); }
    const std::atomic<bool> *stopFlag() const { return &m_stop; }

    /// The items of category `id` with kinds and dates, in the category's final order. Blocks.
    QList<CleanItem> scan(const QString &id) const;
    /// The system category's Trash item alone (Scanner::userTrashItem) as `scan` would list it: none
    /// or one. Blocks.
    QList<CleanItem> scanUserTrash() const;

    /// Called with each category's result as it ends.
    using Sink = std::function<void(const QString &id, QList<CleanItem> items)>;
    /// Scans `ids` all at once, one job each on `pool`, and returns at once; `sink` runs on the
    /// pool's threads. `lowPriority` lowers the jobs' threads (a background scan).
    void runAtOnce(const QStringList &ids, QThreadPool &pool, Sink sink, bool lowPriority);

    /// Sizes measured now; a folder already measured in this run, or being measured for another
    /// category at the moment, is not walked again.
    SizeMap sizes(const QStringList &paths) const;
    /// Sizes from the size cache where at most `maxAge` (else the run's age) seconds old, the
    /// rest measured and cached.
    SizeMap cachedSizes(const QStringList &paths, std::optional<double> maxAge = std::nullopt) const;

private:
    QList<CleanItem> vouched(QList<CleanItem> items) const;

    const double m_sizeMaxAge;
    std::atomic<bool> m_stop{false};
    mutable QMutex m_lock;
    mutable QWaitCondition m_landed;   // a path left m_measuring
    mutable SizeMap m_measured;
    mutable QSet<QString> m_measuring;   // being walked by one caller; the others wait for it
};
