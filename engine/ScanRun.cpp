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
    QList<CleanItem> items = vouched(entry->scan(*this));
    std::stable_sort(items.begin(), items.end(), entry->bySafety ? &bySafetyThenSize : &bySize);
    return items;
}

QList<CleanItem> ScanRun::scanUserTrash() const
{
    QList<CleanItem> items;
    if (std::optional<CleanItem> trash = Scanner::userTrashItem(*this))
        items.append(std::move(*trash));
    return vouched(std::move(items));
}

QList<CleanItem> ScanRun::vouched(QList<CleanItem> items) const
{
    if (stopped())
        return {};
    // Only the scan itself may vouch for what it found through a linked catalogue folder.
    PathGuard::noteFound(items);
    return ItemMeta::enrich(std::move(items));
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
    // Categories run at once and some ask for the same folder (the Yarn cache, a worktree that is
    // also a home folder): the first to ask walks it, the others wait for its figure.
    SizeMap result;
    QStringList mine, theirs;
    {
        QMutexLocker locker(&m_lock);
        for (const QString &path : paths) {
            if (const auto it = m_measured.constFind(path); it != m_measured.cend())
                result.insert(path, *it);
            else if (m_measuring.contains(path))
                theirs.append(path);   // also a path given twice here: mine are done before theirs
            else {
                m_measuring.insert(path);
                mine.append(path);
            }
        }
    }
    if (!mine.isEmpty()) {
        const SizeMap measured = Scanner::sizes(mine, stopFlag());
        QMutexLocker locker(&m_lock);
        m_measured.insert(measured);
        for (const QString &path : std::as_const(mine))
            m_measuring.remove(path);
        m_landed.wakeAll();
        result.insert(measured);
    }
    if (!theirs.isEmpty()) {
        QMutexLocker locker(&m_lock);
        for (const QString &path : std::as_const(theirs)) {
            while (m_measuring.contains(path))
                m_landed.wait(&m_lock);
            // Absent when it could not be measured (or the run stopped), as for the one that walked it.
            if (const auto it = m_measured.constFind(path); it != m_measured.cend())
                result.insert(path, *it);
        }
    }
    return result;
}

SizeMap ScanRun::cachedSizes(const QStringList &paths, std::optional<double> maxAge) const
{
    return Scanner::cachedSizes(paths, maxAge.value_or(m_sizeMaxAge), [this](const QStringList &missing) { return sizes(missing); });
}
