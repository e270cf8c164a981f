#pragma once

#include "engine/SettingsStore.h"

#include <QHash>
#include <QObject>

/// Announces changed settings. Lives on the GUI thread: a write from any thread reaches its
/// observers there, after the value is stored.
class SettingsChanges final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    /// `key` was written or removed; an empty key means every key may have changed (the store
    /// itself was replaced).
    void changed(const QString &key);
};

/// Every setting of the application, each key spelled once with its type and default beside it.
/// Reads and writes go to the store `Prefs::defaults()` holds, which the self-checks replace, and
/// each write is announced through `Prefs::changes()`.
namespace Prefs {

/// A flag or a whole number with its default.
template <typename T>
struct Key {
    const char16_t *name;
    T fallback;
    QString key() const { return QString::fromUtf16(name); }
};
/// A text with its default.
struct TextKey {
    const char16_t *name;
    const char16_t *fallback;
    QString key() const { return QString::fromUtf16(name); }
};
/// A list of texts, empty while unset.
struct ListKey {
    const char16_t *name;
    QString key() const { return QString::fromUtf16(name); }
};
/// A moment, absent while unset.
struct DateKey {
    const char16_t *name;
    QString key() const { return QString::fromUtf16(name); }
};
/// One list of flags per member, each under the prefix followed by the member's name.
struct FlagsFamily {
    const char16_t *prefix;
    QString key(const QString &member) const { return QString::fromUtf16(prefix) + member; }
};

inline constexpr Key<bool> lowDiskAlert{u"tidra.lowDiskAlert", false};
inline constexpr Key<qint64> lowDiskGB{u"tidra.lowDiskGB", 50};
inline constexpr Key<qint64> scanEveryDays{u"tidra.scanEveryDays", 0};
inline constexpr Key<bool> checkUpdates{u"tidra.checkUpdates", true};
inline constexpr Key<bool> trashFirst{u"tidra.trashFirst", false};
inline constexpr DateKey lastUpdateCheck{u"tidra.lastUpdateCheck"};
inline constexpr DateKey lastAutoScan{u"tidra.lastAutoScan"};
inline constexpr DateKey lastLowDiskNotice{u"tidra.lastLowDiskNotice"};
inline constexpr ListKey exclusions{u"tidra.exclusions"};
/// The interface language, "ms" or "en".
inline constexpr TextKey language{u"mirelo.lang", u"ms"};
/// Where the code host lives: a host name ("api.github.com") or a base address with scheme and
/// port ("http://127.0.0.1:8080"), so tests can point the update check at a local server.
inline constexpr TextKey updateAPIHost{u"tidra.updateAPIHost", u"api.github.com"};
inline constexpr TextKey updateWebHost{u"tidra.updateWebHost", u"github.com"};
inline constexpr TextKey updateFilesHost{u"tidra.updateFilesHost", u"githubusercontent.com"};
/// The five flags of each app's release checklist, by app folder.
inline constexpr FlagsFamily checklist{u"tidra.checklist."};

/// The store in use; the standard store until `setDefaults` replaces it.
SettingsStore &defaults();
/// Replaces the store (nullptr puts the standard one back). The caller keeps ownership.
void setDefaults(SettingsStore *store);
/// Where changes are announced.
SettingsChanges &changes();

// A stored value of another type reads as the default (as nothing for dates and families).
bool get(const Key<bool> &k);
qint64 get(const Key<qint64> &k);
QString get(const TextKey &k);
QStringList get(const ListKey &k);
std::optional<QDateTime> get(const DateKey &k);
std::optional<QList<bool>> get(const FlagsFamily &f, const QString &member);
/// Every member of the family whose value is a list of flags.
QHash<QString, QList<bool>> members(const FlagsFamily &f);

void set(const Key<bool> &k, bool v);
void set(const Key<qint64> &k, qint64 v);
void set(const TextKey &k, const QString &v);
void set(const ListKey &k, const QStringList &v);
void set(const DateKey &k, const QDateTime &v);
void set(const FlagsFamily &f, const QString &member, const QList<bool> &v);
void remove(const FlagsFamily &f, const QString &member);

}
