/*
 * Groups devices by runtime name, finding each group by linear search. It adds sizes with
 * saturating addition and keeps sized true only while every device is measured or has no UUID.
 */
#include "ui/hub/SimGroups.h"

#include "engine/ByteFormat.h"
#include "engine/Saturating.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace SimGroups {

QList<SimGroup> byRuntime(const QList<SimDevice> &devices)
{
    QList<SimGroup> groups;
    for (const SimDevice &d : devices) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const SimGroup &g) { return g.name == d.runtimeName; });
        if (it == groups.end()) {
            groups.append(SimGroup{d.runtimeName, {}, 0, true});
            it = groups.end() - 1;
        }
        it->devices.append(d);
        it->size = Saturating::addBytes(it->size, d.size.value_or(0));
        it->sized = it->sized && (d.size.has_value() || !d.hasUuid());
    }
    for (SimGroup &g : groups)
        std::stable_sort(g.devices.begin(), g.devices.end(),
                         [](const SimDevice &a, const SimDevice &b) { return a.size.value_or(0) > b.size.value_or(0); });
    // Groups are sorted by name first, then stably by size, so equal sizes keep name order: B at
    // 5, A at 5 and C at 9 come out as C, A, B.
    std::sort(groups.begin(), groups.end(), [](const SimGroup &a, const SimGroup &b) { return a.name < b.name; });
    std::stable_sort(groups.begin(), groups.end(), [](const SimGroup &a, const SimGroup &b) { return a.size > b.size; });
    return groups;
}

QString sizeText(const std::optional<qint64> &size)
{
    return size ? formatBytes(*size) : u"..."_s;
}

}
