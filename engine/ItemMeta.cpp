/*
 * Gives found items a kind label and their added and last-used dates. `enrich` calls `dates` and
 * `kind` for each item through `Parallel::forEach`, then copies the results back in input order.
 * `dates` asks a Spotlight source first: either the one set through `setSpotlightSource`, or the
 * platform's own, which queries the metadata store only on macOS. It then fills any gaps from
 * `QFileInfo`. `kind` uses the worktree's repository name, the directory flag, or the extension
 * table of `groups`.
 */
#include "engine/ItemMeta.h"

#include "engine/Parallel.h"

#include <QFileInfo>
#include <QMutex>

#ifdef Q_OS_MACOS
#include <CoreServices/CoreServices.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace ItemMeta {

namespace {

#ifdef Q_OS_MACOS
std::optional<QDateTime> copyDate(MDItemRef item, CFStringRef attribute)
{
    // The copied value is owned here and released after conversion; a value of any type other than
    // a date gives nothing.
    CFTypeRef value = MDItemCopyAttribute(item, attribute);
    if (!value)
        return std::nullopt;
    std::optional<QDateTime> date;
    if (CFGetTypeID(value) == CFDateGetTypeID())
        date = QDateTime::fromCFDate(static_cast<CFDateRef>(value)).toUTC();
    CFRelease(value);
    return date;
}

SpotlightDates platformSpotlight(const QString &path)
{
    SpotlightDates result;
    // The CFString made from `path` is released as soon as the URL exists, and the URL after the
    // metadata item, so every early return leaves nothing owned.
    CFStringRef cfPath = path.toCFString();
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, cfPath, kCFURLPOSIXPathStyle, false);
    CFRelease(cfPath);
    if (!url)
        return result;
    if (MDItemRef item = MDItemCreateWithURL(kCFAllocatorDefault, url)) {
        result.added = copyDate(item, kMDItemDateAdded);
        result.used = copyDate(item, kMDItemLastUsedDate);
        CFRelease(item);
    }
    CFRelease(url);
    return result;
}
#else
SpotlightDates platformSpotlight(const QString &)
{
    return {};
}
#endif

// The installed source is shared by every worker thread of `enrich`, so reads and writes of
// `s_source` go through this lock.
QMutex s_sourceLock;
SpotlightSource s_source;

SpotlightDates spotlight(const QString &path)
{
    // The source is copied under the lock and called outside it, so a slow source never holds the
    // lock, and a replacement made meanwhile cannot destroy the function being called.
    SpotlightSource source;
    {
        QMutexLocker locker(&s_sourceLock);
        source = s_source;
    }
    return source ? source(path) : platformSpotlight(path);
}

std::optional<QDateTime> valid(const QDateTime &d)
{
    // `QFileInfo` reports an unknown time, such as a birth time the file system does not keep, as
    // an invalid date; that becomes an absent value, so the next fallback in `dates` gets its
    // turn.
    return d.isValid() ? std::optional<QDateTime>(d.toUTC()) : std::nullopt;
}

}

void setSpotlightSource(SpotlightSource source)
{
    QMutexLocker locker(&s_sourceLock);
    s_source = std::move(source);
}

const QList<QPair<QString, QStringList>> &groups()
{
    static const QList<QPair<QString, QStringList>> table{
        {u"Pemasang"_s, {u"dmg"_s, u"pkg"_s, u"mpkg"_s, u"app"_s, u"exe"_s, u"msi"_s, u"apk"_s, u"ipa"_s}},
        {u"Arkib"_s, {u"zip"_s, u"rar"_s, u"7z"_s, u"tar"_s, u"gz"_s, u"tgz"_s, u"bz2"_s, u"xz"_s, u"iso"_s}},
        {u"Video"_s, {u"mov"_s, u"mp4"_s, u"m4v"_s, u"avi"_s, u"mkv"_s, u"webm"_s, u"mts"_s}},
        {u"Gambar"_s, {u"png"_s, u"jpg"_s, u"jpeg"_s, u"heic"_s, u"gif"_s, u"webp"_s, u"tiff"_s, u"bmp"_s, u"raw"_s,
                       u"svg"_s, u"psd"_s, u"ai"_s}},
        {u"Audio"_s, {u"mp3"_s, u"m4a"_s, u"wav"_s, u"aac"_s, u"flac"_s, u"aiff"_s}},
        {u"Dokumen"_s, {u"pdf"_s, u"doc"_s, u"docx"_s, u"xls"_s, u"xlsx"_s, u"ppt"_s, u"pptx"_s, u"pages"_s,
                        u"numbers"_s, u"key"_s, u"txt"_s, u"rtf"_s, u"csv"_s, u"md"_s, u"epub"_s}},
        {u"Kod dan data"_s, {u"json"_s, u"js"_s, u"ts"_s, u"swift"_s, u"py"_s, u"sql"_s, u"db"_s, u"sqlite"_s, u"log"_s,
                             u"xml"_s, u"yaml"_s, u"yml"_s, u"html"_s, u"css"_s, u"dart"_s, u"kt"_s, u"java"_s}},
    };
    return table;
}

Dates dates(const QString &path)
{
    const SpotlightDates found = spotlight(path);
    Dates result{found.added, found.used, false};
    const QFileInfo info(path);
    // A missing path keeps only the Spotlight source's dates, with `isDir` false.
    if (!info.exists())
        return result;
    if (!result.added)
        result.added = valid(info.birthTime());
    // Last-read time is preferred; the modification time fills `used` only when that is unknown.
    if (!result.used)
        result.used = valid(info.lastRead());
    if (!result.used)
        result.used = valid(info.lastModified());
    result.isDir = info.isDir();
    return result;
}

namespace {
QString lastComponent(QString path)
{
    // Trailing slashes are dropped first, so "/Users/ana/repo/" gives "repo"; a bare "/" is kept
    // whole and yields an empty name.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}
}

QString kind(const CleanItem &item, bool isDir)
{
    if (item.action.kind == CleanAction::Worktree)
        return lastComponent(item.action.repo);
    if (isDir)
        return u"Folder"_s;
    const QString name = lastComponent(item.path);
    // Only the part after the last dot counts: "backup.tar.gz" gives "gz", and "Setup.DMG" gives
    // "dmg" after lowering. A name with no dot, or one ending in a dot, falls through to "Lain".
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (!ext.isEmpty()) {
        // The first group in table order that lists the extension wins.
        for (const auto &[label, extensions] : groups()) {
            if (extensions.contains(ext))
                return label;
        }
    }
    return u"Lain"_s;
}

QList<CleanItem> enrich(QList<CleanItem> items)
{
    if (items.isEmpty())
        return items;
    // One slot per position, so the order in which the parallel calls finish never shows.
    QList<std::pair<Dates, QString>> found(items.size());
    // Writing through the raw pointer means each worker touches only its own element, so the list
    // needs no lock; taking `data()` here makes any copy-on-write detach happen once, on this
    // thread.
    auto *slot = found.data();   // detached once here, not from the workers
    const QList<CleanItem> &in = items;
    Parallel::forEach(items.size(), [&](qsizetype i) {
        Dates d = dates(in.at(i).path);
        QString k = kind(in.at(i), d.isDir);
        slot[i] = {std::move(d), std::move(k)};
    });
    // Every item's fields are overwritten, including with absent values, so dates an item carried
    // in are dropped when nothing is found now.
    for (qsizetype i = 0; i < items.size(); ++i) {
        items[i].added = found.at(i).first.added;
        items[i].lastUsed = found.at(i).first.used;
        items[i].kind = found.at(i).second;
    }
    return items;
}

}
