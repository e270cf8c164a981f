#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

/// A typed key-value store kept as one JSON document, written atomically on every change.
/// Keys are kept exactly as written ("/" included) and every value keeps its type, which
/// plain QSettings on Linux does not do. Safe to use from any thread.
class SettingsStore final
{
public:
    /// A store backed by `file`; an empty path keeps it in memory only. A file that exists but
    /// does not read as a JSON object starts the store empty and is kept: the first write moves it
    /// aside (Store::keepAside) before writing, and while it cannot be moved nothing is written.
    explicit SettingsStore(QString file = {});

    /// The user's standard store: <config folder>/Tidra/settings.json (XDG_CONFIG_HOME, or
    /// ~/Library/Preferences on macOS), made on first use for the current home.
    static SettingsStore &standard();

    std::optional<bool> boolValue(const QString &key) const;
    std::optional<qint64> intValue(const QString &key) const;
    std::optional<QString> stringValue(const QString &key) const;
    std::optional<QStringList> stringListValue(const QString &key) const;
    std::optional<QDateTime> dateValue(const QString &key) const;
    std::optional<QList<bool>> boolListValue(const QString &key) const;

    void setBool(const QString &key, bool value);
    void setInt(const QString &key, qint64 value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    void setDate(const QString &key, const QDateTime &value);
    void setBoolList(const QString &key, const QList<bool> &value);
    /// Stores a raw JSON value (tests use it to plant values of the wrong type).
    void setRaw(const QString &key, const QJsonValue &value);
    void remove(const QString &key);
    bool contains(const QString &key) const;
    QStringList keys() const;

    QString file() const { return m_file; }

    /// When the file did not read as a JSON object as the store was made (this run starts without
    /// the user's settings, the never-touch list included): the file that holds it now, set aside
    /// by the first write or by keepAsideNow, else still `file()`. Nothing when it read well or
    /// there was none.
    std::optional<QString> unreadableFile() const;
    /// Sets an unreadable file aside at once instead of at the first write, so that the user can
    /// be told where it went.
    void keepAsideNow();

private:
    QJsonValue raw(const QString &key) const;
    void write(const QString &key, const QJsonValue &value);
    /// Moves the unreadable file aside, with m_lock held; false when it is still in the way.
    bool setAsideLocked();

    QString m_file;
    mutable QMutex m_lock;
    QJsonObject m_values;
    bool m_unreadable = false;   // the file holds something the store could not read
    bool m_startedUnreadable = false;
    std::optional<QString> m_setAside;   // where the unreadable file went
};
