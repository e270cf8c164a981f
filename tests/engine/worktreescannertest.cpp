#include "GitFixture.h"
#include "HostileRepo.h"
#include "MeasureHooks.h"
#include "TempHome.h"
#include "TestMain.h"
#include "UnheardGit.h"
#include "UnsureWorktree.h"
#include "WorktreeReference.h"

#include "engine/Catalog.h"
#include "engine/Clock.h"
#include "engine/Dedupe.h"
#include "engine/DiskUsage.h"
#include "engine/Git.h"
#include "engine/Scanner.h"
#include "engine/Shell.h"
#include "engine/SizeCache.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString Dot = u" \u00B7 "_s;

// git for set-up, independent of the machine's own git configuration.
void git(const QString &cwd, const QStringList &args)
{
    QString out;
    const int status = runTool(u"/usr/bin/git"_s, QStringList{u"-c"_s, u"init.defaultBranch=main"_s} + args, cwd, &out);
    QVERIFY2(status == 0, qPrintable(args.join(u' ') + u": "_s + out));
}

void commit(const TempHome &home, const QString &repo, const QString &file)
{
    home.write(repo + u'/' + file, file.toUtf8());
    git(home(repo), {u"add"_s, u"."_s});
    git(home(repo), {u"commit"_s, u"-q"_s, u"-m"_s, file});
}

void newRepo(const TempHome &home, const QString &repo, const QString &branch = u"main"_s)
{
    home.make({repo + u'/'});
    git(home(repo), {u"init"_s, u"-q"_s, u"-b"_s, branch});
    commit(home, repo, u"first"_s);
}

struct Row {
    QString detail;
    Safety safety;
};

QHash<QString, Row> byName(const QList<CleanItem> &items)
{
    QHash<QString, Row> out;
    for (const CleanItem &item : items)
        out.insert(item.name, {item.detail, item.safety});
    return out;
}
}

class WorktreeScannerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { SizeCache::reset(); }
    void statuses();
    void defaultBranch();
    void answersAsSingleCommands();
    void detachedAndLocked();
    void notRepositories();
    void gitMissing();
    void configRunsNoCommand();
    void gitThatDoesNotAnswerIsNotOffered();
    void gitThatCannotTellIsNotClean_data();
    void gitThatCannotTellIsNotClean();
    void killedGitIsNoAnswer_data();
    void killedGitIsNoAnswer();
    void lockReasonNotUtf8();
    void sizesKeptSixHours();
    void homeThroughLink();
    void forgedRecords();
};

void WorktreeScannerTest::initTestCase()
{
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("GIT_AUTHOR_NAME", "Tidra Test");
    qputenv("GIT_AUTHOR_EMAIL", "test@example.invalid");
    qputenv("GIT_COMMITTER_NAME", "Tidra Test");
    qputenv("GIT_COMMITTER_EMAIL", "test@example.invalid");
}

