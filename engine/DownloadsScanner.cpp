// The Downloads category: leftovers (partial downloads, installers, unpacked archives, copies) and old files.
#include "engine/Scanner.h"

#include "engine/Clock.h"
#include "engine/DateText.h"
#include "engine/FileAttributes.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace Scanner {

namespace {

// Leftovers smaller than this are dropped. The check uses the resolved size, so a folder is judged
// by its contents.
constexpr qint64 s_leftoverMin = 102400;   // 100 KiB
constexpr qint64 s_otherMin = 5242880;     // 5 MiB
// Files older than now minus this get an extra note. They are still listed only when they reach
// s_otherMin.
constexpr qint64 s_untouchedSecs = 15552000;   // 180 days

// An entry whose attributes cannot be read keeps these defaults (size 0, not a folder, no date).
// It then falls below both minimums and is never listed.
struct Entry {
    QString name;
    QString path;
    bool dir = false;
    qint64 size = 0;   // the size attribute
    std::optional<QDateTime> modified;
};

// The text after the last "." of a name, empty when there is none (or only a leading one).
QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // ".bashrc" has its dot at 0 and "name." has its dot last, so both give no extension.
    // "a.tar.gz" gives "gz".
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1);
}

// The name of a file this one is a copy of: "report (1).pdf" and "report copy 2.pdf" give "report.pdf".
std::optional<QString> copySource(const QString &name)
{
    // Like the platform's expressions, \d takes any decimal digit, not only ASCII ones.
    static const QRegularExpression numbered(u"^(.+) \\((\\d+)\\)(\\.[^.]+)?$"_s, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression copy(u"^(.+) copy( \\d+)?(\\.[^.]+)?$"_s, QRegularExpression::UseUnicodePropertiesOption);
    QRegularExpressionMatch m = numbered.match(name);
    if (!m.hasMatch())
        m = copy.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    // "report copy 2.pdf" matches the second expression and gives "report.pdf". "notes (3)" with
    // no extension gives "notes".
    return m.captured(1) + m.captured(3);   // an unmatched group 3 is empty
}

}

QList<CleanItem> downloads(const ScanRun &run)
{
    static const QSet<QString> incomplete{u"crdownload"_s, u"download"_s, u"part"_s};
    static const QSet<QString> installers{u"dmg"_s, u"pkg"_s, u"mpkg"_s, u"xip"_s, u"iso"_s};
    static const QSet<QString> archives{u"zip"_s, u"tar"_s, u"gz"_s, u"tgz"_s, u"rar"_s, u"7z"_s};

    const QString folder = home() + u"/Downloads"_s;
    QList<Entry> entries;
    // Hidden names are skipped before any attribute is read.
    for (const QString &name : children(folder)) {
        if (name.startsWith(u'.'))
            continue;
        Entry e;
        e.name = name;
        e.path = folder + u'/' + name;
        if (const std::optional<FileAttributes> a = fileAttributes(e.path)) {
            e.dir = a->isDir;
            e.size = a->size;
            e.modified = a->modified;
        }
        entries.append(e);
    }

    // Folders are gathered so that one run.sizes call can size them all. File sizes are keyed by
    // exact name so copies can be compared with their source.
    QStringList dirPaths;
    QSet<QString> dirNames;
    QHash<QString, qint64> fileSizes;
    for (const Entry &e : entries) {
        if (e.dir) {
            dirPaths.append(e.path);
            dirNames.insert(e.name);
        } else {
            fileSizes.insert(e.name, e.size);
        }
    }
    const SizeMap dirSizes = run.sizes(dirPaths);

    const QLocale locale = interfaceLocale();
    const QDateTime limit = Clock::now().addSecs(-s_untouchedSecs);

    QList<CleanItem> items;
    for (const Entry &e : entries) {
        // A folder missing from the size map counts as 0 and is then dropped by the minimums.
        const qint64 size = e.dir ? dirSizes.value(e.path, 0) : e.size;
        const QString ext = extensionOf(e.name).toLower();
        // "photos.tar.gz" gives ext "gz" and base "photos.tar", which is cut to "photos" so it can
        // match an unpacked folder of that name.
        QString base = ext.isEmpty() ? e.name : e.name.left(e.name.size() - ext.size() - 1);
        if (base.endsWith(u".tar"_s))
            base.chop(4);

        QString leftover;   // the text of a safe leftover; empty for anything else
        // Partial-download extensions are tested before the folder check, so a folder with one of
        // them is a leftover too.
        if (incomplete.contains(ext)) {
            leftover = u"Download tak lengkap"_s;
        } else if (!e.dir) {
            if (installers.contains(ext)) {
                leftover = u"Fail pemasang, tak perlu selepas dipasang"_s;
            } else if (archives.contains(ext) && dirNames.contains(base)) {
                leftover = u"Arkib yang dah diekstrak ke folder "_s + base;
            } else if (const std::optional<QString> source = copySource(e.name)) {
                const auto original = fileSizes.constFind(*source);
                if (original != fileSizes.cend() && *original == e.size)
                    leftover = u"Pendua kepada "_s + *source;
            }
        }

        CleanItem item;
        item.name = e.name;
        item.path = e.path;
        item.size = size;
        item.action = CleanAction::trash();
        // Leftovers need 100 KiB and are preselected as Safe. Anything else needs 5 MiB and stays
        // unselected for review.
        if (!leftover.isEmpty()) {
            if (size < s_leftoverMin)
                continue;
            item.detail = leftover;
            item.safety = Safety::Safe;
            item.selected = true;
        } else {
            if (size < s_otherMin)
                continue;
            // The type shown is the extension in upper case from the name's own spelling, or the
            // plain-file word when there is none.
            const QString type = e.dir ? u"Folder"_s : ext.isEmpty() ? u"Fail"_s : extensionOf(e.name).toUpper();
            item.detail = type + u" · diubah "_s + (e.modified ? shortDate(*e.modified, locale) : u"tarikh tak diketahui"_s);
            if (e.modified && *e.modified < limit)
                item.detail += u" · lama tak disentuh"_s;
            item.safety = Safety::Review;
            item.selected = false;
        }
        item.detail += u" · dialih ke Trash"_s;
        items.append(item);
    }
    return items;
}

}
