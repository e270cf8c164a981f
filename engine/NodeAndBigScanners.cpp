/*
 * Finds two kinds of clean-up candidates in the home folder: node_modules folders of at least 50
 * MiB, and regular files of at least 300 MiB under Desktop, Documents and Movies. Both walks list
 * folders with children(), skip hidden names and check run.stopped() before each folder, so a
 * stopped scan ends early. node_modules folders are only collected during the walk and sized
 * afterwards in one run.cachedSizes call, while large files are sized from lstat as they are met.
 * Every item comes back unselected and marked for review, node_modules for deletion and large
 * files for the trash.
 */
#include "engine/Paths.h"
#include "engine/Scanner.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace Scanner {

namespace {

constexpr qint64 nodeModulesMin = 52428800;   // 50 MiB
constexpr qint64 bigFileMin = 314572800;      // 300 MiB
// A walk at depth 3 still lists its children, so node_modules is found up to four levels below the
// home (e.g. ~/a/b/c/node_modules), but folders at depth 3 are not entered.
constexpr int nodeDepthLimit = 3;
// With the check level + 1 >= 5, folders at levels 0 to 3 are listed: ~/Documents/a/b/c is
// searched, ~/Documents/a/b/c/d returns at once.
constexpr int bigLevelLimit = 5;

QString parentOf(const QString &path)
{
    return path.left(path.lastIndexOf(u'/'));
}

void walkForNodeModules(const ScanRun &run, const QString &folder, int depth, QStringList &found)
{
    if (run.stopped())
        return;
    for (const QString &name : children(folder)) {
        if (name.startsWith(u'.'))
            continue;
        if (depth == 0 && skipTop().contains(name))
            continue;
        const QString path = folder + u'/' + name;
        if (name == u"node_modules"_s) {
            // Collected, never entered: nested node_modules go with their outer folder.
            if (QFileInfo(path).isDir())
                found.append(path);
            continue;
        }
        if (depth >= nodeDepthLimit)
            continue;
        const QFileInfo info(path);
        // Symlinked folders are not followed, so the walk cannot loop through a link.
        if (info.isDir() && !info.isSymLink())
            walkForNodeModules(run, path, depth + 1, found);
    }
}

// Folders that macOS shows as single files; their insides are never searched for large files.
bool isPackage(const QString &name)
{
    static const QSet<QString> extensions{
        u"app"_s,       u"appex"_s,     u"bundle"_s,       u"framework"_s,   u"plugin"_s,     u"kext"_s,
        u"xpc"_s,       u"xcodeproj"_s, u"xcworkspace"_s,  u"xcarchive"_s,   u"xcassets"_s,   u"playground"_s,
        u"dsym"_s,      u"docset"_s,    u"prefpane"_s,     u"qlgenerator"_s, u"mdimporter"_s, u"saver"_s,
        u"component"_s, u"vst"_s,       u"vst3"_s,         u"rtfd"_s,        u"pages"_s,      u"numbers"_s,
        u"key"_s,       u"logicx"_s,    u"band"_s,         u"fcpbundle"_s,   u"imovielibrary"_s,
        u"photoslibrary"_s, u"musiclibrary"_s, u"tvlibrary"_s, u"theater"_s, u"pkg"_s, u"mpkg"_s};
    const qsizetype dot = name.lastIndexOf(u'.');
    // dot > 0 keeps a name that only starts with a dot from counting, and the extension is
    // compared in lower case, so Foo.APP counts as a package.
    return dot > 0 && extensions.contains(name.mid(dot + 1).toLower());
}

// `level` is the folder's own level below the search root (the root is 0).
void searchBigFiles(const ScanRun &run, const QString &folder, int level, QList<CleanItem> &items)
{
    if (level + 1 >= bigLevelLimit || run.stopped())
        return;
    for (const QString &name : children(folder)) {
        if (name.startsWith(u'.') || name == u"node_modules"_s)
            continue;
        const QString path = folder + u'/' + name;
        struct stat st;
        // lstat, not stat: a link is seen as a link and skipped below as not regular, never
        // followed to its target.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (!isPackage(name))
                searchBigFiles(run, path, level + 1, items);
            continue;
        }
        if (!S_ISREG(st.st_mode))
            continue;   // links, devices, sockets
        // Allocated, not apparent: a sparse file takes less than its length.
        const qint64 size = qint64(st.st_blocks) * 512;
        if (size < bigFileMin)
            continue;
        CleanItem item;
        item.name = name;
        item.path = path;
        item.detail = Paths::tilde(folder) + u" \u00B7 dialih ke Trash"_s;
        item.size = size;
        item.safety = Safety::Review;
        item.action = CleanAction::trash();
        item.selected = false;
        items.append(item);
    }
}

}

QList<CleanItem> nodeModules(const ScanRun &run)
{
    const QString h = home();
    QStringList found;
    walkForNodeModules(run, h, 0, found);
    const SizeMap sized = run.cachedSizes(found);
    QList<CleanItem> items;
    for (const QString &path : std::as_const(found)) {
        const auto it = sized.constFind(path);
        // A path the size lookup did not return is dropped, as is one under 50 MiB.
        if (it == sized.cend() || *it < nodeModulesMin)
            continue;
        CleanItem item;
        // Named by the project folder holding it, e.g. ~/code/app for ~/code/app/node_modules.
        item.name = Paths::tilde(parentOf(path));
        item.path = path;
        item.detail = u"Jalankan npm install untuk pasang semula"_s;
        item.size = *it;
        item.safety = Safety::Review;
        item.action = CleanAction::del();
        item.selected = false;
        items.append(item);
    }
    return items;
}

QList<CleanItem> bigFiles(const ScanRun &run)
{
    const QString h = home();
    QList<CleanItem> items;
    for (const QString &name : {u"Desktop"_s, u"Documents"_s, u"Movies"_s})
        searchBigFiles(run, h + u'/' + name, 0, items);
    return items;
}

}