void WorktreeScannerTest::statuses()
{
    TempHome home;
    newRepo(home, u"proj"_s);
    const QString proj = home(u"proj"_s);
    git(proj, {u"branch"_s, u"old"_s});
    commit(home, u"proj"_s, u"second"_s);
    // Untracked files count although the user keeps them out of `git status`: they would go with
    // the folder.
    git(proj, {u"config"_s, u"status.showUntrackedFiles"_s, u"no"_s});

    // Merged into main, though its upstream lags behind: merged wins, unpushed is not counted.
    git(proj, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"merged"_s, home(u"wt-merged"_s)});
    git(home(u"wt-merged"_s), {u"branch"_s, u"-q"_s, u"--set-upstream-to=old"_s});
    // Merged, but with a changed and a new file.
    git(proj, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"dirty"_s, home(u"wt-dirty"_s)});
    home.write(u"wt-dirty/first"_s, "changed");
    home.write(u"wt-dirty/new"_s, "new");
    // Two commits its upstream lacks.
    git(proj, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"ahead"_s, home(u"wt-ahead"_s)});
    git(home(u"wt-ahead"_s), {u"branch"_s, u"-q"_s, u"--set-upstream-to=main"_s});
    commit(home, u"wt-ahead"_s, u"a1"_s);
    commit(home, u"wt-ahead"_s, u"a2"_s);
    // A commit of its own and no upstream.
    git(proj, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"topic"_s, home(u"wt-topic"_s)});
    commit(home, u"wt-topic"_s, u"t1"_s);
    // Detached at main.
    git(proj, {u"worktree"_s, u"add"_s, u"-q"_s, u"--detach"_s, home(u"wt-detached"_s)});
    // Its folder was deleted behind git's back.
    git(proj, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"gone"_s, home(u"wt-gone"_s)});
    QVERIFY(QDir(home(u"wt-gone"_s)).removeRecursively());
    // An agent worktree that git lists too, a plain folder beside it, and a hidden one.
    git(proj, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"agent"_s, home(u"proj/.claude/worktrees/agent-1"_s)});
    home.make({u"proj/.claude/worktrees/scratch/"_s, u"proj/.claude/worktrees/.tmp/"_s});

    const QList<CleanItem> items = Scanner::worktrees();
    const QHash<QString, Row> rows = byName(items);
    QCOMPARE(items.size(), 7);
    QCOMPARE(rows.size(), 7);

    const QHash<QString, Row> expected{
        {u"wt-merged"_s, {u"proj"_s + Dot + u"merged"_s + Dot + u"Dah merge, bersih"_s, Safety::Safe}},
        {u"wt-dirty"_s, {u"proj"_s + Dot + u"dirty"_s + Dot + u"2 fail belum commit"_s, Safety::Locked}},
        {u"wt-ahead"_s, {u"proj"_s + Dot + u"ahead"_s + Dot + u"2 commit belum push"_s, Safety::Locked}},
        {u"wt-topic"_s, {u"proj"_s + Dot + u"topic"_s + Dot + u"Belum merge, bersih"_s, Safety::Review}},
        {u"wt-detached"_s, {u"proj"_s + Dot + u"detached"_s + Dot + u"Dah merge, bersih"_s, Safety::Safe}},
        {u"agent-1"_s, {u"proj"_s + Dot + u"agent"_s + Dot + u"Dah merge, bersih"_s, Safety::Safe}},
        {u"scratch"_s, {u"proj"_s + Dot + u"main"_s + Dot + u"Bukan worktree git yang sah"_s, Safety::Locked}},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(rows.contains(it.key()), qPrintable(it.key()));
        QCOMPARE(rows[it.key()].detail, it->detail);
        QCOMPARE(rows[it.key()].safety, it->safety);
    }
    for (const CleanItem &item : items) {
        QVERIFY(!item.selected);
        QCOMPARE(item.action.kind, CleanAction::Worktree);
        QCOMPARE(item.action.repo, proj);
        QVERIFY(item.size > 0);
        QVERIFY(!item.kind && !item.added && !item.lastUsed);
    }
    const auto agent = std::find_if(items.cbegin(), items.cend(), [](const CleanItem &i) { return i.name == u"agent-1"_s; });
    QCOMPARE(agent->path, home(u"proj/.claude/worktrees/agent-1"_s));

    // The scanner core puts safe first, locked last.
    const QList<CleanItem> ordered = ScanRun().scan(u"worktree"_s);
    QCOMPARE(ordered.size(), 7);
    QCOMPARE(ordered.first().safety, Safety::Safe);
    QCOMPARE(ordered.last().safety, Safety::Locked);
}

