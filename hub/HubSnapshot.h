#pragma once

#include "hub/HubRecords.h"

#include <QJsonDocument>
#include <QList>

/// The hub as last published ("hub-cache.json"), shown at the next start before discovery ends.
struct HubSnapshot {
    QDateTime date;
    QList<WorktreeInfo> worktrees;
    QList<BuildApp> apps;

    friend bool operator==(const HubSnapshot &, const HubSnapshot &) = default;
    QJsonDocument toJson() const;
    /// All-or-nothing: one malformed member anywhere gives nothing.
    static std::optional<HubSnapshot> fromJson(const QJsonDocument &doc);

    static constexpr const char16_t *fileName = u"hub-cache.json";
    void save() const;
    /// Nothing when the file is missing, unreadable or malformed.
    static std::optional<HubSnapshot> load();
};
