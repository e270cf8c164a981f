#include "hub/HubScan.h"

#include "engine/Parallel.h"
#include "engine/Paths.h"
#include "engine/Scanner.h"
#include "engine/Git.h"
#include "engine/Shell.h"
#include "hub/HubText.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace HubScan {

namespace {

bool isDir(const QString &path)
{
    return QFileInfo(path).isDir();
}

// A folder to look at: named by git's listing (`fromGit`), or an agent folder taken without asking.
struct Candidate {
    QString repo;
    Git::LinkedWorktree worktree;
    bool fromGit = false;
};

WorktreeInfo inspect(const Candidate &candidate, const Git::DefaultBranch &mainBranch)
{
    const QString &repo = candidate.repo;
    const Git::LinkedWorktree &listed = candidate.worktree;
    const QString &path = listed.path;
    WorktreeInfo w;
    w.repoName = HubText::lastComponent(repo);
    w.repoPath = repo;
    w.path = path;
    w.name = HubText::lastComponent(path);
    w.locked = listed.locked;
    w.link = Git::folderIsLink(path);
    // A record that fails git's own test may name any folder (another repository, "/"): git's
    // answers there would speak of whatever holds it, so nothing is asked.
    if (candidate.fromGit && !listed.valid)
        return w;

    const Shell::Result head = Git::run(path, {u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s});
    w.branch = head.out.trimmed();
    const bool detached = w.branch == u"HEAD"_s;
    if (detached)
        w.branch = u"detached"_s;
    // A plain folder inside a repository still gets answers from the enclosing repository, and a
    // checkout of another repository answers for that one: only git's own test makes a worktree.
    w.valid = listed.valid && head.status == 0;

    const Git::Status status = Git::status(path);
    w.dirty = status.changed;
    // A status git could not give (in time, within bounds, in UTF-8) says nothing of what removing
    // it would lose: such a worktree is never offered. Nor is one whose other answers are missing.
    if (!status.answered())
        w.valid = false;
    if (!w.valid)
        return w;
    const std::optional<Git::Unseen> unseen = Git::unseen(path);
    // Which branch is the default decides what is merged: unknown, it is not guessed.
    const std::optional<bool> ancestor = !mainBranch.answered ? std::nullopt
        : mainBranch.name                                     ? Git::isAncestor(path, *mainBranch.name)
                                                              : std::optional<bool>(false);
    if (!unseen || !ancestor) {
        w.valid = false;
        return w;
    }
    w.hidden = unseen->hidden();
    w.submodule = unseen->submodule;
    w.merged = *ancestor;
    const std::optional<qint64> atRisk = Git::commitsAtRisk(path, status, *unseen, w.merged, detached);
    if (!atRisk) {
        w.valid = false;
        return w;
    }
    w.unpushed = *atRisk;
    const Shell::Result log = Git::run(path, {u"log"_s, u"-1"_s, u"--format=%ct"_s});
    w.lastCommit = HubText::epochDate(log.out.trimmed());
    return w;
}

// --- app projects ---------------------------------------------------------------------------

struct AppSearch {
    QString repo;
    QStringList claimed;     // folders holding an Expo or Flutter app; the native search stays out
    // The repository's linked worktrees: one placed inside the repository holds a checkout of the
    // same apps, which would otherwise be listed twice.
    QStringList worktrees;
    QList<BuildApp> *result = nullptr;
};

bool isClaimed(const AppSearch &search, const QString &folder)
{
    return std::any_of(search.claimed.cbegin(), search.claimed.cend(), [&](const QString &c) {
        return folder == c || folder.startsWith(c + u'/');
    });
}

std::optional<BuildApp> readManifest(const QString &folder, const QString &repo, const QStringList &names)
{
    std::optional<BuildApp> app;
    if (!app && names.contains(u"app.json"_s))
        app = expoJSON(folder, repo);
    if (!app && names.contains(u"app.config.ts"_s))
        app = expoTS(folder, repo, u"app.config.ts"_s);
    if (!app && names.contains(u"app.config.js"_s))
        app = expoTS(folder, repo, u"app.config.js"_s);
    if (!app && names.contains(u"pubspec.yaml"_s))
        app = flutter(folder, repo);
    return app;
}

void walk(AppSearch &search, const QString &folder, int depth)
{
    const QStringList names = Scanner::children(folder);
    if (std::optional<BuildApp> app = readManifest(folder, search.repo, names)) {
        search.result->append(std::move(*app));
        search.claimed.append(folder);
        return;
    }
    if (depth >= 3)
        return;
    for (const QString &name : names) {
        if (name.startsWith(u'.') || skipDirs().contains(name))
            continue;
        const QString child = folder + u'/' + name;
        if (isDir(child) && !search.worktrees.contains(child))
            walk(search, child, depth + 1);
    }
}

void nativeWalk(AppSearch &search, const QString &folder, int depth)
{
    if (isClaimed(search, folder))
        return;
    const QStringList names = Scanner::children(folder);
    const auto project = std::find_if(names.cbegin(), names.cend(), [](const QString &name) {
        return name.endsWith(u".xcodeproj"_s) && !name.contains(u"Pods"_s);
    });
    if (project != names.cend()) {
        // One project per folder: its siblings are neither read nor entered.
        if (std::optional<BuildApp> app = native(folder + u'/' + *project, search.repo))
            search.result->append(std::move(*app));
        return;
    }
    if (depth >= 3)
        return;
    static const QSet<QString> skipped{u"node_modules"_s, u"Pods"_s, u".claude"_s, u"build"_s};
    for (const QString &name : names) {
        if (name.startsWith(u'.') || skipped.contains(name))
            continue;
        const QString child = folder + u'/' + name;
        if (isDir(child) && !search.worktrees.contains(child))
            nativeWalk(search, child, depth + 1);
    }
}

std::optional<QString> webAddress(const QString &remote)
{
    QString url = remote;
    const QString sshPrefix = u"git@github.com:"_s;
    if (url.startsWith(sshPrefix))
        url = u"https://github.com/"_s + url.mid(sshPrefix.size());
    if (url.endsWith(u".git"_s))
        url.chop(4);
    if (!url.startsWith(u"http"_s))
        return std::nullopt;
    return url;
}

void addGitFacts(BuildApp &app)
{
    // A detached head stays "HEAD" here; the builds page shows it as git says it.
    app.branch = Git::run(app.repoPath, {u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s}).out.trimmed();
    const Shell::Result log = Git::run(app.dir, {u"log"_s, u"-1"_s, u"--format=%ct"_s, u"--"_s, u"."_s});
    app.lastCommit = HubText::epochDate(log.out.trimmed());
    const Shell::Result remote = Git::run(app.repoPath, {u"config"_s, u"--get"_s, u"remote.origin.url"_s});
    app.remoteURL = webAddress(remote.out.trimmed());
}

}

