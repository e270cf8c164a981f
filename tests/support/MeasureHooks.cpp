/*
 * Installs DiskUsage test hooks that observe or replace folder measurements: each function hands
 * DiskUsage a whole hook set, a `before` callback with `openFails` left empty, and returns shared
 * state that the callback and the test both hold.
 */
#include "MeasureHooks.h"

#include "engine/DiskUsage.h"

#include <QFile>
#include <QThread>

std::shared_ptr<std::atomic<int>> countMeasurements(std::optional<qint64> bytes)
{
    auto count = std::make_shared<std::atomic<int>>(0);
    // The lambda keeps its own copy of the shared counter alive; returning nullopt lets the
    // measurement go on as usual.
    DiskUsage::setTestHooks({.before = [count, bytes](const QString &) {
                                 ++*count;
                                 return bytes;
                             },
                             .openFails = {}});
    return count;
}

std::shared_ptr<MeasuredFolders> recordMeasurements(qint64 bytes)
{
    auto measured = std::make_shared<MeasuredFolders>();
    DiskUsage::setTestHooks({.before = [measured, bytes](const QString &path) -> std::optional<qint64> {
                                 measured->add(path);
                                 return bytes;
                             },
                             .openFails = {}});
    return measured;
}

void gateMeasurements(const QString &gate, qint64 bytes)
{
    DiskUsage::setTestHooks({.before = [gate, bytes](const QString &) -> std::optional<qint64> {
                                 waitAtGate(gate);
                                 return bytes;
                             },
                             .openFails = {}});
}

void waitAtGate(const QString &gate)
{
    // Polls every 20 ms, so removing the gate file frees a waiting measurement within about that
    // long.
    while (QFile::exists(gate))
        QThread::msleep(20);
}
