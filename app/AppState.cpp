#include "app/AppState.h"

#include "engine/Catalog.h"
#include "engine/Cleaner.h"
#include "engine/Clock.h"
#include "engine/Dedupe.h"
#include "engine/Exclusions.h"
#include "engine/History.h"
#include "engine/PathGuard.h"
#include "engine/Paths.h"
#include "engine/Saturating.h"
#include "engine/ScanSnapshot.h"
#include "engine/ScanRun.h"

#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace {

bool exists(const QString &path)
{
    // A link whose target is gone still names something the cleaner can remove.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

}

struct AppState::CleanRun {
    QList<QPair<QString, CleanItem>> work;
    QHash<QString, QString> titles;
    bool toTrash = false;
    int next = 0;
    qint64 freed = 0;
    qint64 count = 0;
    QList<HistoryItem> items;
    bool stopAfterCurrent = false;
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
    m_pool.waitForDone();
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
    Exclusions::add(path);
    for (CleanCategory &c : m_categories) {
        const qsizetype before = c.items.size();
        c.items.removeIf([](const CleanItem &item) { return Exclusions::isExcluded(item.path); });
        if (c.items.size() != before)
            emit categoryChanged(c.id);
    }
    emit categoriesChanged();
    saveCache();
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
    m_run = std::make_unique<CleanRun>();
    m_run->work = std::move(work);
    m_run->toTrash = toTrash;
    for (const CleanCategory &c : m_categories)
        m_run->titles.insert(c.id, c.title);
    m_cleaning = true;
    m_cleanProgress = 0;
    emit cleaningChanged();
    emit cleanProgressChanged();
    if (!m_errors.isEmpty()) {
        m_errors.clear();
        emit errorsChanged();
    }
    cleanNext();
}

void AppState::stopCleanAfterCurrent()
{
    if (m_run)
        m_run->stopAfterCurrent = true;
}

void AppState::cleanNext()
{
    if (m_run->next >= m_run->work.size() || m_run->stopAfterCurrent) {
        finishClean();
        return;
    }
    const CleanItem item = m_run->work.at(m_run->next).second;
    m_cleanLabel = item.name;
    emit cleanProgressChanged();
    const bool toTrash = m_run->toTrash;
    m_pool.start([this, item, toTrash] {
        std::optional<QString> error = Cleaner::perform(item, toTrash);
        QMetaObject::invokeMethod(this, [this, error = std::move(error)] {
            const auto &[categoryId, item] = m_run->work.at(m_run->next);
            if (error) {
                m_errors.append(*error);
                emit errorsChanged();
            } else {
                m_run->freed = Saturating::addBytes(m_run->freed, item.size);
                m_run->count += 1;
                m_run->items.append({item.name, m_run->titles.value(categoryId, categoryId),
                                     actionLabel(item, m_run->toTrash), item.size});
                if (CleanCategory *c = findCategory(categoryId)) {
                    const QUuid id = item.id;
                    c->items.removeIf([id](const CleanItem &i) { return i.id == id; });
                    emit categoryChanged(c->id);
                    emit categoriesChanged();
                }
            }
            ++m_run->next;
            m_cleanProgress = double(m_run->next) / double(m_run->work.size());
            emit cleanProgressChanged();
            cleanNext();
        }, Qt::QueuedConnection);
    });
}

void AppState::finishClean()
{
    const std::unique_ptr<CleanRun> run = std::move(m_run);
    m_cleaning = false;
    m_lastFreed = run->freed;
    m_lastWasTrash = run->toTrash;
    refreshDisk();
    m_showErrors = !m_errors.isEmpty();
    saveCache();
    if (run->count >= 1)
        History::record(run->freed, run->count, run->toTrash ? u"Cleaner (ke Trash)"_s : u"Cleaner"_s, run->items);
    // Observers hear of the end only once the history holds it.
    emit cleaningChanged();
    emit cleanResultChanged();
    emit errorsChanged();
}
