#include "engine/Scanner.h"

#include "engine/Parallel.h"
#include "engine/Paths.h"
#include "engine/Git.h"
#include "engine/Shell.h"
#include "engine/SmallFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace Scanner {

namespace {

constexpr double worktreeSizeMaxAge = 21600;   // six hours, whatever the scan's own age


bool isDir(const QString &path)
{
    return QFileInfo(path).isDir();
}

// git's linked worktrees (`listed`, written as the home folder is spelled, so a folder that holds
// one is recognised, and locked, by every other category), then the agent folders not yet among them.
QStringList withAgentFolders(const QString &repo, const QStringList &listed)
{
    QStringList paths = listed;
    const QString agents = repo + u"/.claude/worktrees"_s;
    for (const QString &name : children(agents)) {
        const QString path = agents + u'/' + name;
        if (!name.startsWith(u'.') && isDir(path) && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

// What git says of one worktree, and how it is shown.
struct State {
    bool valid = false;
    QString branchText;   // as `rev-parse --abbrev-ref HEAD` prints it
    int uncommitted = 0;
    qint64 hidden = 0;    // files hidden from git (Git::Unseen)
    bool submodule = false;   // git refuses to remove it (Git::Unseen)
    bool merged = false;
    qint64 unpushed = 0;
    bool unread = false;   // git did not answer (its time limit, its output, an error): never offered
};

// What a status that git answered, and whether the default branch holds HEAD (`s.merged`),
// leave to learn of a valid worktree: what the status passed over, and the commits at risk.
// Anything git cannot answer leaves the state unread.
void finish(const ScanRun &run, const QString &worktree, const Git::Status &status, const std::optional<Git::Unseen> &unseen,
            State &s)
{
    if (!unseen) {
        s.unread = true;
        return;
    }
    s.hidden = unseen->hidden();
    s.submodule = unseen->submodule;
    const std::optional<qint64> atRisk =
        Git::commitsAtRisk(worktree, status, *unseen, s.merged, s.branchText == u"HEAD"_s, run.stopFlag());
    s.unread = !atRisk;
    s.unpushed = atRisk.value_or(0);
}

// `finish`, once git has told whether the default branch holds HEAD.
void settle(const ScanRun &run, const QString &worktree, const Git::Status &status, const std::optional<Git::Unseen> &unseen,
            const std::optional<QString> &base, State &s)
{
    if (!unseen) {
        s.unread = true;
        return;
    }
    if (base) {
        const std::optional<bool> ancestor = Git::isAncestor(worktree, *base, run.stopFlag());
        if (!ancestor) {
            s.unread = true;
            return;
        }
        s.merged = *ancestor;
    }
    finish(run, worktree, status, unseen, s);
}

// Asks git one question at a time, as the rules name the commands: for folders that git's own
// listing did not name, and for answers that the one status run could not give. Only a folder
// that passed git's own test (`linked`) can be a valid worktree; another still shows what git
// answers there. `statusFailed`: that run was made and failed, which a second status would only
// repeat.
State stateAsked(const ScanRun &run, const QString &worktree, const std::optional<QString> &branch, bool linked,
                 bool statusFailed)
{
    const std::atomic<bool> *stop = run.stopFlag();
    const Shell::Result head = Git::run(worktree, {u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s}, stop);
    State s;
    s.valid = linked && head.status == 0;
    s.unread = !head.exited && head.status != -1;   // git ran, and was cut short
    s.branchText = head.out.trimmed();
    if (s.valid && statusFailed) {
        s.unread = true;
        return s;
    }
    const Git::Status status = Git::status(worktree, stop);
    s.uncommitted = status.changed;
    if (s.valid && !status.answered())
        s.unread = true;   // no status, no way to tell what would be lost
    if (s.valid && !s.unread)
        settle(run, worktree, status, Git::unseen(worktree, stop), branch, s);
    return s;
}

// git could not say which branch is the default: whether one holds the worktree stays unknown,
// however clean it is.
void baseUnknown(const Git::Merged &merged, State &s)
{
    if (s.valid && !merged.answered && !merged.base)
        s.unread = true;
}

CleanItem itemFor(const QString &repo, const QString &worktree, const State &s, const std::optional<QString> &locked,
                  qint64 size)
{
    QString text;
    Safety safety = Safety::Locked;
    if (s.unread) {
        text = u"Status git tak dapat dibaca"_s;
    } else if (!s.valid) {
        text = u"Bukan worktree git yang sah"_s;
    } else if (s.uncommitted > 0) {
        text = QString::number(s.uncommitted) + u" fail belum commit"_s;
    } else if (s.hidden > 0) {
        text = QString::number(s.hidden) + u" fail disorok daripada git"_s;
    } else if (s.unpushed > 0) {
        text = QString::number(s.unpushed) + u" commit belum push"_s;
    } else if (s.submodule) {
        // git refuses to remove it, and its status leaves out what changed inside the submodule.
        text = u"Ada submodule, git enggan buang"_s;
    } else if (Git::folderIsLink(worktree)) {
        // Removing it would empty the folder the link leads to.
        text = u"Folder ini pautan, tak disentuh"_s;
    } else if (locked) {
        // git refuses to remove it, so it is never offered, however settled it is.
        text = locked->isEmpty() ? u"Dikunci oleh git"_s : u"Dikunci oleh git: "_s + *locked;
    } else if (s.merged) {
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
    item.detail = repo.section(u'/', -1) + sep + (s.branchText == u"HEAD"_s ? u"detached"_s : s.branchText) + sep + text;
    item.size = size;
    item.safety = safety;
    item.action = CleanAction::worktree(repo, s.branchText == u"HEAD"_s);
    item.selected = false;
    return item;
}

// One repository and what its jobs learnt of it.
struct Repo {
    QString path;
    int index = 0;                   // in the home folder's listing
    Git::Merged merged;
    QHash<QString, QString> names;   // the short names of its branches, by full name
    bool asked = false;              // the two jobs below have been started
    int answersLeft = 2;             // merged and names
};

// A worktree, guessed from git's own records before the listing comes or named by the listing.
struct Found {
    Repo *repo = nullptr;
    QString path;          // where its git runs run
    QString shown;         // as the listing (or the agent folder) spells it
    int order = -1;        // in its repository's list; -1 while no listing names it
    bool listed = false;   // named by git's own listing
    bool linked = false;   // listed, and its folder passes git's own test: a worktree of this repository
    std::optional<QString> locked;   // git has locked it: the reason, empty when none was given
    bool statusDone = false;
    bool stateQueued = false;
    Git::Status status;
    std::optional<Git::Unseen> unseen;   // read beside the status, when git answered it
    State state;
};

// The worktree folders that git's records in `repo` name (gitdir files) and that point back to
// them: a guess that lets their status runs start beside the listing, which alone decides what is
// listed. A record may name any folder (another repository, "/"), so only those that pass git's
// own test are guessed.
QStringList recordedWorktrees(const QString &repo)
{
    QStringList paths;
    const QString admin = repo + u"/.git/worktrees"_s;
    for (const QString &name : children(admin)) {
        const std::optional<QByteArray> gitdir = SmallFile::read(admin + u'/' + name + u"/gitdir"_s, 64 * 1024);
        if (!gitdir)
            continue;
        const QString dotGit = QFile::decodeName(*gitdir).trimmed();
        if (dotGit.endsWith(u"/.git"_s) && isDir(dotGit.chopped(5)) && Git::isLinkedWorktree(repo, dotGit.chopped(5)))
            paths.append(dotGit.chopped(5));
    }
    return paths;
}

// The state from the worktree's one status run and its repository's answers; nothing when those
// cannot tell exactly what the single commands would, which are then asked one by one.
std::optional<State> stateFromStatus(const ScanRun &run, const Found &f)
{
    if (!f.linked || !f.status.hasCommit() || !f.repo->merged.answered)
        return std::nullopt;
    State s;
    s.valid = true;
    s.uncommitted = f.status.changed;
    const std::optional<QString> &base = f.repo->merged.base;
    if (f.status.head == u"(detached)"_s) {
        // The commits that only this HEAD holds, unless the default branch holds them all.
        s.branchText = u"HEAD"_s;
        settle(run, f.shown, f.status, f.unseen, base, s);
        return s;
    }
    const QString ref = u"refs/heads/"_s + f.status.head;
    const auto name = f.repo->names.constFind(ref);
    if (name == f.repo->names.cend())
        return std::nullopt;   // a branch made since its repository was asked
    s.branchText = *name;
    s.merged = base && f.repo->merged.branches.contains(ref);
    finish(run, f.shown, f.status, f.unseen, s);
    return s;
}

}

QList<CleanItem> worktrees(const ScanRun &run)
{
    const QString h = home();
    std::deque<Repo> repos;   // the jobs hold addresses into it
    for (const QString &name : children(h)) {
        if (name.startsWith(u'.') || skipTop().contains(name))
            continue;
        const QString repo = h + u'/' + name;
        if (!isDir(repo + u"/.git"_s))
            continue;
        Repo &r = repos.emplace_back();
        r.path = repo;
        r.index = int(repos.size()) - 1;
    }

    // git is asked as little and as early as it can be, everything at once: per repository its
    // listing, its branches' short names and its merged branches; per worktree one status run,
    // started at once for the worktrees git's records point to and as soon as the listing names
    // any other. A worktree's state follows as soon as its own answers are in, and the sizes are
    // measured beside the git runs; nothing waits for the slowest repository but the sizes.
    const std::atomic<bool> *stop = run.stopFlag();
    QMutex lock;               // guards everything below but each worktree's own `status` and `state`
    std::deque<Found> found;   // stable addresses for the jobs
    qsizetype listingsLeft = qsizetype(repos.size());
    SizeMap sized;
    Parallel::Jobs jobs;

    auto maybeState = [&](Found *f) {   // with `lock` held
        if (f->stateQueued || f->order < 0 || !f->statusDone || f->repo->answersLeft > 0)
            return;
        f->stateQueued = true;
        jobs.add([&run, f] {
            if (run.stopped())
                return;
            // A record that fails git's own test may name any folder: git's answers there would
            // speak of whatever holds it, so nothing is asked.
            if (f->listed && !f->linked)
                return;
            const std::optional<State> fromStatus = stateFromStatus(run, *f);
            f->state = fromStatus ? *fromStatus
                                  : stateAsked(run, f->shown, f->repo->merged.base, f->linked,
                                               f->listed && f->status.status != 0);
            baseUnknown(f->repo->merged, f->state);
        });
    };
    auto askStatus = [&](Found *f) {   // with `lock` held
        jobs.add([&, f] {
            Git::Status status = run.stopped() ? Git::Status() : Git::status(f->path, stop);
            // The index right after the status that read it: both answers are of one moment.
            const std::optional<Git::Unseen> unseen = status.answered() ? Git::unseen(f->path, stop) : std::nullopt;
            QMutexLocker locker(&lock);
            f->status = std::move(status);
            f->unseen = unseen;
            f->statusDone = true;
            maybeState(f);
        });
    };
    auto askRepo = [&](Repo *r) {   // with `lock` held
        if (std::exchange(r->asked, true))
            return;
        auto answered = [&, r] {   // with `lock` held
            if (--r->answersLeft == 0)
                for (Found &f : found)
                    if (f.repo == r)
                        maybeState(&f);
        };
        jobs.add([&, r, answered] {
            Git::Merged merged = run.stopped() ? Git::Merged() : Git::mergedBranches(r->path, stop);
            QMutexLocker locker(&lock);
            r->merged = std::move(merged);
            answered();
        });
        jobs.add([&, r, answered] {
            QHash<QString, QString> names = run.stopped() ? QHash<QString, QString>() : Git::branchNames(r->path, stop);
            QMutexLocker locker(&lock);
            r->names = std::move(names);
            answered();
        });
    };
    auto onListing = [&](Repo *r, const QList<Git::LinkedWorktree> &listing, const QStringList &paths) {   // with `lock` held
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QString &path = paths.at(i);
            // A guess names the same folder, perhaps spelled otherwise (through a link).
            Found *f = nullptr;
            QString canonical;
            for (Found &g : found) {
                if (g.repo != r || g.order >= 0)
                    continue;
                if (g.path != path && canonical.isNull())
                    canonical = QFileInfo(path).canonicalFilePath();
                if (g.path == path || (!canonical.isEmpty() && QFileInfo(g.path).canonicalFilePath() == canonical)) {
                    f = &g;
                    break;
                }
            }
            const bool guessed = f;
            if (!f) {
                f = &found.emplace_back();
                f->repo = r;
                f->path = path;
            }
            f->shown = path;
            f->order = int(i);
            const auto entry = std::find_if(listing.cbegin(), listing.cend(), [&](const Git::LinkedWorktree &wt) { return wt.path == path; });
            f->listed = entry != listing.cend();
            f->linked = f->listed && entry->valid;
            if (f->listed)
                f->locked = entry->locked;
            if (!f->linked)
                f->statusDone = true;   // asked one by one, or not at all
            else if (!guessed)
                askStatus(f);
            maybeState(f);
        }
        if (!paths.isEmpty())
            askRepo(r);
        if (--listingsLeft == 0) {
            // A folder that is no worktree is measured only where it resolves inside its
            // repository (an agent's folder): a record naming "/" must not walk the disk.
            QStringList all;
            for (const Found &f : found)
                if (f.order >= 0 && (f.linked || Paths::resolvesInside(f.shown, f.repo->path)))
                    all.append(f.shown);
            if (!all.isEmpty())
                jobs.add([&run, &sized, all] { sized = run.cachedSizes(all, worktreeSizeMaxAge); });
        }
    };

    {
        QMutexLocker locker(&lock);
        for (Repo &repo : repos) {
            const QStringList guesses = recordedWorktrees(repo.path);
            for (const QString &path : guesses) {
                Found &f = found.emplace_back();
                f.repo = &repo;
                f.path = path;
                askStatus(&f);
            }
            if (!guesses.isEmpty() || !children(repo.path + u"/.claude/worktrees"_s).isEmpty())
                askRepo(&repo);
            jobs.add([&, r = &repo] {
                const QList<Git::LinkedWorktree> listing = run.stopped() ? QList<Git::LinkedWorktree>() : Git::worktreeRecords(r->path, stop);
                QStringList linked;
                for (const Git::LinkedWorktree &wt : listing)
                    linked.append(wt.path);
                const QStringList paths = run.stopped() ? QStringList() : withAgentFolders(r->path, linked);
                QMutexLocker locker(&lock);
                onListing(r, listing, paths);
            });
        }
    }
    // git runs spend much of their time starting and reading the disk, so the pool's width
    // (twice the cores) keeps the cores busy.
    jobs.run(Parallel::width());
    if (run.stopped())
        return {};

    std::vector<const Found *> shown;
    for (const Found &f : found)
        if (f.order >= 0)
            shown.push_back(&f);
    // Repositories in the home folder's order, each one's worktrees in git's.
    std::sort(shown.begin(), shown.end(), [](const Found *a, const Found *b) {
        return std::pair(a->repo->index, a->order) < std::pair(b->repo->index, b->order);
    });
    QList<CleanItem> items;
    for (const Found *f : shown)
        items.append(itemFor(f->repo->path, f->shown, f->state, f->locked, sized.value(f->shown, 0)));
    return items;
}

CleanItem worktreeAgain(const CleanItem &item)
{
    const ScanRun run;
    const QString &repo = item.action.repo;
    const QList<Git::LinkedWorktree> records = Git::worktreeRecords(repo);
    const QString real = QFileInfo(item.path).canonicalFilePath();
    const auto entry = std::find_if(records.cbegin(), records.cend(), [&](const Git::LinkedWorktree &wt) {
        return wt.path == item.path || (!real.isEmpty() && QFileInfo(wt.path).canonicalFilePath() == real);
    });
    const bool listed = entry != records.cend();
    State state;
    // A record that fails git's own test is not asked about, as in a scan.
    if (!listed || entry->valid) {
        const Git::Merged merged = Git::mergedBranches(repo);
        state = stateAsked(run, item.path, merged.base, listed, false);
        baseUnknown(merged, state);
    }
    CleanItem again = itemFor(repo, item.path, state, listed ? entry->locked : std::nullopt, item.size);
    again.id = item.id;
    again.kind = item.kind;
    again.added = item.added;
    again.lastUsed = item.lastUsed;
    again.selected = false;
    return again;
}

}
