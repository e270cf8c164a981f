// The categories that look at fixed places of the home folder: system, Xcode and developer caches.
#include "engine/Scanner.h"

#include "engine/Paths.h"
#include "engine/Removal.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace Scanner {

namespace {

// One mebibyte in bytes; every size threshold below is written as a multiple of it.
constexpr qint64 MiB = 1048576;

// A fixed location a category may offer, with its label, note, safety and action; measuredRows
// turns it into an item only once it is sized.
struct Row {
    QString name, path, detail;
    Safety safety;
    CleanAction action;
};

CleanItem item(const QString &name, const QString &path, const QString &detail, qint64 size, Safety safety,
               const CleanAction &action)
{
    CleanItem it;
    it.name = name;
    it.path = path;
    it.detail = detail;
    it.size = size;
    it.safety = safety;
    it.action = action;
    // Only Safe items start selected; Review items wait for the user to tick them.
    it.selected = safety == Safety::Safe;
    return it;
}

// Rows whose path exists, sized through the cache, kept at or above `threshold`, in row order.
QList<CleanItem> measuredRows(const ScanRun &run, const QList<Row> &rows, qint64 threshold)
{
    // Missing paths are dropped first, so the cache is asked to size only folders that exist, and
    // not at all when none do.
    QStringList existing;
    for (const Row &row : rows) {
        if (QFileInfo::exists(row.path))
            existing.append(row.path);
    }
    if (existing.isEmpty())
        return {};
    const SizeMap sizes = run.cachedSizes(existing);
    QList<CleanItem> items;
    for (const Row &row : rows) {
        const auto it = sizes.constFind(row.path);
        // A row the cache gave no size for is dropped like one below the threshold: with 10 MiB, a
        // 9 MiB DerivedData is left out.
        if (it != sizes.constEnd() && *it >= threshold)
            items.append(item(row.name, row.path, row.detail, *it, row.safety, row.action));
    }
    return items;
}

// The Trash that clean-ups fill: ~/.Trash on macOS; elsewhere the freedesktop Trash, measured
// whole (files and their info records) since emptying it removes both.
std::optional<CleanItem> trashFrom(const QString &trash, const SizeMap &sizes)
{
    // The -1 default puts an unsized Trash under the 1 MiB floor, so it is dropped the same as a
    // nearly empty one.
    const qint64 size = sizes.value(trash, -1);
    if (size < 1 * MiB)
        return std::nullopt;
    return item(u"Trash"_s, trash, u"Kosongkan terus"_s, size, Safety::Safe, CleanAction::deleteContents());
}

}

std::optional<CleanItem> userTrashItem(const ScanRun &run)
{
    const QString trash = Removal::userTrash();
    return trashFrom(trash, run.sizes({trash}));
}

QList<CleanItem> system(const ScanRun &run)
{
    const QString h = home();
    const QString caches = h + u"/Library/Caches"_s;
    QStringList candidates;
    // Every child of Caches becomes a candidate of its own, except names starting com.apple.,
    // hidden names and the two named folders.
    for (const QString &name : children(caches)) {
        if (name.startsWith(u"com.apple."_s) || name.startsWith(u'.') || name == u"familycircled"_s
            || name == u"CloudKit"_s)
            continue;
        candidates.append(caches + u'/' + name);
    }
    // Caches, Logs and the Trash are measured in one parallel batch; none of them uses the size cache.
    const QString logs = h + u"/Library/Logs"_s;
    const QString trash = Removal::userTrash();
    const SizeMap sizes = run.sizes(candidates + QStringList{logs, trash});

    QList<CleanItem> items;
    for (const QString &path : candidates) {
        const auto it = sizes.constFind(path);
        // Each app cache needs 20 MiB; its name is the part after Caches/, so
        // .../Library/Caches/org.example.app shows as org.example.app.
        if (it != sizes.constEnd() && *it >= 20 * MiB)
            items.append(item(path.mid(caches.size() + 1), path, u"Cache aplikasi, dibina semula bila perlu"_s, *it,
                              Safety::Safe, CleanAction::del()));
    }
    // Logs is offered from 5 MiB as one row using deleteContents rather than del; a Logs folder
    // absent from the sizes reads -1 and is skipped.
    if (const qint64 size = sizes.value(logs, -1); size >= 5 * MiB)
        items.append(item(u"Log aplikasi"_s, logs, Paths::tilde(logs), size, Safety::Safe, CleanAction::deleteContents()));
    // The Trash comes last, after the app caches and the logs.
    if (std::optional<CleanItem> t = trashFrom(trash, sizes))
        items.append(std::move(*t));
    return items;
}

