/*
 * Runs three passes over a finished scan. The first collects worktree paths, then locks, deselects
 * and annotates every non-worktree item whose folder holds one. The second gathers the paths of
 * every unlocked container item. The third drops each container item whose path was already seen
 * and each item lying inside one of those folders, and returns how many it dropped.
 */
#include "engine/Dedupe.h"

#include "engine/Catalog.h"
#include "engine/Paths.h"

#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace Dedupe {

int apply(QList<CleanCategory> &categories)
{
    // Worktrees must only ever go through git, so a folder of another category that holds
    // one is locked rather than removed behind git's back.
    QStringList worktreePaths;
    for (const CleanCategory &c : std::as_const(categories)) {
        if (c.id == CategoryId::worktree) {
            for (const CleanItem &item : c.items)
                worktreePaths.append(item.path);
            // Only the first worktree category is read.
            break;
        }
    }

    for (CleanCategory &c : categories) {
        if (c.id == CategoryId::worktree)
            continue;
        for (CleanItem &item : c.items) {
            if (item.safety == Safety::Locked)
                continue;
            const bool holdsWorktree = std::any_of(worktreePaths.cbegin(), worktreePaths.cend(),
                                                   [&](const QString &w) { return Paths::isInside(w, item.path); });
            if (holdsWorktree) {
                item.safety = Safety::Locked;
                item.selected = false;
                item.detail = u"Mengandungi git worktree. Buang melalui kategori Worktree git."_s;
            }
        }
    }

    QStringList removableFolders;
    for (const CleanCategory &c : std::as_const(categories)) {
        for (const CleanItem &item : c.items) {
            if (item.safety != Safety::Locked && item.action.isContainer())
                removableFolders.append(item.path);
        }
    }

    QSet<QString> seen;
    int removed = 0;
    for (CleanCategory &c : categories) {
        QList<CleanItem> kept;
        kept.reserve(c.items.size());
        for (CleanItem &item : c.items) {
            bool drop = false;
            // Only container items count as duplicates: the first with a given path, in category
            // order, is kept and later ones are dropped.
            if (item.action.isContainer()) {
                drop = seen.contains(item.path);
                seen.insert(item.path);
            }
            // Any item inside an unlocked container is dropped as well, locked or not, since
            // removing that folder takes it too.
            drop = drop || std::any_of(removableFolders.cbegin(), removableFolders.cend(),
                                       [&](const QString &f) { return Paths::isInside(item.path, f); });
            if (drop)
                ++removed;
            else
                kept.append(std::move(item));
        }
        c.items = std::move(kept);
    }
    return removed;
}

}
