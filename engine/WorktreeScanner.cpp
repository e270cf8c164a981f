#include "engine/Scanner.h"

#include "engine/Parallel.h"
#include "engine/Git.h"
#include "engine/Shell.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>

using namespace Qt::Literals::StringLiterals;

namespace Scanner {

namespace {

constexpr double worktreeSizeMaxAge = 21600;   // six hours, whatever the scan's own age


bool isDir(const QString &path)
{
    return QFileInfo(path).isDir();
}

// git's linked worktrees, written as the home folder is spelled (so a folder that holds one is
// recognised, and locked, by every other category), then the agent folders not yet among them.
QList<Git::LinkedWorktree> worktreesOf(const ScanRun &run, const QString &repo)
{
    QList<Git::LinkedWorktree> found = Git::worktreeList(repo, run.stopFlag());
    QStringList paths;
    for (const Git::LinkedWorktree &wt : std::as_const(found))
        paths.append(wt.path);
    const QString agents = repo + u"/.claude/worktrees"_s;
    for (const QString &name : children(agents)) {
        const QString path = agents + u'/' + name;
        if (!name.startsWith(u'.') && isDir(path) && !paths.contains(path))
            found.append({path, std::nullopt});
    }
    return found;
}


CleanItem itemFor(const ScanRun &run, const QString &repo, const Git::LinkedWorktree &listed,
                  const std::optional<QString> &branch, qint64 size)
{
    const QString &worktree = listed.path;
    const std::atomic<bool> *stop = run.stopFlag();
    const Shell::Result head = Git::run(worktree, {u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s}, stop);
    const bool valid = head.status == 0 && QFileInfo::exists(worktree + u"/.git"_s);
    const QString branchText = head.out.trimmed();

    const QString status = Git::run(worktree, {u"status"_s, u"--porcelain"_s}, stop).out;
    const int uncommitted = int(status.split(u'\n', Qt::SkipEmptyParts).size());

    bool merged = false;
    qint64 unpushed = 0;
    if (valid) {
        if (branch && Git::run(worktree, {u"merge-base"_s, u"--is-ancestor"_s, u"HEAD"_s, *branch}, stop).status == 0)
            merged = true;
        else
            unpushed = Git::unpushedCount(worktree, branchText == u"HEAD"_s, stop);
    }

    QString text;
    Safety safety = Safety::Locked;
    if (!valid) {
        text = u"Bukan worktree git yang sah"_s;
    } else if (uncommitted > 0) {
        text = QString::number(uncommitted) + u" fail belum commit"_s;
    } else if (unpushed > 0) {
        text = QString::number(unpushed) + u" commit belum push"_s;
    } else if (listed.locked) {
        // git refuses to remove it, so it is never offered, however settled it is.
        text = listed.locked->isEmpty() ? u"Dikunci oleh git"_s : u"Dikunci oleh git: "_s + *listed.locked;
    } else if (merged) {
        text = u"Dah merge, bersih"_s;
        safety = Safety::Safe;
    } else {
        text = u"Belum merge, bersih"_s;
        safety = Safety::Review;
    }

    const QString sep = u" \u00B7 "_s;
    CleanItem item;
    item.name = worktree.section(u'/', -1);
    item.path = worktree;
    item.detail = repo.section(u'/', -1) + sep + (branchText == u"HEAD"_s ? u"detached"_s : branchText) + sep + text;
    item.size = size;
    item.safety = safety;
    item.action = CleanAction::worktree(repo);
    item.selected = false;
    return item;
}

}

QList<CleanItem> worktrees(const ScanRun &run)
{
    const QString h = home();

    QStringList repos;
    for (const QString &name : children(h)) {
        if (name.startsWith(u'.') || skipTop().contains(name))
            continue;
        const QString repo = h + u'/' + name;
        if (isDir(repo + u"/.git"_s))
            repos.append(repo);
    }

    struct Found {
        QString repo;
        Git::LinkedWorktree worktree;
    };
    QList<Found> found;
    QMutex foundLock;
    Parallel::forEach(repos.size(), [&](qsizetype i) {
        const QString &repo = repos.at(i);
        if (run.stopped())
            return;
        const QList<Git::LinkedWorktree> worktrees = worktreesOf(run, repo);
        QMutexLocker locker(&foundLock);
        for (const Git::LinkedWorktree &wt : worktrees)
            found.append({repo, wt});
    });
    if (found.isEmpty())
        return {};

    QHash<QString, std::optional<QString>> branches;
    QStringList paths;
    for (const Found &f : std::as_const(found)) {
        if (!branches.contains(f.repo))
            branches.insert(f.repo, Git::defaultBranch(f.repo, run.stopFlag()));
        paths.append(f.worktree.path);
    }
    const SizeMap sized = run.cachedSizes(paths, worktreeSizeMaxAge);

    QList<CleanItem> items;
    QMutex itemsLock;
    Parallel::forEach(found.size(), [&](qsizetype i) {
        if (run.stopped())
            return;
        const Found &f = found.at(i);
        CleanItem item = itemFor(run, f.repo, f.worktree, branches.value(f.repo), sized.value(f.worktree.path, 0));
        QMutexLocker locker(&itemsLock);
        items.append(std::move(item));
    });
    return items;
}

}
