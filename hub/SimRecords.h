#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <optional>

/// Whether `udid` has the form the simulator tool gives a device's identifier: a UUID, 8-4-4-4-12
/// hexadecimal digits. Only then does it name a data folder that may be measured or touched.
inline bool isDeviceUuid(QStringView udid)
{
    if (udid.size() != 36)
        return false;
    for (qsizetype i = 0; i < udid.size(); ++i) {
        const char16_t c = udid.at(i).unicode();
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex)
            return false;
    }
    return true;
}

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
    /// A device whose identifier is no UUID is listed, but never measured, erased or deleted: it
    /// counts as measured, with no size.
    bool hasUuid() const { return isDeviceUuid(udid); }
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
