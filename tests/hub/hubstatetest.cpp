#include "Descriptors.h"
#include "GitFixture.h"
#include "SearchPath.h"
#include "MeasureHooks.h"
#include "ProcessGroups.h"
#include "TempHome.h"
#include "TestMain.h"

#include "engine/DiskUsage.h"
#include "engine/Cleaner.h"
#include "engine/Exclusions.h"
#include "engine/History.h"
#include "engine/Prefs.h"
#include "engine/SettingsStore.h"
#include "engine/Shell.h"
#include "engine/SizeCache.h"
#include "hub/HubSnapshot.h"
#include "hub/HubState.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

const WorktreeInfo *find(const HubState &hub, const QString &path)
{
    for (const WorktreeInfo &wt : hub.worktrees())
        if (wt.path == path)
            return &wt;
    return nullptr;
}

// A repository "proj" with three linked worktrees: two clean and merged, one with a new file.
void makeWorktrees(TempHome &home, GitFixture &git)
{
    git.init(u"proj"_s);
    git.commit(u"proj"_s, u"a.txt"_s);
    for (const QString &name : {u"wt-a"_s, u"wt-b"_s, u"wt-dirty"_s})
        git(u"proj"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, name, home(u"trees/"_s + name)});
    home.write(u"trees/wt-dirty/new.txt"_s, "x");
}

WorktreeInfo worktree(const QString &path, bool valid, qint64 dirty, qint64 unpushed, bool merged)
{
    WorktreeInfo wt;
    wt.path = path;
    wt.name = path.section(u'/', -1);
    wt.repoName = u"r"_s;
    wt.repoPath = u"/r"_s;
    wt.valid = valid;
    wt.dirty = dirty;
    wt.unpushed = unpushed;
    wt.merged = merged;
    return wt;
}

}

class HubStateTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { SizeCache::reset(); }
    void snapshotShownFirst();
    void discoveryThenSizes();
    void forgedRecordNeverMeasured();
    void removalKeepsFailures();
    void removedElsewhereOrAlreadyGone();
    void refusedRemovalIsReadAgain();
    void refusalSpelledOtherwiseIsReadAgain();
    void oneCiLookupPerRepository();
    void checklists();
    void derivedFigures();
    void liveRefreshWithoutTools();
    void liveRefreshLeavesNothingOfDocker();
};

void HubStateTest::snapshotShownFirst()
{
    TempHome home({u"here/"_s});
    BuildApp app;
    app.name = u"Kedai"_s;
    app.dir = home(u"gone/app"_s);
    WorktreeInfo kept = worktree(home(u"here"_s), true, 0, 0, true);
    kept.size = 4096;
    HubSnapshot{QDateTime::currentDateTimeUtc(), {kept, worktree(home(u"gone"_s), true, 0, 0, true)}, {app}}.save();
    Prefs::defaults().setBoolList(HubState::checklistKey(u"/a/b"_s), {true, false});
    Prefs::defaults().setRaw(HubState::checklistKey(u"/bad"_s), u"x"_s);

    HubState hub(nullptr, 0);
    QCOMPARE(hub.worktrees().size(), 1);
    QCOMPARE(hub.worktrees().first().size, qint64(4096));
    QCOMPARE(hub.apps().size(), 1);   // apps are shown even when their folder has gone
    QCOMPARE(hub.checklists().keys(), QStringList{u"/a/b"_s});
}

