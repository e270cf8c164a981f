#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

/// One iOS simulator device as the simulator tool lists it; `udid` is its identity.
struct SimDevice {
    QString udid;
    QString name;
    QString runtimeID;                ///< the runtime the tool listed it under
    QString runtimeName;              ///< readable form of `runtimeID`
    QString state;                    ///< the tool's word: "Booted", "Booting", "Shutdown", ...
    bool available = true;            ///< false when its runtime is gone
    std::optional<qint64> size;       ///< bytes of its data folder; none until measured

    /// "Booted" and "Booting" both count as running: such a device is never erased or deleted.
    bool isRunning() const { return state == u"Booted" || state == u"Booting"; }
    friend bool operator==(const SimDevice &, const SimDevice &) = default;
};

/// One installed simulator runtime image; `id` is its identity (the key it is deleted by).
struct SimRuntime {
    QString id;
    QString runtimeID;                ///< matched against SimDevice::runtimeID
    QString name;                     ///< "iOS 26.5"
    QString build;
    qint64 size = 0;
    int devices = 0;                  ///< how many listed devices use it
    bool deletable = false;
    friend bool operator==(const SimRuntime &, const SimRuntime &) = default;
};

Q_DECLARE_METATYPE(SimDevice)
Q_DECLARE_METATYPE(SimRuntime)
