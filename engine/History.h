#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <functional>
#include <optional>

/// One removed thing within a recorded clean-up.
struct HistoryItem {
    QString name;
    QString category;
    QString how;
    qint64 size = 0;
    friend bool operator==(const HistoryItem &, const HistoryItem &) = default;
};

/// One recorded clean-up.
struct HistoryEntry {
    QUuid id = QUuid::createUuid();
    QDateTime date;
    /// Bytes gone from the disk. Entries of older versions count what they moved to the Trash here too.
    qint64 freed = 0;
    qint64 count = 0;
    QString note;
    std::optional<QList<HistoryItem>> items;   // absent in records of older versions
    /// Bytes moved to the Trash, which free nothing until it is emptied; 0 in older records.
    qint64 trashed = 0;
};

/// The entries of one calendar day.
struct DaySummary {
    QDate day;
    QList<HistoryEntry> entries;
    qint64 freed() const;
    /// Things removed that day (not the number of entries).
    qint64 count() const;
};

/// The clean history in "history.json", oldest append first in the file. Every append goes
/// through one lock, whatever thread calls. Days are calendar days of `zone`, the local one
/// unless a caller (a test, a self-check) names another.
namespace History {
inline constexpr const char16_t *fileName = u"history.json";

/// Appends one entry dated now, unless `count` is below 1. A file that exists but cannot be
/// read or decoded is first kept aside under a new name, never overwritten.
void record(qint64 freed, qint64 count, const QString &note, const std::optional<QList<HistoryItem>> &items,
            qint64 trashed = 0);
/// Called with every entry `record` appended, on the appending thread, after the file is saved;
/// an empty function removes it. The window's history keeps itself current through it.
using Observer = std::function<void(const HistoryEntry &entry)>;
void setObserver(Observer observer);
/// The observer set now (tests hold an append back and hand it on later through it).
Observer observer();
/// Every entry, newest first (equal dates: the later append first); empty when the file is
/// missing or unreadable.
QList<HistoryEntry> all();
qint64 totalFreed();
/// Entries grouped by calendar day, newest day first; each day keeps the order of `entries`.
QList<DaySummary> byDay(const QList<HistoryEntry> &entries, const QTimeZone &zone = QTimeZone::systemTimeZone());
/// Bytes freed on calendar day `day` of `zone`.
qint64 freed(const QDate &day, const QTimeZone &zone = QTimeZone::systemTimeZone());

/// The file's JSON forms. Decoding is all-or-nothing: one bad entry gives nothing. A negative
/// byte count or count reads as 0; the totals above stop at the largest 64-bit value.
QJsonDocument toJson(const QList<HistoryEntry> &entries);
std::optional<QList<HistoryEntry>> fromJson(const QJsonDocument &doc);
}