QString home()
{
    return Scanner::home();
}

const QSet<QString> &skipDirs()
{
    static const QSet<QString> names{u"node_modules"_s, u"Pods"_s,        u"ios"_s,  u"android"_s, u"build"_s,
                                     u"vendor"_s,       u"DerivedData"_s, u"dist"_s, u".expo"_s,   u".claude"_s};
    return names;
}

QStringList repositories(bool sorted)
{
    const QString h = home();
    QStringList names = Scanner::children(h);
    if (sorted)
        std::sort(names.begin(), names.end());
    QStringList repos;
    for (const QString &name : names) {
        if (name.startsWith(u'.') || Scanner::skipTop().contains(name))
            continue;
        const QString repo = h + u'/' + name;
        // A ".git" file marks a worktree checkout, not a repository of its own.
        if (isDir(repo + u"/.git"_s))
            repos.append(repo);
    }
    return repos;
}

QList<WorktreeInfo> worktrees()
{
    const QStringList repos = repositories();
    QMutex lock;
    QList<Candidate> pairs;
    Parallel::forEach(repos.size(), [&](qsizetype i) {
        const QString &repo = repos.at(i);
        // Written as the home folder is spelled, so an agent worktree git lists too appears once.
        QList<Candidate> found;
        QStringList paths;
        for (const Git::LinkedWorktree &wt : Git::worktreeRecords(repo)) {
            found.append({repo, wt, true});
            paths.append(wt.path);
        }
        // Agent worktrees git does not list are taken without asking it; they are no worktrees
        // of this repository, and the status step shows what git answers there.
        const QString agents = repo + u"/.claude/worktrees"_s;
        for (const QString &name : Scanner::children(agents)) {
            const QString path = agents + u'/' + name;
            if (!name.startsWith(u'.') && isDir(path) && !paths.contains(path))
                found.append({repo, {path, std::nullopt, false}, false});
        }
        QMutexLocker locker(&lock);
        pairs.append(found);
    });
    if (pairs.isEmpty())
        return {};

    QHash<QString, Git::DefaultBranch> mainBranches;
    for (const Candidate &pair : std::as_const(pairs)) {
        if (!mainBranches.contains(pair.repo))
            mainBranches.insert(pair.repo, Git::defaultBranch(pair.repo));
    }

    QList<WorktreeInfo> result;
    Parallel::forEach(pairs.size(), [&](qsizetype i) {
        WorktreeInfo w = inspect(pairs.at(i), mainBranches.value(pairs.at(i).repo));
        QMutexLocker locker(&lock);
        result.append(std::move(w));
    });
    return result;
}

WorktreeInfo worktreeAgain(const WorktreeInfo &wt)
{
    const QList<Git::LinkedWorktree> records = Git::worktreeRecords(wt.repoPath);
    const auto listed = std::find_if(records.cbegin(), records.cend(), [&](const Git::LinkedWorktree &record) {
        return Paths::samePlace(record.path, wt.path);
    });
    // Asked about, and shown, under the path it is listed under here.
    const Candidate candidate = listed != records.cend()
        ? Candidate{wt.repoPath, {wt.path, listed->locked, listed->valid}, true}
        : Candidate{wt.repoPath, {wt.path, std::nullopt, false}, false};
    WorktreeInfo again = inspect(candidate, Git::defaultBranch(wt.repoPath));
    again.size = wt.size;
    return again;
}

QList<BuildApp> apps()
{
    QList<BuildApp> result;
    for (const QString &repo : repositories(true)) {
        // Submodules and nested clones are walked into: their apps belong to this workspace too.
        AppSearch search{repo, {}, Git::linkedWorktrees(repo), &result};
        walk(search, repo, 0);
        nativeWalk(search, repo, 0);
    }
    for (BuildApp &app : result)
        addGitFacts(app);
    return result;
}

}
