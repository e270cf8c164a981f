#include "platform/Access.h"

#include "engine/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#ifdef Q_OS_MACOS
#include <QDesktopServices>
#include <QUrl>
#endif

#include <cerrno>
#include <dirent.h>

using namespace Qt::Literals::StringLiterals;

namespace Access {

namespace {
/// Whether the folder's contents can be read; a file in its place cannot. The guard of macOS
/// may let the folder open and refuse the first read, so one entry is read too.
bool listable(const QString &path)
{
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return false;
    errno = 0;
    const bool read = ::readdir(dir) != nullptr || errno == 0;
    ::closedir(dir);
    return read;
}
}

std::optional<bool> fullDisk()
{
    const QString home = Paths::home();
    std::optional<bool> result;
    for (const QString &folder : {u"/Library/Safari"_s, u"/Library/Mail"_s, u"/Library/Messages"_s}) {
        const QString path = home + folder;
        if (!QFileInfo::exists(path))
            continue;
        if (listable(path))
            return true;
        result = false;
    }
    return result;
}

bool openSettings()
{
#ifdef Q_OS_MACOS
    const QUrl url(u"x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"_s, QUrl::StrictMode);
    return url.isValid() && QDesktopServices::openUrl(url);
#else
    return false;
#endif
}

}
