#pragma once

#include "engine/History.h"

#include <QObject>
#include <QThreadPool>

#include <memory>

/// The clean history as the window shows it: read from "history.json" once, in the background,
/// then kept current by every append, whichever thread made it. One instance on the GUI thread;
/// views read it instead of the file, so a long history never stalls a redraw.
class HistoryLog final : public QObject
{
    Q_OBJECT
public:
    explicit HistoryLog(QObject *parent = nullptr);
    ~HistoryLog() override;

    /// Reads the file again in the background (at start, and when the support folder changes).
    void reload();
    /// Whether a read has finished since the last reload().
    bool loaded() const { return m_loaded; }

    /// Every entry, newest first (equal dates: the later append first).
    const QList<HistoryEntry> &entries() const { return m_entries; }
    /// Bytes freed by every entry; a sum past the 64-bit range stays at its largest value.
    qint64 totalFreed() const { return m_totalFreed; }

signals:
    void historyChanged();

private:
    struct Relay;
    void appended(const HistoryEntry &entry);
    void publish(QList<HistoryEntry> entries);

    QList<HistoryEntry> m_entries;
    qint64 m_totalFreed = 0;
    bool m_loaded = false;
    int m_generation = 0;
    QList<HistoryEntry> m_appendedSinceReload;
    std::shared_ptr<Relay> m_relay;
    QThreadPool m_pool;
};
