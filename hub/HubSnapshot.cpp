/*
 * Turns the hub's last published lists into a JSON document and back, and stores it through Store
 * under the snapshot's file name. Reading is all-or-nothing: the list helpers below give nothing
 * once one element fails its record's fromJson, and fromJson gives nothing unless the date and
 * both lists all read.
 */
#include "hub/HubSnapshot.h"

#include "engine/IsoDate.h"
#include "engine/Store.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace {

// A value that is not an array gives nothing, while an empty array gives an empty list; the first
// element its record rejects ends the whole read.
template <typename Record>
std::optional<QList<Record>> listFromJson(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<Record> list;
    for (const QJsonValue &v : value.toArray()) {
        std::optional<Record> record = Record::fromJson(v);
        if (!record)
            return std::nullopt;
        list.append(std::move(*record));
    }
    return list;
}

template <typename Record>
QJsonArray listToJson(const QList<Record> &list)
{
    QJsonArray array;
    for (const Record &record : list)
        array.append(record.toJson());
    return array;
}

}

QJsonDocument HubSnapshot::toJson() const
{
    return QJsonDocument(QJsonObject{{u"date"_s, IsoDate::format(date)},
                                     {u"worktrees"_s, listToJson(worktrees)},
                                     {u"apps"_s, listToJson(apps)}});
}

std::optional<HubSnapshot> HubSnapshot::fromJson(const QJsonDocument &doc)
{
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue dateValue = o.value(u"date"_s);
    // A date that is missing or not a string counts as unparsable, the same as text that
    // IsoDate::parse rejects.
    const std::optional<QDateTime> date = dateValue.isString() ? IsoDate::parse(dateValue.toString()) : std::nullopt;
    std::optional<QList<WorktreeInfo>> worktrees = listFromJson<WorktreeInfo>(o.value(u"worktrees"_s));
    std::optional<QList<BuildApp>> apps = listFromJson<BuildApp>(o.value(u"apps"_s));
    if (!date || !worktrees || !apps)
        return std::nullopt;
    return HubSnapshot{*date, std::move(*worktrees), std::move(*apps)};
}

void HubSnapshot::save() const
{
    Store::save(toJson(), QString::fromUtf16(fileName));
}

std::optional<HubSnapshot> HubSnapshot::load()
{
    const std::optional<QJsonDocument> doc = Store::load(QString::fromUtf16(fileName));
    return doc ? fromJson(*doc) : std::nullopt;
}
