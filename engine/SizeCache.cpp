#include "engine/SizeCache.h"

#include "engine/Clock.h"
#include "engine/IsoDate.h"
#include "engine/Store.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QSaveFile>
#include <QThreadPool>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace SizeCache {

namespace {

struct Entry {
    qint64 size = 0;
    QDateTime at;
};
// Ordered by path: the entries inside a folder are one run of keys, so dropping them does not
// take a pass over the whole map.
using Map = QMap<QString, Entry>;

const QString s_file = u"size-cache.json"_s;
constexpr qint64 s_keepSecs = 14 * 24 * 3600;

QMutex s_lock;              // the map and the save bookkeeping below
std::optional<Map> s_map;   // absent until the file has been read
QDateTime s_oldest;         // no entry is older; invalid when the map is empty
QString s_target;           // the file as named when the map last changed: a save goes there
quint64 s_changes = 0;      // counts every change of the map
quint64 s_saved = 0;        // the change the file holds
bool s_writerQueued = false;
int s_batches = 0;          // Batches alive: while any is, changes wait for its end

// One save at a time, each writing the map as it stands when it starts: an older copy can never
// land after a newer one.
QMutex s_saveLock;

// All or nothing: one bad member and the whole file counts as empty.
Map decode(const QJsonDocument &doc)
{
    if (!doc.isObject())
        return {};
    Map map;
    const QJsonObject root = doc.object();
    QString lastText;   // the entries of one put share their date text: parse it once
    QDateTime lastDate;
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (!it->isObject())
            return {};
        const QJsonObject o = it->toObject();
        const QJsonValue size = o.value(u"size"_s), at = o.value(u"at"_s);
        // Every JSON number is a double to Qt; an integer reads the same whatever the fallback.
        // A negative byte count only comes from a damaged file and would make totals wrong.
        if (!size.isDouble() || size.toInteger(0) != size.toInteger(1) || size.toInteger() < 0 || !at.isString())
            return {};
        const QString text = at.toString();
        if (text != lastText || !lastDate.isValid()) {
            const std::optional<QDateTime> date = IsoDate::parse(text);
            if (!date)
                return {};
            lastText = text;
            lastDate = *date;
        }
        map.insert(map.cend(), it.key(), {size.toInteger(), lastDate});   // the object's keys come sorted
    }
    return map;
}

void appendJsonString(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text.toUtf8()) {
        const auto u = uchar(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Written by hand in one pass: building a QJsonObject member by member costs time that grows
// with the square of the entries.
QByteArray encode(const Map &map)
{
    QByteArray out;
    out.reserve(map.size() * 96 + 2);
    out += '{';
    QDateTime lastAt;
    QByteArray lastText;
    bool first = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!first)
            out += ',';
        first = false;
        appendJsonString(out, it.key());
        out += ":{\"size\":";
        out += QByteArray::number(it->size);
        if (it->at != lastAt || lastText.isEmpty()) {
            lastAt = it->at;
            lastText = IsoDate::format(it->at).toUtf8();
        }
        out += ",\"at\":\"";
        out += lastText;
        out += "\"}";
    }
    out += '}';
    return out;
}

