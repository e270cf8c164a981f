#include "platform/Bundle.h"

#include "engine/SmallFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QXmlStreamReader>

using namespace Qt::Literals::StringLiterals;

namespace Bundle {

namespace {
QMutex s_lock;
QString s_executable;
}

QString executable()
{
    {
        QMutexLocker locker(&s_lock);
        if (!s_executable.isEmpty())
            return s_executable;
    }
    return QCoreApplication::applicationFilePath();
}

void setExecutable(const QString &path)
{
    QMutexLocker locker(&s_lock);
    s_executable = path;
}

std::optional<QString> running()
{
    const QString program = executable();
    if (program.isEmpty())
        return std::nullopt;
    const QDir macos = QFileInfo(program).absoluteDir();
    QDir contents = macos;
    if (macos.dirName() != u"MacOS"_s || !contents.cdUp() || contents.dirName() != u"Contents"_s)
        return std::nullopt;
    QDir bundle = contents;
    if (!bundle.cdUp() || !bundle.dirName().endsWith(u".app"_s) || !QFileInfo(bundle.path()).isDir())
        return std::nullopt;
    return QDir::cleanPath(bundle.absolutePath());
}

std::optional<QString> identifier(const QString &bundlePath)
{
    // Our Info.plist is XML: read the top dictionary's key and the string right after it. A
    // bundle may come from an update package, so the reader keeps within what a real one needs:
    // the file's size, and the depth whose open elements the reader holds in memory.
    // Never a FIFO or a device either, which would hold the read.
    const std::optional<QByteArray> text = SmallFile::read(bundlePath + u"/Contents/Info.plist"_s, plistLimit);
    if (!text)
        return std::nullopt;
    QXmlStreamReader xml(*text);
    int depth = 0;                 // element depth: plist = 1, its dict = 2, the dict's keys = 3
    bool wanted = false;           // the previous top-level key was CFBundleIdentifier
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > plistDepthLimit)
                return std::nullopt;
            if (depth == 3 && xml.name() == u"key"_s) {
                wanted = xml.readElementText() == u"CFBundleIdentifier"_s;
                --depth;
            } else if (depth == 3 && wanted) {
                if (xml.name() != u"string"_s)
                    return std::nullopt;
                const QString value = xml.readElementText();
                return xml.hasError() || value.isEmpty() ? std::nullopt : std::optional(value);
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

}
