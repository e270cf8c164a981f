#pragma once

#include "engine/CleanItem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class SettingsStore;

/// What the three self-check modes share: their output, their scratch surroundings and the small
/// steps their fixtures are made of. The modes run on the GUI thread of a QCoreApplication.
namespace SelfCheck {

/// Writes `line` and a line feed to standard output at once, so a hanging step shows where.
void print(const QString &line);

/// The check lines and the verdict of one run.
class Checks final
{
public:
    /// Prints "PASS <name>" or "FAIL <name>"; one failure decides the verdict.
    void check(const QString &name, bool ok);
    bool passed() const { return m_passed; }
    /// Prints "SEMUA LULUS" or "ADA YANG GAGAL" and gives the exit status (0, or 1 after a failure).
    int verdict() const;

private:
    bool m_passed = true;
};

/// The scratch surroundings of one run. Made: a folder in the temporary folder named `prefix`
/// followed by a new upper-case UUID, and in it "support", where every file of the engine goes
/// (the support-folder override); a throw-away settings store in place of the user's; an emptied
/// size cache; the path guard opened for the folder; a time limit for every tool run that sets
/// none; git's repository variables out of the environment (a run started from a git hook must
/// not reach the hook's repository); the interface language Malay for the run. `finish()` puts
/// all of it back and removes the folder; the destructor does so when nothing did.
class Scratch final
{
public:
    explicit Scratch(const QString &prefix);
    ~Scratch();
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;

    const QString &root() const { return m_root; }
    /// root() + "/" + `relative`.
    QString operator()(const QString &relative) const { return m_root + u'/' + relative; }
    /// The throw-away settings store in force.
    SettingsStore &settings() { return *m_store; }

    /// Once: the settings store back to the user's own, the override cleared, the size cache
    /// emptied, the guard and the time limit back, the environment restored, the folder removed.
    void finish();

private:
    QString m_root;
    QString m_storeFile;
    std::unique_ptr<SettingsStore> m_store;
    QList<QPair<QByteArray, QByteArray>> m_gitEnvironment;   // name, value (null: unset)
    bool m_finished = false;
};

/// Seconds every tool run of a self-check may take when its caller sets no limit.
inline constexpr double toolLimit = 30;

/// Turns the event loop for `ms` milliseconds (background work publishes through it).
void pump(int ms);

/// Runs "/usr/bin/git" (through the tool seam) for a fixture: no working folder, error output
/// discarded, at most `toolLimit` seconds; gives its exit status (-1 when it did not start).
int git(const QStringList &args);
/// Makes the repository `repo` on branch "main" with one commit "init" holding "x.txt" (the
/// single character x). The identity is given on the command line only (and no signing), so no
/// git configuration is needed; failures show only in the checks that follow.
void newRepo(const QString &repo);

/// Writes `bytes` into the file `path`; false when it could not.
bool writeFile(const QString &path, const QByteArray &bytes);
/// True when something (a link too) is at `path`.
bool exists(const QString &path);
/// Removes `path` and what is in it, never following a link; errors ignored.
void removeAll(const QString &path);

/// A clean-up item for a check: a new id, the name, path and action, an empty detail, size 0,
/// safe, selected, no kind and no dates.
CleanItem item(const QString &name, const QString &path, const CleanAction &action);

/// A new UUID in its standard upper-case form, without braces.
QString newUuid();

}
