#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <optional>

/// Folder measurements as a test wants them, through DiskUsage's test hooks (put back by the seal
/// after every test function).

/// Counts the folders measured from now on; each then measures `bytes`, or as usual when none.
std::shared_ptr<std::atomic<int>> countMeasurements(std::optional<qint64> bytes = std::nullopt);

/// Every folder measured from now on waits while the file `gate` exists, then measures `bytes`:
/// a scan held in progress for as long as a test needs.
void gateMeasurements(const QString &gate, qint64 bytes);

/// Returns once the file `gate` is gone; for a hook that holds other work at the same gate.
void waitAtGate(const QString &gate);
