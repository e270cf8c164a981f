#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

/// Texts of the scan progress views, as Malay sources (shown through Tr).
namespace ScanText {
/// Whole seconds from `start` to `now`, cut toward zero; 0 without a start or before it.
qint64 elapsedSeconds(const std::optional<QDateTime> &start, const QDateTime &now);
/// "Scanning 3 daripada 8 kategori · 12 saat".
QString elapsed(int done, int total, qint64 seconds);
/// The share done as a whole percentage, cut (not rounded): 0.999 gives "99%".
QString percent(double fraction);
/// "Scanning 3/8".
QString pill(int done, int total);
/// The still-running line as shown now: the prefix and each title translated by themselves;
/// empty when nothing is pending.
QString stillRunning(const QStringList &pending);
}
