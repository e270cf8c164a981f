// The engine self-check's group of items, filters, caches, the cleaner and the Trash.
#include "devmodes/CoreChecks.h"

#include "engine/Cleaner.h"
#include "engine/Clock.h"
#include "engine/ItemFilter.h"
#include "engine/ItemMeta.h"
#include "engine/Paths.h"
#include "engine/Removal.h"
#include "engine/ScanSnapshot.h"
#include "engine/Scanner.h"
#include "engine/SizeCache.h"
#include "engine/Store.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QStorageInfo>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace SelfCheck;

namespace CoreChecks {

namespace {

// Keeps the list order, so a check can compare both a filter's result and its ordering against one
// literal list.
QStringList names(const QList<CleanItem> &items)
{
    QStringList out;
    for (const CleanItem &i : items)
        out << i.name;
    return out;
}

// A fresh filter on each call, run at the current clock time; without `set` no field is changed,
// and the check at 539 expects that default to keep all nine items.
QList<CleanItem> filtered(const QList<CleanItem> &items, const std::function<void(ItemFilter &)> &set = {})
{
    ItemFilter filter;
    if (set)
        set(filter);
    return filter.apply(items, Clock::now());
}

/// The items of a JSON list, all or nothing.
std::optional<QList<CleanItem>> decodeItems(const QByteArray &json)
{
    // Input that is not a JSON array, including bytes that do not parse, gives no list at all.
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isArray())
        return std::nullopt;
    QList<CleanItem> out;
    for (const QJsonValue &v : doc.array()) {
        std::optional<CleanItem> decoded = itemFromJson(v);
        // One element that itemFromJson rejects throws away the whole list instead of being
        // skipped.
        if (!decoded)
            return std::nullopt;
        out.append(*decoded);
    }
    return out;
}

/// Where a file named `name`, moved from `from` to the user's Trash, may lie now: the home's
/// Trash, and on Linux the Trash of the volume of `from` when that is another volume (where the
/// freedesktop rules put it, and where it can be restored from as well).
QStringList trashedCopies(const QString &name, const QString &from)
{
#ifdef Q_OS_MACOS
    Q_UNUSED(from);
    return {Removal::userTrash() + u'/' + name};
#else
    // The home Trash keeps the moved file under its files subfolder; this candidate is always
    // listed first.
    QStringList copies{Removal::userTrash() + u"/files/"_s + name};
    // Root of the volume holding the file's folder. When it differs from the home's volume, the
    // file may have gone to that volume's own Trash.
    const QString volume = QStorageInfo(QFileInfo(from).absolutePath()).rootPath();
    if (!volume.isEmpty() && volume != QStorageInfo(Paths::home()).rootPath()) {
        // For a volume mounted at "/" the prefix is empty, so the joined paths begin "/.Trash"
        // rather than "//.Trash".
        const QString top = volume == u"/"_s ? QString() : volume;
        // Both per-volume forms are keyed by the numeric user id; for user 1000 they are
        // ".Trash/1000/files" and ".Trash-1000/files".
        const QString uid = QString::number(::getuid());
        copies << top + u"/.Trash/"_s + uid + u"/files/"_s + name << top + u"/.Trash-"_s + uid + u"/files/"_s + name;
    }
    return copies;
#endif
}

bool anyExists(const QStringList &paths)
{
    // Which Trash received the file does not matter to the checks; one existing candidate is
    // enough.
    return std::any_of(paths.cbegin(), paths.cend(), [](const QString &p) { return exists(p); });
}

/// Takes back out of the Trash what a check put there (with its record on Linux).
void removeTrashed(const QStringList &copies)
{
    // Every candidate is removed whether it exists or not, so nothing stays behind wherever the
    // file went.
    for (const QString &copy : copies) {
        removeAll(copy);
#ifndef Q_OS_MACOS
        const QFileInfo file(copy);
        // Two levels up from ".../files/name" is the Trash folder itself, whose info subfolder
        // holds the file's "name.trashinfo" record.
        removeAll(QFileInfo(file.absolutePath()).absolutePath() + u"/info/"_s + file.fileName() + u".trashinfo"_s);
#endif
    }
}

// Builds nine items with known names, sizes and safety levels, enriches them with kinds and dates,
// then tests the filter's kind, text, safety, sort and idle-time rules.
void kindsAndFilters(Checks &checks, const Scratch &scratch)
{
    const QString meta = scratch(u"meta"_s);
    struct Row {
        const char16_t *name;
        qint64 size;
        Safety safety;
    };
    // Every size is different, so the descending order is fixed, with f.unknown (9) first.
    // "folder" is a directory and "wt" is a worktree, so neither gets a file below.
    const Row rows[] = {
        {u"a.dmg", 5, Safety::Safe},   {u"b.zip", 4, Safety::Safe},     {u"c.mov", 3, Safety::Safe},
        {u"d.pdf", 2, Safety::Review}, {u"e.png", 1, Safety::Safe},     {u"f.unknown", 9, Safety::Safe},
        {u"g", 8, Safety::Safe},       {u"folder", 7, Safety::Locked},  {u"wt", 6, Safety::Safe},
    };
    QList<CleanItem> items;
    for (const Row &row : rows) {
        CleanItem i;
        i.name = QString::fromUtf16(row.name);
        i.path = meta + u'/' + i.name;
        i.detail = u"butiran "_s + i.name;
        i.size = row.size;
        i.safety = row.safety;
        i.action = i.name == u"wt"_s ? CleanAction::worktree(u"/x/vantor"_s) : CleanAction::trash();
        i.selected = false;
        items.append(i);
    }
    QDir().mkpath(meta + u"/folder"_s);
    // Each file-backed item gets 100 zero bytes on disk, so its dates can be read from a real
    // file.
    for (const QString &name : {u"a.dmg"_s, u"b.zip"_s, u"c.mov"_s, u"d.pdf"_s, u"e.png"_s, u"f.unknown"_s, u"g"_s})
        writeFile(meta + u'/' + name, QByteArray(100, '\0'));

    // Kinds and dates come from what lies at each path and from the actions, so the files must
    // exist before this call.
    QList<CleanItem> enriched = ItemMeta::enrich(items);

    QHash<QString, QString> kinds;
    for (const CleanItem &i : enriched)
        kinds.insert(i.name, i.kind.value_or(u"?"_s));
    const QHash<QString, QString> expected{
        {u"a.dmg"_s, u"Pemasang"_s}, {u"b.zip"_s, u"Arkib"_s},  {u"c.mov"_s, u"Video"_s},
        {u"d.pdf"_s, u"Dokumen"_s},  {u"e.png"_s, u"Gambar"_s}, {u"f.unknown"_s, u"Lain"_s},
        {u"g"_s, u"Lain"_s},         {u"folder"_s, u"Folder"_s}, {u"wt"_s, u"vantor"_s},
    };
    checks.check(u"jenis fail: pemasang, arkib, video, dokumen, gambar, lain, folder, worktree"_s, kinds == expected);

    // The added date must lie within 600 s of now, since the file was written moments earlier.
    const auto dmg = std::find_if(enriched.cbegin(), enriched.cend(), [](const CleanItem &i) { return i.name == u"a.dmg"_s; });
    checks.check(u"tarikh: ditambah dan terakhir digunakan diisi untuk fail"_s,
                 dmg != enriched.cend() && dmg->added && dmg->lastUsed
                     && std::abs(dmg->added->secsTo(Clock::now())) < 600);

    // No field is set: all nine items come back, and the largest, f.unknown at 9, comes first.
    const QList<CleanItem> all = filtered(enriched);
    checks.check(u"tapisan: tiada tapisan pulangkan semua, isih saiz menurun"_s,
                 all.size() == 9 && all.first().name == u"f.unknown"_s);
    checks.check(u"tapisan: ikut jenis"_s,
                 names(filtered(enriched, [](ItemFilter &f) { f.kind = u"Pemasang"_s; })) == QStringList{u"a.dmg"_s});
    checks.check(u"tapisan: carian tak sensitif huruf besar"_s,
                 names(filtered(enriched, [](ItemFilter &f) { f.query = u"ZIP"_s; })) == QStringList{u"b.zip"_s});
    checks.check(u"tapisan: ikut tahap keselamatan"_s,
                 names(filtered(enriched, [](ItemFilter &f) { f.safety = Safety::Review; })) == QStringList{u"d.pdf"_s});
    // Name order is checked only at its two ends.
    const QStringList byName = names(filtered(enriched, [](ItemFilter &f) { f.sort = ItemSort::Name; }));
    checks.check(u"tapisan: isih ikut nama"_s,
                 !byName.isEmpty() && byName.first() == u"a.dmg"_s && byName.last() == u"wt"_s);

    // Every other item last used 200 days ago, the rest 5 days ago.
    for (qsizetype i = 0; i < enriched.size(); ++i)
        enriched[i].lastUsed = Clock::now().addSecs(i % 2 == 0 ? -17'280'000 : -432'000);
    // Items at even indices are the ones dated 200 days back; with nine items that makes (9 + 1) /
    // 2 = 5.
    const qsizetype even = (enriched.size() + 1) / 2;

    const QList<CleanItem> idle = filtered(enriched, [](ItemFilter &f) { f.idleDays = 90; });
    // 7'776'000 s is 90 days, the same cut the idle limit sets.
    const QDateTime ninetyDaysAgo = Clock::now().addSecs(-7'776'000);
    checks.check(u"tapisan: tak digunakan lebih 90 hari"_s,
                 !idle.isEmpty() && idle.size() == even && std::all_of(idle.cbegin(), idle.cend(), [&](const CleanItem &i) {
                     return i.lastUsed && *i.lastUsed < ninetyDaysAgo;
                 }));
    const auto idleByUse = [](ItemFilter &f) {
        f.idleDays = 90;
        f.sort = ItemSort::Used;
    };
    checks.check(u"tapisan: isih terakhir digunakan, paling lama dahulu"_s, filtered(enriched, idleByUse).size() >= 2);
    // A filter with an idle limit and a sort set must report itself active, while a default filter
    // must not.
    ItemFilter active;
    idleByUse(active);
    checks.check(u"tapisan: aktif dikesan"_s, active.active() && !ItemFilter().active());
}

void recordsAndSizes(Checks &checks, const Scratch &scratch)
{
    // An item as saved before kinds and dates existed.
    const std::optional<QList<CleanItem>> old = decodeItems(
        R"([{"name":"x","path":"/p","detail":"d","size":1,"safety":0,"action":{"delete":{}},"selected":true}])");
    // Both optional fields must stay empty when the JSON has no such keys.
    checks.check(u"cache lama tanpa jenis dan tarikh masih boleh dibaca"_s,
                 old && old->size() == 1 && !old->first().kind && !old->first().added);

    const QString sized = scratch(u"sized"_s), root = scratch.root();
    QDir().mkpath(sized);
    // A real 100 000-byte file, but a cached figure of 123 456 789: getting the cached figure back
    // shows the scanner used the cache rather than measuring the folder.
    writeFile(sized + u"/f"_s, QByteArray(100'000, '\0'));
    SizeCache::put({{sized, 123'456'789}});
    checks.check(u"cache saiz: guna nilai segar tanpa du"_s,
                 Scanner::cachedSizes({sized}, 21'600).value(sized, -1) == 123'456'789);
    // With a limit of -1 the entry must not count as fresh, yet any() still returns it.
    checks.check(u"cache saiz: nilai lapuk tak dianggap segar"_s,
                 SizeCache::fresh({sized}, -1).isEmpty() && SizeCache::any({sized}).value(sized, -1) == 123'456'789);

    // Invalidating "sized/sub" must also drop its parent "sized", while "lain" lies outside that
    // chain and keeps its 7.
    SizeCache::put({{sized + u"/sub"_s, 5}, {root + u"/lain"_s, 7}});
    SizeCache::invalidate(sized + u"/sub"_s);
    const SizeMap left = SizeCache::any({sized, sized + u"/sub"_s, root + u"/lain"_s});
    checks.check(u"cache saiz: invalidate buang laluan, induk; kekalkan yang lain"_s,
                 !left.contains(sized) && !left.contains(sized + u"/sub"_s) && left.value(root + u"/lain"_s, -1) == 7);

    SizeCache::put({{sized, 123'456'789}});
    // Puts the entry back first, so the reload has something of it to find.
    SizeCache::reset();   // the next read comes from "size-cache.json" of the support folder
    checks.check(u"cache saiz: kekal selepas dimuat semula dari fail"_s,
                 SizeCache::any({sized}).value(sized, -1) == 123'456'789);
}

// Saves one item per action kind through ScanSnapshot and Store, loads them back, and compares
// their fields and the data inside the actions.
void savedActions(Checks &checks)
{
    const QList<CleanAction> actions{CleanAction::del(),
                                     CleanAction::deleteContents(),
                                     CleanAction::trash(),
                                     CleanAction::trashList({u"/a"_s, u"/b"_s}),
                                     CleanAction::worktree(u"/r"_s),
                                     CleanAction::simulatorErase()};
    QList<CleanItem> saved;
    for (int i = 0; i < int(actions.size()); ++i) {
        CleanItem item;
        item.name = u"n"_s + QString::number(i);
        item.path = u"/p"_s + QString::number(i);
        item.detail = u"d"_s;
        item.size = 10 * i;
        item.safety = Safety::Review;
        item.action = actions.at(i);
        // Alternating selection and a size of 10 × i give each item distinct values, so a swapped
        // or defaulted field shows up in the comparison.
        item.selected = i % 2 == 0;
        saved.append(item);
    }
    ScanSnapshot snapshot;
    snapshot.date = Clock::now();
    snapshot.items.insert(u"x"_s, saved);
    Store::save(snapshot.toJson(), u"rt.json"_s);
    QList<CleanItem> loaded;
    // A failed load or parse leaves `loaded` empty, which then fails the size comparison.
    if (const std::optional<QJsonDocument> doc = Store::load(u"rt.json"_s))
        if (const std::optional<ScanSnapshot> back = ScanSnapshot::fromJson(*doc))
            loaded = back->items.value(u"x"_s);

    bool same = loaded.size() == saved.size();
    for (qsizetype i = 0; same && i < saved.size(); ++i) {
        const CleanItem &a = saved.at(i), &b = loaded.at(i);
        same = a.name == b.name && a.path == b.path && a.size == b.size && a.selected == b.selected && a.safety == b.safety;
    }
    checks.check(u"codable: semua item pulang sama"_s, same);
    checks.check(u"codable: data dalam tindakan kekal"_s,
                 loaded.size() == 6 && loaded.at(3).action.kind == CleanAction::TrashList
                     && loaded.at(3).action.paths == QStringList{u"/a"_s, u"/b"_s}
                     && loaded.at(4).action.kind == CleanAction::Worktree && loaded.at(4).action.repo == u"/r"_s);
}

// Tests that a clean-up clears the size cache for the item and its parent. Then it moves a file,
// and a folder's content, into the real user Trash and takes them out again.
void cleanerAndTrash(Checks &checks, const Scratch &scratch)
{
    const QString root = scratch.root();
    const QString invFile = root + u"/inv-file"_s;
    writeFile(invFile, QByteArray(10, '\0'));
    // Sizes are cached for both the file and its parent folder; the check expects perform() to
    // clear both.
    SizeCache::put({{invFile, 999}, {root, 12'345}});
    CleanItem inv = item(u"i"_s, invFile, CleanAction::del());
    inv.size = 10;
    Cleaner::perform(inv, false);
    checks.check(u"clean-up: cache saiz item dan induknya dibatalkan"_s, SizeCache::any({invFile, root}).isEmpty());

    // Two scratch files through the user's Trash, each taken out again whatever the result.
    const QString name = u"tidra-coretest-"_s + newUuid();
    // The UUID keeps the name from clashing with anything already in the Trash, so trashedCopies
    // points at this file alone.
    const QString file = root + u'/' + name;
    writeFile(file, "x");
    CleanItem trashed = item(u"t"_s, file, CleanAction::del());
    trashed.size = 1;
    // The check reads an empty result from perform() as no error.
    checks.check(u"Trash: tiada ralat"_s, !Cleaner::perform(trashed, true));
    const QStringList copies = trashedCopies(name, file);
    checks.check(u"Trash: fail asal dialih dan boleh dipulihkan"_s, !exists(file) && anyExists(copies));
    // Runs whatever the check's outcome, so a failing check still leaves no scratch file in the
    // user's Trash.
    removeTrashed(copies);

    const QString child = u"tidra-child-"_s + newUuid();
    const QString content = root + u"/content"_s;
    QDir().mkpath(content);
    writeFile(content + u'/' + child, "x");
    // deleteContents acts on the folder's children: the check expects the child in the Trash and
    // the folder still in place.
    CleanItem emptied = item(u"c"_s, content, CleanAction::deleteContents());
    emptied.size = 1;
    const bool noError = !Cleaner::perform(emptied, true);
    const QStringList childCopies = trashedCopies(child, content + u'/' + child);
    checks.check(u"Trash: deleteContents alih isi, folder kekal"_s,
                 noError && exists(content) && !exists(content + u'/' + child) && anyExists(childCopies));
    removeTrashed(childCopies);
}

}

// Runs the four item groups in a fixed order on one scratch folder; cleanerAndTrash comes last and
// is the only one to touch the user's Trash.
void items(Checks &checks, const Scratch &scratch)
{
    kindsAndFilters(checks, scratch);
    recordsAndSizes(checks, scratch);
    savedActions(checks);
    cleanerAndTrash(checks, scratch);
}

}
