#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

/// One removed thing within a recorded clean-up.
struct HistoryItem {
    QString name;
    QString category;
    QString how;
    qint64 size = 0;
};

/// One recorded clean-up.
struct HistoryEntry {
    QUuid id = QUuid::createUuid();
    QDateTime date;
    qint64 freed = 0;
    qint64 count = 0;
    QString note;
    std::optional<QList<HistoryItem>> items;   // absent in records of older versions
};

/// The entries of one calendar day.
struct DaySummary {
    QDate day;
    QList<HistoryEntry> entries;
    qint64 freed() const;
    qint64 count() const;
};

/// The clean history in "history.json". Every append goes through one lock, whatever thread calls.
namespace History {
/// Appends one entry, unless `count` is below 1.
void record(qint64 freed, qint64 count, const QString &note, const std::optional<QList<HistoryItem>> &items);
/// Every entry, newest first; empty when the file is missing or unreadable.
QList<HistoryEntry> all();
qint64 totalFreed();
/// Entries grouped by local calendar day, newest day first.
QList<DaySummary> byDay(const QList<HistoryEntry> &entries);
/// Bytes freed on the local calendar day of `date`.
qint64 freed(const QDate &day);
}
