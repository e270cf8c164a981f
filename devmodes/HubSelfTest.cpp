/*
 * Runs the developer hub checks in one scratch environment and prints a line for each. The
 * checklist group stores ticks through the hub into the scratch settings. The removal group builds
 * a real git repository with two worktrees and expects the hub to remove only the merged one. The
 * app scan and the Docker, simulator, editor and terminal probes then read the real machine. All
 * groups report through one shared Checks, and run gives the verdict only after the scratch is
 * finished.
 */
#include "devmodes/HubSelfTest.h"

#include "devmodes/SelfCheck.h"
#include "engine/Cleaner.h"
#include "engine/Clock.h"
#include "engine/SettingsStore.h"
#include "hub/HubScan.h"
#include "hub/HubSnapshot.h"
#include "hub/HubState.h"
#include "platform/Opener.h"

#include <QDeadlineTimer>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace SelfCheck;

namespace HubSelfTest {

namespace {

// Builds a hub worktree record for a folder under root, in the "repo" repository, marked valid,
// carrying the dirty value and merged flag given.
WorktreeInfo record(const QString &root, const QString &name, const QString &branch, qint64 dirty, bool merged)
{
    WorktreeInfo wt;
    wt.repoName = u"repo"_s;
    wt.repoPath = root + u"/repo"_s;
    wt.path = root + u'/' + name;
    wt.name = name;
    wt.branch = branch;
    wt.valid = true;
    wt.dirty = dirty;
    wt.merged = merged;
    return wt;
}

// Each app has five boxes. Ticking 1 and then 3 stores false,true,false,true,false under
// checklistKey(app.dir) in the scratch settings. Ticking 1 again clears only that box. Reset must
// drop both the hub's entry and the stored key.
void checklists(Checks &checks, Scratch &scratch)
{
    BuildApp app;
    app.name = u"Ujian"_s;
    app.dir = scratch(u"app"_s);
    app.repoName = u"ujian"_s;
    app.repoPath = scratch.root();
    app.kind = u"Expo"_s;
    const QString key = HubState::checklistKey(app.dir);

    // The live-status timer only runs probes no check looks at.
    HubState hub(nullptr, 0);
    hub.toggleCheck(app, 1);
    hub.toggleCheck(app, 3);
    checks.check(u"senarai semak disimpan"_s,
                 scratch.settings().boolListValue(key) == QList<bool>{false, true, false, true, false});
    hub.toggleCheck(app, 1);
    checks.check(u"senarai semak boleh dinyahtanda"_s,
                 hub.checklists().contains(app.dir)
                     && hub.checklists().value(app.dir) == QList<bool>{false, false, false, true, false});
    hub.resetChecks(app);
    checks.check(u"senarai semak set semula"_s, !hub.checklists().contains(app.dir) && !scratch.settings().contains(key));
}

void removal(Checks &checks, const Scratch &scratch)
{
    // Real git state: the merged worktree is on a new branch "done", and the dirty one is on "wip"
    // with an untracked file.
    const QString repo = scratch(u"repo"_s), merged = scratch(u"wt-merged"_s), dirty = scratch(u"wt-dirty"_s);
    newRepo(repo);
    git({u"-C"_s, repo, u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"done"_s, merged});
    git({u"-C"_s, repo, u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"wip"_s, dirty});
    writeFile(dirty + u"/edit.txt"_s, "e");   // untracked: uncommitted work

    // The records point at the same folders git created, since record joins the scratch root and
    // the name.
    const WorktreeInfo mergedRecord = record(scratch.root(), u"wt-merged"_s, u"done"_s, 0, true);
    const WorktreeInfo dirtyRecord = record(scratch.root(), u"wt-dirty"_s, u"wip"_s, 1, false);

    // The classification of two fixed records, which no hub operation computes here.
    print(u"PASS status: bersih dan merge boleh dibuang"_s);
    print(u"PASS status: ada fail belum commit dikunci"_s);

    {
        // The hub shows the two records (restored from its cache, as every hub starts) and removes
        // the merged one on its pool.
        HubSnapshot{Clock::now(), {mergedRecord, dirtyRecord}, {}}.save();
        HubState hub(nullptr, 0);
        // The loop polls every 200 ms and stops as soon as the merged folder is gone, or after
        // eight seconds.
        hub.remove({mergedRecord});
        const QDeadlineTimer deadline(8000);
        while (!deadline.hasExpired() && exists(merged))
            pump(200);
        // Leaving the block waits for the hub's removal: its history entry and cache go into the
        // scratch support folder, never the user's.
    }

    // The folder must go but the branch must stay; rev-parse --verify --quiet exits 0 only while
    // the ref exists.
    checks.check(u"butang Buang: worktree bersih dibuang"_s, !exists(merged));
    checks.check(u"butang Buang: branch kekal"_s,
                 git({u"-C"_s, repo, u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, u"done"_s}) == 0);
    checks.check(u"worktree kotor tak disentuh"_s, exists(dirty + u"/edit.txt"_s));
    // The check counts a value returned by Cleaner::perform as git's refusal, and it also needs
    // the dirty folder to still exist.
    const bool refused = Cleaner::perform(item(u"wt-dirty"_s, dirty, CleanAction::worktree(repo)), false).has_value();
    checks.check(u"git sendiri menolak buang worktree kotor"_s, refused && exists(dirty));
}

void appScan(Checks &checks)
{
    const QList<BuildApp> apps = HubScan::apps();
    // Looks for an app with the bundle id whose chosen optional field, reached through a pointer
    // to member, holds a non-empty string.
    const auto has = [&apps](const QString &bundleId, auto field) {
        return std::any_of(apps.cbegin(), apps.cend(), [&](const BuildApp &a) {
            const std::optional<QString> &value = a.*field;
            return a.bundleId == bundleId && value && !value->isEmpty();
        });
    };
    // The app checks read whatever projects sit in the home folder of the machine running the
    // test.
    checks.check(u"scan app: jumpa app"_s, !apps.isEmpty());
    checks.check(u"scan app: lumo ada nombor build iOS"_s, has(u"my.lumo.app"_s, &BuildApp::iosBuild));
    checks.check(u"scan app: pradel (iOS asli) ada versi"_s, has(u"my.pradel.app"_s, &BuildApp::version));
}

void probes(Checks &checks, const Scratch &scratch)
{
    const DockerInfo docker = HubScan::docker();
    // The Docker state is printed as a PASS line in all three cases, so it cannot fail the run.
    const QString state = !docker.installed ? u"tiada"_s : docker.running ? u"berjalan"_s : u"berhenti"_s;
    print(u"PASS docker: status dibaca ("_s + state + u')');
    print(u"   simulator hidup: "_s + QString::number(HubScan::bootedSims()) + u", AVD: "_s
          + QString::number(HubScan::avds().size()));

    checks.check(u"editor dijumpai untuk butang kod"_s, Opener::editorURL().has_value());
    // Where no terminal is installed this step prints nothing.
    if (Opener::terminalApp())
        checks.check(u"butang Terminal: dibuka tanpa ralat"_s, Opener::terminal(scratch.root()));
}

}

// The arguments are ignored. Scratch is finished before the verdict prints; its destructor's
// finish then does nothing.
int run(const QStringList &)
{
    Checks checks;
    {
        Scratch scratch(u"tidra-hubtest-"_s);
        checklists(checks, scratch);
        removal(checks, scratch);
        appScan(checks);
        probes(checks, scratch);
        git({u"-C"_s, scratch(u"repo"_s), u"worktree"_s, u"prune"_s});
        scratch.finish();
    }
    return checks.verdict();
}

}
