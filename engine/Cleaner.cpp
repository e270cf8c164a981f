#include "engine/Cleaner.h"

#include "engine/PathGuard.h"
#include "engine/Paths.h"
#include "engine/Removal.h"
#include "engine/Shell.h"
#include "engine/SizeCache.h"

using namespace Qt::Literals::StringLiterals;

namespace Cleaner {

namespace {

QString failed(const CleanItem &item, const QString &why) { return item.name + u": "_s + why; }

std::optional<QString> performRaw(const CleanItem &item, bool useTrash)
{
    switch (item.action.kind) {
    case CleanAction::Delete:
        if (std::optional<QString> why = Removal::remove(item.path, useTrash))
            return failed(item, *why);
        // An Android emulator keeps its settings file next to its folder.
        if (item.path.endsWith(u".avd"_s))
            Removal::remove(item.path.chopped(4) + u".ini"_s, useTrash);
        return std::nullopt;

    case CleanAction::DeleteContents: {
        const Removal::EmptyResult r = Removal::isUserTrash(item.path) ? Removal::emptyUserTrash(item.path)
                                                                       : Removal::emptyFolder(item.path, useTrash);
        if (r.listError)
            return failed(item, *r.listError);
        if (r.failed > 0)
            return failed(item, QString::number(r.failed) + u" item tak dapat dipadam"_s);
        return std::nullopt;
    }

    case CleanAction::Trash:
        if (std::optional<QString> why = Removal::moveToTrash(item.path))
            return failed(item, *why);
        return std::nullopt;

    case CleanAction::TrashList: {
        int n = 0;
        for (const QString &path : item.action.paths)
            if (Removal::moveToTrash(path))
                ++n;
        if (n > 0)
            return failed(item, QString::number(n) + u" fail tak dapat dialih"_s);
        return std::nullopt;
    }

    case CleanAction::Worktree: {
        // No --force: git itself refuses a worktree with uncommitted or untracked files.
        const Shell::Result r = Shell::run(u"/usr/bin/git"_s,
                                           {u"-C"_s, item.action.repo, u"worktree"_s, u"remove"_s, item.path}, true);
        if (r.status != 0)
            return failed(item, r.out.trimmed());
        return std::nullopt;
    }

    case CleanAction::SimulatorErase: {
        Shell::run(u"/usr/bin/xcrun"_s, {u"simctl"_s, u"shutdown"_s, u"all"_s});
        const Shell::Result r = Shell::run(u"/usr/bin/xcrun"_s, {u"simctl"_s, u"erase"_s, u"all"_s}, true);
        if (r.status != 0)
            return failed(item, r.out.trimmed());
        return std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> perform(const CleanItem &item, bool toTrash)
{
    // Before anything is touched: a list is checked whole, not path by path as it goes.
    if (std::optional<QString> why = PathGuard::refusal(item))
        return failed(item, *why);
    const bool useTrash = toTrash && !Removal::isUserTrash(item.path);
    const std::optional<QString> message = performRaw(item, useTrash);

    // Also after a failure: part of a folder or list may be gone, and a kept size would show
    // space that is already free.
    if (!item.path.isEmpty())   // "" would count as a folder around every path
        SizeCache::invalidate(item.path);
    if (item.action.kind == CleanAction::SimulatorErase)
        SizeCache::invalidate(Paths::home() + u"/Library/Developer/CoreSimulator"_s);
    if (item.action.kind == CleanAction::TrashList)
        for (const QString &path : item.action.paths)
            if (!path.isEmpty())
                SizeCache::invalidate(path);
    return message;
}

}