void WorktreeScannerTest::defaultBranch()
{
    TempHome home;
    // main and master both exist; the worktree is in main's history but not master's.
    newRepo(home, u"both"_s);
    git(home(u"both"_s), {u"branch"_s, u"master"_s});
    commit(home, u"both"_s, u"later"_s);
    git(home(u"both"_s), {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"x"_s, home(u"both-x"_s)});
    // Only master.
    newRepo(home, u"legacy"_s, u"master"_s);
    git(home(u"legacy"_s), {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"y"_s, home(u"legacy-y"_s)});
    // Neither: never merged, whatever it holds.
    newRepo(home, u"trunk"_s, u"trunk"_s);
    git(home(u"trunk"_s), {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"z"_s, home(u"trunk-z"_s)});

    const QHash<QString, Row> rows = byName(Scanner::worktrees());
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[u"both-x"_s].detail, u"both"_s + Dot + u"x"_s + Dot + u"Dah merge, bersih"_s);
    QCOMPARE(rows[u"legacy-y"_s].detail, u"legacy"_s + Dot + u"y"_s + Dot + u"Dah merge, bersih"_s);
    QCOMPARE(rows[u"trunk-z"_s].detail, u"trunk"_s + Dot + u"z"_s + Dot + u"Belum merge, bersih"_s);
    QCOMPARE(rows[u"trunk-z"_s].safety, Safety::Review);
}

void WorktreeScannerTest::answersAsSingleCommands()
{
    // Cases where the one status run per worktree and the per-repository answers could read
    // otherwise than the single commands do.
    TempHome home;
    newRepo(home, u"proj"_s);
    const QString proj = home(u"proj"_s);
    git(home.path(), {u"init"_s, u"-q"_s, u"--bare"_s, home(u".remote.git"_s)});
    git(proj, {u"remote"_s, u"add"_s, u"origin"_s, home(u".remote.git"_s)});
    git(proj, {u"push"_s, u"-q"_s, u"-u"_s, u"origin"_s, u"main"_s});
    auto add = [&](const QString &name, const QStringList &how, const QStringList &at = {}) {
        git(proj, QStringList{u"worktree"_s, u"add"_s, u"-q"_s} + how + QStringList{home(name)} + at);
    };
    // A tag with the branch's name: rev-parse shortens the branch to "heads/v1".
    add(u"wt-tagged"_s, {u"-b"_s, u"v1"_s});
    git(proj, {u"tag"_s, u"v1"_s});
    // Pushed, then its remote-tracking branch deleted: an upstream git cannot reach.
    add(u"wt-gone"_s, {u"-b"_s, u"gone"_s});
    commit(home, u"wt-gone"_s, u"g1"_s);
    git(home(u"wt-gone"_s), {u"push"_s, u"-q"_s, u"-u"_s, u"origin"_s, u"gone"_s});
    git(proj, {u"branch"_s, u"-q"_s, u"-d"_s, u"-r"_s, u"origin/gone"_s});
    // Three commits ahead of its upstream, and a file renamed in the index.
    add(u"wt-renamed"_s, {u"-b"_s, u"renamed"_s});
    git(home(u"wt-renamed"_s), {u"push"_s, u"-q"_s, u"-u"_s, u"origin"_s, u"renamed"_s});
    for (const QString &file : {u"r1"_s, u"r2"_s, u"r3"_s})
        commit(home, u"wt-renamed"_s, file);
    git(home(u"wt-renamed"_s), {u"mv"_s, u"first"_s, u"moved"_s});
    // Ahead, clean.
    add(u"wt-ahead"_s, {u"-b"_s, u"ahead"_s});
    git(home(u"wt-ahead"_s), {u"push"_s, u"-q"_s, u"-u"_s, u"origin"_s, u"ahead"_s});
    commit(home, u"wt-ahead"_s, u"a1"_s);
    // Detached with a commit of its own, and detached behind main.
    add(u"wt-loose"_s, {u"--detach"_s});
    commit(home, u"wt-loose"_s, u"l1"_s);
    add(u"wt-behind"_s, {u"--detach"_s}, {u"main"_s});
    commit(home, u"proj"_s, u"later"_s);
    // A branch without commits yet: HEAD names nothing.
    add(u"wt-orphan"_s, {u"-b"_s, u"seed"_s});
    git(home(u"wt-orphan"_s), {u"checkout"_s, u"-q"_s, u"--orphan"_s, u"fresh"_s});
    // Locked by git, with a reason.
    add(u"wt-locked"_s, {u"-b"_s, u"locked"_s});
    git(proj, {u"worktree"_s, u"lock"_s, u"--reason"_s, u"kept"_s, home(u"wt-locked"_s)});
    // An agent folder that is another repository's worktree.
    newRepo(home, u"other"_s);
    git(home(u"other"_s), {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"borrowed"_s, home(u"proj/.claude/worktrees/borrowed"_s)});

    const QList<CleanItem> items = Scanner::worktrees();
    QCOMPARE(items.size(), 10);   // the borrowed worktree under both repositories
    for (const CleanItem &item : items)
        QCOMPARE(item.detail, worktreeDetailAskedOneByOne(item.action.repo, item.path, u"main"_s));
    const QHash<QString, Row> rows = byName(items);
    QCOMPARE(rows[u"wt-tagged"_s].detail, u"proj"_s + Dot + u"heads/v1"_s + Dot + u"Dah merge, bersih"_s);
    QCOMPARE(rows[u"wt-orphan"_s].detail, u"proj"_s + Dot + u"detached"_s + Dot + u"Bukan worktree git yang sah"_s);
    QCOMPARE(rows[u"wt-renamed"_s].detail, u"proj"_s + Dot + u"renamed"_s + Dot + u"1 fail belum commit"_s);
    QCOMPARE(rows[u"wt-ahead"_s].detail, u"proj"_s + Dot + u"ahead"_s + Dot + u"1 commit belum push"_s);
    QCOMPARE(rows[u"wt-loose"_s].detail, u"proj"_s + Dot + u"detached"_s + Dot + u"1 commit belum push"_s);
    QCOMPARE(rows[u"wt-behind"_s].safety, Safety::Safe);
}