QList<CleanItem> xcode(const ScanRun &run)
{
    const QString d = home() + u"/Library/Developer"_s;
    // Archives and all simulator data are Review, so never preselected; the last row uses
    // simulatorErase instead of deleteContents.
    const QList<Row> rows{
        {u"DerivedData"_s, d + u"/Xcode/DerivedData"_s, u"Cache build, dibina semula pada build seterusnya"_s,
         Safety::Safe, CleanAction::deleteContents()},
        {u"iOS DeviceSupport"_s, d + u"/Xcode/iOS DeviceSupport"_s, u"Simbol peranti, di-download semula bila sambung"_s,
         Safety::Safe, CleanAction::deleteContents()},
        {u"Cache simulator"_s, d + u"/CoreSimulator/Caches"_s, u"Cache dyld simulator"_s, Safety::Safe,
         CleanAction::deleteContents()},
        {u"Xcode Archives"_s, d + u"/Xcode/Archives"_s, u"Mengandungi dSYM untuk crash report"_s, Safety::Review,
         CleanAction::deleteContents()},
        {u"Data semua simulator"_s, d + u"/CoreSimulator/Devices"_s,
         u"App dan login dalam simulator hilang. Saiz ialah anggaran."_s, Safety::Review, CleanAction::simulatorErase()},
    };
    // Xcode rows need 10 MiB, half the floor the developer caches use.
    return measuredRows(run, rows, 10 * MiB);
}

QList<CleanItem> dev(const ScanRun &run)
{
    const QString h = home();
    QList<Row> rows{
        {u"Gradle cache"_s, h + u"/.gradle/caches"_s, u"Di-download semula pada build Android"_s, Safety::Safe, CleanAction::del()},
        {u"npm cache"_s, h + u"/.npm/_cacache"_s, u"Cache pakej npm"_s, Safety::Safe, CleanAction::del()},
        {u"Yarn cache"_s, h + u"/Library/Caches/Yarn"_s, u"Cache pakej Yarn"_s, Safety::Safe, CleanAction::del()},
        {u"Dart pub cache"_s, h + u"/.pub-cache"_s, u"Pakej Flutter dan Dart"_s, Safety::Review, CleanAction::del()},
        {u"Cargo registry"_s, h + u"/.cargo/registry"_s, u"Pakej Rust"_s, Safety::Safe, CleanAction::del()},
        {u"CocoaPods repos"_s, h + u"/.cocoapods/repos"_s, u"Spec repo CocoaPods"_s, Safety::Safe, CleanAction::del()},
        {u"Sesi Codex"_s, h + u"/.codex/sessions"_s, u"History sesi Codex lama"_s, Safety::Review, CleanAction::del()},
    };
    const QString cache = h + u"/.cache"_s;
    // Each non-hidden child of ~/.cache becomes a Safe row of its own, after the fixed rows.
    for (const QString &name : children(cache)) {
        if (!name.startsWith(u'.'))
            rows.append({name, cache + u'/' + name, u"Cache dalam ~/.cache"_s, Safety::Safe, CleanAction::del()});
    }
    const QString avd = h + u"/.android/avd"_s;
    for (const QString &name : children(avd)) {
        // Only folders ending in .avd count; Pixel.avd becomes the row Emulator Pixel, marked
        // Review.
        if (name.endsWith(u".avd"_s))
            rows.append({u"Emulator "_s + name.chopped(4), avd + u'/' + name, u"Emulator Android, perlu dicipta semula"_s,
                         Safety::Review, CleanAction::del()});
    }
    // Fixed and discovered rows share one 20 MiB floor and one cache query, with the fixed rows
    // first.
    return measuredRows(run, rows, 20 * MiB);
}

}
