/*
 * Gives the home folder without trailing slashes, its "~" display form, and link-resolving
 * containment and identity tests built on canonical paths, which come back empty for anything
 * missing.
 */
#include "engine/Paths.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace Paths {

QString home()
{
    QString h = QDir::homePath();
    // A root home "/" stays whole, while "/home/u//" becomes "/home/u".
    while (h.size() > 1 && h.endsWith(u'/'))
        h.chop(1);
    return h;
}

QString tilde(const QString &path)
{
    const QString h = home();
    if (path == h)
        return u"~"_s;
    if (isInside(path, h))
        return u"~"_s + path.mid(h.size());
    return path;
}

bool resolvesInside(const QString &path, const QString &folder)
{
    const QString real = QFileInfo(path).canonicalFilePath(), realFolder = QFileInfo(folder).canonicalFilePath();
    return !real.isEmpty() && !realFolder.isEmpty() && isInside(real, realFolder);
}

bool samePlace(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const QString real = QFileInfo(a).canonicalFilePath();
    return !real.isEmpty() && real == QFileInfo(b).canonicalFilePath();
}

}
