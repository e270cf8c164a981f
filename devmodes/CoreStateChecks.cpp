// The engine self-check's group of the application state: a real state on a prepared scan cache.
#include "devmodes/CoreChecks.h"

#include "app/AppState.h"
#include "engine/Catalog.h"
#include "engine/Clock.h"
#include "engine/Exclusions.h"
#include "engine/History.h"
#include "engine/ScanSnapshot.h"
#include "engine/Store.h"

#include <QDeadlineTimer>

using namespace Qt::Literals::StringLiterals;
using namespace SelfCheck;

namespace CoreChecks {

namespace {

CleanItem cached(const QString &name, const QString &path, qint64 size)
{
    // Goes through SelfCheck::item, so the entry is selected, marked Safe and set to delete, with
    // its size preset the way a scan cache carries it.
    CleanItem i = item(name, path, CleanAction::del());
    i.size = size;
    return i;
}

void saveSnapshot(const QDateTime &date, const QList<CleanItem> &items)
{
    // Only the system category is filled; it gets the date given, which the state later reports
    // through cacheAge.
    ScanSnapshot snapshot;
    snapshot.date = date;
    snapshot.items.insert(CategoryId::system.toString(), items);
    snapshot.save();
}

}

void appState(Checks &checks, const Scratch &scratch)
{
    // The three cached entries cover three fates: a file that exists, a path that was never
    // written, and an excluded file. The checks after start require that only the first one
    // survives loading. The cache is dated a minute back, so cacheAge must come out under 600
    // seconds.
    const QString root = scratch.root();
    const QString cachedFile = root + u"/cached-file"_s, excluded = root + u"/dikecualikan"_s;
    writeFile(cachedFile, QByteArray(2048, '\0'));
    writeFile(excluded, QByteArray(10, '\0'));
    Exclusions::add(excluded);
    saveSnapshot(Clock::now().addSecs(-60), {cached(u"ada"_s, cachedFile, 2048),
                                             cached(u"tiada"_s, root + u"/sudah-tiada"_s, 999),
                                             cached(u"kecuali"_s, excluded, 10)});

    AppState s;
    // start is where the prepared cache is loaded; the checks read the state right after it, with
    // no event pumping.
    s.start();
    const QString system = CategoryId::system.toString();

    const CleanCategory *category = s.category(system);
    checks.check(u"cache scan: dimuat serta-merta"_s, s.hasScanned() && category && category->scanned);
    QStringList names;
    if (category)
        for (const CleanItem &i : category->items)
            names << i.name;
    checks.check(u"cache scan: hanya item yang masih wujud dan tak dikecualikan"_s, names == QStringList{u"ada"_s});
    checks.check(u"cache scan: umur direkod"_s, s.cacheAge() && *s.cacheAge() < 600);

    // The preview holds the selected items: here one item of 2048 bytes. clearPending runs before
    // the xcode request, so the next check sees only that empty category's result.
    s.requestClean(system);
    checks.check(u"pratonton: dibina daripada item terpilih"_s,
                 s.pending() && s.pending()->count() == 1 && s.pending()->total() == 2048);
    s.clearPending();
    s.requestClean(CategoryId::xcode.toString());
    checks.check(u"pratonton: kategori kosong tiada lembaran"_s, !s.pending());

    // The clean-up runs on the state's pool and publishes through the event loop: wait at most
    // ten seconds, then give what it published at its end a moment to arrive.
    s.clean(system, false);
    const QDeadlineTimer deadline(10'000);
    while (!deadline.hasExpired()) {
        // Both conditions are needed, because the file may be gone before the state has finished
        // publishing.
        if (!s.cleaning() && !exists(cachedFile))
            break;
        pump(100);
    }
    pump(300);

    checks.check(u"bersih: item dipadam"_s, !exists(cachedFile));
    category = s.category(system);
    checks.check(u"bersih: dikeluarkan dari senarai dan dibebaskan direkod"_s,
                 category && category->items.isEmpty() && s.lastFreed() == 2048);
    const QList<HistoryEntry> history = History::all();
    // The entry is found by note and bytes rather than by position, so other entries in the
    // history do not matter.
    const auto cleaned = std::find_if(history.cbegin(), history.cend(), [](const HistoryEntry &e) {
        return e.note == u"Cleaner"_s && e.freed == 2048;
    });
    checks.check(u"bersih: history ditambah"_s, cleaned != history.cend());
    checks.check(u"bersih: history simpan nama item, kategori dan cara"_s,
                 cleaned != history.cend() && cleaned->items && !cleaned->items->isEmpty()
                     && cleaned->items->first() == HistoryItem{u"ada"_s, u"Sampah sistem"_s, u"Dipadam terus"_s, 2048});
    // The reloaded cache must still hold the system key with an empty list, not lack the key.
    const std::optional<ScanSnapshot> saved = ScanSnapshot::load();
    checks.check(u"bersih: cache di-update"_s,
                 saved && saved->items.contains(system) && saved->items.value(system).isEmpty());

    // One more item in the first category, through the scan cache (the state's only way in for
    // items it did not scan), then excluded.
    const QString more = root + u"/lagi"_s;
    writeFile(more, "x");
    CleanItem x = cached(u"x"_s, more, 1);
    saveSnapshot(Clock::now(), {x});
    s.loadCache();
    // listed proves the new item arrived before exclude, so the empty list afterwards can only
    // come from the exclusion.
    const bool listed = !s.categories().isEmpty() && s.categories().first().items.size() == 1;
    s.exclude(more);
    checks.check(u"kecualian: item dikeluarkan serta-merta dan disimpan"_s,
                 listed && !s.categories().isEmpty() && s.categories().first().items.isEmpty() && Exclusions::isExcluded(more));
}

}
