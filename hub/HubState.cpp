/*
 * Holds the hub's lists on the GUI thread and fills them from pool threads. Each loader or action
 * starts one task on m_pool, does its blocking work there, and hands the result back through a
 * queued call to this object, so members are written only on the GUI thread. Worktree and app
 * discovery publish their list first and enrich it later with sizes or CI runs, saving a snapshot
 * once that second step lands. Removal marks its paths in m_removing so that removal notices
 * arriving meanwhile leave them alone, and a refused removal makes git look again at that one
 * worktree.
 */
#include "hub/HubState.h"

#include "engine/Cleaner.h"
#include "engine/Clock.h"
#include "engine/Exclusions.h"
#include "engine/History.h"
#include "engine/Paths.h"
#include "engine/RemovalNotice.h"
#include "engine/Saturating.h"
#include "engine/Scanner.h"
#include "engine/Prefs.h"
#include "engine/Shell.h"
#include "hub/HubScan.h"
#include "hub/HubSnapshot.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

using namespace Qt::Literals::StringLiterals;

QString HubState::checklistKey(const QString &dir)
{
    return Prefs::checklist.key(dir);
}

HubState::HubState(QObject *parent, int liveIntervalMs)
    : QObject(parent)
{
    // At least eight threads, more where the machine has more cores; loadApps also runs its CI
    // lookups on this same pool.
    m_pool.setMaxThreadCount(qMax(8, QThread::idealThreadCount()));

    m_checklists = Prefs::members(Prefs::checklist);

    // From the snapshot, only worktrees whose folder still exists are shown; apps are taken as
    // stored.
    if (const std::optional<HubSnapshot> snap = HubSnapshot::load()) {
        for (const WorktreeInfo &wt : snap->worktrees)
            if (QFileInfo::exists(wt.path))
                m_worktrees.append(wt);
        m_apps = snap->apps;
    }

    // What the clean-up (or anyone else) removed is gone from the hub's list too.
    connect(&RemovalNotice::shared(), &RemovalNotice::removed, this, &HubState::forgetRemoved);
    connect(&RemovalNotice::shared(), &RemovalNotice::refused, this, &HubState::rereadWorktree);

    if (liveIntervalMs > 0) {
        m_live.setInterval(liveIntervalMs);
        connect(&m_live, &QTimer::timeout, this, &HubState::refreshLive);
        m_live.start();
    }
}

HubState::~HubState()
{
    // Tasks capture this and touch its members, so the pool must drain before those members are
    // destroyed.
    m_pool.waitForDone();
}

int HubState::attentionCount() const
{
    return int(std::count_if(m_worktrees.cbegin(), m_worktrees.cend(), [](const WorktreeInfo &wt) {
        return !wt.settled();
    }));
}

QList<WorktreeInfo> HubState::safeWorktrees() const
{
    QList<WorktreeInfo> out;
    for (const WorktreeInfo &wt : m_worktrees)
        if (wt.settled() && wt.merged && !wt.removalRefused() && !Exclusions::isExcluded(wt.path))
            out.append(wt);
    return out;
}

void HubState::saveSnapshot() const
{
    // The stored date is the time of saving, not of discovery.
    HubSnapshot{Clock::now(), m_worktrees, m_apps}.save();
}

void HubState::refreshLive()
{
    m_pool.start([this] {
        // The probes run at low priority, and the priority is restored before the thread goes back
        // to the pool that other tasks share.
        QThread::currentThread()->setPriority(QThread::LowPriority);
        const DockerInfo docker = HubScan::docker();
        const qint64 booted = HubScan::bootedSims();
        const QStringList avds = HubScan::avds();
        const qint64 emulators = HubScan::emulatorsRunning();
        QThread::currentThread()->setPriority(QThread::NormalPriority);
        // Applied on the GUI thread with this as context; when all four values equal the current
        // ones nothing is written and no signal goes out, so a tick with no change does not redraw
        // the views.
        QMetaObject::invokeMethod(this, [=, this] {
            if (docker == m_docker && booted == m_bootedSims && avds == m_avds && emulators == m_emulators)
                return;
            m_docker = docker;
            m_bootedSims = booted;
            m_avds = avds;
            m_emulators = emulators;
            emit liveChanged();
        }, Qt::QueuedConnection);
    });
}