void WorktreeScannerTest::detachedAndLocked()
{
    TempHome home;
    newRepo(home, u"proj"_s);
    const QString proj = home(u"proj"_s);
    git(proj, {u"branch"_s, u"topic"_s});
    // Detached with a commit that no branch and no remote-tracking branch reaches: removing the
    // worktree would lose it.
    git(proj, {u"worktree"_s, u"add"_s, u"-q"_s, u"--detach"_s, home(u"wt-lost"_s)});
    commit(home, u"wt-lost"_s, u"l1"_s);
    // Detached past main, but its commits are on a branch, or on a remote-tracking branch.
    git(proj, {u"worktree"_s, u"add"_s, u"-q"_s, u"--detach"_s, home(u"wt-onbranch"_s), u"topic"_s});
    commit(home, u"wt-onbranch"_s, u"b1"_s);
    git(home(u"wt-onbranch"_s), {u"branch"_s, u"-f"_s, u"topic"_s, u"HEAD"_s});
    git(proj, {u"worktree"_s, u"add"_s, u"-q"_s, u"--detach"_s, home(u"wt-pushed"_s)});
    commit(home, u"wt-pushed"_s, u"p1"_s);
    git(home(u"wt-pushed"_s), {u"update-ref"_s, u"refs/remotes/origin/side"_s, u"HEAD"_s});
    // Merged and clean, but locked by git, with a reason (quoted by git), or without one.
    git(proj, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"kept"_s, home(u"wt-kept"_s)});
    git(proj, {u"worktree"_s, u"lock"_s, u"--reason"_s, u"on the café disk"_s, home(u"wt-kept"_s)});
    git(proj, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"held"_s, home(u"wt-held"_s)});
    git(proj, {u"worktree"_s, u"lock"_s, home(u"wt-held"_s)});
    // A branch without an upstream keeps today's rule: the branch keeps its commits.
    git(proj, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"own"_s, home(u"wt-own"_s)});
    commit(home, u"wt-own"_s, u"o1"_s);

    const QList<CleanItem> items = Scanner::worktrees();
    const QHash<QString, Row> rows = byName(items);
    const QHash<QString, Row> expected{
        {u"wt-lost"_s, {u"proj"_s + Dot + u"detached"_s + Dot + u"1 commit belum push"_s, Safety::Locked}},
        {u"wt-onbranch"_s, {u"proj"_s + Dot + u"detached"_s + Dot + u"Belum merge, bersih"_s, Safety::Review}},
        {u"wt-pushed"_s, {u"proj"_s + Dot + u"detached"_s + Dot + u"Belum merge, bersih"_s, Safety::Review}},
        {u"wt-kept"_s, {u"proj"_s + Dot + u"kept"_s + Dot + u"Dikunci oleh git: on the café disk"_s, Safety::Locked}},
        {u"wt-held"_s, {u"proj"_s + Dot + u"held"_s + Dot + u"Dikunci oleh git"_s, Safety::Locked}},
        {u"wt-own"_s, {u"proj"_s + Dot + u"own"_s + Dot + u"Belum merge, bersih"_s, Safety::Review}},
    };
    QCOMPARE(rows.size(), expected.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(rows.contains(it.key()), qPrintable(it.key()));
        QCOMPARE(rows[it.key()].detail, it->detail);
        QCOMPARE(rows[it.key()].safety, it->safety);
    }
    // The removal's label and the history say which ones had no branch to keep.
    for (const CleanItem &item : items)
        QCOMPARE(item.action.detached, item.detail.contains(Dot + u"detached"_s + Dot));
}

