#include "engine/Cleaner.h"

#include "engine/Exclusions.h"
#include "engine/Git.h"
#include "engine/PathGuard.h"
#include "engine/Paths.h"
#include "engine/RemovalNotice.h"
#include "engine/Removal.h"
#include "engine/Shell.h"
#include "engine/SizeCache.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <filesystem>

using namespace Qt::Literals::StringLiterals;

namespace Cleaner {

namespace {

// Held over a worktree's check and its removal together: two removals of one worktree (the hub's
// and a clean-up's) could otherwise both see it and both have git remove it, each exiting 0.
QMutex s_worktreeLock;
// The turn of the runs that remove worktrees (WorktreeTurn).
QMutex s_turnLock;

const QString s_excluded = u"ditanda jangan sentuh, tiada apa disentuh"_s;
const QString s_unanswered = u"git tak dapat menjawab sama ada commit akan hilang, tiada apa disentuh"_s;
const QString s_hiddenUnanswered = u"git tak dapat menjawab sama ada ada fail yang disorok daripadanya, tiada apa disentuh"_s;
const QString s_notListed = u"git tak senaraikan laluan ini sebagai worktree repo ini, tiada apa disentuh"_s;
const QString s_link = u"folder worktree ini pautan ke tempat lain, Tidra tak ikut pautan, tiada apa disentuh"_s;
const QString s_submodule = u"worktree ini ada submodule, git tak buang worktree yang ada submodule, tiada apa disentuh"_s;
const QString s_changed = u"ada fail berubah atau belum commit, git tak buang, tiada apa disentuh"_s;
const QString s_locked = u"dikunci oleh git, tiada apa disentuh"_s;

QString lockedBecause(const QString &reason)
{
    return reason.isEmpty() ? s_locked : u"dikunci oleh git ("_s + reason + u"), tiada apa disentuh"_s;
}

QString failed(const CleanItem &item, const QString &why) { return item.name + u": "_s + why; }

/// Nothing at all at `path`, not even a broken link.
bool isGone(const QString &path)
{
    std::error_code ec;
    // A folder that cannot be looked into (an error) is not taken as gone.
    return std::filesystem::symlink_status(QFile::encodeName(path).toStdString(), ec).type()
        == std::filesystem::file_type::not_found;
}

/// Whether the item names a path of its own that its removal takes away, so that a path already
/// gone leaves nothing to do. The simulator erase acts through the tool, whatever its path.
bool namesItsPath(const CleanItem &item)
{
    return item.action.kind != CleanAction::SimulatorErase;
}

std::optional<QString> excluded(const CleanItem &item)
{
    if (Exclusions::isExcluded(item.path))
        return s_excluded;
    if (item.action.kind == CleanAction::TrashList)
        for (const QString &path : item.action.paths)
            if (Exclusions::isExcluded(path))
                return s_excluded;
    return std::nullopt;
}

/// Why the worktree may not go as things stand now (the scan that listed it may be half an hour
/// old): asked of git right before the removal, with the worktree lock held.
std::optional<QString> worktreeRefusal(const CleanItem &item)
{
    if (Git::folderIsLink(item.path))
        return s_link;
    const QList<Git::LinkedWorktree> listed = Git::worktreeList(item.action.repo);
    const QString real = QFileInfo(item.path).canonicalFilePath();
    const auto it = std::find_if(listed.cbegin(), listed.cend(), [&](const Git::LinkedWorktree &wt) {
        return wt.path == item.path || (!real.isEmpty() && QFileInfo(wt.path).canonicalFilePath() == real);
    });
    if (it == listed.cend())
        return s_notListed;
    // git would refuse too, but in its own words.
    if (it->locked)
        return lockedBecause(*it->locked);
    // Commits that only this HEAD reaches would be left unreachable. On a branch the branch
    // itself reaches HEAD and the count is 0, so whether HEAD has become detached since the scan
    // needs no question of its own. A count git cannot give (an object of the history missing)
    // is no count of 0.
    const std::optional<qint64> own = Git::detachedCommits(item.path);
    if (!own)
        return s_unanswered;
    if (*own > 0)
        return QString::number(*own) + u" commit pada HEAD terlepas tiada pada mana-mana branch atau remote, tiada apa disentuh"_s;
    // git's own check before the removal passes over the files it is told not to look at and
    // over a submodule's folder that is not checked out: what they hold would go with the folder.
    const std::optional<Git::Unseen> unseen = Git::unseen(item.path);
    if (!unseen)
        return s_hiddenUnanswered;
    if (unseen->submodule)
        return s_submodule;
    if (unseen->marked > 0)
        return QString::number(unseen->marked)
            + u" fail ditanda assume-unchanged atau skip-worktree, git tak periksa perubahannya; buang tanda itu dengan git update-index, tiada apa disentuh"_s;
    if (unseen->inSubmoduleFolders > 0)
        return QString::number(unseen->inSubmoduleFolders)
            + u" fail dalam folder submodule yang belum di-checkout, git tak nampak, tiada apa disentuh"_s;
    // The worktree's own refs go with its records.
    if (unseen->ownRefs) {
        const std::optional<qint64> kept = Git::commitsOnlyHere(item.path, false, true);
        if (!kept)
            return s_unanswered;
        if (*kept > 0)
            return QString::number(*kept) + u" commit hanya pada ref worktree ini sendiri, tiada pada mana-mana branch atau remote, tiada apa disentuh"_s;
    }
    return std::nullopt;
}

/// git's refusal in Tidra's words where Tidra knows it (git checks before it touches anything),
/// its own text otherwise.
QString gitRefusal(const QString &out)
{
    if (out.contains(u"contains modified or untracked files"_s))
        return s_changed;
    if (out.contains(u"working trees containing submodules cannot be moved or removed"_s))
        return s_submodule;
    static const QString lockedWithReason = u"cannot remove a locked working tree, lock reason: "_s;
    const qsizetype reason = out.indexOf(lockedWithReason);
    if (reason >= 0) {
        const QString rest = out.mid(reason + lockedWithReason.size());
        const qsizetype advice = rest.lastIndexOf(u"\nuse 'remove -f -f'"_s);
        return lockedBecause((advice >= 0 ? rest.left(advice) : rest).simplified());
    }
    if (out.contains(u"cannot remove a locked working tree"_s))
        return s_locked;
    return out;
}

std::optional<QString> performRaw(const CleanItem &item, bool useTrash, const Removal::TrashContents *trashHeld,
                                  std::optional<qint64> &freed)
{
    switch (item.action.kind) {
    case CleanAction::Delete:
        if (std::optional<QString> why = Removal::remove(item.path, useTrash))
            return failed(item, *why);
        // An Android emulator keeps its settings file next to its folder.
        if (item.path.endsWith(u".avd"_s)) {
            const QString ini = item.path.chopped(4) + u".ini"_s;
            if (!Exclusions::isExcluded(ini))
                Removal::remove(ini, useTrash);
        }
        return std::nullopt;

    case CleanAction::DeleteContents: {
        const bool trash = Removal::isUserTrash(item.path);
        const Removal::EmptyResult r = trash ? Removal::emptyUserTrash(item.path, trashHeld)
                                             : Removal::emptyFolder(item.path, useTrash);
        if (trash)
            freed = r.freed;
        if (r.listError)
            return failed(item, *r.listError);
        // Whatever stayed is said, one line for each reason.
        QStringList left;
        if (r.failed > 0)
            left.append(failed(item, QString::number(r.failed) + u" item tak dapat dipadam"_s));
        if (r.unconfirmed > 0)
            left.append(failed(item, QString::number(r.unconfirmed)
                                         + u" item tak dapat dipastikan sama dengan yang disenaraikan, dibiarkan dalam Trash"_s));
        if (!left.isEmpty())
            return left.join(u'\n');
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
        const Shell::Result r = Git::removeWorktree(item.action.repo, item.path);
        if (r.status == -1 && r.out.isEmpty())
            return failed(item, u"git tak dapat dijalankan, tiada apa disentuh"_s);
        if (r.status != 0)
            return failed(item, gitRefusal(r.out.trimmed()));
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

/// Every path the action removes, or empties, or whose folder it removes (a worktree, through
/// git): what no other file system may be mounted at or under.
QStringList reached(const CleanItem &item)
{
    switch (item.action.kind) {
    case CleanAction::Delete:
        if (item.path.endsWith(u".avd"_s))
            return {item.path, item.path.chopped(4) + u".ini"_s};
        return {item.path};
    case CleanAction::DeleteContents:
        // Named by its "files" folder, the Trash is emptied of its records too.
        if (Removal::isUserTrash(item.path) && item.path.endsWith(u"/files"_s))
            return {item.path, item.path.chopped(6)};
        return {item.path};
    case CleanAction::Trash:
    case CleanAction::Worktree:
        return {item.path};
    case CleanAction::TrashList:
        return item.action.paths;
    case CleanAction::SimulatorErase:
        return {};
    }
    return {item.path};
}

void invalidateSizes(const CleanItem &item)
{
    if (!item.path.isEmpty())   // "" would count as a folder around every path
        SizeCache::invalidate(item.path);
    if (item.action.kind == CleanAction::SimulatorErase)
        SizeCache::invalidate(Paths::home() + u"/Library/Developer/CoreSimulator"_s);
    if (item.action.kind == CleanAction::TrashList)
        for (const QString &path : item.action.paths)
            if (!path.isEmpty())
                SizeCache::invalidate(path);
}

/// The paths a complete removal took away; an emptied folder and erased simulators stay.
QStringList takenAway(const CleanItem &item)
{
    switch (item.action.kind) {
    case CleanAction::Delete:
    case CleanAction::Trash:
    case CleanAction::Worktree:
        return {item.path};
    case CleanAction::TrashList:
        return item.action.paths;
    case CleanAction::DeleteContents:
    case CleanAction::SimulatorErase:
        return {};
    }
    return {};
}

} // namespace

Outcome attempt(const CleanItem &item, bool toTrash, const Removal::TrashContents *trashHeld)
{
    std::optional<QMutexLocker<QMutex>> worktreeLock;
    if (item.action.kind == CleanAction::Worktree)
        worktreeLock.emplace(&s_worktreeLock);

    // Before anything is touched: a list is checked whole, not path by path as it goes.
    if (std::optional<QString> why = PathGuard::refusal(item)) {
        RemovalNotice::announceRefusal(item.path);
        return {Outcome::Failed, failed(item, *why), {}};
    }
    if (namesItsPath(item) && isGone(item.path)) {
        invalidateSizes(item);
        RemovalNotice::announce({item.path});
        return {Outcome::Gone, item.name + u": sudah tiada"_s, {}};
    }
    if (std::optional<QString> why = excluded(item))
        return {Outcome::Failed, failed(item, *why), {}};
    // A removal that reached into a file system mounted inside the item would empty what was
    // never in it, and moved to the Trash the mount goes along, to be emptied there later.
    if (const QStringList paths = reached(item); !paths.isEmpty()) {
        if (std::optional<QString> why = PathGuard::mountRefusal(paths)) {
            RemovalNotice::announceRefusal(item.path);
            return {Outcome::Failed, failed(item, *why), {}};
        }
    }
    if (item.action.kind == CleanAction::Worktree) {
        if (std::optional<QString> why = worktreeRefusal(item)) {
            RemovalNotice::announceRefusal(item.path);
            return {Outcome::Failed, failed(item, *why), {}};
        }
    }

    const bool useTrash = toTrash && !Removal::isUserTrash(item.path);
    std::optional<qint64> freed;
    const std::optional<QString> message = performRaw(item, useTrash, trashHeld, freed);
    // Also after a failure: part of a folder or list may be gone, and a kept size would show
    // space that is already free.
    invalidateSizes(item);
    if (message) {
        // git's own check refused it: something changed there since it was listed.
        if (item.action.kind == CleanAction::Worktree)
            RemovalNotice::announceRefusal(item.path);
        return {Outcome::Failed, *message, freed};
    }
    RemovalNotice::announce(takenAway(item));
    return {Outcome::Done, {}, freed};
}

std::optional<QString> perform(const CleanItem &item, bool toTrash)
{
    Outcome outcome = attempt(item, toTrash);
    if (outcome.kind == Outcome::Done)
        return std::nullopt;
    return std::move(outcome.message);
}

bool emptiesUserTrash(const CleanItem &item)
{
    return item.action.kind == CleanAction::DeleteContents && Removal::isUserTrash(item.path);
}

bool movesToTrash(const CleanItem &item, bool toTrash)
{
    switch (item.action.kind) {
    case CleanAction::Trash:
    case CleanAction::TrashList:
        return true;
    case CleanAction::Delete:
    case CleanAction::DeleteContents:
        return toTrash && !Removal::isUserTrash(item.path);
    case CleanAction::Worktree:
    case CleanAction::SimulatorErase:
        return false;
    }
    return false;
}

WorktreeTurn::~WorktreeTurn()
{
    if (m_held)
        s_turnLock.unlock();
}

bool WorktreeTurn::take(const std::atomic_bool *stop)
{
    // In slices, so that a run asked to stop (quitting) does not wait out the other run.
    while (!m_held) {
        if (stop && *stop)
            return false;
        m_held = s_turnLock.tryLock(50);
    }
    return true;
}

}