void HubState::loadWorktrees()
{
    // One discovery at a time: a second call while one runs is ignored, not queued.
    if (m_loadingWT)
        return;
    m_loadingWT = true;
    emit loadingChanged();
    QHash<QString, qint64> previous;
    // Known sizes are carried over by path, so a rediscovered worktree keeps its size until it is
    // measured again; the first entry for a path wins.
    for (const WorktreeInfo &wt : m_worktrees)
        if (wt.size && !previous.contains(wt.path))
            previous.insert(wt.path, *wt.size);

    m_pool.start([this, previous] {
        QList<WorktreeInfo> found = HubScan::worktrees();
        // A folder that is no worktree is measured only where it resolves inside its repository
        // (an agent's folder): one that a forged record names may be anything, "/" too.
        const auto measurable = [](const WorktreeInfo &wt) { return wt.valid || Paths::resolvesInside(wt.path, wt.repoPath); };
        QStringList paths;
        for (const WorktreeInfo &wt : found)
            if (measurable(wt))
                paths << wt.path;
        const SizeMap cached = SizeCache::any(paths);
        for (WorktreeInfo &wt : found) {
            if (!measurable(wt))
                continue;
            // A size from the current list beats one from SizeCache::any.
            if (previous.contains(wt.path))
                wt.size = previous.value(wt.path);
            else if (cached.contains(wt.path))
                wt.size = cached.value(wt.path);
        }
        // The list is published before measuring so the views show it at once; sizes follow in a
        // second queued call.
        QMetaObject::invokeMethod(this, [this, found] {
            m_worktrees = found;
            emit worktreesChanged();
            m_loadingWT = false;
            emit loadingChanged();
        }, Qt::QueuedConnection);

        const SizeMap measured = Scanner::cachedSizes(paths, 21600);
        QMetaObject::invokeMethod(this, [this, measured] {
            // Matched by path against whatever list is current, which may already be a newer
            // discovery; a path that list no longer holds simply gets no size.
            for (WorktreeInfo &wt : m_worktrees) {
                auto it = measured.constFind(wt.path);
                if (it != measured.constEnd() && wt.size != *it) {
                    wt.size = *it;
                    emit worktreesChanged();
                }
            }
            // Saved once the sizes are in, so the stored list carries them.
            saveSnapshot();
        }, Qt::QueuedConnection);
    });
}

void HubState::loadApps()
{
    if (m_loadingApps)
        return;
    m_loadingApps = true;
    emit loadingChanged();
    m_pool.start([this] {
        const QList<BuildApp> found = HubScan::apps();
        QMetaObject::invokeMethod(this, [this, found] {
            m_apps = found;
            emit appsChanged();
            m_loadingApps = false;
            emit loadingChanged();
        }, Qt::QueuedConnection);

        // Lookups go by repository: two apps in one repository share one CI request.
        QSet<QString> repos;
        for (const BuildApp &app : found)
            repos.insert(app.repoPath);
        QMutex lock;
        QHash<QString, CIStatus> runs;
        const QStringList list(repos.cbegin(), repos.cend());
        // One lookup per repository, not per app, all at once.
        QtConcurrent::blockingMap(&m_pool, list, [&](const QString &repo) {
            if (const std::optional<CIStatus> ci = HubScan::ci(repo)) {
                QMutexLocker locker(&lock);
                runs.insert(repo, *ci);
            }
        });
        QMetaObject::invokeMethod(this, [this, runs] {
            for (BuildApp &app : m_apps) {
                // An app whose repository got no run has its CI cleared rather than keeping an
                // earlier one.
                std::optional<CIStatus> ci;
                if (runs.contains(app.repoPath))
                    ci = runs.value(app.repoPath);
                if (app.ci != ci) {
                    app.ci = ci;
                    emit appsChanged();
                }
            }
            saveSnapshot();
        }, Qt::QueuedConnection);
    });
}

