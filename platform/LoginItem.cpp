/*
 * Registers the running program to start at login by writing one small file: a LaunchAgent
 * property list on macOS, an autostart desktop entry on Linux. file() chooses the path. set()
 * writes an entry naming Bundle::executable() there or removes it, and enabled() reads it back.
 * All three go through file(), so they agree on the location. On Linux an entry counts as on
 * unless its main group switches it off.
 */
#include "platform/LoginItem.h"

#include "engine/Paths.h"
#include "platform/Bundle.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

using namespace Qt::Literals::StringLiterals;

namespace LoginItem {

namespace {

#ifdef Q_OS_MACOS

const QString s_label = u"app.tidra.login"_s;

QByteArray entry(const QString &program)
{
    // The label and the program path are escaped for XML, so a path holding "&" or "<" still
    // yields a well-formed plist.
    return (u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n<dict>\n"
            "\t<key>Label</key>\n\t<string>"_s + s_label.toHtmlEscaped() + u"</string>\n"
            "\t<key>ProgramArguments</key>\n\t<array>\n\t\t<string>"_s + program.toHtmlEscaped() + u"</string>\n\t</array>\n"
            "\t<key>RunAtLoad</key>\n\t<true/>\n"
            "</dict>\n</plist>\n"_s).toUtf8();
}

#else

/// One argument of an Exec key: quoted whole, with the characters that stay special inside
/// double quotes escaped, "%" doubled (field codes), then the string-value escapes on top, so a
/// backslash in the path ends up as four.
QString execArgument(const QString &program)
{
    // First pass applies the double-quote rules of the Exec key. For example, the path a\b becomes
    // a\\b here, and the second pass doubles that again to a\\\\b.
    QString quoted;
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // The "%" is doubled after quoting, so "50%" ends up as "50%%" inside the quotes and is not
    // read as a field code.
    quoted = u'"' + quoted.replace(u"%"_s, u"%%"_s) + u'"';
    QString value;
    for (QChar c : std::as_const(quoted)) {
        if (c == u'\\')
            value += u"\\\\"_s;
        else if (c == u'\n')
            value += u"\\n"_s;
        else if (c == u'\t')
            value += u"\\t"_s;
        else if (c == u'\r')
            value += u"\\r"_s;
        else
            value += c;
    }
    return value;
}

QByteArray entry(const QString &program)
{
    return (u"[Desktop Entry]\nType=Application\nName=Tidra\nExec="_s + execArgument(program)
            + u"\nX-GNOME-Autostart-enabled=true\n"_s).toUtf8();
}

/// False when the entry's main group switches it off (Hidden=true or the GNOME flag false).
bool switchedOn(const QByteArray &text)
{
    // Only keys inside [Desktop Entry] count; the same key under another group header is skipped.
    bool inMain = false;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inMain = line == "[Desktop Entry]";
            continue;
        }
        // For example, "Hidden = true" compacts to "Hidden=true" and switches the entry off.
        const QByteArray compact = QByteArray(line).replace(" ", "");   // spaces around "=" do not count
        if (inMain && (compact == "Hidden=true" || compact == "X-GNOME-Autostart-enabled=false"))
            return false;
    }
    return true;
}

#endif

}

QString file()
{
#ifdef Q_OS_MACOS
    return Paths::home() + u"/Library/LaunchAgents/"_s + s_label + u".plist"_s;
#else
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The base-directory rules ignore a relative value.
    if (config.isEmpty() || !QFileInfo(config).isAbsolute())
        config = Paths::home() + u"/.config"_s;
    return config + u"/autostart/tidra.desktop"_s;
#endif
}

std::optional<QString> set(bool on)
{
    const QString path = file();
    if (!on) {
        QFile existing(path);
        // A dangling link reports exists() as false but isSymLink() as true, so it is still
        // removed rather than treated as already gone.
        if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
            return std::nullopt;
        if (!existing.remove())
            return existing.errorString();
        return std::nullopt;
    }
    std::error_code error;
    // Creates the target folder with any missing parents; failure comes back through the error
    // code, not an exception.
    std::filesystem::create_directories(QFile::encodeName(QFileInfo(path).path()).toStdString(), error);
    if (error)
        return QString::fromLocal8Bit(error.message());
    // QSaveFile replaces the file only on commit, so a failed write leaves any earlier entry as it
    // was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    out.write(entry(Bundle::executable()));
    if (!out.commit())
        return out.errorString();
    return std::nullopt;
}

bool enabled()
{
#ifdef Q_OS_MACOS
    // On macOS the file's presence alone counts; its content is not read.
    return QFileInfo::exists(file());
#else
    QFile entryFile(file());
    // A missing or unreadable entry reads as not registered.
    if (!entryFile.open(QIODevice::ReadOnly))
        return false;
    return switchedOn(entryFile.readAll());
#endif
}

}
