// Times a clean-up of many small files to the Trash, (a) through the removal layer alone and
// (b) through the application state, as the window runs it: the items come from a scan cache,
// the clean-up is requested and confirmed, and the clock stops when the state says it has ended
// (history recorded, scan cache saved). A listener reads the totals and walks the category on
// every change, as the overview and the category page do, and the size cache holds an entry for
// every file besides a number of unrelated ones, as after a scan. Each round makes fresh files for
// both runs, which take turns going first; the medians and their ratio are printed.
//
//   tidra_cleanbench [files] [--rounds N] [--cache-entries N]
//
// Everything happens in a scratch home (HOME, XDG_*, the Trash, the settings and the
// application-support folder); the user's own are never touched.

#include "app/AppState.h"
#include "engine/AppSupport.h"
#include "engine/Catalog.h"
#include "engine/History.h"
#include "engine/Prefs.h"
#include "engine/Removal.h"
#include "engine/ScanSnapshot.h"
#include "engine/SettingsStore.h"
#include "engine/SizeCache.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QString s_home;

/// `count` small files in a fresh folder of ~/Downloads.
QStringList makeFiles(const QString &folder, int count)
{
    QDir().mkpath(folder);
    QStringList paths;
    const QByteArray body(1000, 'x');
    for (int i = 0; i < count; ++i) {
        const QString path = folder + u"/file-%1.txt"_s.arg(i, 5, 10, QChar(u'0'));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size())
            qFatal("cannot write %s", qPrintable(path));
        paths.append(path);
    }
    return paths;
}

double removalAlone(const QStringList &paths)
{
    QElapsedTimer t;
    t.start();
    for (const QString &path : paths)
        if (const std::optional<QString> why = Removal::moveToTrash(path))
            qFatal("removal failed: %s", qPrintable(*why));
    return double(t.nsecsElapsed()) / 1e9;
}

double throughState(const QString &folder, const QStringList &paths, int cacheEntries)
{
    // What a scan leaves: the files listed in Downloads, every size in the size cache.
    SizeMap sizes;
    sizes.insert(folder, qint64(paths.size()) * 4096);
    for (int i = 0; i < cacheEntries; ++i)
        sizes.insert(s_home + u"/Projects/app-%1/node_modules"_s.arg(i), 4096 * qint64(i));
    QList<CleanItem> items;
    for (const QString &path : paths) {
        CleanItem item;
        item.name = path.section(u'/', -1);
        item.path = path;
        item.size = 4096;
        item.safety = Safety::Safe;
        item.selected = true;
        item.action = CleanAction::del();
        items.append(item);
        sizes.insert(path, 4096);
    }
    SizeCache::put(sizes);
    SizeCache::flush();
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc();
    snap.items.insert(CategoryId::downloads.toString(), items);
    snap.save();
    const qsizetype historyBefore = History::all().size();

    AppState state([] { return std::optional(DiskFigures{1000000000000, 500000000000}); });
    state.start();
    qint64 seen = 0;   // keeps the listener's reads from being optimised away
    QObject::connect(&state, &AppState::categoriesChanged, [&] { seen += state.totalFound() + state.totalSelected(); });
    QObject::connect(&state, &AppState::categoryChanged, [&](const QString &id) {
        for (const CleanItem &item : state.category(id)->items)
            seen += item.size;
    });
    state.requestClean(CategoryId::downloads.toString());
    if (!state.pending() || state.pending()->count() != paths.size())
        qFatal("the state does not hold the files");

    QEventLoop loop;
    QObject::connect(&state, &AppState::cleaningChanged, &loop, [&] {
        if (!state.cleaning())
            loop.quit();
    });
    QElapsedTimer t;
    t.start();
    state.confirmClean(true);
    loop.exec();
    const double seconds = double(t.nsecsElapsed()) / 1e9;

    if (!state.errors().isEmpty())
        qFatal("the clean-up reported %d errors, the first: %s", int(state.errors().size()), qPrintable(state.errors().first()));
    if (!state.category(CategoryId::downloads.toString())->items.isEmpty() || QFile::exists(paths.first()))
        qFatal("files left behind");
    const QList<HistoryEntry> history = History::all();
    if (history.size() != historyBefore + 1 || history.first().count != paths.size())
        qFatal("the history does not hold the clean-up");
    Q_UNUSED(seen);
    return seconds;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

}

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    s_home = scratch.path();
    qputenv("HOME", s_home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (s_home + u"/.config"_s).toUtf8());
    qputenv("XDG_DATA_HOME", (s_home + u"/.local/share"_s).toUtf8());
    qputenv("XDG_CACHE_HOME", (s_home + u"/.cache"_s).toUtf8());
    qputenv("XDG_STATE_HOME", (s_home + u"/.local/state"_s).toUtf8());
    QCoreApplication app(argc, argv);

    int files = 2000, rounds = 3, cacheEntries = 20000;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args.at(i) == u"--rounds"_s && i + 1 < args.size())
            rounds = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == u"--cache-entries"_s && i + 1 < args.size())
            cacheEntries = qMax(0, args.at(++i).toInt());
        else
            files = qMax(1, args.at(i).toInt());
    }

    SettingsStore settings;   // in memory
    Prefs::setDefaults(&settings);
    AppSupport::setOverride(s_home + u"/support"_s);
    SizeCache::reset();

    std::printf("%d files of 1000 bytes to the Trash, %d rounds, %d other size-cache entries\n", files, rounds,
                cacheEntries);
    QList<double> alone, state;
    for (int round = 0; round < rounds; ++round) {
        // Both sets of files are made and written out before either run; the runs take turns
        // going first.
        const QString a = s_home + u"/Downloads/alone-%1"_s.arg(round);
        const QString b = s_home + u"/Downloads/state-%1"_s.arg(round);
        const QStringList aFiles = makeFiles(a, files), bFiles = makeFiles(b, files);
        ::sync();
        if (round % 2 == 0)
            alone.append(removalAlone(aFiles));
        state.append(throughState(b, bFiles, cacheEntries));
        if (round % 2 == 1)
            alone.append(removalAlone(aFiles));
        std::printf("round %d: removal layer %.3f s, application state %.3f s\n", round + 1, alone.last(), state.last());
        std::fflush(stdout);
    }
    const double a = median(alone), b = median(state);
    std::printf("median: (a) removal layer alone %.3f s, (b) through the application state %.3f s, b/a %.2f\n", a, b,
                b / a);

    SizeCache::reset();
    Prefs::setDefaults(nullptr);
    return 0;
}