namespace {

// The result line of a removal: a detached worktree had no branch that could stay.
QString removedText(qsizetype removed, qsizetype detached)
{
    const QString n = QString::number(removed);
    // Three forms: none detached, all detached, or a mix; 3 removed with 1 detached gives the
    // mixed form, which names the count 1.
    if (detached == 0)
        return n + u" worktree dibuang. Branch kekal."_s;
    if (detached == removed)
        return n + u" worktree dibuang. HEAD terlepas, tiada branch untuk dikekalkan."_s;
    return n + u" worktree dibuang. Branch kekal; "_s + QString::number(detached) + u" dengan HEAD terlepas tiada branch."_s;
}

}

void HubState::remove(const QList<WorktreeInfo> &worktrees)
{
    // A removal already running or an empty request does nothing; the previous message is cleared
    // only once a new run starts.
    if (m_busy || worktrees.isEmpty())
        return;
    m_busy = true;
    emit busyChanged();
    if (m_message) {
        m_message.reset();
        emit messageChanged();
    }
    // Marked before the task starts, so a removal notice for these paths that arrives during this
    // run is ignored by forgetRemoved.
    for (const WorktreeInfo &wt : worktrees)
        m_removing.insert(wt.path);
    m_pool.start([this, worktrees] {
        QStringList errors, goneTexts;
        QSet<QString> removed, gone;
        qint64 freed = 0;
        qsizetype detached = 0;
        QList<HistoryItem> items;
        {
            // A clean-up going over the same worktrees waits for this run to end, or this one for it.
            Cleaner::WorktreeTurn turn;
            turn.take();
            for (const WorktreeInfo &wt : worktrees) {
                CleanItem item;
                item.name = wt.name;
                item.path = wt.path;
                item.safety = Safety::Safe;
                // Whether the worktree is detached is passed to CleanAction::worktree and is read
                // back below to count detached removals.
                item.action = CleanAction::worktree(wt.repoPath, wt.isDetached());
                item.selected = true;
                const Cleaner::Outcome outcome = Cleaner::attempt(item, false);
                if (outcome.kind == Cleaner::Outcome::Failed) {
                    // git's refusal can take several lines; the page gives each error one line.
                    errors << outcome.message.split(u'\n', Qt::SkipEmptyParts).join(u' ');
                } else if (outcome.kind == Cleaner::Outcome::Gone) {
                    // Removed meanwhile by someone else, who records it: not counted here.
                    gone.insert(wt.path);
                    goneTexts << outcome.message;
                } else {
                    removed.insert(wt.path);
                    // Saturating add: a large size total stops at the type's limit instead of
                    // wrapping.
                    freed = Saturating::addBytes(freed, wt.size.value_or(0));
                    detached += item.action.detached ? 1 : 0;
                    items.append({wt.repoName + u'/' + wt.name, u"Worktree git"_s, actionLabel(item, false), wt.size.value_or(0)});
                }
            }
        }
        // One history entry for the whole run, made only when at least one worktree was removed.
        if (!items.isEmpty())
            History::record(freed, items.size(), u"Worktree"_s, items);

        // What was removed comes first, then up to three lines of what was refused or already gone:
        // a run that removed some and was refused the rest says both.
        QStringList lines;
        if (!items.isEmpty())
            lines << removedText(items.size(), detached);
        // Errors come before already-gone texts, and only the first three of them together appear.
        lines << (errors + goneTexts).mid(0, 3);
        // Both removed and already-gone paths are dropped from the list; the message is the lines
        // joined by newlines.
        QMetaObject::invokeMethod(this, [this, worktrees, removed = removed + gone, message = lines.join(u'\n')] {
            // Every requested path is unmarked, including those that failed.
            for (const WorktreeInfo &wt : worktrees)
                m_removing.remove(wt.path);
            // A discovery may have replaced the list meanwhile: drop by path from what is current.
            const qsizetype before = m_worktrees.size();
            m_worktrees.removeIf([&](const WorktreeInfo &wt) { return removed.contains(wt.path); });
            if (m_worktrees.size() != before)
                emit worktreesChanged();
            saveSnapshot();
            m_busy = false;
            emit busyChanged();
            m_message = message;
            emit messageChanged();
        }, Qt::QueuedConnection);
    });
}

