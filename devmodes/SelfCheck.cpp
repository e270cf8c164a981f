/*
 * Shared helpers for the self-test modes: printed lines, the pass/fail tally, a scratch
 * environment that redirects global state for one run, and small file, git and event-loop tools.
 * Scratch's constructor points the settings defaults, the support folder, the size cache, the path
 * guard, the shell timeout, the git variables and the language at the run. finish undoes each of
 * these, so checks belong between the two. File and git helpers report trouble only through their
 * return values.
 */
#include "devmodes/SelfCheck.h"

#include "engine/AppSupport.h"
#include "engine/Lang.h"
#include "engine/PathGuard.h"
#include "engine/Prefs.h"
#include "engine/SettingsStore.h"
#include "engine/Shell.h"
#include "engine/SizeCache.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QUuid>

#include <cstdio>
#include <filesystem>
#include <system_error>

using namespace Qt::Literals::StringLiterals;
namespace fs = std::filesystem;

namespace SelfCheck {

namespace {

// The variables that point git at a repository whatever "-C" says; a git hook runs with some
// of them set to the user's repository.
const char *const s_gitVariables[] = {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY",
                                      "GIT_ALTERNATE_OBJECT_DIRECTORIES", "GIT_COMMON_DIR"};

// Encoded with Qt's file-name encoding, so std::filesystem sees the same bytes Qt would use.
fs::path native(const QString &path) { return fs::path(QFile::encodeName(path).toStdString()); }

}

void print(const QString &line)
{
    // Written to stdout in UTF-8 and flushed per line, so each line reaches a pipe at once.
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void Checks::check(const QString &name, bool ok)
{
    // A single FAIL keeps m_passed false for the rest of the run.
    print((ok ? u"PASS "_s : u"FAIL "_s) + name);
    if (!ok)
        m_passed = false;
}

int Checks::verdict() const
{
    print(m_passed ? u"SEMUA LULUS"_s : u"ADA YANG GAGAL"_s);
    return m_passed ? 0 : 1;
}

Scratch::Scratch(const QString &prefix)
{
    // QDir::tempPath() has no trailing separator; the name follows it directly.
    m_root = QDir::tempPath() + u'/' + prefix + newUuid();
    // A fresh UUID per run keeps concurrent runs in separate folders.
    QDir().mkpath(m_root + u"/support"_s);
    m_storeFile = m_root + u"/app.tidra.test."_s + newUuid() + u".json"_s;
    m_store = std::make_unique<SettingsStore>(m_storeFile);

    Prefs::setDefaults(m_store.get());
    AppSupport::setOverride(m_root + u"/support"_s);
    SizeCache::reset();
    PathGuard::setScratchFolder(m_root);
    Shell::setDefaultTimeout(toolLimit);
    for (const char *name : s_gitVariables) {
        // Each value is saved before it is unset; qgetenv gives a null array for an unset
        // variable, so finish puts back only those that were set.
        m_gitEnvironment.append({name, qgetenv(name)});
        qunsetenv(name);
    }
    Lang::shared().setCodeForRun(u"ms"_s);
}

Scratch::~Scratch()
{
    finish();
}

void Scratch::finish()
{
    // Explicit calls and the destructor both come here, and only the first does anything.
    if (m_finished)
        return;
    m_finished = true;
    QFile::remove(m_storeFile);
    Prefs::setDefaults(nullptr);
    // Saved into the scratch support folder, which goes below; the next use reads the user's file.
    SizeCache::reset();
    AppSupport::setOverride(std::nullopt);
    PathGuard::setScratchFolder(std::nullopt);
    Shell::setDefaultTimeout(0);
    for (const auto &[name, value] : m_gitEnvironment)
        if (!value.isNull())
            qputenv(name.constData(), value);
    removeAll(m_root);
}

void pump(int ms)
{
    // A nested event loop for ms milliseconds, so queued signals and timers run meanwhile.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int git(const QStringList &args)
{
    // Only the exit status is returned.
    return Shell::run(u"/usr/bin/git"_s, args, false, std::nullopt, toolLimit).status;
}

void newRepo(const QString &repo)
{
    QDir().mkpath(repo);
    git({u"-C"_s, repo, u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
    writeFile(repo + u"/x.txt"_s, "x");
    git({u"-C"_s, repo, u"add"_s, u"."_s});
    // The identity and signing are set for this one command, so the commit does not depend on the
    // user's git configuration.
    git({u"-C"_s, repo, u"-c"_s, u"user.name=t"_s, u"-c"_s, u"user.email=t@t.t"_s, u"-c"_s, u"commit.gpgsign=false"_s,
         u"commit"_s, u"-q"_s, u"-m"_s, u"init"_s});
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opened, its old content was truncated, and every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool exists(const QString &path)
{
    std::error_code ec;
    // symlink_status counts a dangling link as existing; an error counts as absent.
    return fs::exists(fs::symlink_status(native(path), ec));
}

void removeAll(const QString &path)
{
    std::error_code ec;
    // Errors are ignored, so a missing path is not an error.
    fs::remove_all(native(path), ec);
}

CleanItem item(const QString &name, const QString &path, const CleanAction &action)
{
    CleanItem made;
    made.name = name;
    made.path = path;
    // Every made item is marked Safe and selected, so it joins a clean request.
    made.safety = Safety::Safe;
    made.action = action;
    made.selected = true;
    return made;
}

QString newUuid()
{
    // Upper case, with no braces.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

}
