/*
 * Routes the process. If any argument is a terminal mode's flag, that mode runs on a windowless
 * QCoreApplication, after any --lang option has been applied; otherwise argc and argv go to the
 * window's start function. --check-update prints one line of the update check's result to standard
 * output.
 */
#include "app/Modes.h"

#include "app/Updater.h"
#include "engine/Lang.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace Modes {

const Mode *pick(std::span<const Mode> table, const QStringList &args)
{
    for (const Mode &mode : table) {
        // Matches whole arguments only, so "--scanx" does not select "--scan"; the order of the
        // table decides between two flags that are both given.
        if (args.contains(QLatin1StringView(mode.flag)))
            return &mode;
    }
    return nullptr;
}

std::optional<QString> langOption(const QStringList &args)
{
    const qsizetype at = args.indexOf(u"--lang"_s);
    // A "--lang" with nothing after it, or followed by any code other than "ms" or "en", gives
    // nothing, and the language stays as stored.
    if (at < 0 || at + 1 >= args.size())
        return std::nullopt;
    const QString &code = args.at(at + 1);
    if (code == u"ms"_s || code == u"en"_s)
        return code;
    return std::nullopt;
}

int main(int argc, char **argv, std::span<const Mode> table, StartApp startApp)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));

    const Mode *mode = pick(table, args);
    if (!mode)
        return startApp(argc, argv);
    // The core application exists for the whole run of the mode, which therefore has an event loop
    // available without any display.
    QCoreApplication app(argc, argv);
    // The scanners write dates in the interface language, so --lang counts for the terminal scan too.
    if (const std::optional<QString> code = langOption(args))
        Lang::shared().setCodeForRun(*code);
    return mode->run(args);
}

int checkUpdate(const QStringList &args)
{
    const qsizetype at = args.indexOf(u"--check-update"_s);
    // The argument after the flag, when there is one, is checked as the current version; otherwise
    // the app's own version is.
    const QString current = at + 1 < args.size() ? args.at(at + 1) : QString::fromUtf16(Updater::appVersion);
    const QByteArray text = (Updater::line(Updater::check(current)) + u'\n').toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    // Flushed before returning, so the line is written even if the process exits without stdio
    // cleanup.
    std::fflush(stdout);
    return 0;
}

}