void HubState::forgetRemoved(const QStringList &paths)
{
    // Its own removal drops its worktrees when it ends; until then they stay listed.
    QStringList elsewhere;
    for (const QString &p : paths)
        if (!m_removing.contains(p))
            elsewhere.append(p);
    if (elsewhere.isEmpty())
        return;
    const qsizetype before = m_worktrees.size();
    // Worktrees in this object's own running removal are kept even when a notice path contains
    // them; the others go when they are that path or lie inside it, so a removed repository folder
    // takes the worktrees inside it along.
    m_worktrees.removeIf([&](const WorktreeInfo &wt) {
        if (m_removing.contains(wt.path))
            return false;
        return std::any_of(elsewhere.cbegin(), elsewhere.cend(),
                           [&](const QString &p) { return wt.path == p || Paths::isInside(wt.path, p); });
    });
    if (m_worktrees.size() == before)
        return;
    emit worktreesChanged();
    saveSnapshot();
}

void HubState::rereadWorktree(const QString &path)
{
    // The refusal may name it as another state spells it (through a linked repository or home).
    const auto it = std::find_if(m_worktrees.cbegin(), m_worktrees.cend(),
                                 [&](const WorktreeInfo &wt) { return Paths::samePlace(wt.path, path); });
    if (it == m_worktrees.cend())
        return;
    // The worktree is copied into the task, so the list may change while git is asked.
    m_pool.start([this, wt = *it] {
        WorktreeInfo again = HubScan::worktreeAgain(wt);
        QMetaObject::invokeMethod(this, [this, again = std::move(again)] {
            for (WorktreeInfo &listed : m_worktrees) {
                // Matched by the record's own path, not samePlace; if the list no longer holds it,
                // the fresh answer is dropped.
                if (listed.path != again.path)
                    continue;
                // An unchanged answer emits nothing and saves nothing.
                if (listed == again)
                    return;
                listed = again;
                emit worktreesChanged();
                saveSnapshot();
                return;
            }
        }, Qt::QueuedConnection);
    });
}

void HubState::toggleCheck(const BuildApp &app, int position)
{
    // A stored list may be shorter than five (written by hand or by an older version): pad it,
    // and ignore positions outside the five instead of writing past the end.
    if (position < 0 || position >= checklistSize)
        return;
    QList<bool> flags = m_checklists.value(app.dir);
    // Example: a stored list of true, false with position 3 is padded to five entries, then entry
    // 3 flips, giving true, false, false, true, false, which is stored under the app's folder.
    while (flags.size() < checklistSize)
        flags.append(false);
    flags[position] = !flags[position];
    m_checklists.insert(app.dir, flags);
    emit checklistsChanged();
    Prefs::set(Prefs::checklist, app.dir, flags);
}

void HubState::resetChecks(const BuildApp &app)
{
    // Emits even when the app had no stored list.
    m_checklists.remove(app.dir);
    emit checklistsChanged();
    Prefs::remove(Prefs::checklist, app.dir);
}

void HubState::shutdownSims()
{
    m_pool.start([this] {
        Shell::run(u"/usr/bin/xcrun"_s, {u"simctl"_s, u"shutdown"_s, u"all"_s}, false, std::nullopt, 30);
        // Queued back to the GUI thread so the booted count is probed again right after the
        // shutdown rather than at the next tick.
        QMetaObject::invokeMethod(this, &HubState::refreshLive, Qt::QueuedConnection);
    });
}
