#include "engine/PathGuard.h"

#include "engine/Git.h"
#include "engine/MountTable.h"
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

// What this process's own scan found that resolves outside the home, each with its resolved
// form at that moment.
QMutex s_foundLock;
QHash<QString, QString> s_found;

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

    // The same questions about a resolved path, asked of the resolved home and scratch folder.
    const QString &realHome() const { return resolved.isEmpty() ? spelled : resolved; }
    const QString &realScratch() const { return scratchResolved.isEmpty() ? scratch : scratchResolved; }
    bool isReal(const QString &real) const { return real == realHome(); }
    bool holdsReal(const QString &real) const
    {
        return Paths::isInside(real, realHome()) || (!scratch.isEmpty() && Paths::isInside(real, realScratch()));
    }
    bool realLiesIn(const QString &real) const { return real == u"/"_s || Paths::isInside(realHome(), real) || liesIn(real); }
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

/// `path` (absolute and plain) with every folder on the way resolved through its links; the last
/// component stays as it is, since a link there is removed itself and never followed. Folders
/// that do not exist (any more) are taken as spelled below the deepest one that does.
QString resolvedForm(const QString &path)
{
    qsizetype cut = path.lastIndexOf(u'/');
    while (cut > 0) {
        const QString real = QFileInfo(path.left(cut)).canonicalFilePath();
        if (!real.isEmpty())
            return (real == u"/"_s ? QString() : real) + path.mid(cut);
        cut = path.lastIndexOf(u'/', cut - 1);
    }
    return path;
}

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

/// As spelled: plain, and strictly inside the home (or the scratch folder).
std::optional<QString> spelledRefusal(const QString &path, const Home &h)
{
    if (std::optional<QString> why = shapeRefusal(path))
        return why;
    if (h.is(path))
        return s_home;
    if (!h.holds(path))
        return s_outside;
    return std::nullopt;
}

/// Whether `path`, or a folder around it, was found by this process's own scan and still
/// resolves as it did then (no link on the way has moved since).
bool foundByScan(const QString &path, const QString &real)
{
    QMutexLocker locker(&s_foundLock);
    if (s_found.isEmpty())
        return false;
    for (qsizetype cut = path.size(); cut > 0; cut = path.lastIndexOf(u'/', cut - 1)) {
        const auto it = s_found.constFind(path.left(cut));
        if (it != s_found.cend())
            return real == QString(*it + QStringView(path).mid(cut));
    }
    return false;
}

std::optional<QString> refusalIn(const QString &path, const Home &h)
{
    if (std::optional<QString> why = spelledRefusal(path, h))
        return why;
    // The text lies in the home, but a linked folder on the way may lead anywhere.
    const QString real = resolvedForm(path);
    if (h.isReal(real))
        return s_home;
    if (h.holdsReal(real))
        return std::nullopt;
    if (h.realLiesIn(real) || !foundByScan(path, real))
        return s_outside;
    return std::nullopt;
}

using Listing = std::function<QStringList(const QString &repo)>;

std::optional<QString> worktreeRefusal(const CleanItem &item, const Home &h, const Listing &listing)
{
    const QString &repo = item.action.repo;
    // git only runs in the repository; it removes nothing there.
    if (spelledRefusal(repo, h))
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
    const QString real = resolvedForm(item.path);
    if (h.isReal(real))
        return s_home;
    if (h.holds(item.path) && h.holdsReal(real))
        return std::nullopt;
    // Outside the home, as spelled or through a linked folder, only what git itself calls a
    // linked worktree of this repository, and never a folder that holds the home.
    if (h.liesIn(item.path) || h.realLiesIn(real))
        return s_outside;
    const QStringList listed = listing(repo);
    if (!listed.contains(item.path) && !listed.contains(real))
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

std::optional<QString> mountRefusal(const QStringList &paths)
{
    const std::optional<QStringList> points = MountTable::points();
    if (!points)
        return u"jadual sistem fail yang dipasang tak dapat dibaca, tiada apa disentuh"_s;
    QStringList forms;
    for (const QString &path : paths) {
        forms.append(path);
        if (path.startsWith(u'/'))
            forms.append(resolvedForm(path));
#ifdef Q_OS_MACOS
        // The home lies on the data volume, which the table may name through its own mount point.
        forms.append(u"/System/Volumes/Data"_s + forms.constLast());
#endif
    }
    for (const QString &point : *points)
        for (const QString &form : std::as_const(forms))
            if (point == form || Paths::isInside(point, form))
                return u"sistem fail lain dipasang di "_s + point + u", tiada apa disentuh"_s;
    return std::nullopt;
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

void noteFound(const QList<CleanItem> &items)
{
    const Home h = home();
    QHash<QString, QString> outside;
    const auto note = [&](const QString &path) {
        if (spelledRefusal(path, h))
            return;
        const QString real = resolvedForm(path);
        if (h.holdsReal(real) || h.isReal(real) || h.realLiesIn(real))
            return;
        // A link to the root or to a folder around the home leads to no cache folder of its own:
        // what it shows is the whole system.
        const QString folder = real.left(real.lastIndexOf(u'/'));
        if (folder.isEmpty() || h.isReal(folder) || h.realLiesIn(folder))
            return;
        outside.insert(path, real);
    };
    for (const CleanItem &item : items) {
        // A worktree goes by git's own listing.
        if (item.action.kind == CleanAction::Worktree)
            continue;
        note(item.path);
        for (const QString &path : item.action.paths)
            note(path);
        // The cleaner removes an emulator's settings file beside its folder.
        if (item.action.kind == CleanAction::Delete && item.path.endsWith(u".avd"_s))
            note(item.path.chopped(4) + u".ini"_s);
    }
    if (outside.isEmpty())
        return;
    QMutexLocker locker(&s_foundLock);
    s_found.insert(outside);
}

void forgetFound()
{
    QMutexLocker locker(&s_foundLock);
    s_found.clear();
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
