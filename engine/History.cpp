/*
 * Keeps the record of cleanups as one JSON array in the Store, newest entry appended last. record
 * loads the whole file, appends an entry, saves it under a lock, and only then tells the observer,
 * outside any lock. Reading is strict: one malformed entry makes the whole file read as nothing,
 * and record then keeps such a file aside rather than overwriting it. all() orders entries newest
 * first, byDay groups them by calendar date in a given zone, and the totals add through
 * Saturating::addBytes.
 */
#include "engine/History.h"

#include "engine/Clock.h"
#include "engine/IsoDate.h"
#include "engine/Saturating.h"
#include "engine/Store.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

qint64 DaySummary::freed() const
{
    qint64 sum = 0;
    for (const HistoryEntry &e : entries)
        sum = Saturating::addBytes(sum, e.freed);
    return sum;
}

qint64 DaySummary::count() const
{
    qint64 sum = 0;
    for (const HistoryEntry &e : entries)
        sum = Saturating::addBytes(sum, e.count);
    return sum;
}

namespace History {

namespace {

// An append is load + add + save of the whole file: two overlapping appends would lose one.
QMutex s_appendLock;
// The observer has its own lock so that record can read it after releasing the append lock.
QMutex s_observerLock;
Observer s_observer;

// Qt reads every JSON number as a double, so 2.5 is rejected because toInteger gives 2 and 2 !=
// 2.5, while -3 is accepted and clamped to 0.
std::optional<qint64> integer(const QJsonValue &v)
{
    // Every JSON number is a double to Qt; counts must be whole numbers.
    if (!v.isDouble() || double(v.toInteger()) != v.toDouble())
        return std::nullopt;
    // A negative count or size only comes from a damaged file: it reads as nothing freed rather
    // than making the user's whole record unreadable.
    return std::max<qint64>(v.toInteger(), 0);
}

std::optional<QUuid> uuid(const QJsonValue &v)
{
    // Only the bare 36-character hyphenated form passes, so braced text is refused even though
    // QUuid::fromString would take it; entryToJson writes this same bare form, in upper case.
    static const QRegularExpression form(
        u"^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"_s);
    if (!v.isString() || !form.match(v.toString()).hasMatch())
        return std::nullopt;
    return QUuid::fromString(v.toString());
}

std::optional<HistoryItem> itemFromJson(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    const QJsonValue name = o.value(u"name"_s), category = o.value(u"category"_s), how = o.value(u"how"_s);
    const std::optional<qint64> size = integer(o.value(u"size"_s));
    if (!name.isString() || !category.isString() || !how.isString() || !size)
        return std::nullopt;
    return HistoryItem{name.toString(), category.toString(), how.toString(), *size};
}

std::optional<HistoryEntry> entryFromJson(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    const std::optional<QUuid> id = uuid(o.value(u"id"_s));
    const QJsonValue dateText = o.value(u"date"_s), note = o.value(u"note"_s);
    const std::optional<QDateTime> date = dateText.isString() ? IsoDate::parse(dateText.toString()) : std::nullopt;
    const std::optional<qint64> freed = integer(o.value(u"freed"_s));
    const std::optional<qint64> count = integer(o.value(u"count"_s));
    // Any missing or mistyped field rejects the entry, and fromJson then rejects the whole file.
    if (!id || !date || !freed || !count || !note.isString())
        return std::nullopt;

    HistoryEntry entry{*id, *date, *freed, *count, note.toString(), std::nullopt};
    // Written only when something went to the Trash; older versions never wrote it.
    if (const QJsonValue trashed = o.value(u"trashed"_s); !trashed.isUndefined()) {
        const std::optional<qint64> bytes = integer(trashed);
        if (!bytes)
            return std::nullopt;
        entry.trashed = *bytes;
    }
    const QJsonValue items = o.value(u"items"_s);
    // An absent "items" leaves items as nullopt, which differs from an empty list; entryToJson
    // writes the key back only when items is set.
    if (items.isUndefined())
        return entry;
    if (!items.isArray())
        return std::nullopt;
    QList<HistoryItem> list;
    for (const QJsonValue &i : items.toArray()) {
        const std::optional<HistoryItem> item = itemFromJson(i);
        if (!item)
            return std::nullopt;
        list.append(*item);
    }
    entry.items = std::move(list);
    return entry;
}

QJsonObject entryToJson(const HistoryEntry &e)
{
    QJsonObject o{
        {u"id"_s, e.id.toString(QUuid::WithoutBraces).toUpper()},
        {u"date"_s, IsoDate::format(e.date)},
        {u"freed"_s, e.freed},
        {u"count"_s, e.count},
        {u"note"_s, e.note},
    };
    // A trashed value of 0 is left out on writing, so it reads back through the absent-key path
    // with the struct's default.
    if (e.trashed > 0)
        o.insert(u"trashed"_s, e.trashed);
    if (e.items) {
        QJsonArray items;
        for (const HistoryItem &i : *e.items)
            items.append(QJsonObject{{u"name"_s, i.name}, {u"category"_s, i.category},
                                     {u"how"_s, i.how}, {u"size"_s, i.size}});
        o.insert(u"items"_s, items);
    }
    return o;
}

/// The entries in file order; nothing when the file is missing or does not decode.
std::optional<QList<HistoryEntry>> loadFile()
{
    const std::optional<QJsonDocument> doc = Store::load(QString::fromUtf16(fileName));
    return doc ? fromJson(*doc) : std::nullopt;
}

} // namespace

QJsonDocument toJson(const QList<HistoryEntry> &entries)
{
    QJsonArray array;
    for (const HistoryEntry &e : entries)
        array.append(entryToJson(e));
    return QJsonDocument(array);
}

std::optional<QList<HistoryEntry>> fromJson(const QJsonDocument &doc)
{
    // All or nothing: a file that is not an array, or holds one bad entry, yields nullopt, never a
    // partial list.
    if (!doc.isArray())
        return std::nullopt;
    QList<HistoryEntry> entries;
    for (const QJsonValue &v : doc.array()) {
        const std::optional<HistoryEntry> e = entryFromJson(v);
        if (!e)
            return std::nullopt;
        entries.append(*e);
    }
    return entries;
}

void record(qint64 freed, qint64 count, const QString &note, const std::optional<QList<HistoryItem>> &items,
            qint64 trashed)
{
    // A cleanup that handled nothing leaves no entry and never reaches the observer.
    if (count < 1)
        return;
    QMutexLocker locker(&s_appendLock);
    const QString name = QString::fromUtf16(fileName);
    const QString path = Store::path(name);
    QList<HistoryEntry> entries;
    // A missing file starts an empty record, but a present file that does not decode is moved
    // aside first; when even that fails, the new entry is dropped.
    if (QFileInfo::exists(path)) {
        if (std::optional<QList<HistoryEntry>> loaded = loadFile())
            entries = std::move(*loaded);
        else if (!Store::keepAside(path))
            return;   // losing this one entry is better than replacing the user's whole record
    }
    // The date is stored in UTC, and a negative trashed value is clamped to 0, so it is not
    // written.
    const HistoryEntry added{QUuid::createUuid(), Clock::now().toUTC(), freed, count, note, items, std::max<qint64>(trashed, 0)};
    entries.append(added);
    Store::save(toJson(entries), name);
    // Released before the observer runs, since QMutex is not recursive: an observer that calls
    // record would otherwise deadlock.
    locker.unlock();

    // observer() returns a copy taken under its lock, so a concurrent setObserver cannot change
    // the function while it runs.
    if (const Observer current = observer())
        current(added);
}

void setObserver(Observer observer)
{
    QMutexLocker locker(&s_observerLock);
    s_observer = std::move(observer);
}

Observer observer()
{
    QMutexLocker locker(&s_observerLock);
    return s_observer;
}

QList<HistoryEntry> all()
{
    // A missing or undecodable file reads as no history.
    QList<HistoryEntry> entries = loadFile().value_or(QList<HistoryEntry>{});
    // Reversed first, so the stable sort leaves equal dates with the later append first.
    std::reverse(entries.begin(), entries.end());
    // Example: A then B are appended with equal dates; reversing gives B, A, and the stable sort
    // keeps B first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const HistoryEntry &a, const HistoryEntry &b) { return a.date > b.date; });
    return entries;
}

qint64 totalFreed()
{
    qint64 sum = 0;
    for (const HistoryEntry &e : all())
        sum = Saturating::addBytes(sum, e.freed);
    return sum;
}

QList<DaySummary> byDay(const QList<HistoryEntry> &entries, const QTimeZone &zone)
{
    QMap<QDate, QList<HistoryEntry>> groups;
    for (const HistoryEntry &e : entries)
        groups[e.date.toTimeZone(zone).date()].append(e);
    QList<DaySummary> days;
    days.reserve(groups.size());
    // QMap walks dates in ascending order, so prepending puts the newest day first; entries within
    // a day keep their input order.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        days.prepend(DaySummary{it.key(), it.value()});
    return days;
}

// Reloads and walks the whole file on each call, matching each entry's date as seen in `zone`.
qint64 freed(const QDate &day, const QTimeZone &zone)
{
    qint64 sum = 0;
    for (const HistoryEntry &e : all())
        if (e.date.toTimeZone(zone).date() == day)
            sum = Saturating::addBytes(sum, e.freed);
    return sum;
}

}
