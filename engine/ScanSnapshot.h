#pragma once

#include "engine/CleanItem.h"

#include <QMap>

/// The saved last scan ("scan-cache.json").
struct ScanSnapshot {
    QDateTime date;
    QMap<QString, QList<CleanItem>> items;   // by category id, in the category's order

    QJsonDocument toJson() const;
    /// All-or-nothing: one malformed item gives nothing.
    static std::optional<ScanSnapshot> fromJson(const QJsonDocument &doc);

    static constexpr const char16_t *fileName = u"scan-cache.json";
    void save() const;
    static std::optional<ScanSnapshot> load();
};
