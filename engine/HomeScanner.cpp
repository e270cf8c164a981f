// The home-folder category: large entries directly in the home folder and the agent tools' data.
#include "engine/Scanner.h"

#include "engine/DateText.h"
#include "engine/FileAttributes.h"
#include "engine/Paths.h"
#include "engine/Removal.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace Scanner {

namespace {

// A candidate in the home folder is offered only from this size, and an agent tool's entry only
// from the next. Both are compared with the sizes from `run.cachedSizes`.
constexpr qint64 s_entryMin = 104857600;   // 100 MiB
constexpr qint64 s_toolMin = 209715200;    // 200 MiB
// The number of newest backup files left alone; the detail text in `oldBackups` states the same
// count.
constexpr int s_backupsKept = 7;

// Appended to the detail of every item whose action trashes, after any other text.
const QString s_trashed = u" · dialih ke Trash"_s;

// Scanned by other categories, or never worth offering.
const QSet<QString> &neverConsidered()
{
    // Matched against exact child names of the home folder, with letter case included.
    static const QSet<QString> names{u".Trash"_s, u".gradle"_s, u".npm"_s, u".cache"_s, u".pub-cache"_s, u".cargo"_s,
                                     u".cocoapods"_s, u".android"_s, u".claude"_s, u".codex"_s, u".DS_Store"_s};
    return names;
}

// A folder under the home whose children are each offered separately, except the child named
// `skipped`; `label` becomes each item's detail.
struct ToolSource {
    QString folder;
    QString skipped;
    QString label;
};

// `path` is absolute and is the key into the size map; `relative` starts at the home and feeds
// `sessionName`.
struct ToolEntry {
    QString path;
    QString relative;
    QString label;
};

// `modified` orders backups newest first; `allocated` is summed into the item's size.
struct BackupFile {
    QString path;
    QDateTime modified;
    qint64 allocated = 0;
};

bool isDir(const QString &path)
{
    return QFileInfo(path).isDir();
}

CleanItem makeItem(const QString &name, const QString &path, const QString &detail, qint64 size, Safety safety,
                   CleanAction action, bool selected)
{
    CleanItem item;
    item.name = name;
    item.path = path;
    item.detail = detail;
    item.size = size;
    item.safety = safety;
    item.action = std::move(action);
    item.selected = selected;
    return item;
}

// A child whose `.git` is a file is a worktree checkout (or a submodule).
bool holdsWorktree(const QString &folder)
{
    // Only direct children are checked, and one match is enough.
    const QStringList names = children(folder);
    return std::any_of(names.cbegin(), names.cend(), [&](const QString &c) {
        const QFileInfo git(folder + u'/' + c + u"/.git"_s);
        return git.exists() && !git.isDir();
    });
}

// The backup item: every regular file after the 7 newest, or nothing when there are no more than 7.
std::optional<CleanItem> oldBackups(const QString &name, const QString &path)
{
    // A file with no modification date sorts after every dated one, so it is among the files
    // offered.
    static const QDateTime distantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    QList<BackupFile> files;
    // Hidden names are skipped, and so is anything that `fileAttributes` does not report as a
    // regular file.
    for (const QString &c : children(path)) {
        if (c.startsWith(u'.'))
            continue;
        const QString file = path + u'/' + c;
        const std::optional<FileAttributes> a = fileAttributes(file);
        if (!a || !a->isRegular)
            continue;
        files.append({file, a->modified.value_or(distantPast),
                      a->allocated});
    }
    // With 10 files, the 3 oldest are listed. With 7 or fewer, nothing is returned and the caller
    // describes the folder through `namedKind` instead.
    if (files.size() <= s_backupsKept)
        return std::nullopt;
    // The sort is stable, so files with equal dates keep their listing order when the cut at the
    // seventh file falls among them.
    std::stable_sort(files.begin(), files.end(), [](const BackupFile &a, const BackupFile &b) { return a.modified > b.modified; });
    QStringList old;
    qint64 size = 0;
    for (qsizetype i = s_backupsKept; i < files.size(); ++i) {
        old.append(files.at(i).path);
        size += files.at(i).allocated;
    }
    const QString detail = QString::number(old.size()) + u" fail lama, 7 terbaru dikekalkan"_s + s_trashed;
    // The item is left for review and unselected, and its action trashes only the listed files,
    // never the folder.
    return makeItem(name + u": sandaran lama"_s, path, detail, size, Safety::Review, CleanAction::trashList(old), false);
}

// The first matching rule wins. Only ".dartserver" is marked safe and preselected; a folder is
// taken as a Python environment by a "venv" in its name or by a `pyvenv.cfg` file inside it.
CleanItem namedKind(const QString &name, const QString &path, bool dir, qint64 size, const QLocale &locale)
{
    const QString lower = name.toLower();
    QString detail;
    Safety safety = Safety::Review;
    bool selected = false;
    if (lower == u".dartserver"_s) {
        detail = u"Cache penganalisis Dart, dibina semula"_s;
        safety = Safety::Safe;
        selected = true;
    } else if (lower == u".expo"_s) {
        detail = u"Cache dan settings Expo"_s;
    } else if (lower.contains(u"venv"_s) || QFileInfo::exists(path + u"/pyvenv.cfg"_s)) {
        detail = u"Persekitaran Python, boleh dicipta semula"_s;
    } else if (lower.startsWith(u"actions-runner"_s)) {
        detail = u"Runner GitHub Actions. Jangan buang kalau CI masih guna"_s;
    } else if (name.startsWith(u'.')) {
        detail = u"Data alat "_s + name;
    } else {
        const std::optional<FileAttributes> a = fileAttributes(path);
        // A path whose attributes or modification date cannot be read gets a fixed wording in
        // place of the date.
        const QString when = a && a->modified ? shortDate(*a->modified, locale) : u"tarikh tak diketahui"_s;
        detail = (dir ? u"Folder"_s : u"Fail"_s) + u" · diubah "_s + when;
    }
    return makeItem(name, path, detail + s_trashed, size, safety, CleanAction::trash(), selected);
}

// "-Users-ana-shop--claude-worktrees-fix" under the home /Users/ana reads "shop › fix".
QString sessionName(const QString &relative, const QString &homePath)
{
    // Anything outside the projects folder, such as a Codex entry, is returned unchanged as its
    // relative path.
    static const QString projects = u".claude/projects/"_s;
    if (!relative.startsWith(projects))
        return relative;
    QString rest = relative.mid(projects.size());
    // The home path is copied first, because `replace` changes its string in place. A home of
    // "/Users/ana" gives the prefix "-Users-ana-".
    const QString prefix = QString(homePath).replace(u'/', u'-') + u'-';
    if (rest.startsWith(prefix))
        rest = rest.mid(prefix.size());
    rest.replace(u"--claude-worktrees-"_s, u" › "_s);
    return u"Sesi Claude: "_s + rest;
}

// Home-level names the category never offers on this platform: on Linux the folders of every
// application's settings and data (Tidra's own settings and never-touch list among them), which
// macOS keeps in ~/Library; and the folder holding the user's Trash, which trashing would move
// into itself. Settings or data kept elsewhere in the home count by the folder that holds them.
QSet<QString> platformFolders(const QString &homePath)
{
    QSet<QString> names;
    auto addHolder = [&](const QString &path) {
        // Only the first component below the home counts: a Trash at /home/ana/.local/share/Trash,
        // with the home at /home/ana, adds ".local".
        if (Paths::isInside(path, homePath))
            names.insert(path.mid(homePath.size() + 1).section(u'/', 0, 0));
    };
    addHolder(Removal::userTrash());
#ifndef Q_OS_MACOS
    names.insert(u".config"_s);
    names.insert(u".local"_s);
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const QString path = QDir::cleanPath(qEnvironmentVariable(var));
        // The value is cleaned before this check, so an unset variable also fails it and adds
        // nothing.
        if (path.startsWith(u'/'))   // a relative value is to be ignored
            addHolder(path);
    }
#endif
    return names;
}

}

