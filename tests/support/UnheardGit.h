#pragma once

#include "GitFixture.h"

#include "engine/Shell.h"

#include <QFile>

/// git that gives no answer where an answer decides what is safe: killed by a signal (its status
/// is then the signal's number, SIGHUP's being the 1 that git itself gives for "nothing found"),
/// or speaking bytes that are not UTF-8.
namespace UnheardGit {

/// From now on, the git that Tidra runs ends itself with SIGHUP whenever its arguments hold one of
/// `patterns` (" rev-parse --verify --quiet main "), and is the real git otherwise.
inline void killWhen(const TempHome &home, const QStringList &patterns)
{
    using namespace Qt::Literals::StringLiterals;
    QByteArray cases;
    for (const QString &pattern : patterns)
        cases += (cases.isEmpty() ? "" : "|") + ("*\"" + pattern.toUtf8() + "\"*");
    fakeTool(home(u"bin"_s), u"/usr/bin/git"_s,
             "case \" $* \" in\n" + cases + ") kill -HUP $$ ;;\nesac\nexec /usr/bin/git \"$@\"\n");
}

/// The repository "proj" whose own configuration names a filter driver for its ".txt" files, and
/// its linked worktree "wt" on branch "feat", merged and clean, whose "a.txt" changed on disk since
/// it was staged as far as its times tell, so that a status hands it to the driver. The driver
/// leaves the file "ran" in the folder this returns; empty when the set-up failed.
inline QString plantFiltered(TempHome &home, GitFixture &git)
{
    using namespace Qt::Literals::StringLiterals;
    const QString marks = home(u"marks"_s);
    const QString driver = fakeTool(home(u"drivers"_s), u"/filter/clean"_s, "touch '" + marks.toUtf8() + "/ran'\ncat\n");
    Shell::setOverride(u"/filter/clean"_s, {});
    git.init(u"proj"_s);
    home.write(u"proj/.gitattributes"_s, "*.txt filter=scrub\n");
    home.write(u"proj/a.txt"_s, "a\n");
    git(u"proj"_s, {u"add"_s, u"-A"_s});
    git(u"proj"_s, {u"commit"_s, u"-q"_s, u"-m"_s, u"first"_s});
    git(u"proj"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"feat"_s, home(u"wt"_s)});
    QFile config(home(u"proj/.git/config"_s));
    const QByteArray filter = "[filter \"scrub\"]\n\tclean = " + driver.toUtf8() + "\n";
    const bool written = config.open(QIODevice::Append) && config.write(filter) == filter.size();
    home.touch(u"wt/a.txt"_s, QDateTime::currentDateTimeUtc().addDays(-1));
    return git.ok() && written && QDir().mkpath(marks) ? marks : QString();
}

/// The repository "proj" with both "main" and "master", master one commit ahead, and its linked
/// worktree "wt" at master's tip: not merged, since "main" is the default branch.
inline bool plantTwoDefaults(TempHome &home, GitFixture &git)
{
    using namespace Qt::Literals::StringLiterals;
    git.init(u"proj"_s);
    git.commit(u"proj"_s, u"a.txt"_s);
    git(u"proj"_s, {u"checkout"_s, u"-q"_s, u"-b"_s, u"master"_s});
    git.commit(u"proj"_s, u"b.txt"_s, 1700000500);
    git(u"proj"_s, {u"checkout"_s, u"-q"_s, u"main"_s});
    git(u"proj"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"x"_s, home(u"wt"_s), u"master"_s});
    return git.ok();
}

/// The repository "proj" with two linked worktrees on branches merged into main and clean: "wt",
/// and "locked", locked by git with a reason written in Latin-1 ("été"), which makes the whole of
/// `git worktree list -z` undecodable as UTF-8.
inline bool plantLatin1Lock(TempHome &home, GitFixture &git)
{
    using namespace Qt::Literals::StringLiterals;
    git.init(u"proj"_s);
    git.commit(u"proj"_s, u"a.txt"_s);
    git(u"proj"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"feat"_s, home(u"wt"_s)});
    git(u"proj"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"held"_s, home(u"locked"_s)});
    QFile lock(home(u"proj/.git/worktrees/locked/locked"_s));
    return git.ok() && lock.open(QIODevice::WriteOnly) && lock.write("\xe9t\xe9") == 3;
}

}
