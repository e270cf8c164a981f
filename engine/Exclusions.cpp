/*
 * Keeps the excluded paths in the settings store, and each change reads the whole list, edits it
 * and writes it back. Matching is plain text containment in either direction, and filter skips the
 * work when nothing is listed.
 */
#include "engine/Exclusions.h"

#include "engine/Paths.h"
#include "engine/Prefs.h"

namespace Exclusions {

namespace {
void store(const QStringList &entries) { Prefs::set(Prefs::exclusions, entries); }

bool matches(const QString &path, const QStringList &entries)
{
    for (const QString &e : entries) {
        // Both directions count: with "/a/b" listed, "/a/b/c" matches, and so does "/a", since
        // trashing "/a" would take "/a/b" with it.
        if (path == e || Paths::isInside(path, e) || Paths::isInside(e, path))
            return true;
    }
    return false;
}
}

QStringList list()
{
    return Prefs::get(Prefs::exclusions);
}

void add(const QString &path)
{
    QStringList entries = list();
    // A second add of the same path leaves a single entry.
    if (!entries.contains(path))
        entries.append(path);
    store(entries);
}

void remove(const QString &path)
{
    QStringList entries = list();
    entries.removeAll(path);
    store(entries);
}

bool isExcluded(const QString &path)
{
    return matches(path, list());
}

QList<CleanItem> filter(const QList<CleanItem> &items)
{
    const QStringList entries = list();
    if (entries.isEmpty())
        return items;
    QList<CleanItem> kept;
    for (const CleanItem &item : items) {
        if (!matches(item.path, entries))
            kept.append(item);
    }
    return kept;
}

}