bool write(const QString &target, const QByteArray &bytes)
{
    QSaveFile file(target);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Whether a save writes while a Batch is open: flushes do, the background writer waits for its end.
enum class InBatch { Write, Wait };

/// Writes the map unless the file already holds its latest change; false when the write failed.
bool saveNow(InBatch inBatch = InBatch::Write)
{
    QMutexLocker saving(&s_saveLock);
    Map snapshot;
    QString target;
    quint64 change = 0;
    {
        QMutexLocker locker(&s_lock);
        if (!s_map || s_saved == s_changes || (inBatch == InBatch::Wait && s_batches > 0))
            return true;
        snapshot = *s_map;   // shared, so the copy is cheap; the next change detaches it
        target = s_target;
        change = s_changes;
    }
    const bool ok = write(target, encode(snapshot));
    QMutexLocker locker(&s_lock);
    if (ok)
        s_saved = change;
    return ok;
}

QThreadPool &writer()
{
    static QThreadPool pool;
    return pool;
}

void flushAtExit()
{
    saveNow();
    writer().waitForDone();
}

/// Saves in the background until the file holds the latest change. While one save writes, the
/// changes made meanwhile wait for the next, so a burst of puts costs a few saves, not one each.
void drain()
{
    for (;;) {
        const bool ok = saveNow(InBatch::Wait);
        QMutexLocker locker(&s_lock);
        // After a failure the next change tries again, as a put always has; a Batch that began
        // meanwhile has the rest saved when it ends.
        if (!ok || s_saved == s_changes || s_batches > 0) {
            s_writerQueued = false;
            return;
        }
    }
}

// Caller holds s_lock.
void startWriter()
{
    if (s_writerQueued || s_batches > 0 || s_saved == s_changes)
        return;
    s_writerQueued = true;
    static const bool registered = [] {
        writer().setMaxThreadCount(1);
        qAddPostRoutine(flushAtExit);   // what is still unsaved when the application ends
        return true;
    }();
    Q_UNUSED(registered);
    writer().start(drain);
}

// Caller holds s_lock.
void changed(const QString &target)
{
    ++s_changes;
    s_target = target;
    startWriter();
}

void noteOldest(const QDateTime &at)
{
    if (!s_oldest.isValid() || at < s_oldest)
        s_oldest = at;
}

// Caller holds s_lock.
Map &loaded()
{
    if (!s_map) {
        const std::optional<QJsonDocument> doc = Store::load(s_file);
        s_map = doc ? decode(*doc) : Map();
        s_oldest = {};
        for (const Entry &e : std::as_const(*s_map))
            noteOldest(e.at);
    }
    return *s_map;
}

// Caller holds s_lock. Walks the map only when its oldest entry may have expired, so a put of one
// entry does not cost a pass over all of them.
void prune(Map &map, const QDateTime &now)
{
    if (!s_oldest.isValid() || s_oldest.msecsTo(now) < s_keepSecs * 1000)
        return;
    s_oldest = {};
    map.removeIf([&](const Map::iterator &it) {
        if (it->at.msecsTo(now) >= s_keepSecs * 1000)
            return true;
        noteOldest(it->at);
        return false;
    });
}

// Caller holds s_lock. Drops the entry of `path`, those inside it and those of the folders around
// it; true when anything went.
bool dropRelated(Map &map, const QString &path)
{
    const Map &view = map;   // looking first: a map shared with a save in progress is copied only when something goes
    // Keys inside `path` begin with path + "/": in key order they run up to path + "0", '0' being
    // the character after '/'.
    const QString inside = path + u'/', past = path + u'0';
    QStringList around;   // path cut at each "/": the folders whose size counted it
    for (qsizetype i = path.indexOf(u'/'); i >= 0; i = path.indexOf(u'/', i + 1))
        if (view.contains(path.left(i)))
            around.append(path.left(i));
    const bool any = view.contains(path) || !around.isEmpty() || view.lowerBound(inside) != view.lowerBound(past);
    if (!any)
        return false;
    map.remove(path);
    for (const QString &folder : std::as_const(around))
        map.remove(folder);
    const auto first = map.lowerBound(inside);   // detaches once; the second lookup sees the same copy
    map.erase(first, map.lowerBound(past));
    return true;
}

double ageSecs(const Entry &e, const QDateTime &now)
{
    return double(e.at.msecsTo(now)) / 1000.0;
}

}

void put(const SizeMap &sizes)
{
    // Named now, while the caller's folder is in force; the save may come a moment later.
    const QString target = Store::path(s_file);
    QMutexLocker locker(&s_lock);
    Map &map = loaded();
    const QDateTime now = Clock::now();
    prune(map, now);
    for (auto it = sizes.begin(); it != sizes.end(); ++it)
        map.insert(it.key(), {it.value(), now});
    if (!sizes.isEmpty())
        noteOldest(now);
    changed(target);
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
    const QString target = Store::path(s_file);
    QMutexLocker locker(&s_lock);
    // Inside or around: an entry of a containing folder counted this path in its size.
    if (dropRelated(loaded(), path))
        changed(target);
}

Batch::Batch()
{
    QMutexLocker locker(&s_lock);
    ++s_batches;
}

Batch::~Batch()
{
    QMutexLocker locker(&s_lock);
    --s_batches;
    startWriter();
}

void flush()
{
    saveNow();
}

void reset()
{
    saveNow();
    QMutexLocker saving(&s_saveLock);
    QMutexLocker locker(&s_lock);
    s_map.reset();
    s_oldest = {};
    s_saved = s_changes;
}

}
