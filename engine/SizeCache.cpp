#include "engine/SizeCache.h"

#include "engine/Clock.h"
#include "engine/IsoDate.h"
#include "engine/Paths.h"
#include "engine/Store.h"

#include <QJsonObject>
#include <QMutex>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace SizeCache {

namespace {

struct Entry {
    qint64 size = 0;
    QDateTime at;
};
using Map = QHash<QString, Entry>;

const QString s_file = u"size-cache.json"_s;
constexpr qint64 s_keepSecs = 14 * 24 * 3600;

QMutex s_lock;
std::optional<Map> s_map;   // absent until the file has been read; touched only under s_lock

// All or nothing: one bad member and the whole file counts as empty.
Map decode(const QJsonDocument &doc)
{
    if (!doc.isObject())
        return {};
    Map map;
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (!it->isObject())
            return {};
        const QJsonObject o = it->toObject();
        const QJsonValue size = o.value(u"size"_s), at = o.value(u"at"_s);
        // Every JSON number is a double to Qt; an integer reads the same whatever the fallback.
        if (!size.isDouble() || size.toInteger(0) != size.toInteger(1) || !at.isString())
            return {};
        const std::optional<QDateTime> date = IsoDate::parse(at.toString());
        if (!date)
            return {};
        map.insert(it.key(), {size.toInteger(), *date});
    }
    return map;
}

void save(const Map &map)
{
    QJsonObject root;
    for (auto it = map.begin(); it != map.end(); ++it)
        root.insert(it.key(), QJsonObject{{u"size"_s, it->size}, {u"at"_s, IsoDate::format(it->at)}});
    Store::save(QJsonDocument(root), s_file);
}

// Caller holds s_lock.
Map &loaded()
{
    if (!s_map) {
        const std::optional<QJsonDocument> doc = Store::load(s_file);
        s_map = doc ? decode(*doc) : Map();
    }
    return *s_map;
}

double ageSecs(const Entry &e, const QDateTime &now)
{
    return double(e.at.msecsTo(now)) / 1000.0;
}

}

void put(const SizeMap &sizes)
{
    Map snapshot;
    {
        QMutexLocker locker(&s_lock);
        Map &map = loaded();
        const QDateTime now = Clock::now();
        for (auto it = sizes.begin(); it != sizes.end(); ++it)
            map.insert(it.key(), {it.value(), now});
        map.removeIf([&](const Map::iterator &it) { return it->at.msecsTo(now) >= s_keepSecs * 1000; });
        snapshot = map;
    }
    save(snapshot);
}

SizeMap fresh(const QStringList &paths, double maxAge)
{
    QMutexLocker locker(&s_lock);
    const Map &map = loaded();
    const QDateTime now = Clock::now();
    SizeMap result;
    for (const QString &path : paths) {
        const auto it = map.constFind(path);
        if (it != map.constEnd() && ageSecs(*it, now) <= maxAge)
            result.insert(path, it->size);
    }
    return result;
}

SizeMap any(const QStringList &paths)
{
    QMutexLocker locker(&s_lock);
    const Map &map = loaded();
    SizeMap result;
    for (const QString &path : paths) {
        const auto it = map.constFind(path);
        if (it != map.constEnd())
            result.insert(path, it->size);
    }
    return result;
}

void invalidate(const QString &path)
{
    Map snapshot;
    bool changed = false;
    {
        QMutexLocker locker(&s_lock);
        Map &map = loaded();
        // Inside or around: an entry of a containing folder counted this path in its size.
        changed = map.removeIf([&](const Map::iterator &it) {
            return it.key() == path || Paths::isInside(it.key(), path) || Paths::isInside(path, it.key());
        }) > 0;
        if (changed)
            snapshot = map;
    }
    if (changed)
        save(snapshot);
}

void reset()
{
    QMutexLocker locker(&s_lock);
    s_map.reset();
}

}
