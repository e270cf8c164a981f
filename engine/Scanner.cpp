#include "engine/Scanner.h"

#include "engine/DiskUsage.h"
#include "engine/ItemMeta.h"
#include "engine/Paths.h"

#include <QDir>

#include <algorithm>
#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace Scanner {

namespace {

std::atomic<double> s_sizeMaxAge{10800};

bool bySize(const CleanItem &a, const CleanItem &b)
{
    return a.size > b.size;
}

bool bySafetyThenSize(const CleanItem &a, const CleanItem &b)
{
    if (a.safety != b.safety)
        return int(a.safety) < int(b.safety);
    return a.size > b.size;
}

}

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

double sizeMaxAge()
{
    return s_sizeMaxAge.load();
}

void setSizeMaxAge(double seconds)
{
    s_sizeMaxAge.store(seconds);
}

QList<CleanItem> scan(const QString &id)
{
    using Category = QList<CleanItem> (*)();
    struct Row {
        QString id;
        Category run;
        bool bySafety;
    };
    static const Row rows[] = {
        {u"system"_s, &system, false},      {u"xcode"_s, &xcode, false},
        {u"dev"_s, &dev, false},            {u"node"_s, &nodeModules, false},
        {u"worktree"_s, &worktrees, true},  {u"home"_s, &homeFolders, true},
        {u"downloads"_s, &downloads, true}, {u"big"_s, &bigFiles, false},
    };
    const auto row = std::find_if(std::begin(rows), std::end(rows), [&](const Row &r) { return r.id == id; });
    if (row == std::end(rows))
        return {};
    QList<CleanItem> items = ItemMeta::enrich(row->run());
    std::stable_sort(items.begin(), items.end(), row->bySafety ? &bySafetyThenSize : &bySize);
    return items;
}

qint64 size(const QString &path)
{
    return DiskUsage::measure({path}).value(path, 0);
}

SizeMap sizes(const QStringList &paths, const std::atomic<bool> *stop)
{
    return DiskUsage::measure(paths, stop);
}

SizeMap cachedSizes(const QStringList &paths, double maxAge, const std::atomic<bool> *stop)
{
    SizeMap result = SizeCache::fresh(paths, maxAge);
    QStringList missing;
    for (const QString &path : paths) {
        if (!result.contains(path))
            missing.append(path);
    }
    if (missing.isEmpty())
        return result;
    const SizeMap measured = sizes(missing, stop);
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
