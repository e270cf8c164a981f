// Placeholder: the clean history arrives with the cleaner.
#include "engine/History.h"

qint64 DaySummary::freed() const { return 0; }
qint64 DaySummary::count() const { return 0; }

namespace History {
void record(qint64, qint64, const QString &, const std::optional<QList<HistoryItem>> &) {}
QList<HistoryEntry> all() { return {}; }
qint64 totalFreed() { return 0; }
QList<DaySummary> byDay(const QList<HistoryEntry> &) { return {}; }
qint64 freed(const QDate &) { return 0; }
}
