/*
 * Replaces PATH wholly with one scratch folder, made first if missing.
 */
#include "SearchPath.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>

QString useSearchPath(const TempHome &home, const QString &relative)
{
    const QString folder = home(relative);
    QDir().mkpath(folder);
    qputenv("PATH", QFile::encodeName(folder));
    return folder;
}
