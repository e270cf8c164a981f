#pragma once

#include "hub/SimRecords.h"

#include <QList>
#include <QString>

/// The devices of one runtime, as the simulator page shows them in one panel.
struct SimGroup {
    QString name;               ///< the runtime's readable name, the group's identity
    QList<SimDevice> devices;   ///< largest first, an unmeasured device counting 0
    qint64 size = 0;            ///< sum of the measured sizes
    bool sized = true;          ///< every device of the group is measured, or never will be
};

namespace SimGroups {
/// The devices grouped by runtime name: largest group first, groups of equal size by name, so
/// the order never depends on hashing; inside a group, equal sizes keep the given order.
QList<SimGroup> byRuntime(const QList<SimDevice> &devices);
/// "..." until the device is measured, then its byte text.
QString sizeText(const std::optional<qint64> &size);
}
