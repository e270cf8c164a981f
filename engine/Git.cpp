#include "engine/Git.h"

using namespace Qt::Literals::StringLiterals;

namespace Git {

Shell::Result run(const QString &folder, const QStringList &args)
{
    return Shell::run(u"/usr/bin/git"_s, QStringList{u"-C"_s, folder} + args);
}

std::optional<QString> defaultBranch(const QString &repo)
{
    for (const QString &candidate : {u"main"_s, u"master"_s})
        if (run(repo, {u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, candidate}).status == 0)
            return candidate;
    return std::nullopt;
}

}
