/*
 * Keeps settings as one JSON object in memory, read once by the constructor and rewritten whole
 * through QSaveFile after every change, with every access under m_lock. A file that existed but
 * did not parse as an object marks the store unreadable: changes then stay in memory until
 * setAsideLocked has moved that file aside, so its contents are not overwritten. standard() hands
 * out one store per settings path, and each typed getter gives nothing when the stored value has
 * another JSON type.
 */
#include "engine/SettingsStore.h"

#include "engine/IsoDate.h"
#include "engine/Paths.h"
#include "engine/Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <map>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {
// Dates are tagged so they never read back as text, and text never reads back as a date.
const QString dateTag = u"$date"_s;

QString configBase()
{
#ifdef Q_OS_MACOS
    return Paths::home() + u"/Library/Preferences"_s;
#else
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An XDG_CONFIG_HOME that is not an absolute path, empty included, is ignored in favour of
    // ~/.config.
    return xdg.startsWith(u'/') ? xdg : Paths::home() + u"/.config"_s;
#endif
}
}

SettingsStore::SettingsStore(QString file)
    : m_file(std::move(file))
{
    if (m_file.isEmpty())
        return;
    const QFileInfo info(m_file);
    // A dangling symlink passes this check; it then fails to open and is treated as unreadable,
    // not as no file, so it is not simply replaced.
    if (!info.exists() && !info.isSymLink())
        return;
    QFile f(m_file);
    if (f.open(QIODevice::ReadOnly)) {
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
        if (doc.isObject()) {
            m_values = doc.object();
            return;
        }
    }
    // Truncated, garbage or an array: it may still hold the user's never-touch list, so the
    // first write must not replace it.
    m_unreadable = true;
    // This flag never clears, so unreadableFile keeps reporting the file even after it has been
    // set aside.
    m_startedUnreadable = true;
}

SettingsStore &SettingsStore::standard()
{
    // One store per settings file: a process whose HOME changes (tests, the screenshot tour's
    // scratch homes) gets the store of the new home, and references handed out stay valid.
    static QMutex lock;
    static std::map<QString, std::unique_ptr<SettingsStore>> stores;
    const QString file = configBase() + u"/Tidra/settings.json"_s;
    QMutexLocker locker(&lock);
    // operator[] inserts an empty pointer for a path not seen before, which the next lines fill.
    std::unique_ptr<SettingsStore> &store = stores[file];
    if (!store)
        store = std::make_unique<SettingsStore>(file);
    return *store;
}

QJsonValue SettingsStore::raw(const QString &key) const
{
    QMutexLocker locker(&m_lock);
    return m_values.value(key);
}

void SettingsStore::write(const QString &key, const QJsonValue &value)
{
    QMutexLocker locker(&m_lock);
    // Undefined is how remove() asks for deletion, since JSON cannot store it as a value.
    if (value.isUndefined())
        m_values.remove(key);
    else
        m_values.insert(key, value);
    if (m_file.isEmpty())
        return;
    // The config folder may not exist yet on a first run; mkpath makes every missing level.
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    if (m_unreadable && !setAsideLocked())
        return;   // the change lives in memory for this run; the user's file stays as it was
    QSaveFile f(m_file);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(m_values).toJson(QJsonDocument::Indented));
        // commit replaces the file only when the whole write went through, so a failed write
        // leaves the previous file; the in-memory change is kept either way.
        f.commit();
    }
}

bool SettingsStore::setAsideLocked()
{
    const QFileInfo info(m_file);
    // A file removed since the store was read needs no moving: the store just stops treating it as
    // unreadable.
    if (info.exists() || info.isSymLink()) {
        m_setAside = Store::keepAside(m_file);
        if (!m_setAside)
            return false;
    }
    m_unreadable = false;
    return true;
}

void SettingsStore::keepAsideNow()
{
    QMutexLocker locker(&m_lock);
    if (m_unreadable)
        setAsideLocked();
}

std::optional<QString> SettingsStore::unreadableFile() const
{
    QMutexLocker locker(&m_lock);
    if (!m_startedUnreadable)
        return std::nullopt;
    return m_setAside.value_or(m_file);
}

std::optional<bool> SettingsStore::boolValue(const QString &key) const
{
    const QJsonValue v = raw(key);
    return v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt;
}

std::optional<qint64> SettingsStore::intValue(const QString &key) const
{
    const QJsonValue v = raw(key);
    // Only whole numbers pass: a fraction such as 2.5 does not convert back to itself and is
    // refused, while 3.0 reads as 3.
    if (!v.isDouble() || double(v.toInteger()) != v.toDouble())
        return std::nullopt;
    return v.toInteger();
}

std::optional<QString> SettingsStore::stringValue(const QString &key) const
{
    const QJsonValue v = raw(key);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

std::optional<QStringList> SettingsStore::stringListValue(const QString &key) const
{
    const QJsonValue v = raw(key);
    if (!v.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue &e : v.toArray()) {
        // One element of another type rejects the whole list instead of being dropped.
        if (!e.isString())
            return std::nullopt;
        out.append(e.toString());
    }
    return out;
}

std::optional<QList<bool>> SettingsStore::boolListValue(const QString &key) const
{
    const QJsonValue v = raw(key);
    if (!v.isArray())
        return std::nullopt;
    QList<bool> out;
    for (const QJsonValue &e : v.toArray()) {
        if (!e.isBool())
            return std::nullopt;
        out.append(e.toBool());
    }
    return out;
}

std::optional<QDateTime> SettingsStore::dateValue(const QString &key) const
{
    const QJsonValue v = raw(key);
    if (!v.isObject())
        return std::nullopt;
    const QJsonValue tagged = v.toObject().value(dateTag);
    // A date is kept as an object with the ISO text under the tag; a plain string, or an object
    // without the tag, reads as no date.
    return tagged.isString() ? IsoDate::parse(tagged.toString()) : std::nullopt;
}

void SettingsStore::setBool(const QString &key, bool value) { write(key, value); }
void SettingsStore::setInt(const QString &key, qint64 value) { write(key, value); }
void SettingsStore::setString(const QString &key, const QString &value) { write(key, value); }
void SettingsStore::setStringList(const QString &key, const QStringList &value) { write(key, QJsonArray::fromStringList(value)); }
void SettingsStore::setDate(const QString &key, const QDateTime &value) { write(key, QJsonObject{{dateTag, IsoDate::format(value)}}); }
void SettingsStore::setRaw(const QString &key, const QJsonValue &value) { write(key, value); }
void SettingsStore::remove(const QString &key) { write(key, QJsonValue(QJsonValue::Undefined)); }

void SettingsStore::setBoolList(const QString &key, const QList<bool> &value)
{
    QJsonArray a;
    for (bool b : value)
        a.append(b);
    write(key, a);
}

bool SettingsStore::contains(const QString &key) const
{
    QMutexLocker locker(&m_lock);
    return m_values.contains(key);
}

QStringList SettingsStore::keys() const
{
    QMutexLocker locker(&m_lock);
    return m_values.keys();
}