void HubStateTest::discoveryThenSizes()
{
    TempHome home;
    GitFixture git(home);
    makeWorktrees(home, git);
    QVERIFY(git.ok());

    HubState hub(nullptr, 0);
    QSignalSpy changes(&hub, &HubState::worktreesChanged);
    hub.loadWorktrees();
    QVERIFY(hub.loadingWT());
    hub.loadWorktrees();   // dropped while one runs
    QTRY_VERIFY_WITH_TIMEOUT(!hub.loadingWT(), 30000);
    QCOMPARE(hub.worktrees().size(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(hub.worktrees().cbegin(), hub.worktrees().cend(),
                                         [](const WorktreeInfo &wt) { return wt.size.has_value(); }), 30000);
    QVERIFY(find(hub, home(u"trees/wt-dirty"_s))->dirty > 0);
    QCOMPARE(hub.attentionCount(), 1);

    // The snapshot now holds the measured list, and a restart shows it at once.
    QTRY_VERIFY(HubSnapshot::load() && HubSnapshot::load()->worktrees.size() == 3);
    HubState again(nullptr, 0);
    QCOMPARE(again.worktrees().size(), 3);
    QVERIFY(again.worktrees().first().size.has_value());
}

// A record naming "/" is listed but never measured, nor offered with the settled worktrees.
void HubStateTest::forgedRecordNeverMeasured()
{
    TempHome home;
    GitFixture git(home);
    makeWorktrees(home, git);
    GitFixture::forgeRecord(home, u"proj"_s, u"root"_s, u"/"_s);
    QVERIFY(git.ok());
    const auto measured = recordMeasurements();   // nothing is walked, whatever is asked

    HubState hub(nullptr, 0);
    hub.loadWorktrees();
    QTRY_VERIFY_WITH_TIMEOUT(!hub.loadingWT(), 30000);
    QCOMPARE(hub.worktrees().size(), 4);
    QTRY_VERIFY_WITH_TIMEOUT(HubSnapshot::load() && HubSnapshot::load()->worktrees.size() == 4, 30000);
    QVERIFY(find(hub, home(u"trees/wt-a"_s))->size.has_value());
    QCOMPARE(find(hub, u"/"_s)->size, std::nullopt);
    QVERIFY(!find(hub, u"/"_s)->valid);
    QCOMPARE(hub.safeWorktrees().size(), 2);
    QStringList paths = measured->paths();
    paths.sort();
    QCOMPARE(paths, (QStringList{home(u"trees/wt-a"_s), home(u"trees/wt-b"_s), home(u"trees/wt-dirty"_s)}));
}

void HubStateTest::removalKeepsFailures()
{
    TempHome home;
    GitFixture git(home);
    makeWorktrees(home, git);
    HubState hub(nullptr, 0);
    hub.loadWorktrees();
    QTRY_VERIFY_WITH_TIMEOUT(!hub.loadingWT() && hub.worktrees().size() == 3, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(hub.worktrees().first().size.has_value(), 30000);

    hub.remove({});
    QVERIFY(!hub.busy());
    hub.remove(hub.worktrees());
    QVERIFY(hub.busy());
    hub.remove(hub.worktrees());   // dropped while one runs
    // A clean-up appends from the GUI thread while the removal appends from its own thread.
    History::record(10, 1, u"Cleaner"_s, QList<HistoryItem>{});
    QTRY_VERIFY_WITH_TIMEOUT(!hub.busy(), 30000);

    QCOMPARE(hub.worktrees().size(), 1);
    QCOMPARE(hub.worktrees().first().name, u"wt-dirty"_s);
    QVERIFY(QFile::exists(home(u"trees/wt-dirty/new.txt"_s)));
    QVERIFY(!QFile::exists(home(u"trees/wt-a"_s)));
    // What went, then what was refused.
    QVERIFY(hub.message());
    const QStringList lines = hub.message()->split(u'\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), u"2 worktree dibuang. Branch kekal."_s);
    QVERIFY2(lines.at(1).startsWith(u"wt-dirty: "_s), qPrintable(lines.at(1)));

    const QList<HistoryEntry> history = History::all();
    QCOMPARE(history.size(), 2);
    const auto removal = std::find_if(history.cbegin(), history.cend(), [](const HistoryEntry &e) { return e.note == u"Worktree"_s; });
    QVERIFY(removal != history.cend());
    QCOMPARE(removal->count, 2);
    QStringList names{removal->items->at(0).name, removal->items->at(1).name};
    names.sort();
    QCOMPARE(names, (QStringList{u"proj/wt-a"_s, u"proj/wt-b"_s}));
    QCOMPARE(removal->items->first().category, u"Worktree git"_s);
    QVERIFY(removal->freed > 0);
    QCOMPARE(HubSnapshot::load()->worktrees.size(), 1);
}

// A worktree the clean-up removed (through the same cleaner, from its own thread) leaves the hub's
// list at once; one removed behind the hub's back is dropped and said to be gone, not recorded.
void HubStateTest::removedElsewhereOrAlreadyGone()
{
    TempHome home;
    GitFixture git(home);
    makeWorktrees(home, git);
    HubState hub(nullptr, 0);
    hub.loadWorktrees();
    QTRY_VERIFY_WITH_TIMEOUT(!hub.loadingWT() && hub.worktrees().size() == 3, 30000);

    CleanItem item;
    item.name = u"wt-a"_s;
    item.path = home(u"trees/wt-a"_s);
    item.action = CleanAction::worktree(home(u"proj"_s));
    std::optional<QString> error;
    std::thread([&] { error = Cleaner::perform(item, false); }).join();
    QCOMPARE(error, std::nullopt);
    QTRY_VERIFY(!find(hub, item.path));
    QCOMPARE(HubSnapshot::load()->worktrees.size(), 2);

    git(u"proj"_s, {u"worktree"_s, u"remove"_s, home(u"trees/wt-b"_s)});
    QVERIFY(git.ok());
    hub.remove({*find(hub, home(u"trees/wt-b"_s))});
    QTRY_VERIFY_WITH_TIMEOUT(!hub.busy(), 30000);
    QCOMPARE(hub.message(), u"wt-b: sudah tiada"_s);
    QVERIFY(!find(hub, home(u"trees/wt-b"_s)));
    QVERIFY(History::all().isEmpty());
}

// A refused removal, by the hub's own button or by a clean-up, leaves the worktree showing what
// stopped it: asked about again, no longer settled, no longer among those removed at once.
void HubStateTest::refusedRemovalIsReadAgain()
{
    TempHome home;
    GitFixture git(home);
    makeWorktrees(home, git);
    HubState hub(nullptr, 0);
    hub.loadWorktrees();
    QTRY_VERIFY_WITH_TIMEOUT(!hub.loadingWT() && hub.worktrees().size() == 3, 30000);
    QCOMPARE(hub.safeWorktrees().size(), 2);
    // Since they were listed: a new file in one, an edit git is told not to look at in the other.
    home.write(u"trees/wt-a/late.txt"_s, "x");
    git(u"trees/wt-b"_s, {u"update-index"_s, u"--assume-unchanged"_s, u"a.txt"_s});
    home.write(u"trees/wt-b/a.txt"_s, "edited");
    QVERIFY(git.ok());

    hub.remove({*find(hub, home(u"trees/wt-a"_s))});
    QTRY_VERIFY_WITH_TIMEOUT(!hub.busy(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(find(hub, home(u"trees/wt-a"_s))->dirty, 1, 30000);

    CleanItem item;
    item.name = u"wt-b"_s;
    item.path = home(u"trees/wt-b"_s);
    item.action = CleanAction::worktree(home(u"proj"_s));
    std::optional<QString> error;
    std::thread([&] { error = Cleaner::perform(item, false); }).join();
    QVERIFY(error);
    QTRY_COMPARE_WITH_TIMEOUT(find(hub, item.path)->hidden, 1, 30000);
    QVERIFY(!find(hub, item.path)->settled());
    QVERIFY(hub.safeWorktrees().isEmpty());
    QVERIFY(QFile::exists(home(u"trees/wt-a/late.txt"_s)));
    QCOMPARE(HubSnapshot::load()->worktrees.size(), 3);
}

// A clean-up's refusal names the worktree as the cleaner's list spells it, here through a link to
// its folder: the hub still reads its own entry of it again.
void HubStateTest::refusalSpelledOtherwiseIsReadAgain()
{
    TempHome home;
    GitFixture git(home);
    makeWorktrees(home, git);
    QVERIFY(QFile::link(home(u"trees"_s), home(u"via"_s)));
    HubState hub(nullptr, 0);
    hub.loadWorktrees();
    QTRY_VERIFY_WITH_TIMEOUT(!hub.loadingWT() && hub.worktrees().size() == 3, 30000);
    QVERIFY(find(hub, home(u"trees/wt-a"_s))->settled());
    home.write(u"trees/wt-a/late.txt"_s, "x");

    CleanItem item;
    item.name = u"wt-a"_s;
    item.path = home(u"via/wt-a"_s);
    item.action = CleanAction::worktree(home(u"proj"_s));
    std::optional<QString> error;
    std::thread([&] { error = Cleaner::perform(item, false); }).join();
    QVERIFY(error);
    QTRY_COMPARE_WITH_TIMEOUT(find(hub, home(u"trees/wt-a"_s))->dirty, 1, 30000);
    QVERIFY(!find(hub, home(u"trees/wt-a"_s))->settled());
    QVERIFY(QFile::exists(home(u"trees/wt-a/late.txt"_s)));
}

void HubStateTest::oneCiLookupPerRepository()
{
    TempHome home;
    GitFixture git(home);
    git.init(u"shop"_s);
    home.write(u"shop/mobile/app.json"_s, R"({"expo":{"name":"Kedai","version":"1.0.0"}})");
    home.write(u"shop/flutter/pubspec.yaml"_s, "name: kira\nversion: 1.0.0+3\nflutter:\n  uses-material-design: true\n");
    git.commit(u"shop"_s, u"mobile/app.json"_s);
    const QString log = home(u"gh.log"_s);
    fakeTool(home(u"bin"_s), u"/opt/homebrew/bin/gh"_s,
             "echo \"$PWD\" >> '" + log.toUtf8() + "'\n"
             R"(echo '[{"status":"completed","conclusion":"success","displayTitle":"Release","createdAt":"2026-01-02T03:04:05Z"}]')" "\n");

    HubState hub(nullptr, 0);
    hub.loadApps();
    QTRY_VERIFY_WITH_TIMEOUT(!hub.loadingApps(), 30000);
    QCOMPARE(hub.apps().size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(hub.apps().cbegin(), hub.apps().cend(), [](const BuildApp &a) { return a.ci.has_value(); }), 30000);
    QCOMPARE(hub.apps().first().ci->state, u"success"_s);
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().count('\n'), 1);
}

void HubStateTest::checklists()
{
    TempHome home;
    BuildApp app;
    app.dir = u"/Users/a/My App"_s;
    Prefs::defaults().setBoolList(HubState::checklistKey(app.dir), {true});   // shorter than five
    HubState hub(nullptr, 0);
    hub.toggleCheck(app, 3);
    hub.toggleCheck(app, 7);    // outside the five: ignored
    hub.toggleCheck(app, -1);
    QCOMPARE(hub.checklists().value(app.dir), (QList<bool>{true, false, false, true, false}));
    QCOMPARE(SettingsStore(Prefs::defaults().file()).boolListValue(HubState::checklistKey(app.dir))->size(), 5);

    hub.resetChecks(app);
    QVERIFY(!Prefs::defaults().contains(HubState::checklistKey(app.dir)));
    hub.toggleCheck(app, 0);
    QCOMPARE(hub.checklists().value(app.dir), (QList<bool>{true, false, false, false, false}));
}

void HubStateTest::derivedFigures()
{
    TempHome home({u"ok/"_s, u"excl/inner/"_s, u"open/"_s, u"broken/"_s, u"ahead/"_s, u"held/"_s});
    // Settled and merged, but git refuses to remove it: it needs no attention and is not offered.
    WorktreeInfo held = worktree(home(u"held"_s), true, 0, 0, true);
    held.locked = QString();
    HubSnapshot{QDateTime::currentDateTimeUtc(),
                {worktree(home(u"ok"_s), true, 0, 0, true), worktree(home(u"excl/inner"_s), true, 0, 0, true),
                 worktree(home(u"open"_s), true, 0, 0, false), worktree(home(u"broken"_s), false, 0, 0, true),
                 worktree(home(u"ahead"_s), true, 0, 2, false), held},
                {}}.save();
    Exclusions::add(home(u"excl"_s));
    HubState hub(nullptr, 0);
    QCOMPARE(hub.worktrees().size(), 6);
    QCOMPARE(hub.worktrees().last().locked, QString());
    QCOMPARE(hub.attentionCount(), 2);
    QCOMPARE(hub.safeWorktrees().size(), 1);
    QCOMPARE(hub.safeWorktrees().first().path, home(u"ok"_s));
}

void HubStateTest::liveRefreshWithoutTools()
{
#ifndef Q_OS_LINUX
    QSKIP("counts /proc/self/fd");
#endif
    // A machine without the simulator tool or Docker: the refresh every 8 seconds must not cost
    // a descriptor each time.
    TempHome home;
    for (const QString &tool : {u"/usr/bin/xcrun"_s, u"/usr/local/bin/docker"_s, u"/opt/homebrew/bin/docker"_s,
                                u"/Applications/Docker.app/Contents/Resources/bin/docker"_s})
        Shell::setOverride(tool, home(u"missing/"_s + tool.section(u'/', -1)));
    useSearchPath(home, u"path"_s);   // nor a docker found on PATH
    QCOMPARE(Shell::run(u"/bin/true"_s, {}).status, 0);   // whatever a first run sets up stays out of the count
    const qsizetype before = openDescriptors();
    {
        HubState hub(nullptr, 0);
        for (int i = 0; i < 50; ++i)
            hub.refreshLive();
    }   // waits for every refresh
    QCOMPARE(openDescriptors(), before);

    HubState hub(nullptr, 0);
    QSignalSpy live(&hub, &HubState::liveChanged);
    fakeTool(home(u"bin"_s), u"/usr/bin/xcrun"_s, "echo '    iPhone 15 (1234) (Booted)'\n");
    hub.refreshLive();
    QVERIFY(live.wait());
    QCOMPARE(hub.bootedSims(), 1);
    QVERIFY(!hub.docker().installed);
}

// Docker with a remote engine over ssh that never answers: docker starts ssh in a session of its
// own, ssh starts its proxy command, and docker, giving up on it, kills and reaps ssh and hangs.
// The live refresh ends docker at its limit, and nothing of it is left: not the proxy either, which
// once outlived every refresh, two more processes each time for as long as the page was open.
void HubStateTest::liveRefreshLeavesNothingOfDocker()
{
#ifndef Q_OS_LINUX
    QSKIP("what a tool cut loose is reached through /proc");
#endif
    TempHome home;
    Shell::setOverride(u"/usr/bin/xcrun"_s, home(u"missing/xcrun"_s));
    const QString pids = home(u"docker.pids"_s), proxy = home(u"proxy.pid"_s);
    fakeTool(home(u"bin"_s), u"/usr/local/bin/docker"_s,
             "setsid sh -c 'sleep 300 & echo $! > \"$0\"; exec sleep 300' '" + proxy.toUtf8() + "' &\n"
             "ssh=$!\n"
             "while [ ! -s '" + proxy.toUtf8() + "' ]; do sleep 0.01; done\n"
             "kill -9 $ssh; wait $ssh\n"
             "echo $$ $(cat '" + proxy.toUtf8() + "') > '" + pids.toUtf8() + "'\n"
             "while :; do sleep 0.1; done\n");
    HubState hub(nullptr, 0);
    QSignalSpy live(&hub, &HubState::liveChanged);
    hub.refreshLive();
    QVERIFY(live.wait(30'000));
    QCOMPARE(hub.docker(), (DockerInfo{true, false, 0, 0}));
    QCOMPARE(pidsIn(pids).size(), 2);
    if (!QTest::qWaitFor([&] { return stillRunning(pids).isEmpty(); }, 5000)) {
        const QList<qint64> left = stillRunning(pids);
        for (qint64 pid : left)
            ::kill(pid_t(pid), SIGKILL);
        QCOMPARE(left, QList<qint64>());
    }
}

TIDRA_TEST_GUILESS_MAIN(HubStateTest)
#include "hubstatetest.moc"
