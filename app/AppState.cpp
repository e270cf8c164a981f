#include "app/AppState.h"

#include "engine/Catalog.h"
#include "engine/Cleaner.h"
#include "engine/Clock.h"
#include "engine/Dedupe.h"
#include "engine/Exclusions.h"
#include "engine/History.h"
#include "engine/PathGuard.h"
#include "engine/Prefs.h"
#include "engine/Removal.h"
#include "engine/RemovalNotice.h"
#include "engine/Scanner.h"
#include "engine/Paths.h"
#include "engine/Saturating.h"
#include "engine/ScanSnapshot.h"
#include "engine/ScanRun.h"
#include "engine/SizeCache.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QThread>

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace {

bool exists(const QString &path)
{
    // A link whose target is gone still names something the cleaner can remove.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// How often a running clean-up's progress, current item and errors reach the views: often enough
// to look smooth, seldom enough that thousands of small items are not slowed down by redraws.
constexpr int s_cleanTickMs = 50;

// What a clean-up removed, split by where it went.
struct Removed {
    qint64 freed = 0;     // gone from the disk
    qint64 trashed = 0;   // moved to the Trash
    qint64 count = 0;
    qint64 toTrash = 0;   // of `count`, the items moved to the Trash
};

void recordClean(const Removed &removed, const QList<HistoryItem> &items)
{
    if (removed.count < 1)
        return;
    // The note says where things went, not which way the switch stood: the Trash is emptied and
    // worktrees go through git whatever it says, and each item's label tells its own way.
    const QString note = removed.toTrash == 0          ? u"Cleaner"_s
                       : removed.toTrash == removed.count ? u"Cleaner (ke Trash)"_s
                                                          : u"Cleaner (sebahagian ke Trash)"_s;
    History::record(removed.freed, removed.count, note, items, removed.trashed);
}

}

// One clean-up. The worker removes the items one after another and appends each outcome; the GUI
// thread takes the outcomes on its tick and at the end, and alone touches the rest.
struct AppState::CleanRun {
    // Fixed before the worker starts.
    QList<QPair<QString, CleanItem>> work;
    QSet<QString> paths;   // of the work's items
    QHash<QString, QString> titles;
    bool toTrash = false;

    // Shared with the worker.
    std::atomic_bool stop = false;
    QMutex lock;
    QList<Cleaner::Outcome> outcomes;   // one per item done, in work order; under `lock`
    const std::shared_ptr<ScanRun> trashScan = std::make_shared<ScanRun>();   // measures the Trash at the end
    // Set by the worker once its last item is done; under `lock`.
    bool filledTrash = false;                     // something was moved to the Trash
    std::optional<QList<CleanItem>> trashNow;     // the Trash item measured after that, when it was

    void halt()
    {
        stop = true;
        trashScan->stop();
    }

    // GUI thread only.
    qsizetype taken = 0;   // outcomes published so far
    Removed removed;
    QList<HistoryItem> items;
    QHash<QString, QSet<QUuid>> cleaned;   // by category id

    /// Counts `bytes` of `item` as moved to the Trash or gone for good, by how the item goes.
    void tally(const CleanItem &item, qint64 bytes)
    {
        if (Cleaner::movesToTrash(item, toTrash)) {
            removed.trashed = Saturating::addBytes(removed.trashed, bytes);
            removed.toTrash += 1;
        } else {
            removed.freed = Saturating::addBytes(removed.freed, bytes);
        }
        removed.count += 1;
    }
};

std::optional<DiskFigures> AppState::homeVolume()
{
    QStorageInfo volume(Paths::home());
    if (!volume.isValid() || !volume.isReady())
        return std::nullopt;
    return DiskFigures{qMax<qint64>(volume.bytesTotal(), 0), qMax<qint64>(volume.bytesAvailable(), 0)};
}

AppState::AppState(DiskProbe disk, QObject *parent)
    : QObject(parent)
    , m_categories(Catalog::blank())
    , m_diskProbe(std::move(disk))
{
    m_pool.setMaxThreadCount(qMax(12, QThread::idealThreadCount()));
    m_cleanTick.setInterval(s_cleanTickMs);
    connect(&m_cleanTick, &QTimer::timeout, this, [this] { publishClean(false); });
    // What the worktree page (or anyone else) removed leaves the lists at once.
    connect(&RemovalNotice::shared(), &RemovalNotice::removed, this, &AppState::forgetRemoved);
    connect(&RemovalNotice::shared(), &RemovalNotice::refused, this, &AppState::takeRefusal);
    // A path marked never to be touched leaves every list at once, wherever it was marked.
    connect(&Prefs::changes(), &SettingsChanges::changed, this, [this](const QString &key) {
        if (key == Prefs::exclusions.key() && !m_excluding && dropExcluded())
            saveCache();
    });
}

void AppState::start()
{
    refreshDisk();
    loadCache();
}

AppState::~AppState()
{
    // Quitting during a scan: the running tools end and the walks stop between folders, so
    // waiting for the jobs is short.
    if (m_scanRun)
        m_scanRun->stop();
    // Quitting during a clean-up: the item in progress ends, and what was removed is recorded as
    // at a normal end, so the history and the scan cache never miss files that are gone. The
    // views may be gone already: they hear nothing.
    if (m_run)
        m_run->halt();
    m_pool.waitForDone();
    if (m_run) {
        const QSignalBlocker quiet(this);
        const std::shared_ptr<CleanRun> run = takeFinishedRun();
        saveCache();
        recordClean(run->removed, run->items);
    }
}

const CleanCategory *AppState::category(const QString &id) const
{
    for (const CleanCategory &c : m_categories)
        if (c.id == id)
            return &c;
    return nullptr;
}

CleanCategory *AppState::findCategory(const QString &id)
{
    for (CleanCategory &c : m_categories)
        if (c.id == id)
            return &c;
    return nullptr;
}

void AppState::setCategoryItems(CleanCategory &category, QList<CleanItem> items, bool scanned)
{
    category.items = std::move(items);
    category.scanned = scanned;
    emit categoryChanged(category.id);
    emit categoriesChanged();
}

void AppState::setSelection(const Selection &selection)
{
    if (m_selection == selection)
        return;
    m_selection = selection;
    emit selectionChanged();
}

void AppState::setShowErrors(bool show)
{
    if (m_showErrors == show)
        return;
    m_showErrors = show;
    emit errorsChanged();
}

void AppState::clearPending()
{
    if (!m_pending)
        return;
    m_pending.reset();
    emit pendingChanged();
}

// ---- figures -------------------------------------------------------------------------------

std::optional<double> AppState::cacheAge() const
{
    if (!m_lastScan)
        return std::nullopt;
    return m_lastScan->msecsTo(Clock::now()) / 1000.0;
}

double AppState::usedFraction() const
{
    if (m_disk.total < 1)
        return 0;
    return double(m_disk.total - m_disk.free) / double(m_disk.total);
}

double AppState::scanFraction() const
{
    return m_scanTotal < 1 ? 0 : double(m_scanDone) / double(m_scanTotal);
}

qint64 AppState::totalFound() const
{
    qint64 sum = 0;
    for (const CleanCategory &c : m_categories)
        sum = Saturating::addBytes(sum, c.total());
    return sum;
}

qint64 AppState::totalSelected() const
{
    qint64 sum = 0;
    for (const CleanCategory &c : m_categories)
        for (const CleanItem &item : c.selectedItems())
            sum = Saturating::addBytes(sum, item.size);
    return sum;
}

int AppState::scannedCount() const
{
    return int(std::count_if(m_categories.cbegin(), m_categories.cend(), [](const CleanCategory &c) { return c.scanned; }));
}

// ---- disk and scan cache -------------------------------------------------------------------

void AppState::refreshDisk()
{
    const std::optional<DiskFigures> figures = m_diskProbe ? m_diskProbe() : std::nullopt;
    if (!figures)
        return;
    const bool changed = !m_diskKnown || figures->total != m_disk.total || figures->free != m_disk.free;
    m_disk = *figures;
    m_diskKnown = true;
    if (changed)
        emit diskChanged();
}

void AppState::loadCache()
{
    const std::optional<ScanSnapshot> snap = ScanSnapshot::load();
    if (!snap)
        return;
    for (CleanCategory &c : m_categories) {
        auto it = snap->items.constFind(c.id);
        if (it == snap->items.constEnd())
            continue;
        QList<CleanItem> kept;
        // A damaged or edited cache may name paths no item may name: they never reach the cleaner.
        for (const CleanItem &item : PathGuard::allowed(Exclusions::filter(*it)))
            if (exists(item.path))
                kept.append(item);
        setCategoryItems(c, kept, true);
    }
    m_hasScanned = true;
    m_lastScan = snap->date;
    emit scanResultChanged();
}

void AppState::saveCache()
{
    if (!m_skipIds.isEmpty())
        return;
    ScanSnapshot snap;
    for (const CleanCategory &c : m_categories)
        if (c.scanned)
            snap.items.insert(c.id, c.items);
    snap.date = m_lastScan ? *m_lastScan : Clock::now();
    snap.save();
}

// ---- scanning ------------------------------------------------------------------------------

void AppState::scan(bool background, std::function<void(qint64)> completion)
{
    // A scheduled scan must not swap the items under a confirmation the user is reading.
    if (m_scanning || m_cleaning || m_run || (background && m_pending))
        return;
    m_scanning = true;
    emit scanningChanged();
    if (!background && m_lastFreed) {
        m_lastFreed.reset();
        m_lastTrashed.reset();
        emit cleanResultChanged();
    }
    if (!m_hasScanned)
        for (CleanCategory &c : m_categories)
            setCategoryItems(c, {}, false);

    const QSet<QString> skipped = m_skipIds;
    QStringList ids;
    m_scanPending.clear();
    for (const CleanCategory &c : m_categories) {
        ids << c.id;
        if (!skipped.contains(c.id))
            m_scanPending << c.title;
    }
    m_scanDone = 0;
    m_scanTotal = int(m_scanPending.size());
    m_scanStart = Clock::now();
    emit scanProgressChanged();

    m_scanRun = std::make_shared<ScanRun>(background ? 10800 : 900);
    m_scanOutstanding = int(ids.size());
    QStringList measured;
    for (const QString &id : ids) {
        if (!skipped.contains(id)) {
            measured.append(id);
            continue;
        }
        QMetaObject::invokeMethod(this, [this, id, skipped, completion] {
            mergeResult(id, {}, skipped);
            if (--m_scanOutstanding == 0)
                finishScan(completion);
        }, Qt::QueuedConnection);
    }
    m_scanRun->runAtOnce(measured, m_pool, [this, skipped, completion](const QString &id, QList<CleanItem> items) {
        QMetaObject::invokeMethod(this, [this, id, skipped, completion, items = std::move(items)]() mutable {
            mergeResult(id, std::move(items), skipped);
            if (--m_scanOutstanding == 0)
                finishScan(completion);
        }, Qt::QueuedConnection);
    }, background);
}

void AppState::mergeResult(const QString &id, QList<CleanItem> items, const QSet<QString> &skipped)
{
    CleanCategory *c = findCategory(id);
    if (!c)
        return;
    if (!skipped.contains(id)) {
        ++m_scanDone;
        m_scanPending.removeAll(c->title);
        emit scanProgressChanged();
    }
    QHash<QString, bool> earlier;
    for (const CleanItem &item : c->items)
        earlier.insert(item.path, item.selected);
    QList<CleanItem> kept = Exclusions::filter(items);
    for (CleanItem &item : kept) {
        auto it = earlier.constFind(item.path);
        if (it != earlier.constEnd())
            item.selected = *it && item.safety != Safety::Locked;
        // A clean-up filled the Trash since its item was last listed: it does not come back pre-selected.
        if (m_trashUnselected && Cleaner::emptiesUserTrash(item)) {
            m_trashUnselected = false;
            if (it == earlier.constEnd())
                item.selected = false;
        }
    }
    setCategoryItems(*c, std::move(kept), true);
}

void AppState::finishScan(std::function<void(qint64)> completion)
{
    m_scanRun.reset();
    Dedupe::apply(m_categories);
    emit categoriesChanged();
    for (const CleanCategory &c : m_categories)
        emit categoryChanged(c.id);
    m_scanning = false;
    m_scanPending.clear();
    emit scanProgressChanged();
    emit scanningChanged();
    m_hasScanned = true;
    m_lastScan = Clock::now();
    emit scanResultChanged();
    refreshDisk();
    saveCache();
    if (completion)
        completion(totalFound());
}

// ---- selection and exclusion ---------------------------------------------------------------

void AppState::toggle(const QString &categoryId, const QUuid &itemId)
{
    CleanCategory *c = findCategory(categoryId);
    if (!c)
        return;
    for (CleanItem &item : c->items) {
        if (item.id != itemId)
            continue;
        if (item.safety == Safety::Locked)
            return;
        item.selected = !item.selected;
        emit categoryChanged(c->id);
        emit categoriesChanged();
        return;
    }
}

void AppState::select(const QString &categoryId, const std::function<bool(const CleanItem &)> &predicate)
{
    CleanCategory *c = findCategory(categoryId);
    if (!c || c->items.isEmpty())
        return;
    for (CleanItem &item : c->items)
        item.selected = item.safety != Safety::Locked && predicate(item);
    emit categoryChanged(c->id);
    emit categoriesChanged();
}

void AppState::exclude(const QString &path)
{
    {
        // Its announcement reaches this state's own listener, which leaves the work to this call.
        const QScopedValueRollback excluding(m_excluding, true);
        Exclusions::add(path);
    }
    dropExcluded();
    saveCache();
}

bool AppState::dropItems(const std::function<bool(const CleanItem &)> &drop)
{
    bool dropped = false;
    for (CleanCategory &c : m_categories) {
        if (c.items.removeIf(drop) > 0) {
            dropped = true;
            emit categoryChanged(c.id);
        }
    }
    if (dropped)
        emit categoriesChanged();
    return dropped;
}

bool AppState::dropExcluded()
{
    const QStringList entries = Exclusions::list();
    if (entries.isEmpty())
        return false;
    return dropItems([](const CleanItem &item) { return Exclusions::isExcluded(item.path); });
}

void AppState::forgetRemoved(const QStringList &paths)
{
    // A running clean-up's own items leave when it publishes them; its own announcements, one per
    // item, cost nothing more here.
    const QSet<QString> own = m_run ? m_run->paths : QSet<QString>();
    QStringList elsewhere;
    for (const QString &p : paths)
        if (!own.contains(p))
            elsewhere.append(p);
    if (elsewhere.isEmpty())
        return;
    const bool dropped = dropItems([&](const CleanItem &item) {
        if (own.contains(item.path))
            return false;
        return std::any_of(elsewhere.cbegin(), elsewhere.cend(),
                           [&](const QString &p) { return item.path == p || Paths::isInside(item.path, p); });
    });
    if (dropped)
        saveCache();
}

void AppState::takeRefusal(const QString &path)
{
    // A refusal of the cleaner names the item's own path; one of the worktree page may spell a
    // worktree otherwise (through a linked repository or home). Only the few worktrees are
    // resolved to tell: a clean-up refused item after item never resolves a whole list each time.
    const QString real = QFileInfo(path).canonicalFilePath();
    const auto refused = [&](const CleanItem &item) {
        return item.path == path
            || (item.action.kind == CleanAction::Worktree && !real.isEmpty()
                && QFileInfo(item.path).canonicalFilePath() == real);
    };
    for (CleanCategory &c : m_categories) {
        for (CleanItem &item : c.items) {
            if (!refused(item))
                continue;
            // Off the list of what a clean-up takes at once, before git has been asked again.
            if (std::exchange(item.selected, false)) {
                emit categoryChanged(c.id);
                emit categoriesChanged();
            }
            if (item.action.kind != CleanAction::Worktree)
                continue;
            m_pool.start([this, categoryId = c.id, item] {
                CleanItem again = Scanner::worktreeAgain(item);
                QMetaObject::invokeMethod(this, [this, categoryId, again = std::move(again)] {
                    CleanCategory *category = findCategory(categoryId);
                    if (!category)
                        return;
                    for (CleanItem &listed : category->items) {
                        if (listed.id != again.id)
                            continue;
                        listed = again;
                        emit categoryChanged(categoryId);
                        emit categoriesChanged();
                        saveCache();
                        return;
                    }
                }, Qt::QueuedConnection);
            });
        }
    }
}

// ---- clean-up ------------------------------------------------------------------------------

void AppState::requestClean(const std::optional<QString> &categoryId)
{
    if (m_cleaning || m_scanning || m_run)
        return;
    PendingClean p;
    p.categoryId = categoryId;
    for (const CleanCategory &c : m_categories) {
        if (categoryId && c.id != *categoryId)
            continue;
        const QList<CleanItem> items = c.selectedItems();
        if (!items.isEmpty())
            p.groups.append({c.title, items});
    }
    if (p.groups.isEmpty())
        return;
    if (categoryId) {
        p.title = category(*categoryId)->title;
    } else {
        p.title = u"Semua kategori"_s;
    }
    m_pending = std::move(p);
    emit pendingChanged();
}

void AppState::confirmClean(bool toTrash)
{
    if (!m_pending || m_cleaning || m_scanning || m_run)
        return;
    const PendingClean confirmed = *m_pending;
    clearPending();
    // The confirmation listed these items; anything selected since then is not part of it, and
    // an item that has left its category since (excluded, removed) is not cleaned either.
    // A user's scan that ended while the confirmation was open gave every item a new id: the
    // same path with the same kind of action is still what the user confirmed.
    auto find = [this](const CleanItem &shown) -> std::optional<QPair<QString, CleanItem>> {
        for (const CleanCategory &c : m_categories)
            for (const CleanItem &i : c.items)
                if (i.id == shown.id)
                    return QPair<QString, CleanItem>{c.id, i};
        for (const CleanCategory &c : m_categories)
            for (const CleanItem &i : c.items)
                if (i.path == shown.path && i.action.kind == shown.action.kind)
                    return QPair<QString, CleanItem>{c.id, i};
        return std::nullopt;
    };
    QList<QPair<QString, CleanItem>> work;
    for (const PendingClean::Group &group : confirmed.groups)
        for (const CleanItem &shown : group.items)
            if (const auto found = find(shown); found && found->second.safety != Safety::Locked)
                work.append(*found);
    startClean(std::move(work), toTrash);
}

void AppState::clean(const std::optional<QString> &categoryId, bool toTrash)
{
    if (m_cleaning || m_scanning || m_run)
        return;
    QList<QPair<QString, CleanItem>> work;
    for (const CleanCategory &c : m_categories) {
        if (categoryId && c.id != *categoryId)
            continue;
        for (const CleanItem &item : c.selectedItems())
            work.append({c.id, item});
    }
    startClean(std::move(work), toTrash);
}

void AppState::startClean(QList<QPair<QString, CleanItem>> work, bool toTrash)
{
    if (work.isEmpty())
        return;
    const auto run = std::make_shared<CleanRun>();
    run->work = std::move(work);
    for (const auto &[categoryId, item] : std::as_const(run->work))
        run->paths.insert(item.path);
    run->toTrash = toTrash;
    for (const CleanCategory &c : m_categories)
        run->titles.insert(c.id, c.title);
    m_run = run;
    m_cleaning = true;
    m_cleanProgress = 0;
    m_cleanLabel = run->work.first().second.name;
    emit cleaningChanged();
    emit cleanProgressChanged();
    if (!m_errors.isEmpty() || !m_gone.isEmpty()) {
        m_errors.clear();
        m_gone.clear();
        emit errorsChanged();
    }
    m_cleanTick.start();
    // One task removes the items strictly one after another; the state hears of them on its tick,
    // not once per item.
    m_pool.start([this, run] {
        {
            const SizeCache::Batch batch;   // the size cache is saved once, after the last item
            // A removal on the worktree page going over the same worktrees: this run waits for its
            // end at its first worktree, then finds gone what that removed.
            Cleaner::WorktreeTurn turn;
            // What the Trash held when the user confirmed: emptying it takes exactly that, never
            // what this clean-up moves there before it gets to the Trash.
            QHash<QString, Removal::TrashContents> held;
            for (const auto &[categoryId, item] : std::as_const(run->work))
                if (Cleaner::emptiesUserTrash(item) && !held.contains(item.path))
                    held.insert(item.path, Removal::trashContents(item.path));
            bool filled = false;
            for (const auto &[categoryId, item] : std::as_const(run->work)) {
                if (run->stop)
                    break;
                if (item.action.kind == CleanAction::Worktree && !turn.take(&run->stop))
                    break;
                const auto trash = held.constFind(item.path);
                Cleaner::Outcome outcome = Cleaner::attempt(item, run->toTrash, trash != held.cend() ? &*trash : nullptr);
                // Also a failure: part of a folder or list may have gone there first.
                filled = filled || (outcome.kind != Cleaner::Outcome::Gone && Cleaner::movesToTrash(item, run->toTrash));
                const QMutexLocker locker(&run->lock);
                run->outcomes.append(std::move(outcome));
            }
            // The Trash item listed before holds less than the Trash now does: it is measured again
            // before the clean-up ends, so the stale figure is never offered once the overlay goes.
            std::optional<QList<CleanItem>> trashNow;
            if (filled && !run->stop) {
                QList<CleanItem> found = run->trashScan->scanUserTrash();
                if (!run->trashScan->stopped())
                    trashNow = std::move(found);
            }
            const QMutexLocker locker(&run->lock);
            run->filledTrash = filled;
            run->trashNow = std::move(trashNow);
        }
        QMetaObject::invokeMethod(this, [this] { finishClean(); }, Qt::QueuedConnection);
    });
}

void AppState::stopClean()
{
    if (m_run)
        m_run->halt();
}

void AppState::publishClean(bool finished)
{
    if (!m_run)
        return;
    CleanRun &run = *m_run;
    QList<Cleaner::Outcome> fresh;
    {
        const QMutexLocker locker(&run.lock);
        fresh = run.outcomes.mid(run.taken);
    }
    bool noted = false;
    for (const Cleaner::Outcome &outcome : std::as_const(fresh)) {
        const auto &[categoryId, item] = run.work.at(run.taken++);
        if (outcome.kind == Cleaner::Outcome::Failed) {
            // The item stays listed. What it did remove all the same (a Trash emptied in part) is
            // freed and recorded with what it came to.
            m_errors.append(outcome.message);
            noted = true;
            if (outcome.freed && *outcome.freed > 0) {
                run.tally(item, *outcome.freed);
                run.items.append({item.name, run.titles.value(categoryId, categoryId), actionLabel(item, run.toTrash),
                                  *outcome.freed});
            }
            continue;
        }
        if (outcome.kind == Cleaner::Outcome::Gone) {
            // Nothing of it was left to remove: it leaves the list, said in a line of its own,
            // and is neither a failure nor space this clean-up freed.
            m_gone.append(outcome.message);
            run.cleaned[categoryId].insert(item.id);
            noted = true;
            continue;
        }
        // The Trash counts what it held when it was emptied, not when it was measured.
        const qint64 size = outcome.freed.value_or(item.size);
        run.tally(item, size);
        run.items.append({item.name, run.titles.value(categoryId, categoryId), actionLabel(item, run.toTrash), size});
        run.cleaned[categoryId].insert(item.id);
    }
    const qsizetype n = run.work.size();
    const double progress = double(run.taken) / double(n);
    // The item in progress; at the end the last one done (also when the run stopped early).
    const QString label = run.work.at(finished ? qMax<qsizetype>(run.taken - 1, 0) : qMin(run.taken, n - 1)).second.name;
    if (noted)
        emit errorsChanged();
    if (progress != m_cleanProgress || label != m_cleanLabel) {
        m_cleanProgress = progress;
        m_cleanLabel = label;
        emit cleanProgressChanged();
    }
}

std::shared_ptr<AppState::CleanRun> AppState::takeFinishedRun()
{
    publishClean(true);
    m_cleanTick.stop();
    std::shared_ptr<CleanRun> run = std::move(m_run);
    bool filledTrash = false;
    std::optional<QList<CleanItem>> trashNow;
    {
        const QMutexLocker locker(&run->lock);
        filledTrash = run->filledTrash;
        trashNow = run->trashNow;
    }
    // What went to the Trash made its listed item stale: it gives way to the Trash measured again,
    // never pre-selected, so the next clean-up cannot empty what this one was asked to keep. Not
    // measured (quitting), it is dropped, and the next one listed starts unselected.
    std::optional<CleanItem> trash;
    if (filledTrash && trashNow && !trashNow->isEmpty() && !Exclusions::isExcluded(trashNow->first().path)) {
        trash = trashNow->first();
        trash->selected = false;
    }
    bool listed = false;
    // The cleaned items leave their categories together: one redraw per category, not per item.
    bool removed = false;
    QSet<QString> done;
    for (CleanCategory &c : m_categories) {
        if (done.contains(c.id))
            continue;   // only the first category of an id holds the items
        done.insert(c.id);
        const auto ids = run->cleaned.constFind(c.id);
        const bool cleaned = ids != run->cleaned.constEnd();
        if (!cleaned && !filledTrash)
            continue;
        bool changed = c.items.removeIf([&](const CleanItem &i) {
            return (cleaned && ids->contains(i.id)) || (filledTrash && Cleaner::emptiesUserTrash(i));
        }) > 0;
        if (trash && c.id == CategoryId::system && c.scanned) {
            // Where the scan would have put it: the category is ordered by size.
            const auto at = std::find_if(c.items.begin(), c.items.end(), [&](const CleanItem &i) { return i.size < trash->size; });
            c.items.insert(at, *trash);
            changed = listed = true;
        }
        if (changed) {
            removed = true;
            emit categoryChanged(c.id);
        }
    }
    if (filledTrash)
        m_trashUnselected = !listed;
    if (removed)
        emit categoriesChanged();
    return run;
}

void AppState::finishClean()
{
    if (!m_run)
        return;
    const std::shared_ptr<CleanRun> run = takeFinishedRun();
    m_cleaning = false;
    m_lastFreed = run->removed.freed;
    m_lastTrashed = run->removed.toTrash > 0 ? std::optional(run->removed.trashed) : std::nullopt;
    refreshDisk();
    m_showErrors = !m_errors.isEmpty() || !m_gone.isEmpty();
    saveCache();
    recordClean(run->removed, run->items);
    // Observers hear of the end only once the history holds it.
    emit cleaningChanged();
    emit cleanResultChanged();
    emit errorsChanged();
}
