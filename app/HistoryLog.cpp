#include "app/HistoryLog.h"

#include "engine/Saturating.h"

#include <QMutex>
#include <QThread>

#include <algorithm>

// The engine calls its observer on whatever thread appended; the relay outlives the log, so a
// call racing with the log's end finds no target instead of a dangling one.
struct HistoryLog::Relay {
    QMutex lock;
    HistoryLog *target = nullptr;

    void deliver(const HistoryEntry &entry)
    {
        QMutexLocker locker(&lock);
        if (!target)
            return;
        if (QThread::currentThread() == target->thread()) {
            // Appends on the GUI thread (a clean-up's end) are seen before the signals that follow.
            HistoryLog *log = target;
            locker.unlock();
            log->appended(entry);
            return;
        }
        HistoryLog *log = target;
        QMetaObject::invokeMethod(log, [log, entry] { log->appended(entry); }, Qt::QueuedConnection);
    }
};

HistoryLog::HistoryLog(QObject *parent)
    : QObject(parent)
    , m_relay(std::make_shared<Relay>())
{
    m_pool.setMaxThreadCount(1);
    m_relay->target = this;
    History::setObserver([relay = m_relay](const HistoryEntry &entry) { relay->deliver(entry); });
}

HistoryLog::~HistoryLog()
{
    History::setObserver({});
    {
        QMutexLocker locker(&m_relay->lock);
        m_relay->target = nullptr;
    }
    m_pool.waitForDone();
}

void HistoryLog::reload()
{
    const int generation = ++m_generation;
    m_appendedSinceReload.clear();
    m_loaded = false;
    m_pool.start([this, generation] {
        QList<HistoryEntry> read = History::all();
        QMetaObject::invokeMethod(this, [this, generation, read = std::move(read)]() mutable {
            if (generation != m_generation)
                return;   // a newer reload is on its way
            // An append may have landed between the read and now: keep it.
            for (const HistoryEntry &e : std::as_const(m_appendedSinceReload)) {
                const bool known = std::any_of(read.cbegin(), read.cend(), [&](const HistoryEntry &r) { return r.id == e.id; });
                if (!known)
                    read.prepend(e);
            }
            std::stable_sort(read.begin(), read.end(), [](const HistoryEntry &a, const HistoryEntry &b) { return a.date > b.date; });
            m_appendedSinceReload.clear();
            m_loaded = true;
            publish(std::move(read));
        }, Qt::QueuedConnection);
    });
}

void HistoryLog::appended(const HistoryEntry &entry)
{
    // The append is saved before it is announced, so a reload that read the file in between
    // already holds it: an entry is taken once, by its id, whichever comes first.
    if (!m_loaded)
        m_appendedSinceReload.append(entry);
    const auto known = [&entry](const HistoryEntry &e) { return e.id == entry.id; };
    if (std::any_of(m_entries.cbegin(), m_entries.cend(), known))
        return;
    QList<HistoryEntry> entries = m_entries;
    // Newest first, and a new entry before older ones of the same second.
    auto at = std::find_if(entries.begin(), entries.end(), [&](const HistoryEntry &e) { return e.date <= entry.date; });
    entries.insert(at, entry);
    publish(std::move(entries));
}

void HistoryLog::publish(QList<HistoryEntry> entries)
{
    m_entries = std::move(entries);
    qint64 sum = 0;
    for (const HistoryEntry &e : std::as_const(m_entries))
        sum = Saturating::addBytes(sum, e.freed);
    m_totalFreed = sum;
    emit historyChanged();
}