void WorktreeScannerTest::notRepositories()
{
    TempHome home;
    // Only its main working folder.
    newRepo(home, u"solo"_s);
    // Hidden and top-level names are never searched.
    for (const QString &repo : {u".dotfiles"_s, u"Documents"_s}) {
        newRepo(home, repo);
        git(home(repo), {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"w"_s, home(u"wt"_s + repo)});
    }
    // "a/.git" is a file: a worktree's own folder is not a repository of its own.
    newRepo(home, u"lib"_s);
    git(home(u"lib"_s), {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"w"_s, home(u"lib-w"_s)});

    const QList<CleanItem> items = Scanner::worktrees();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().path, home(u"lib-w"_s));
    QCOMPARE(items.first().action.repo, home(u"lib"_s));
}

void WorktreeScannerTest::gitMissing()
{
    TempHome home;
    newRepo(home, u"proj"_s);
    git(home(u"proj"_s), {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"w"_s, home(u"proj-w"_s)});
    home.make({u"proj/.claude/worktrees/agent/"_s});
    Shell::setOverride(u"/usr/bin/git"_s, home(u"no-such-git"_s));

    const QList<CleanItem> items = Scanner::worktrees();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().name, u"agent"_s);
    QCOMPARE(items.first().detail, u"proj"_s + Dot + Dot + u"Bukan worktree git yang sah"_s);
    QCOMPARE(items.first().safety, Safety::Locked);
}

