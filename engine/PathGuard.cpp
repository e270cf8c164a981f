#include "engine/PathGuard.h"

#include "engine/Git.h"
#include "engine/Paths.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace PathGuard {

namespace {

QMutex s_scratchLock;
QString s_scratch;           // empty: none
QString s_scratchResolved;   // empty when none or unresolvable

struct Home {
    QString spelled;
    QString resolved;   // empty when the home cannot be resolved
    QString scratch;    // a self-check's own folder, or empty
    QString scratchResolved;

    bool is(const QString &path) const { return path == spelled || (!resolved.isEmpty() && path == resolved); }
    bool holds(const QString &path) const
    {
        return Paths::isInside(path, spelled) || (!resolved.isEmpty() && Paths::isInside(path, resolved))
            || (!scratch.isEmpty() && Paths::isInside(path, scratch))
            || (!scratchResolved.isEmpty() && Paths::isInside(path, scratchResolved));
    }
    bool liesIn(const QString &folder) const
    {
        return Paths::isInside(spelled, folder) || (!resolved.isEmpty() && Paths::isInside(resolved, folder));
    }
};

Home home()
{
    const QString spelled = Paths::home();
    QMutexLocker locker(&s_scratchLock);
    return {spelled, QFileInfo(spelled).canonicalFilePath(), s_scratch, s_scratchResolved};
}

const QString s_notAbsolute = u"laluan bukan laluan penuh (mesti bermula dengan /), tiada apa disentuh"_s;
const QString s_notPlain = u"laluan ada bahagian kosong, \".\" atau \"..\", tiada apa disentuh"_s;
const QString s_root = u"akar sistem fail tak boleh dibuang atau dikosongkan"_s;
const QString s_home = u"folder home sendiri tak boleh dibuang atau dikosongkan"_s;
const QString s_outside = u"laluan di luar folder home, tiada apa disentuh"_s;
const QString s_badRepo = u"repo worktree ini bukan laluan penuh di dalam folder home, tiada apa disentuh"_s;
const QString s_repoItself = u"ini folder repo sendiri, bukan worktree, tiada apa disentuh"_s;
const QString s_notListed = u"git tak senaraikan laluan ini sebagai worktree repo ini, tiada apa disentuh"_s;

/// Absolute and plain, and not the root: what every path must be, inside the home or not.
std::optional<QString> shapeRefusal(const QString &path)
{
    if (!path.startsWith(u'/'))
        return s_notAbsolute;
    if (path == u"/"_s)
        return s_root;
    // A NUL would cut the path short in the system call.
    if (path.contains(QChar(u'\0')))
        return s_notPlain;
    for (const QStringView part : QStringView(path).mid(1).split(u'/'))
        if (part.isEmpty() || part == u"." || part == u"..")
            return s_notPlain;
    return std::nullopt;
}

std::optional<QString> refusalIn(const QString &path, const Home &h)
{
    if (std::optional<QString> why = shapeRefusal(path))
        return why;
    if (h.is(path))
        return s_home;
    if (!h.holds(path))
        return s_outside;
    return std::nullopt;
}

using Listing = std::function<QStringList(const QString &repo)>;

std::optional<QString> worktreeRefusal(const CleanItem &item, const Home &h, const Listing &listing)
{
    const QString &repo = item.action.repo;
    if (refusalIn(repo, h))
        return s_badRepo;
    if (std::optional<QString> why = shapeRefusal(item.path))
        return why;
    if (item.path == repo)
        return s_repoItself;
    const QString resolved = QFileInfo(item.path).canonicalFilePath();
    if (!resolved.isEmpty() && resolved == QFileInfo(repo).canonicalFilePath())
        return s_repoItself;
    if (h.is(item.path))
        return s_home;
    if (h.holds(item.path))
        return std::nullopt;
    // Outside the home only what git itself calls a linked worktree of this repository, and
    // never a folder that holds the home.
    if (h.liesIn(item.path))
        return s_outside;
    if (!listing(repo).contains(item.path))
        return s_notListed;
    return std::nullopt;
}

std::optional<QString> itemRefusal(const CleanItem &item, const Home &h, const Listing &listing)
{
    if (item.action.kind == CleanAction::Worktree)
        return worktreeRefusal(item, h, listing);
    if (std::optional<QString> why = refusalIn(item.path, h))
        return why;
    if (item.action.kind == CleanAction::TrashList)
        for (const QString &path : item.action.paths)
            if (std::optional<QString> why = refusalIn(path, h))
                return why;
    return std::nullopt;
}

}

std::optional<QString> refusal(const QString &path)
{
    return refusalIn(path, home());
}

std::optional<QString> refusal(const CleanItem &item)
{
    return itemRefusal(item, home(), [](const QString &repo) { return Git::linkedWorktrees(repo); });
}

QList<CleanItem> allowed(const QList<CleanItem> &items)
{
    QHash<QString, QStringList> listings;
    const Listing cached = [&listings](const QString &repo) {
        auto it = listings.find(repo);
        if (it == listings.end())
            it = listings.insert(repo, Git::linkedWorktrees(repo));
        return *it;
    };
    const Home h = home();
    QList<CleanItem> kept;
    for (const CleanItem &item : items)
        if (!itemRefusal(item, h, cached))
            kept.append(item);
    return kept;
}

void setScratchFolder(const std::optional<QString> &folder)
{
    // Never a folder that is or holds the home: that would open the whole home up again.
    const QString homeFolder = Paths::home();
    const bool usable = folder && !shapeRefusal(*folder) && *folder != homeFolder && !Paths::isInside(homeFolder, *folder);
    const QString resolved = usable ? QFileInfo(*folder).canonicalFilePath() : QString();
    QMutexLocker locker(&s_scratchLock);
    s_scratch = usable ? *folder : QString();
    s_scratchResolved = resolved == s_scratch ? QString() : resolved;
}

}
