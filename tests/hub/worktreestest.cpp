#include "GitFixture.h"
#include "HostileRepo.h"
#include "TempHome.h"
#include "TestMain.h"
#include "UnheardGit.h"
#include "UnsureWorktree.h"

#include "engine/Git.h"
#include "engine/Paths.h"
#include "engine/Shell.h"
#include "hub/HubScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// "branch valid dirty unpushed merged", the git state of one worktree in one line.
QString state(const WorktreeInfo &w)
{
    return u"%1 %2 %3 %4 %5"_s.arg(w.branch).arg(w.valid).arg(w.dirty).arg(w.unpushed).arg(w.merged);
}

QMap<QString, WorktreeInfo> byPath(const TempHome &home, const QList<WorktreeInfo> &list)
{
    QMap<QString, WorktreeInfo> map;
    for (const WorktreeInfo &w : list)
        map.insert(w.path.mid(home.path().size() + 1), w);
    return map;
}

}

class WorktreesTest : public QObject
{
    Q_OBJECT

    // Builds the repositories every test below looks at.
    void build(TempHome &home, GitFixture &git)
    {
        git.init(u".upstream/app.git"_s, u"main"_s, true);
        git.init(u"app"_s);
        const QString c1 = git.commit(u"app"_s, u"a.txt"_s, 1700000000);
        git.commit(u"app"_s, u"b.txt"_s, 1700000100);
        git(u"app"_s, {u"remote"_s, u"add"_s, u"origin"_s, home(u".upstream/app.git"_s)});
        git(u"app"_s, {u"push"_s, u"-q"_s, u"origin"_s, u"main"_s, c1 + u":refs/heads/merged"_s});
        git(u"app"_s, {u"fetch"_s, u"-q"_s, u"origin"_s});

        // Contained in main, one commit ahead of its upstream, one untracked file.
        git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"merged"_s, home(u"app-merged"_s), u"main"_s});
        git(u"app-merged"_s, {u"branch"_s, u"-q"_s, u"--set-upstream-to=origin/merged"_s});
        home.write(u"app-merged/notes.txt"_s, "draft");
        // Two commits its upstream lacks.
        git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"ahead"_s, home(u"app-ahead"_s), u"main"_s});
        git(u"app-ahead"_s, {u"push"_s, u"-q"_s, u"-u"_s, u"origin"_s, u"ahead"_s});
        git.commit(u"app-ahead"_s, u"c.txt"_s, 1700000200);
        git.commit(u"app-ahead"_s, u"d.txt"_s, 1700000300);
        // Unmerged and without upstream.
        git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"lone"_s, home(u"app-lone"_s), u"main"_s});
        git.commit(u"app-lone"_s, u"e.txt"_s, 1700000400);
        git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"--detach"_s, home(u"app-detached"_s), c1});
        // Deleted behind git's back: still listed by git until pruned.
        git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"gone"_s, home(u"app-gone"_s), u"main"_s});
        QVERIFY(QDir(home(u"app-gone"_s)).removeRecursively());
        // An agent worktree that git lists too, a plain folder beside it and a hidden one.
        git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"agent"_s, home(u"app/.claude/worktrees/agent"_s), u"main"_s});
        home.make({u"app/.claude/worktrees/plain/"_s, u"app/.claude/worktrees/.cache/"_s, u"app/.claude/worktrees/file"_s});

        // Both default branches: "main" counts, so a worktree at master's tip is not merged.
        git.init(u"both"_s);
        git.commit(u"both"_s, u"a.txt"_s);
        git(u"both"_s, {u"checkout"_s, u"-q"_s, u"-b"_s, u"master"_s});
        git.commit(u"both"_s, u"b.txt"_s, 1700000500);
        git(u"both"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"x"_s, home(u"both-x"_s), u"master"_s});
        git.init(u"legacy"_s, u"master"_s);
        git.commit(u"legacy"_s, u"a.txt"_s);
        git(u"legacy"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"y"_s, home(u"legacy-y"_s), u"master"_s});
        git.init(u"trunk"_s, u"trunk"_s);
        git.commit(u"trunk"_s, u"a.txt"_s);
        git(u"trunk"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"z"_s, home(u"trunk-z"_s), u"trunk"_s});
        git.init(u"solo"_s);
        git.commit(u"solo"_s, u"a.txt"_s);

        // Never searched: a skipped home folder, a hidden one and a checkout whose ".git" is a file.
        git.init(u"Documents"_s);
        git.init(u".dotfiles"_s);
        home.make({u"Documents/.claude/worktrees/w/"_s, u".dotfiles/.claude/worktrees/w/"_s,
                   u"checkout/.claude/worktrees/w/"_s});
        home.write(u"checkout/.git"_s, "gitdir: /nowhere\n");
    }

