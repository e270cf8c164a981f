/*
 * Holds a clean-up awaiting confirmation as titled groups of items. count and total walk every
 * group, and two pending clean-ups compare equal only by their generated id, whatever their
 * contents.
 */
#pragma once

#include "engine/CleanItem.h"
#include "engine/Saturating.h"

/// A clean-up waiting for the user's confirmation: exactly what the confirmation shows.
struct PendingClean {
    struct Group {
        QString title;
        QList<CleanItem> items;
    };
    // Each new instance gets a fresh id, so copies compare equal but two clean-ups built
    // separately never do.
    QUuid id = QUuid::createUuid();
    std::optional<QString> categoryId;   // none: all categories
    QString title;
    QList<Group> groups;

    qsizetype count() const
    {
        qsizetype n = 0;
        for (const Group &g : groups)
            n += g.items.size();
        return n;
    }
    qint64 total() const
    {
        qint64 sum = 0;
        for (const Group &g : groups)
            for (const CleanItem &item : g.items)
                sum = Saturating::addBytes(sum, item.size);
        return sum;
    }
    friend bool operator==(const PendingClean &a, const PendingClean &b) { return a.id == b.id; }
};
