#pragma once

#include "engine/SettingsStore.h"

/// Typed settings of the application, each key spelled once with its default beside it.
/// Reads and writes go to the store `Prefs::defaults()` holds, which the self-checks replace.
namespace Prefs {

template <typename T>
struct Key {
    const char16_t *name;
    T fallback;
    QString key() const { return QString::fromUtf16(name); }
};

inline constexpr Key<bool> lowDiskAlert{u"tidra.lowDiskAlert", false};
inline constexpr Key<qint64> lowDiskGB{u"tidra.lowDiskGB", 50};
inline constexpr Key<qint64> scanEveryDays{u"tidra.scanEveryDays", 0};
inline constexpr Key<bool> checkUpdates{u"tidra.checkUpdates", true};
inline constexpr Key<bool> trashFirst{u"tidra.trashFirst", false};
inline constexpr const char16_t *lastUpdateCheck = u"tidra.lastUpdateCheck";
inline constexpr const char16_t *lastAutoScan = u"tidra.lastAutoScan";
inline constexpr const char16_t *lastLowDiskNotice = u"tidra.lastLowDiskNotice";
inline constexpr const char16_t *exclusions = u"tidra.exclusions";

/// The store in use; the standard store until `setDefaults` replaces it.
SettingsStore &defaults();
/// Replaces the store (nullptr puts the standard one back). The caller keeps ownership.
void setDefaults(SettingsStore *store);

bool boolValue(const QString &key, bool fallback);
qint64 intValue(const QString &key, qint64 fallback);
std::optional<QDateTime> date(const QString &key);

inline bool get(const Key<bool> &k) { return boolValue(k.key(), k.fallback); }
inline qint64 get(const Key<qint64> &k) { return intValue(k.key(), k.fallback); }
inline void set(const Key<bool> &k, bool v) { defaults().setBool(k.key(), v); }
inline void set(const Key<qint64> &k, qint64 v) { defaults().setInt(k.key(), v); }
inline std::optional<QDateTime> date(const char16_t *key) { return date(QString::fromUtf16(key)); }
inline void setDate(const char16_t *key, const QDateTime &v) { defaults().setDate(QString::fromUtf16(key), v); }

}
