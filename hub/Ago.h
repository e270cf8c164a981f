#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

/// The time of `date` relative to `now` in the interface language ("3 hr ago", "2 hari lalu"),
/// with the two fixed texts for no date and for under a minute.
QString ago(const std::optional<QDateTime> &date, const QDateTime &now);
/// The same, relative to Clock::now().
QString ago(const std::optional<QDateTime> &date);
