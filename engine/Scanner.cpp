/*
 * Folder helpers shared by the scanners: the home folder, the home-level names that searches skip,
 * sizes measured through DiskUsage, and a cache-first size lookup that measures only the paths
 * without a fresh figure in the size cache, then stores the new figures there.
 */
#include "engine/Scanner.h"

#include "engine/DiskUsage.h"
#include "engine/Paths.h"

#include <QDir>


using namespace Qt::Literals::StringLiterals;

namespace Scanner {

QString home()
{
    return Paths::home();
}

const QSet<QString> &skipTop()
{
    static const QSet<QString> names{u"Library"_s, u"Applications"_s, u"Pictures"_s, u"Music"_s, u"Movies"_s,
                                     u"Desktop"_s, u"Documents"_s, u"Downloads"_s, u"Public"_s};
    return names;
}

qint64 size(const QString &path)
{
    // A path that DiskUsage leaves out of its map reads as 0 through value's default.
    return DiskUsage::measure({path}).value(path, 0);
}

SizeMap sizes(const QStringList &paths, const std::atomic<bool> *stop)
{
    return DiskUsage::measure(paths, stop);
}

SizeMap cachedSizes(const QStringList &paths, double maxAge, const std::atomic<bool> *stop)
{
    return cachedSizes(paths, maxAge, [stop](const QStringList &missing) { return sizes(missing, stop); });
}

SizeMap cachedSizes(const QStringList &paths, double maxAge, const std::function<SizeMap(const QStringList &)> &measure)
{
    SizeMap result = SizeCache::fresh(paths, maxAge);
    QStringList missing;
    for (const QString &path : paths) {
        if (!result.contains(path))
            missing.append(path);
    }
    if (missing.isEmpty())
        return result;
    // Only the paths without a fresh cached figure reach `measure`; for example, five paths with
    // three fresh entries measure two.
    const SizeMap measured = measure(missing);
    // Also when every measurement failed: the put still prunes old entries and saves.
    SizeCache::put(measured);
    result.insert(measured);
    return result;
}

QStringList children(const QString &folder)
{
    // System: broken links are listed only with it.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
}

}
