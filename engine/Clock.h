#pragma once

#include <QDateTime>

#include <optional>

/// The current time, settable by tests and self-checks so ages and boundaries are exact.
namespace Clock {
QDateTime now();
/// Fixes "now" (UTC) for the whole process; nothing returns to the wall clock.
void set(const std::optional<QDateTime> &fixed);
}
