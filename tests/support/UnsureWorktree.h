#pragma once

#include "GitFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

/// Worktrees whose state git gets wrong, or cannot give, unless it is asked with care: the
/// repository "repo" in a scratch home and its linked worktree "wt", made as `how` names.
///
/// - "unwalkable": detached, with two commits of its own, the first of them missing from the
///   object store; git's status still answers, a walk of the history fails.
/// - "git-dir": detached with a commit of its own, while GIT_DIR (set by `UnsureWorktree::Env`)
///   names the repository's own ".git", as for whatever a hook of it runs.
/// - "work-tree": merged, with a changed file, while GIT_WORK_TREE names the clean main folder.
/// - "ignore-stat": merged, a tracked file edited after a checkout made under core.ignoreStat.
/// - "assume-unchanged", "assume-unchanged-v4", "assume-unchanged-split": merged, an edited file
///   marked assume-unchanged by hand, in an index of version 3, of version 4, and split.
/// - "skip-worktree": merged, an edited file marked skip-worktree and still there.
/// - "sparse": merged, a sparse checkout of "dir": "out/out.txt" is absent, not hidden.
/// - "latin-1": merged, an untracked file named in Latin-1 while the user's own configuration
///   (HOME's .gitconfig) sets core.quotePath=false.
/// - "submodule-folder": merged, the repository holds a submodule "lib" that the worktree has not
///   checked out (as `git worktree add` leaves it), and a file was put into its empty folder.
/// - "submodule-edited": merged, the submodule checked out in the worktree and a file of it edited.
/// - "ignore-case": merged, the repository carries core.ignoreCase=true (made on a case-insensitive
///   disk), and an untracked "README.md" lies beside the tracked "readme.md".
/// - "own-ref": merged and clean, while a commit made in it is held only by its own ref
///   "refs/worktree/keep" (its branch was moved back to main).
/// - "link": merged and clean, moved to ".moved/wt" with a link left in its place.
namespace UnsureWorktree {

/// A variable of this process for as long as it lives.
class Env
{
public:
    Env(const char *name, const QByteArray &value) : m_name(name) { qputenv(name, value); }
    ~Env() { qunsetenv(m_name); }
    Env(const Env &) = delete;
    Env &operator=(const Env &) = delete;

private:
    const char *m_name;
};

inline std::string latin1File(const TempHome &home)
{
    return QFile::encodeName(home(QStringLiteral("wt"))).toStdString() + "/caf\xe9.txt";
}

inline bool plant(TempHome &home, GitFixture &git, const QString &how)
{
    using namespace Qt::Literals::StringLiterals;
    git.init(u"repo"_s);
    git.commit(u"repo"_s, u"a.txt"_s);
    home.write(u"repo/dir/in.txt"_s, "in");
    git.commit(u"repo"_s, u"dir/in.txt"_s, 1700000010);
    home.write(u"repo/out/out.txt"_s, "out");
    git.commit(u"repo"_s, u"out/out.txt"_s, 1700000020);
    if (how.startsWith(u"submodule"_s)) {
        git.init(u".lib"_s);
        git.commit(u".lib"_s, u"l.txt"_s);
        git(u"repo"_s, {u"-c"_s, u"protocol.file.allow=always"_s, u"submodule"_s, u"add"_s, u"-q"_s, home(u".lib"_s), u"lib"_s});
        git(u"repo"_s, {u"commit"_s, u"-q"_s, u"-m"_s, u"lib"_s});
    }
    if (how == u"ignore-case"_s) {
        git.commit(u"repo"_s, u"readme.md"_s, 1700000030);
        git(u"repo"_s, {u"config"_s, u"core.ignoreCase"_s, u"true"_s});
    }
    const QString wt = home(u"wt"_s);
    const bool detached = how == u"unwalkable"_s || how == u"git-dir"_s;
    if (how == u"ignore-stat"_s)
        git(u"repo"_s, {u"config"_s, u"core.ignoreStat"_s, u"true"_s});
    if (detached)
        git(u"repo"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"--detach"_s, wt});
    else
        git(u"repo"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"topic"_s, wt});
    bool ok = true;
    if (how == u"unwalkable"_s) {
        const QString own = git.commit(u"wt"_s, u"b.txt"_s, 1700000100);
        git.commit(u"wt"_s, u"c.txt"_s, 1700000200);
        ok = QFile::remove(home(u"repo/.git/objects/"_s + own.left(2) + u'/' + own.mid(2)));
    } else if (how == u"git-dir"_s) {
        git.commit(u"wt"_s, u"b.txt"_s, 1700000100);
    } else if (how == u"work-tree"_s || how == u"ignore-stat"_s) {
        home.write(u"wt/a.txt"_s, "edited, not committed");
    } else if (how.startsWith(u"assume-unchanged"_s) || how == u"skip-worktree"_s) {
        if (how == u"assume-unchanged-v4"_s)
            git(u"wt"_s, {u"update-index"_s, u"--index-version"_s, u"4"_s});
        if (how == u"assume-unchanged-split"_s)
            git(u"wt"_s, {u"update-index"_s, u"--split-index"_s});
        git(u"wt"_s, {u"update-index"_s, how == u"skip-worktree"_s ? u"--skip-worktree"_s : u"--assume-unchanged"_s, u"a.txt"_s});
        home.write(u"wt/a.txt"_s, "edited, not committed");
    } else if (how == u"sparse"_s) {
        git(u"wt"_s, {u"sparse-checkout"_s, u"set"_s, u"dir"_s});
        ok = !QFile::exists(home(u"wt/out/out.txt"_s));
    } else if (how == u"latin-1"_s) {
        home.write(u".gitconfig"_s, "[core]\n\tquotePath = false\n");
        std::ofstream(latin1File(home)) << "untracked";
    } else if (how == u"submodule-folder"_s) {
        ok = QDir(home(u"wt/lib"_s)).isEmpty();
        home.write(u"wt/lib/notes.txt"_s, "put here by hand");
    } else if (how == u"submodule-edited"_s) {
        git(u"wt"_s, {u"-c"_s, u"protocol.file.allow=always"_s, u"submodule"_s, u"update"_s, u"--init"_s, u"-q"_s});
        home.write(u"wt/lib/l.txt"_s, "edited in the submodule");
    } else if (how == u"ignore-case"_s) {
        home.write(u"wt/README.md"_s, "untracked, its name differs in case only");
    } else if (how == u"own-ref"_s) {
        git.commit(u"wt"_s, u"b.txt"_s, 1700000100);
        git(u"wt"_s, {u"update-ref"_s, u"refs/worktree/keep"_s, u"HEAD"_s});
        git(u"wt"_s, {u"reset"_s, u"-q"_s, u"--hard"_s, u"main"_s});
    } else if (how == u"link"_s) {
        ok = QDir().mkpath(home(u".moved"_s)) && QDir().rename(wt, home(u".moved/wt"_s))
            && QFile::link(home(u".moved/wt"_s), wt);
    }
    return git.ok() && ok;
}

/// Removes what QTemporaryDir cannot: a name that is not UTF-8.
inline void clear(const TempHome &home)
{
    std::error_code ignored;
    std::filesystem::remove(latin1File(home), ignored);
}

/// The variable `how` sets while git is asked (none for most): GIT_DIR or GIT_WORK_TREE, as the
/// shell that started Tidra may have it.
inline std::unique_ptr<Env> steer(const TempHome &home, const QString &how)
{
    using namespace Qt::Literals::StringLiterals;
    if (how == u"git-dir"_s)
        return std::make_unique<Env>("GIT_DIR", home(u"repo/.git"_s).toUtf8());
    if (how == u"work-tree"_s)
        return std::make_unique<Env>("GIT_WORK_TREE", home(u"repo"_s).toUtf8());
    return nullptr;
}

}