// Gathers two kinds of paths: home children left after three skip lists, and the children of each
// tool source. It then sizes them all in one cached lookup and turns those above their minimum
// into items. Home children come before tool entries.
QList<CleanItem> homeFolders(const ScanRun &run)
{
    const QString h = home();
    const QSet<QString> platform = platformFolders(h);

    QStringList candidates;
    for (const QString &name : children(h)) {
        if (skipTop().contains(name) || neverConsidered().contains(name) || platform.contains(name))
            continue;
        const QString p = h + u'/' + name;
        const QFileInfo git(p + u"/.git"_s);
        // A child whose `.git` is a file is a worktree checkout or submodule, so it is left out
        // entirely. A child with a `.git` folder stays in the list and is later shown as locked.
        if (!git.exists() || git.isDir())
            candidates.append(p);
    }

    // ".claude" skips "projects" because the next source lists each project's folder separately.
    // ".codex" skips "sessions", which is never offered.
    static const ToolSource sources[] = {
        {u".claude"_s, u"projects"_s, u"Data Claude Code"_s},
        {u".claude/projects"_s, QString(), u"History sesi Claude Code untuk projek ini"_s},
        {u".codex"_s, u"sessions"_s, u"Data Codex"_s},
    };
    QList<ToolEntry> tools;
    for (const ToolSource &source : sources) {
        for (const QString &child : children(h + u'/' + source.folder)) {
            if (child == source.skipped)
                continue;
            const QString relative = source.folder + u'/' + child;
            tools.append({h + u'/' + relative, relative, source.label});
        }
    }

    QStringList measured;
    for (const ToolEntry &t : tools)
        measured.append(t.path);
    measured += candidates;
    // A single call sizes every path, both tool entries and home candidates; a path missing from
    // the result is skipped below.
    const SizeMap sizes = run.cachedSizes(measured);
    const QLocale locale = interfaceLocale();

    QList<CleanItem> items;
    for (const QString &p : candidates) {
        const auto found = sizes.constFind(p);
        if (found == sizes.cend() || *found < s_entryMin)
            continue;
        const qint64 size = *found;
        const QString name = QFileInfo(p).fileName();
        const bool dir = isDir(p);

        // The checks go in order: a git project, a folder holding worktrees, old backups, then the
        // generic description. The first two are shown but locked and unselected.
        if (isDir(p + u"/.git"_s)) {
            items.append(makeItem(name, p,
                                  u"Projek git, tak disentuh. Lihat Worktree git dan node_modules untuk bahagian yang boleh dibuang."_s,
                                  size, Safety::Locked, CleanAction::trash(), false));
            continue;
        }
        if (dir && holdsWorktree(p)) {
            items.append(makeItem(name, p, u"Mengandungi git worktree. Buang melalui kategori Worktree git."_s, size,
                                  Safety::Locked, CleanAction::trash(), false));
            continue;
        }
        // A "backup" folder with 7 or fewer files falls through to `namedKind` like any other
        // folder.
        if (dir && name.toLower().contains(u"backup"_s)) {
            if (std::optional<CleanItem> backups = oldBackups(name, p)) {
                items.append(std::move(*backups));
                continue;
            }
        }
        items.append(namedKind(name, p, dir, size, locale));
    }

    for (const ToolEntry &t : tools) {
        const auto found = sizes.constFind(t.path);
        if (found == sizes.cend() || *found < s_toolMin)
            continue;
        items.append(makeItem(sessionName(t.relative, h), t.path, t.label + s_trashed, *found, Safety::Review,
                              CleanAction::trash(), false));
    }
    return items;
}

}
