#include "engine/Prefs.h"

#include <atomic>

namespace Prefs {

namespace {
std::atomic<SettingsStore *> s_store{nullptr};
}

SettingsStore &defaults()
{
    SettingsStore *store = s_store.load();
    return store ? *store : SettingsStore::standard();
}

void setDefaults(SettingsStore *store)
{
    s_store.store(store);
}

bool boolValue(const QString &key, bool fallback)
{
    return defaults().boolValue(key).value_or(fallback);
}

qint64 intValue(const QString &key, qint64 fallback)
{
    return defaults().intValue(key).value_or(fallback);
}

std::optional<QDateTime> date(const QString &key)
{
    return defaults().dateValue(key);
}

}
