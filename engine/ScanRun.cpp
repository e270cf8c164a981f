#include "engine/ScanRun.h"

#include "engine/Catalog.h"
#include "engine/ItemMeta.h"
#include "engine/PathGuard.h"
#include "engine/Scanner.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace {

bool bySize(const CleanItem &a, const CleanItem &b)
{
    return a.size > b.size;
}

bool bySafetyThenSize(const CleanItem &a, const CleanItem &b)
{
    if (a.safety != b.safety)
        return int(a.safety) < int(b.safety);
    return a.size > b.size;
}

}

ScanRun::ScanRun(double sizeMaxAge)
    : m_sizeMaxAge(sizeMaxAge)
{
}

QList<CleanItem> ScanRun::scan(const QString &id) const
{
    const Catalog::Entry *entry = Catalog::entry(id);
    if (!entry || stopped())
        return {};
    QList<CleanItem> items = entry->scan(*this);
    if (stopped())
        return {};
    // Only the scan itself may vouch for what it found through a linked catalogue folder.
    PathGuard::noteFound(items);
    items = ItemMeta::enrich(std::move(items));
    std::stable_sort(items.begin(), items.end(), entry->bySafety ? &bySafetyThenSize : &bySize);
    return items;
}

void ScanRun::runInOrder(const QStringList &ids, const Sink &sink) const
{
    for (const QString &id : ids)
        sink(id, scan(id));
}

void ScanRun::runAtOnce(const QStringList &ids, QThreadPool &pool, Sink sink, bool lowPriority)
{
    const std::shared_ptr<ScanRun> self = shared_from_this();
    for (const QString &id : ids) {
        pool.start([self, id, sink, lowPriority] {
            if (lowPriority)
                QThread::currentThread()->setPriority(QThread::LowPriority);
            QList<CleanItem> items = self->scan(id);
            if (lowPriority)
                QThread::currentThread()->setPriority(QThread::NormalPriority);
            sink(id, std::move(items));
        });
    }
}

SizeMap ScanRun::sizes(const QStringList &paths) const
{
    SizeMap result;
    QStringList missing;
    {
        QMutexLocker locker(&m_lock);
        for (const QString &path : paths) {
            const auto it = m_measured.constFind(path);
            if (it != m_measured.cend())
                result.insert(path, *it);
            else
                missing.append(path);
        }
    }
    if (missing.isEmpty())
        return result;
    const SizeMap measured = Scanner::sizes(missing, stopFlag());
    QMutexLocker locker(&m_lock);
    m_measured.insert(measured);
    result.insert(measured);
    return result;
}

SizeMap ScanRun::cachedSizes(const QStringList &paths, std::optional<double> maxAge) const
{
    return Scanner::cachedSizes(paths, maxAge.value_or(m_sizeMaxAge), [this](const QStringList &missing) { return sizes(missing); });
}
