/*
 * Holds the page's sort orders and its item filter. The Malay label of an order is also its stored
 * name, so `itemSortFromLabel` reverses `itemSortLabel`. `apply` keeps the items that pass the
 * text, kind, safety and idle-age tests, then stable-sorts them in the chosen order.
 */
#include "engine/ItemFilter.h"

#include "engine/Lang.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

const QList<ItemSort> &allItemSorts()
{
    static const QList<ItemSort> all{ItemSort::Size, ItemSort::Added, ItemSort::Used, ItemSort::Name};
    return all;
}

QString itemSortLabel(ItemSort sort)
{
    switch (sort) {
    case ItemSort::Size: return u"Saiz"_s;
    case ItemSort::Added: return u"Tarikh ditambah"_s;
    case ItemSort::Used: return u"Terakhir digunakan"_s;
    case ItemSort::Name: return u"Nama"_s;
    }
    // Reached only for a value outside the four orders; the empty label maps back to no order.
    return {};
}

std::optional<ItemSort> itemSortFromLabel(const QString &label)
{
    for (ItemSort sort : allItemSorts())
        if (itemSortLabel(sort) == label)
            return sort;
    return std::nullopt;
}

bool ItemFilter::active() const
{
    return !query.isEmpty() || kind.has_value() || safety.has_value() || idleDays > 0;
}

namespace {

// Absent dates sort as the distant past.
qint64 stamp(const std::optional<QDateTime> &date)
{
    // The minimum value puts undated items last when sorting by date added, which sorts newest
    // first, and first when sorting by last use, which sorts oldest first.
    return date && date->isValid() ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

QCollator nameCollator()
{
    // Numeric mode is ignored under the "C" locale, so the collator takes the interface locale.
    QCollator collator(QLocale(Lang::shared().code() == u"en"_s ? u"en_MY"_s : u"ms_MY"_s));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

QList<CleanItem> ItemFilter::apply(const QList<CleanItem> &items, const QDateTime &now) const
{
    // Far beyond any menu entry; keeps the cut-off inside the range of dates.
    const qint64 days = std::min<qint64>(idleDays, 100'000'000);
    // For 30 days, the cut-off is 30 × 86,400,000 = 2,592,000,000 ms before `now`. The
    // 100,000,000-day cap gives at most 8.64e15 ms, well inside the range of qint64.
    const qint64 cutoff = now.toMSecsSinceEpoch() - days * 86'400'000;

    QList<CleanItem> kept;
    for (const CleanItem &item : items) {
        if (!query.isEmpty() && !item.name.contains(query, Qt::CaseInsensitive)
            && !item.detail.contains(query, Qt::CaseInsensitive))
            continue;
        if (kind && item.kind != kind)
            continue;
        if (safety && item.safety != *safety)
            continue;
        if (days >= 1) {
            // The last-use date is preferred and the added date is the fallback. With the age test
            // on, an item with neither is dropped, as is one used at or after the cut-off.
            const std::optional<QDateTime> &ref = item.lastUsed ? item.lastUsed : item.added;
            if (!ref || !ref->isValid() || ref->toMSecsSinceEpoch() >= cutoff)
                continue;
        }
        kept.append(item);
    }

    switch (sort) {
    case ItemSort::Size:
        std::stable_sort(kept.begin(), kept.end(), [](const CleanItem &a, const CleanItem &b) { return a.size > b.size; });
        break;
    case ItemSort::Added:
        std::stable_sort(kept.begin(), kept.end(),
                         [](const CleanItem &a, const CleanItem &b) { return stamp(a.added) > stamp(b.added); });
        break;
    case ItemSort::Used:
        std::stable_sort(kept.begin(), kept.end(),
                         [](const CleanItem &a, const CleanItem &b) { return stamp(a.lastUsed) < stamp(b.lastUsed); });
        break;
    case ItemSort::Name: {
        const QCollator collator = nameCollator();
        std::stable_sort(kept.begin(), kept.end(),
                         [&collator](const CleanItem &a, const CleanItem &b) { return collator.compare(a.name, b.name) < 0; });
        break;
    }
    }
    return kept;
}
