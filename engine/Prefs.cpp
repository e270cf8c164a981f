/*
 * Reads and writes typed settings through a replaceable store, announcing each write on one change
 * object that lives on the GUI thread. Setters store the value first, then announce its key;
 * swapping the store announces an empty key.
 */
#include "engine/Prefs.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace Prefs {

namespace {
// Null means the standard store; it is atomic so that setDefaults and readers on other threads
// always see a whole pointer.
std::atomic<SettingsStore *> s_store{nullptr};

void announce(const QString &key)
{
    SettingsChanges &target = changes();
    // On the object's own thread the signal is emitted at once; from elsewhere it is queued with a
    // copy of the key, so observers run on the GUI thread.
    if (QThread::currentThread() == target.thread()) {
        emit target.changed(key);
        return;
    }
    QMetaObject::invokeMethod(&target, [&target, key] { emit target.changed(key); }, Qt::QueuedConnection);
}
}

SettingsStore &defaults()
{
    SettingsStore *store = s_store.load();
    return store ? *store : SettingsStore::standard();
}

void setDefaults(SettingsStore *store)
{
    // Only a real change of store is announced: setting the same pointer twice stays silent.
    if (s_store.exchange(store) != store)
        announce(QString());
}

SettingsChanges &changes()
{
    // Made once, thread-safely, and never deleted, so the returned reference stays valid for the
    // whole run.
    static SettingsChanges *object = [] {
        auto *made = new SettingsChanges;
        // Observers are views and the monitor: they hear of changes on the GUI thread.
        if (QCoreApplication *app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return *object;
}

bool get(const Key<bool> &k) { return defaults().boolValue(k.key()).value_or(k.fallback); }
qint64 get(const Key<qint64> &k) { return defaults().intValue(k.key()).value_or(k.fallback); }
QString get(const TextKey &k) { return defaults().stringValue(k.key()).value_or(QString::fromUtf16(k.fallback)); }
QStringList get(const ListKey &k) { return defaults().stringListValue(k.key()).value_or(QStringList()); }
std::optional<QDateTime> get(const DateKey &k) { return defaults().dateValue(k.key()); }

std::optional<QList<bool>> get(const FlagsFamily &f, const QString &member)
{
    return defaults().boolListValue(f.key(member));
}

QHash<QString, QList<bool>> members(const FlagsFamily &f)
{
    const SettingsStore &store = defaults();
    const QString prefix = QString::fromUtf16(f.prefix);
    QHash<QString, QList<bool>> out;
    for (const QString &key : store.keys()) {
        if (!key.startsWith(prefix))
            continue;
        // Values of another type under the prefix are skipped; each member name is the key minus
        // the prefix, so "tidra.checklist.app" yields "app".
        if (const std::optional<QList<bool>> flags = store.boolListValue(key))
            out.insert(key.mid(prefix.size()), *flags);
    }
    return out;
}

void set(const Key<bool> &k, bool v) { defaults().setBool(k.key(), v); announce(k.key()); }
void set(const Key<qint64> &k, qint64 v) { defaults().setInt(k.key(), v); announce(k.key()); }
void set(const TextKey &k, const QString &v) { defaults().setString(k.key(), v); announce(k.key()); }
void set(const ListKey &k, const QStringList &v) { defaults().setStringList(k.key(), v); announce(k.key()); }
void set(const DateKey &k, const QDateTime &v) { defaults().setDate(k.key(), v); announce(k.key()); }

void set(const FlagsFamily &f, const QString &member, const QList<bool> &v)
{
    defaults().setBoolList(f.key(member), v);
    announce(f.key(member));
}

void remove(const FlagsFamily &f, const QString &member)
{
    defaults().remove(f.key(member));
    announce(f.key(member));
}

}