// A repository's own configuration runs no command in a scan, in the window's category and in
// `tidra --scan --all` alike, and git's answer is right all the same.
void WorktreeScannerTest::configRunsNoCommand()
{
    TempHome home;
    GitFixture fixture(home);
    const QString marks = plantHostileRepo(home, fixture);
    QVERIFY(!marks.isEmpty());

    const QList<CleanItem> items = Scanner::worktrees();
    QVERIFY2(commandsRun(marks).isEmpty(), qPrintable(commandsRun(marks).join(u", "_s)));
    QStringList details;
    for (const CleanItem &item : items)
        details.append(item.name + u": "_s + item.detail);
    details.sort();
    // The history git cannot walk without fetching is not one without commits of its own; git
    // refuses to remove a worktree with its submodule checked out.
    QCOMPARE(details, (QStringList{u"lazy-wt: lazy"_s + Dot + u"detached"_s + Dot + u"Status git tak dapat dibaca"_s,
                                   u"trap-wt: trap"_s + Dot + u"feat"_s + Dot + u"Ada submodule, git enggan buang"_s,
                                   u"twin-wt: twin"_s + Dot + u"feat"_s + Dot + u"Dah merge, bersih"_s}));

    QProcess tidra;
    tidra.start(qEnvironmentVariable("TIDRA_BINARY"), {u"--scan"_s, u"--all"_s});
    QVERIFY(tidra.waitForFinished(300'000));
    QCOMPARE(tidra.exitCode(), 0);
    QVERIFY2(commandsRun(marks).isEmpty(), qPrintable(commandsRun(marks).join(u", "_s)));
    QVERIFY(tidra.readAllStandardOutput().contains("\ttwin-wt\ttwin \u00B7 feat \u00B7 Dah merge, bersih\n"));
}

void WorktreeScannerTest::gitThatCannotTellIsNotClean_data()
{
    QTest::addColumn<QString>("how");      // see UnsureWorktree::plant
    QTest::addColumn<QString>("state");    // the detail after the repository's name
    QTest::addColumn<Safety>("safety");
    const QString hidden = u" fail disorok daripada git"_s;
    QTest::newRow("history git cannot walk") << u"unwalkable"_s << u"detached"_s + Dot + u"Status git tak dapat dibaca"_s << Safety::Locked;
    QTest::newRow("GIT_DIR in our environment") << u"git-dir"_s << u"detached"_s + Dot + u"1 commit belum push"_s << Safety::Locked;
    QTest::newRow("GIT_WORK_TREE in our environment") << u"work-tree"_s << u"topic"_s + Dot + u"1 fail belum commit"_s << Safety::Locked;
    QTest::newRow("checked out under core.ignoreStat") << u"ignore-stat"_s << u"topic"_s + Dot + u"3"_s + hidden << Safety::Locked;
    QTest::newRow("assume-unchanged") << u"assume-unchanged"_s << u"topic"_s + Dot + u"1"_s + hidden << Safety::Locked;
    QTest::newRow("assume-unchanged, index version 4") << u"assume-unchanged-v4"_s << u"topic"_s + Dot + u"1"_s + hidden << Safety::Locked;
    QTest::newRow("assume-unchanged, split index") << u"assume-unchanged-split"_s << u"topic"_s + Dot + u"1"_s + hidden << Safety::Locked;
    QTest::newRow("skip-worktree, file there") << u"skip-worktree"_s << u"topic"_s + Dot + u"1"_s + hidden << Safety::Locked;
    QTest::newRow("sparse checkout, files absent") << u"sparse"_s << u"topic"_s + Dot + u"Dah merge, bersih"_s << Safety::Safe;
    QTest::newRow("Latin-1 name, quotePath off") << u"latin-1"_s << u"topic"_s + Dot + u"1 fail belum commit"_s << Safety::Locked;
    QTest::newRow("file in a submodule's folder not checked out") << u"submodule-folder"_s << u"topic"_s + Dot + u"1"_s + hidden << Safety::Locked;
    QTest::newRow("submodule with an edit") << u"submodule-edited"_s << u"topic"_s + Dot + u"Ada submodule, git enggan buang"_s << Safety::Locked;
    QTest::newRow("case-only twin under core.ignoreCase") << u"ignore-case"_s << u"topic"_s + Dot + u"1 fail belum commit"_s << Safety::Locked;
    QTest::newRow("commit only its own ref holds") << u"own-ref"_s << u"topic"_s + Dot + u"1 commit belum push"_s << Safety::Locked;
    QTest::newRow("folder is a link") << u"link"_s << u"topic"_s + Dot + u"Folder ini pautan, tak disentuh"_s << Safety::Locked;
}

// What git does not see, or cannot say, never reads as clean.
void WorktreeScannerTest::gitThatCannotTellIsNotClean()
{
    QFETCH(QString, how);
    QFETCH(QString, state);
    QFETCH(Safety, safety);
    TempHome home;
    GitFixture fixture(home);
    QVERIFY(UnsureWorktree::plant(home, fixture, how));
    const std::unique_ptr<UnsureWorktree::Env> env = UnsureWorktree::steer(home, how);
    const QList<CleanItem> items = Scanner::worktrees();
    UnsureWorktree::clear(home);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().detail, u"repo"_s + Dot + state);
    QCOMPARE(items.first().safety, safety);
}

void WorktreeScannerTest::killedGitIsNoAnswer_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("killed");   // git runs that end by a signal
    QTest::addColumn<QString>("branch");
    QTest::newRow("listing the filter drivers") << u"filtered"_s << QStringList{u" --get-regexp ^filter\\. "_s} << u"feat"_s;
    QTest::newRow("which branch is the default")
        << u"two defaults"_s << QStringList{u" --merged=main "_s, u" rev-parse --verify --quiet main "_s} << u"x"_s;
}

