#include "engine/Git.h"

#include "engine/Paths.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace Git {

namespace {

// `path` as git resolved it, written through `folder`'s own spelling when it lies in (or is) the
// folder that `folder` resolves to; unchanged otherwise.
QString spelledAs(const QString &path, const QString &folder)
{
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    if (resolved.isEmpty() || resolved == folder)
        return path;
    if (path == resolved)
        return folder;
    if (Paths::isInside(path, resolved))
        return folder + path.mid(resolved.size());
    return path;
}

}

Shell::Result run(const QString &folder, const QStringList &args, const std::atomic<bool> *stop)
{
    return Shell::run(u"/usr/bin/git"_s, QStringList{u"-C"_s, folder} + args, false, std::nullopt, 0, stop);
}

std::optional<QString> defaultBranch(const QString &repo, const std::atomic<bool> *stop)
{
    for (const QString &candidate : {u"main"_s, u"master"_s})
        if (run(repo, {u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, candidate}, stop).status == 0)
            return candidate;
    return std::nullopt;
}

QStringList linkedWorktrees(const QString &repo, const std::atomic<bool> *stop)
{
    const Shell::Result r = run(repo, {u"worktree"_s, u"list"_s, u"--porcelain"_s}, stop);
    QStringList listed;
    for (const QString &line : r.out.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"worktree "_s))
            listed.append(line.mid(9));
    }
    const QString home = Paths::home();
    QStringList paths;
    for (qsizetype i = 1; i < listed.size(); ++i) {
        // The repository's own spelling first: it may itself be a link inside the home folder.
        QString path = spelledAs(listed.at(i), repo);
        if (path == listed.at(i))
            path = spelledAs(path, home);
        // A worktree whose folder was deleted stays listed until pruned.
        if (QFileInfo(path).isDir())
            paths.append(path);
    }
    return paths;
}

}
