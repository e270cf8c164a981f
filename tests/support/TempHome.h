#pragma once

#include "engine/SettingsStore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

/// A scratch home for one test, on top of the program's sealed home (TestSeal): HOME, XDG_* and
/// the settings store point into it while it lives. Restores the environment, the store before it
/// and the tool overrides when it goes.
class TempHome
{
public:
    /// `tree` entries: "a/b/" a folder, "a/b" an empty file, "a/b=N" a file of N allocated
    /// bytes (fallocate), "l -> target" a symbolic link.
    explicit TempHome(const QStringList &tree = {});
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    QString path() const { return m_dir.path(); }
    QString operator()(const QString &relative) const { return m_dir.path() + u'/' + relative; }

    void make(const QStringList &tree) const;
    /// Writes `text` into the file, making folders on the way.
    void write(const QString &relative, const QByteArray &text) const;
    /// A file of exactly `bytes` allocated bytes.
    void allocate(const QString &relative, qint64 bytes) const;
    /// Sets access and modification times of a file or folder.
    void touch(const QString &relative, const QDateTime &when) const;
    /// The settings store the test runs against (also installed as Prefs::defaults()).
    SettingsStore &settings() { return *m_settings; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    QList<QPair<QByteArray, QByteArray>> m_saved;
};

/// Runs a program and gives its exit status (-1 when it could not start); for test set-up only.
int runTool(const QString &program, const QStringList &args, const QString &cwd = {}, QString *out = nullptr);

/// Makes `tool` (a default path such as "/usr/bin/xcrun") run `script` for this process: the script
/// is written to a file in `dir` with a shebang line added, and made executable.
QString fakeTool(const QString &dir, const QString &tool, const QByteArray &script);