private slots:
    void reportsTheRealStateOfEachWorktree()
    {
        TempHome home;
        GitFixture git(home);
        build(home, git);
        QVERIFY(git.ok());
        // Every git run must name its folder with -C: record them through a wrapper.
        const QString log = home(u"git.log"_s);
        fakeTool(home(u"bin"_s), u"/usr/bin/git"_s,
                 "printf '%s|%s\\n' \"$PWD\" \"$*\" >> '" + log.toUtf8() + "'\nexec /usr/bin/git \"$@\"\n");

        const QList<WorktreeInfo> found = HubScan::worktrees();
        const QMap<QString, WorktreeInfo> wt = byPath(home, found);
        QCOMPARE(found.size(), wt.size());

        const QMap<QString, QString> expected{
            {u"app-merged"_s, u"merged 1 1 0 1"_s},
            {u"app-ahead"_s, u"ahead 1 0 2 0"_s},
            {u"app-lone"_s, u"lone 1 0 0 0"_s},
            {u"app-detached"_s, u"detached 1 0 0 1"_s},
            {u"app/.claude/worktrees/agent"_s, u"agent 1 0 0 1"_s},
            {u"both-x"_s, u"x 1 0 0 0"_s},
            {u"legacy-y"_s, u"y 1 0 0 1"_s},
            {u"trunk-z"_s, u"z 1 0 0 0"_s},
        };
        QStringList keys = wt.keys();
        keys.removeOne(u"app/.claude/worktrees/plain"_s);
        QCOMPARE(keys, expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(state(wt.value(it.key())), it.value());

        // A plain folder gets answers from the enclosing repository but is no worktree.
        const WorktreeInfo plain = wt.value(u"app/.claude/worktrees/plain"_s);
        QCOMPARE(plain.branch, u"main"_s);
        QVERIFY(!plain.valid);
        QVERIFY(!plain.merged);
        QCOMPARE(plain.unpushed, 0);
        QCOMPARE(plain.lastCommit, std::nullopt);

        const WorktreeInfo ahead = wt.value(u"app-ahead"_s);
        QCOMPARE(ahead.repoName, u"app"_s);
        QCOMPARE(ahead.repoPath, home(u"app"_s));
        QCOMPARE(ahead.name, u"app-ahead"_s);
        QCOMPARE(ahead.lastCommit, QDateTime::fromSecsSinceEpoch(1700000300, Qt::UTC));
        QCOMPARE(wt.value(u"app/.claude/worktrees/agent"_s).name, u"agent"_s);
        for (const WorktreeInfo &w : found)
            QCOMPARE(w.size, std::nullopt);

        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList runs = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(!runs.isEmpty());
        for (const QString &run : runs) {
            QCOMPARE(run.section(u'|', 0, 0), QDir::currentPath());
            // After git's own options only: the lock-free read first, then the guards.
            const QRegularExpression form(u"^--no-optional-locks (-c \\S+ )*-C "_s + QRegularExpression::escape(home.path()) + u'/');
            QVERIFY2(form.match(run.section(u'|', 1)).hasMatch(), qPrintable(run));
        }
    }

    // Commits only a detached HEAD holds count as unpushed; git's lock is read from its listing.
    void detachedCommitsAndGitLocks()
    {
        TempHome home;
        GitFixture git(home);
        git.init(u"app"_s);
        git.commit(u"app"_s, u"a.txt"_s);
        git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"--detach"_s, home(u"app-lost"_s)});
        git.commit(u"app-lost"_s, u"b.txt"_s, 1700000100);
        git.commit(u"app-lost"_s, u"c.txt"_s, 1700000200);
        git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"--detach"_s, home(u"app-fetched"_s)});
        git.commit(u"app-fetched"_s, u"d.txt"_s, 1700000300);
        git(u"app-fetched"_s, {u"update-ref"_s, u"refs/remotes/origin/fix"_s, u"HEAD"_s});
        git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"kept"_s, home(u"app-kept"_s)});
        git(u"app"_s, {u"worktree"_s, u"lock"_s, u"--reason"_s, u"on \"usb\"\nkey"_s, home(u"app-kept"_s)});
        git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"held"_s, home(u"app-held"_s)});
        git(u"app"_s, {u"worktree"_s, u"lock"_s, home(u"app-held"_s)});
        QVERIFY(git.ok());

        const QMap<QString, WorktreeInfo> wt = byPath(home, HubScan::worktrees());
        QCOMPARE(wt.keys(), (QStringList{u"app-fetched"_s, u"app-held"_s, u"app-kept"_s, u"app-lost"_s}));
        QCOMPARE(state(wt.value(u"app-lost"_s)), u"detached 1 0 2 0"_s);
        QCOMPARE(state(wt.value(u"app-fetched"_s)), u"detached 1 0 0 0"_s);
        QCOMPARE(state(wt.value(u"app-kept"_s)), u"kept 1 0 0 1"_s);
        QCOMPARE(wt.value(u"app-kept"_s).locked, u"on \"usb\" key"_s);
        QCOMPARE(wt.value(u"app-held"_s).locked, QString());
        QCOMPARE(wt.value(u"app-lost"_s).locked, std::nullopt);
    }

    void withoutGitOnlyAgentFoldersRemain()
    {
        TempHome home;
        GitFixture git(home);
        git.init(u"app"_s);
        git.commit(u"app"_s, u"a.txt"_s);
        git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"side"_s, home(u"app-side"_s), u"main"_s});
        home.make({u"app/.claude/worktrees/agent/"_s});
        QVERIFY(git.ok());
        Shell::setOverride(u"/usr/bin/git"_s, home(u"missing/git"_s));

        const QList<WorktreeInfo> found = HubScan::worktrees();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().path, home(u"app/.claude/worktrees/agent"_s));
        QCOMPARE(state(found.first()), u" 0 0 0 0"_s);
    }

    void linkedHomeListsEachWorktreeOnce()
    {
        TempHome home;
        GitFixture git(home);
        git.init(u"app"_s);
        git.commit(u"app"_s, u"a.txt"_s);
        git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"side"_s, home(u"app-side"_s), u"main"_s});
        git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"agent"_s, home(u"app/.claude/worktrees/agent"_s), u"main"_s});
        QVERIFY(git.ok());

        // A repository that is itself a link in the home folder.
        QTemporaryDir elsewhere;
        const QString shop = elsewhere.path() + u"/shop"_s;
        git.init(u"../"_s + QFileInfo(elsewhere.path()).fileName() + u"/shop"_s);
        QVERIFY(QFile::link(shop, home(u"shop"_s)));
        git.commit(u"shop"_s, u"a.txt"_s);
        git(u"shop"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"agent"_s, home(u"shop/.claude/worktrees/agent"_s), u"main"_s});
        QVERIFY(git.ok());

        // git names worktrees by their resolved paths; the hub must write them as home is spelled.
        const QString link = elsewhere.path() + u"/home"_s;
        QVERIFY(QFile::link(home.path(), link));
        qputenv("HOME", link.toUtf8());
        QCOMPARE(HubScan::home(), link);

        const QList<WorktreeInfo> found = HubScan::worktrees();
        QStringList paths;
        for (const WorktreeInfo &w : found) {
            paths.append(w.path);
            QVERIFY2(w.valid, qPrintable(w.path));
            QVERIFY2(Paths::isInside(w.path, w.repoPath) || w.path == link + u"/app-side"_s, qPrintable(w.path));
        }
        paths.sort();
        QCOMPARE(paths, (QStringList{link + u"/app-side"_s, link + u"/app/.claude/worktrees/agent"_s,
                                     link + u"/shop/.claude/worktrees/agent"_s}));
    }

    // Records an unpacked archive could bring: one naming another repository of the user's, one
    // naming "/". Neither is a worktree, and git is not asked about them; a real worktree whose
    // path holds a line feed is listed as itself, not as the folder its first line names.
    void forgedRecordsAreNoWorktrees()
    {
        TempHome home({u"wt/"_s});
        GitFixture git(home);
        git.init(u"app"_s);
        git.commit(u"app"_s, u"a.txt"_s);
        git.init(u"victim"_s);
        git.commit(u"victim"_s, u"a.txt"_s);
        GitFixture::forgeRecord(home, u"app"_s, u"victim"_s, home(u"victim"_s));
        GitFixture::forgeRecord(home, u"app"_s, u"root"_s, u"/"_s);
        git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"nl"_s, home(u"wt\nsplit"_s)});
        QVERIFY(git.ok());

        QMap<QString, WorktreeInfo> wt;
        for (const WorktreeInfo &w : HubScan::worktrees())
            wt.insert(w.path, w);
        QCOMPARE(wt.keys(), (QStringList{u"/"_s, home(u"victim"_s), home(u"wt\nsplit"_s)}));
        QCOMPARE(state(wt.value(home(u"wt\nsplit"_s))), u"nl 1 0 0 1"_s);
        for (const QString &forged : {u"/"_s, home(u"victim"_s)}) {
            QCOMPARE(state(wt.value(forged)), u" 0 0 0 0"_s);
            QCOMPARE(wt.value(forged).lastCommit, std::nullopt);
        }
    }

    void noRepositoriesNoWorktrees()
    {
        TempHome home({u"plain/"_s, u"file"_s});
        QVERIFY(HubScan::worktrees().isEmpty());
    }

    // A repository's own configuration runs no command during discovery, the app search included
    // (its git facts run rev-parse, log and config), and git's answers are right all the same.
    void discoveryRunsNoCommandOfTheRepository()
    {
        TempHome home;
        GitFixture git(home);
        const QString marks = plantHostileRepo(home, git);
        QVERIFY(!marks.isEmpty());
        const QMap<QString, WorktreeInfo> wt = byPath(home, HubScan::worktrees());
        const QList<BuildApp> apps = HubScan::apps();
        QVERIFY2(commandsRun(marks).isEmpty(), qPrintable(commandsRun(marks).join(u", "_s)));
        QCOMPARE(wt.keys(), (QStringList{u"lazy-wt"_s, u"trap-wt"_s, u"twin-wt"_s}));
        QCOMPARE(state(wt.value(u"trap-wt"_s)), u"feat 1 0 0 1"_s);
        QCOMPARE(state(wt.value(u"twin-wt"_s)), u"feat 1 0 0 1"_s);
        // Its history cannot be walked without fetching: not offered.
        QCOMPARE(state(wt.value(u"lazy-wt"_s)), u"detached 0 0 0 0"_s);
        QCOMPARE(apps.size(), 2);
        const auto trap = std::find_if(apps.cbegin(), apps.cend(), [](const BuildApp &a) { return a.name == u"Trap"_s; });
        QVERIFY(trap != apps.cend());
        QCOMPARE(trap->branch, u"main"_s);
        QCOMPARE(trap->lastCommit, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    }

    // Looking never rewrites a repository's index, even one whose recorded file times are stale.
    void discoveryLeavesTheIndexAlone()
    {
        TempHome home;
        GitFixture git(home);
        git.init(u"app"_s);
        git.commit(u"app"_s, u"a.txt"_s);
        git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"wt"_s, home(u"app-wt"_s)});
        QVERIFY(git.ok());
        home.touch(u"app-wt/a.txt"_s, QDateTime::currentDateTimeUtc().addDays(-1));
        const QString index = home(u"app/.git/worktrees/app-wt/index"_s);
        home.touch(u"app/.git/worktrees/app-wt/index"_s, QDateTime::currentDateTimeUtc().addDays(-2));
        auto read = [](const QString &file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = read(index);
        const QDateTime changed = QFileInfo(index).lastModified();

        QCOMPARE(byPath(home, HubScan::worktrees()).keys(), QStringList{u"app-wt"_s});
        QCOMPARE(QFileInfo(index).lastModified(), changed);
        QCOMPARE(read(index), before);
    }

    void gitThatCannotTellIsNotSettled_data()
    {
        QTest::addColumn<QString>("how");     // see UnsureWorktree::plant
        QTest::addColumn<QString>("state");   // as state() gives it
        QTest::addColumn<int>("hidden");
        QTest::addColumn<bool>("offered");   // settled, and removable as such
        QTest::newRow("history git cannot walk") << u"unwalkable"_s << u"detached 0 0 0 0"_s << 0 << false;
        QTest::newRow("GIT_DIR in our environment") << u"git-dir"_s << u"detached 1 0 1 0"_s << 0 << false;
        QTest::newRow("GIT_WORK_TREE in our environment") << u"work-tree"_s << u"topic 1 1 0 1"_s << 0 << false;
        QTest::newRow("checked out under core.ignoreStat") << u"ignore-stat"_s << u"topic 1 0 0 1"_s << 3 << false;
        QTest::newRow("assume-unchanged") << u"assume-unchanged"_s << u"topic 1 0 0 1"_s << 1 << false;
        QTest::newRow("assume-unchanged, split index") << u"assume-unchanged-split"_s << u"topic 1 0 0 1"_s << 1 << false;
        QTest::newRow("skip-worktree, file there") << u"skip-worktree"_s << u"topic 1 0 0 1"_s << 1 << false;
        QTest::newRow("sparse checkout, files absent") << u"sparse"_s << u"topic 1 0 0 1"_s << 0 << true;
        QTest::newRow("Latin-1 name, quotePath off") << u"latin-1"_s << u"topic 1 1 0 1"_s << 0 << false;
        QTest::newRow("file in a submodule's folder not checked out") << u"submodule-folder"_s << u"topic 1 0 0 1"_s << 1 << false;
        QTest::newRow("submodule with an edit") << u"submodule-edited"_s << u"topic 1 0 0 1"_s << 0 << false;
        QTest::newRow("case-only twin under core.ignoreCase") << u"ignore-case"_s << u"topic 1 1 0 1"_s << 0 << false;
        QTest::newRow("commit only its own ref holds") << u"own-ref"_s << u"topic 1 0 1 1"_s << 0 << false;
        QTest::newRow("folder is a link") << u"link"_s << u"topic 1 0 0 1"_s << 0 << false;
    }

    // What git does not see, or cannot say, is never settled, so never offered for removal.
    void gitThatCannotTellIsNotSettled()
    {
        QFETCH(QString, how);
        QFETCH(QString, state);
        QFETCH(int, hidden);
        QFETCH(bool, offered);
        TempHome home;
        GitFixture git(home);
        QVERIFY(UnsureWorktree::plant(home, git, how));
        const std::unique_ptr<UnsureWorktree::Env> env = UnsureWorktree::steer(home, how);
        const QMap<QString, WorktreeInfo> wt = byPath(home, HubScan::worktrees());
        UnsureWorktree::clear(home);
        QCOMPARE(wt.keys(), QStringList{u"wt"_s});
        QCOMPARE(::state(wt.value(u"wt"_s)), state);
        QCOMPARE(wt.value(u"wt"_s).hidden, hidden);
        QCOMPARE(wt.value(u"wt"_s).settled() && !wt.value(u"wt"_s).removalRefused(), offered);
    }

    void killedGitIsNoAnswer_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("killed");   // the git run that ends by a signal
        QTest::newRow("listing the filter drivers") << u"filtered"_s << u" --get-regexp ^filter\\. "_s;
        // "master" is no stand-in for a "main" git said nothing about: the worktree at master's tip
        // would read as merged.
        QTest::newRow("whether main exists") << u"two defaults"_s << u" rev-parse --verify --quiet main "_s;
    }

    // A git ended by a signal has answered nothing, whatever its status reads: the worktree is not
    // valid, so never offered, and no filter driver of the repository runs for want of its guard.
    void killedGitIsNoAnswer()
    {
        QFETCH(QString, how);
        QFETCH(QString, killed);
        TempHome home;
        GitFixture git(home);
        const QString marks = how == u"filtered"_s ? UnheardGit::plantFiltered(home, git) : QString();
        QVERIFY(how == u"filtered"_s ? !marks.isEmpty() : UnheardGit::plantTwoDefaults(home, git));
        UnheardGit::killWhen(home, {killed});
        const QMap<QString, WorktreeInfo> wt = byPath(home, HubScan::worktrees());
        QCOMPARE(wt.keys(), QStringList{u"wt"_s});
        QVERIFY(!wt.value(u"wt"_s).valid);
        QVERIFY(!wt.value(u"wt"_s).settled());
        if (!marks.isEmpty())
            QCOMPARE(QDir(marks).entryList(QDir::Files), QStringList());
    }

    // One lock reason in Latin-1 garbles git's whole listing; the repository's worktrees are all
    // still found.
    void lockReasonNotUtf8()
    {
        TempHome home;
        GitFixture git(home);
        QVERIFY(UnheardGit::plantLatin1Lock(home, git));
        const QMap<QString, WorktreeInfo> wt = byPath(home, HubScan::worktrees());
        QCOMPARE(wt.keys(), (QStringList{u"locked"_s, u"wt"_s}));
        QVERIFY(wt.value(u"wt"_s).settled());
        QCOMPARE(wt.value(u"locked"_s).locked, std::optional<QString>(u"\uFFFDt\uFFFD"_s));
    }

    // A worktree git cannot answer for within the time limit (a FIFO where git reads its ignore
    // rules: the read never ends) is not valid, so never offered.
    void gitThatDoesNotAnswerIsNotOffered()
    {
        TempHome home;
        GitFixture git(home);
        git.init(u"app"_s);
        git.commit(u"app"_s, u"a.txt"_s);
        git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"stuck"_s, home(u"app-stuck"_s)});
        git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"fine"_s, home(u"app-fine"_s)});
        QVERIFY(git.ok());
        QCOMPARE(runTool(u"/usr/bin/mkfifo"_s, {home(u"app-stuck/.gitignore"_s)}), 0);
        Git::setTimeLimit(1);
        const QMap<QString, WorktreeInfo> wt = byPath(home, HubScan::worktrees());
        QCOMPARE(wt.keys(), (QStringList{u"app-fine"_s, u"app-stuck"_s}));
        QCOMPARE(state(wt.value(u"app-fine"_s)), u"fine 1 0 0 1"_s);
        QVERIFY(!wt.value(u"app-stuck"_s).valid);
    }
};

TIDRA_TEST_GUILESS_MAIN(WorktreesTest)
#include "worktreestest.moc"
