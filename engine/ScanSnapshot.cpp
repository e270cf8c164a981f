/*
 * Writes the last scan as one JSON object, a date in ISO text plus item lists by category id, and
 * reads it back through Store under one fixed file name. Reading refuses the whole snapshot on any
 * wrong shape: a document that is not an object, a missing or unparsable date, a category that is
 * not an array, or any item that itemFromJson rejects.
 */
#include "engine/ScanSnapshot.h"

#include "engine/IsoDate.h"
#include "engine/Store.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

QJsonDocument ScanSnapshot::toJson() const
{
    QJsonObject byCategory;
    // A QMap iterates in key order, so categories are written sorted by id, while each list keeps
    // its own order.
    for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
        QJsonArray list;
        for (const CleanItem &item : it.value())
            list.append(itemToJson(item));
        byCategory.insert(it.key(), list);
    }
    return QJsonDocument(QJsonObject{{u"date"_s, IsoDate::format(date)}, {u"items"_s, byCategory}});
}

std::optional<ScanSnapshot> ScanSnapshot::fromJson(const QJsonDocument &doc)
{
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue dateValue = o.value(u"date"_s), itemsValue = o.value(u"items"_s);
    const std::optional<QDateTime> date = dateValue.isString() ? IsoDate::parse(dateValue.toString()) : std::nullopt;
    if (!date || !itemsValue.isObject())
        return std::nullopt;
    ScanSnapshot snap;
    snap.date = *date;
    const QJsonObject byCategory = itemsValue.toObject();
    for (auto it = byCategory.constBegin(); it != byCategory.constEnd(); ++it) {
        if (!it.value().isArray())
            return std::nullopt;
        QList<CleanItem> list;
        for (const QJsonValue &v : it.value().toArray()) {
            std::optional<CleanItem> item = itemFromJson(v);
            if (!item)
                return std::nullopt;
            list.append(std::move(*item));
        }
        snap.items.insert(it.key(), list);
    }
    return snap;
}

void ScanSnapshot::save() const
{
    Store::save(toJson(), QString::fromUtf16(fileName));
}

std::optional<ScanSnapshot> ScanSnapshot::load()
{
    const std::optional<QJsonDocument> doc = Store::load(QString::fromUtf16(fileName));
    // When Store gives no document, the result is nothing, as for a malformed one.
    return doc ? fromJson(*doc) : std::nullopt;
}