// A git ended by a signal has answered nothing, whatever its status reads: the worktree is not
// known clean, and no filter driver of the repository runs for want of its guard.
void WorktreeScannerTest::killedGitIsNoAnswer()
{
    QFETCH(QString, how);
    QFETCH(QStringList, killed);
    QFETCH(QString, branch);
    TempHome home;
    GitFixture fixture(home);
    const QString marks = how == u"filtered"_s ? UnheardGit::plantFiltered(home, fixture) : QString();
    QVERIFY(how == u"filtered"_s ? !marks.isEmpty() : UnheardGit::plantTwoDefaults(home, fixture));
    UnheardGit::killWhen(home, killed);

    const QList<CleanItem> items = Scanner::worktrees();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().detail, u"proj"_s + Dot + branch + Dot + u"Status git tak dapat dibaca"_s);
    QCOMPARE(items.first().safety, Safety::Locked);
    if (!marks.isEmpty())
        QCOMPARE(QDir(marks).entryList(QDir::Files), QStringList());
}

// One lock reason in Latin-1 garbles git's whole listing; every other worktree of the repository
// is still found, and the locked one still shows its reason as well as it can.
void WorktreeScannerTest::lockReasonNotUtf8()
{
    TempHome home;
    GitFixture fixture(home);
    QVERIFY(UnheardGit::plantLatin1Lock(home, fixture));
    const QHash<QString, Row> rows = byName(Scanner::worktrees());
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[u"wt"_s].detail, u"proj"_s + Dot + u"feat"_s + Dot + u"Dah merge, bersih"_s);
    QCOMPARE(rows[u"wt"_s].safety, Safety::Safe);
    QCOMPARE(rows[u"locked"_s].detail, u"proj"_s + Dot + u"held"_s + Dot + u"Dikunci oleh git: \uFFFDt\uFFFD"_s);
    QCOMPARE(rows[u"locked"_s].safety, Safety::Locked);
}

// A worktree git cannot answer for within the time limit is never offered: locked, its row saying
// why, while the others are read as usual. Its status never ends: git's ignore rules there are a
// FIFO no one writes to.
void WorktreeScannerTest::gitThatDoesNotAnswerIsNotOffered()
{
    TempHome home;
    newRepo(home, u"proj"_s);
    git(home(u"proj"_s), {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"stuck"_s, home(u"proj-stuck"_s)});
    git(home(u"proj"_s), {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"fine"_s, home(u"proj-fine"_s)});
    QCOMPARE(runTool(u"/usr/bin/mkfifo"_s, {home(u"proj-stuck/.gitignore"_s)}), 0);
    Git::setTimeLimit(1);

    const QHash<QString, Row> rows = byName(Scanner::worktrees());
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[u"proj-fine"_s].detail, u"proj"_s + Dot + u"fine"_s + Dot + u"Dah merge, bersih"_s);
    QCOMPARE(rows[u"proj-stuck"_s].detail, u"proj"_s + Dot + u"stuck"_s + Dot + u"Status git tak dapat dibaca"_s);
    QCOMPARE(rows[u"proj-stuck"_s].safety, Safety::Locked);
}

void WorktreeScannerTest::sizesKeptSixHours()
{
    TempHome home;
    newRepo(home, u"proj"_s);
    git(home(u"proj"_s), {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"w"_s, home(u"proj-w"_s)});
    const QDateTime t0 = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    Clock::set(t0);
    SizeCache::put({{home(u"proj-w"_s), 777}});
    Clock::set(t0.addSecs(21600));
    const QList<CleanItem> items = Scanner::worktrees(ScanRun(900));
    Clock::set(std::nullopt);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().size, 777);
}

