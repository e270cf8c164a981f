#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

/// Dates in stored files: "YYYY-MM-DDTHH:MM:SSZ", UTC, whole seconds.
namespace IsoDate {
QString format(const QDateTime &date);
/// True when `format` of `date` reads back: a valid date from the year 1 to 9999 in UTC.
bool fits(const QDateTime &date);
/// Strict: a fraction of a second, an offset or any other form gives nothing.
std::optional<QDateTime> parse(const QString &text);
}
