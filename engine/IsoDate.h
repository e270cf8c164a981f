#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

/// Dates in stored files: "YYYY-MM-DDTHH:MM:SSZ", UTC, whole seconds.
namespace IsoDate {
QString format(const QDateTime &date);
/// Strict: a fraction of a second, an offset or any other form gives nothing.
std::optional<QDateTime> parse(const QString &text);
}