void WorktreeScannerTest::homeThroughLink()
{
    TempHome home;
    newRepo(home, u"proj"_s);
    git(home(u"proj"_s), {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"w"_s, home(u"proj-w"_s)});
    git(home(u"proj"_s), {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"agent"_s, home(u"proj/.claude/worktrees/a1"_s)});

    QTemporaryDir elsewhere;
    const QString link = elsewhere.path() + u"/home"_s;
    QVERIFY(QFile::link(home.path(), link));
    qputenv("HOME", link.toUtf8());
    QCOMPARE(Scanner::home(), link);

    QList<CleanItem> found = Scanner::worktrees();
    QCOMPARE(found.size(), 2);   // the agent worktree once, although git names it by its resolved path
    QStringList paths{found[0].path, found[1].path};
    paths.sort();
    QCOMPARE(paths, (QStringList{link + u"/proj-w"_s, link + u"/proj/.claude/worktrees/a1"_s}));

    // The home-folder category names folders through the same link; the one holding a worktree is locked.
    QList<CleanCategory> categories = Catalog::blank();
    for (CleanCategory &c : categories) {
        if (c.id == u"worktree"_s)
            c.items = found;
        if (c.id == u"home"_s) {
            CleanItem holder;
            holder.name = u"proj"_s;
            holder.path = link + u"/proj"_s;
            holder.safety = Safety::Review;
            holder.action = CleanAction::del();
            c.items.append(holder);
        }
    }
    QCOMPARE(Dedupe::apply(categories), 0);
    QCOMPARE(categories[5].id, u"home"_s);
    QCOMPARE(categories[5].items.first().safety, Safety::Locked);
}

// What an unpacked archive's ".git" may hold: records that name another of the user's
// repositories and "/", beside a real worktree whose path holds a line feed and a plain folder
// named like the path's first line. And a clone whose agent folder is a link out of it.
void WorktreeScannerTest::forgedRecords()
{
    TempHome home({u"wt/"_s, u"elsewhere/big/"_s});
    newRepo(home, u"proj"_s);
    home.make({u"proj/.claude/worktrees -> "_s + home(u"elsewhere"_s)});
    newRepo(home, u"victim"_s);   // clean and on main: asked itself, it says "merged"
    GitFixture::forgeRecord(home, u"proj"_s, u"victim"_s, home(u"victim"_s));
    GitFixture::forgeRecord(home, u"proj"_s, u"root"_s, u"/"_s);
    const QString split = home(u"wt\nsplit"_s);
    git(home(u"proj"_s), {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"nl"_s, split});
    const auto measured = recordMeasurements();   // nothing is walked, whatever is asked

    const QList<CleanItem> items = Scanner::worktrees();
    QHash<QString, CleanItem> byPath;
    for (const CleanItem &item : items)
        byPath.insert(item.path, item);
    QCOMPARE(byPath.size(), 4);
    QCOMPARE(byPath.value(home(u"proj/.claude/worktrees/big"_s)).safety, Safety::Locked);
    QCOMPARE(byPath.value(split).detail, u"proj"_s + Dot + u"nl"_s + Dot + u"Dah merge, bersih"_s);
    QCOMPARE(byPath.value(split).safety, Safety::Safe);
    for (const QString &forged : {home(u"victim"_s), u"/"_s}) {
        QVERIFY2(byPath.contains(forged), qPrintable(forged));
        QCOMPARE(byPath.value(forged).detail, u"proj"_s + Dot + Dot + u"Bukan worktree git yang sah"_s);
        QCOMPARE(byPath.value(forged).safety, Safety::Locked);
        QCOMPARE(byPath.value(forged).size, 0);
    }
    QCOMPARE(measured->paths(), QStringList{split});
    // Every other consumer (the hub, PathGuard, the removal's re-check) sees only the worktree.
    QCOMPARE(Git::linkedWorktrees(home(u"proj"_s)), QStringList{split});
}

TIDRA_TEST_GUILESS_MAIN(WorktreeScannerTest)
#include "worktreescannertest.moc"
