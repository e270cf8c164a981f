#pragma once

#include "engine/CleanItem.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

/// The orders of a category page, in menu order.
enum class ItemSort { Size, Added, Used, Name };

/// Every order, in menu order.
const QList<ItemSort> &allItemSorts();
/// The Malay menu label, which is also the order's stored name.
QString itemSortLabel(ItemSort sort);
/// The order whose label is exactly `label` (letter case included).
std::optional<ItemSort> itemSortFromLabel(const QString &label);

/// The filter and order of one category page; a plain value that the page owns.
struct ItemFilter {
    QString query;                   // taken as typed, no trimming
    std::optional<QString> kind;
    std::optional<Safety> safety;
    qint64 idleDays = 0;             // below 1: any age
    ItemSort sort = ItemSort::Size;

    /// True when any test is set; the order alone never makes a filter active.
    bool active() const;
    /// The items that pass every test, unchanged, in the filter's order (a stable sort, so
    /// ties keep the input order). `now` is passed in so the age test is repeatable.
    QList<CleanItem> apply(const QList<CleanItem> &items, const QDateTime &now) const;

    friend bool operator==(const ItemFilter &, const ItemFilter &) = default;
};
