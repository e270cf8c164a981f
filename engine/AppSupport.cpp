/*
 * Resolves the per-user application folder. An override, read and written under a mutex, wins.
 * Otherwise the folder is "Tidra" under the platform base, and an older "Kelvra" folder is renamed
 * into place when only that one exists.
 */
#include "engine/AppSupport.h"

#include "engine/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace AppSupport {

namespace {
QMutex s_lock;
std::optional<QString> s_override;
}

QString base()
{
#ifdef Q_OS_MACOS
    return Paths::home() + u"/Library/Application Support"_s;
#else
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored in favour of ~/.local/share.
    return xdg.startsWith(u'/') ? xdg : Paths::home() + u"/.local/share"_s;
#endif
}

void setOverride(const std::optional<QString> &folder)
{
    QMutexLocker locker(&s_lock);
    s_override = folder;
}

std::optional<QString> override()
{
    QMutexLocker locker(&s_lock);
    return s_override;
}

QString dir()
{
    QString folder;
    if (const std::optional<QString> o = override()) {
        folder = *o;
    } else {
        const QString b = base();
        folder = b + u"/Tidra"_s;
        const QString older = b + u"/Kelvra"_s;
        // Renames only when the new folder is absent, so an existing one is never replaced; if the
        // rename fails, mkpath creates an empty folder.
        if (!QFileInfo::exists(folder) && QFileInfo::exists(older))
            QDir().rename(older, folder);
    }
    // An override folder is created here too.
    QDir().mkpath(folder);
    return folder;
}

}
