#pragma once

#include "hub/SimRecords.h"

#include <QHash>
#include <QList>
#include <QString>

/// Turns the simulator tool's JSON listings into device and runtime records. Pure functions:
/// no tool runs, no state, safe from any thread; text of another shape gives an empty result.
namespace SimScan {

/// Readable name of a runtime identifier: "com.apple.CoreSimulator.SimRuntime.iOS-26-5" is "iOS 26.5".
QString pretty(const QString &runtimeID);
/// "iOS", "tvOS", "watchOS", "visionOS" or "Runtime" for a platform identifier.
QString platformName(const QString &platformID);

/// Output of `simctl list runtimes -j`: runtime identifier to name (a later duplicate wins).
QHash<QString, QString> parseRuntimeNames(const QString &json);
/// Output of `simctl list devices -j`, group by group; names missing from `runtimeNames` come from pretty().
QList<SimDevice> parseDevices(const QString &json, const QHash<QString, QString> &runtimeNames);
/// Output of `simctl runtime list -j`, largest first (stable), each counting its users in `devices`.
QList<SimRuntime> parseRuntimes(const QString &json, const QList<SimDevice> &devices);

}
