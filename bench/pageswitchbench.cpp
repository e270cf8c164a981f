// Times page switches in the main window, as a user's clicks on the sidebar make them: from the
// change of selection to the first paint of the new page ("paint"), and on until the background
// has blended into the new page's colours ("settled"). The home is a messy one: a scan result of
// 5 000 Downloads items besides the other categories, 300 history entries over 120 days,
// worktrees and apps in the hub's cache. Each run is a fresh process that starts as the program
// does, launch work included, so the first switch after start is timed as a user meets it; every
// run starts with a different page, then visits every page again twice. The medians of the first
// switch and of the later ones are printed per page.
//
//   tidra_pageswitchbench [--rounds N] [--idle MS] [--home DIR]
//
// --idle: how long the window is shown before the first click (default 300 ms).
// --home: a home made by tidra_makehome instead of an empty scratch one. Its scan result is then
//         three hours old, so every start rescans the whole home while the user clicks, as the
//         first start of a day does.
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. The settings and the application-support
// folder live in the scratch home (or in DIR/.pageswitchbench); the user's own are never touched.

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "app/Monitor.h"
#include "engine/AppSupport.h"
#include "engine/Catalog.h"
#include "engine/Clock.h"
#include "engine/History.h"
#include "engine/Prefs.h"
#include "engine/ScanSnapshot.h"
#include "engine/SettingsStore.h"
#include "hub/HubSnapshot.h"
#include "hub/HubState.h"
#include "hub/SimState.h"
#include "ui/Pages.h"
#include "ui/Sections.h"
#include "ui/TidraApp.h"
#include "ui/kit/Palette.h"
#include "ui/window/MainWindow.h"
#include "ui/window/ThemedBackground.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 MB = 1'000'000, GB = 1'000'000'000;

CleanItem item(const QString &path, const QString &name, qint64 size, Safety safety, bool selected,
               std::optional<QString> kind = std::nullopt)
{
    CleanItem i;
    i.name = name;
    i.path = path;
    i.detail = u"Fail · diubah 3 Jan 2024 · lama tak disentuh · dialih ke Trash"_s;
    i.size = size;
    i.safety = safety;
    i.selected = selected;
    i.kind = std::move(kind);
    i.action = CleanAction::trash();
    i.added = QDateTime(QDate(2023, 11, 2), QTime(9, 0), Qt::UTC);
    i.lastUsed = QDateTime(QDate(2024, 1, 3), QTime(9, 0), Qt::UTC);
    return i;
}

// The home of a developer who has used the program for months.
void makeHome(const QString &home, bool stale)
{
    QDir().mkpath(home + u"/Downloads"_s);
    QFile sample(home + u"/Downloads/sample.bin"_s);
    if (!sample.open(QIODevice::WriteOnly) || sample.write("x") != 1)
        qFatal("cannot write the sample file");
    sample.close();
    const QString kinds[] = {u"Pemasang"_s, u"Arkib"_s, u"Gambar"_s, u"Video"_s, u"Dokumen"_s, u"Audio"_s};

    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc().addSecs(stale ? -3 * 3600 : -600);
    QList<CleanItem> downloads;
    for (int n = 0; n < 5000; ++n)
        downloads.append(item(sample.fileName(), u"file-%1.dmg"_s.arg(n), (n % 97 + 1) * 3 * MB,
                              n % 7 == 0 ? Safety::Review : Safety::Safe, n % 3 != 0, kinds[n % 6]));
    snap.items.insert(u"downloads"_s, downloads);
    for (const CleanCategory &c : Catalog::blank()) {
        if (c.id == u"downloads"_s)
            continue;
        QList<CleanItem> items;
        for (int n = 0; n < 40; ++n)
            items.append(item(sample.fileName(), c.id + u"-%1"_s.arg(n), (n + 1) * 50 * MB, Safety::Safe, n % 2 == 0));
        snap.items.insert(c.id, items);
    }
    snap.save();

    QList<WorktreeInfo> worktrees;
    for (int n = 0; n < 30; ++n) {
        WorktreeInfo wt;
        wt.repoName = u"repo-%1"_s.arg(n % 5);
        wt.repoPath = home + u"/"_s + wt.repoName;
        wt.name = u"feature-%1"_s.arg(n);
        wt.path = home + u"/trees/"_s + wt.name;
        wt.branch = wt.name;
        wt.valid = true;
        wt.dirty = n % 4 == 0 ? 3 : 0;
        wt.merged = n % 3 == 0;
        if (n % 5 != 0)
            wt.lastCommit = QDateTime::currentDateTimeUtc().addDays(-n);
        wt.size = (n + 1) * 120 * MB;
        worktrees.append(wt);
    }
    QList<BuildApp> apps;
    for (int n = 0; n < 6; ++n) {
        BuildApp app;
        app.name = u"App %1"_s.arg(n);
        app.dir = home + u"/apps/app-%1"_s.arg(n);
        app.repoName = u"apps"_s;
        app.kind = u"Expo"_s;
        apps.append(app);
    }
    HubSnapshot{QDateTime::currentDateTimeUtc(), worktrees, apps}.save();

    // 300 clean-ups over the last 120 days.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int n = 0; n < 300; ++n) {
        Clock::set(now.addSecs(-qint64(n) * 120 * 86400 / 300));
        QList<HistoryItem> items;
        for (int i = 0; i < 12; ++i)
            items.append({u"item-%1-%2"_s.arg(n).arg(i), u"Cache developer"_s, u"Ke Trash"_s, (i + 1) * 10 * MB});
        History::record((n % 13 + 1) * GB / 3, items.size(), u"Semua kategori"_s, items);
    }
    Clock::set(std::nullopt);
}

struct Visit {
    QString name;
    Selection selection;
};

QList<Visit> visits()
{
    QList<Visit> list;
    for (const Section &s : Sections::all()) {
        if (s.kind == Selection::Category)
            list.append({u"downloads"_s, Selection::category(u"downloads"_s)});
        else if (s.kind != Selection::Overview)
            list.append({s.name.toString(), Selection{s.kind, {}}});
    }
    return list;
}

struct Times {
    double paint = 0, settled = 0;
};

// Switches to `to` and waits for the new page's first paint, then for the background to settle.
Times switchTo(MainWindow &window, AppState &state, const Selection &to)
{
    // A paint of the page that replaced `old`, looked up as the paint happens: the switch may be
    // built, shown and painted within one turn of the loop.
    struct PaintWatch : QObject {
        MainWindow *window = nullptr;
        QPointer<QWidget> old;   // null once deleted, so a new page at its address still counts
        bool painted = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            QWidget *page = window->page();
            if (event->type() == QEvent::Paint && page && page != old && watched->isWidgetType()
                && (watched == page || page->isAncestorOf(static_cast<QWidget *>(watched))))
                painted = true;
            return false;
        }
    } watch;
    watch.window = &window;
    watch.old = window.page();
    qApp->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    state.setSelection(to);
    while (!watch.painted && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    qApp->removeEventFilter(&watch);
    const double firstPaint = timer.nsecsElapsed() / 1e9;
    // Settled: the background's blend to the new page's colours is over.
    auto *background = qobject_cast<ThemedBackground *>(window.centralWidget());
    while (background && background->blending() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return {firstPaint, timer.nsecsElapsed() / 1e9};
}

// One process: start as the application does, then switch to `first` and through every page twice.
int child(const QString &own, const QString &first, int idleMs)
{
    SettingsStore settings(own + u"/settings.json"_s);
    Prefs::setDefaults(&settings);
    AppSupport::setOverride(own + u"/support"_s);
    QApplication::setPalette(Palette::darkPalette());

    AppState state;
    state.start();
    HubState hub;
    SimState sims;
    Monitor monitor(state);
    HistoryLog history;
    history.reload();
    const PageEnv env{state, hub, sims, monitor, history};
    // The window application as the program starts it, launch work included.
    TidraApp tidra(QCoreApplication::arguments().mid(0, 1), env, false);
    MainWindow &window = tidra.window();
    tidra.openWindow();
    // Shown, as a user's first click finds it.
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < idleMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    QList<Visit> order = visits();
    const auto at = std::find_if(order.begin(), order.end(), [&](const Visit &v) { return v.name == first; });
    std::rotate(order.begin(), at, order.end());
    QList<Visit> all = order + order;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Times t = switchTo(window, state, all.at(i).selection);
        std::printf("%s %s %.4f %.4f\n", i == 0 ? "first" : "later", qPrintable(all.at(i).name), t.paint, t.settled);
        // The user reads the page a moment before the next click.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 150)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    std::fflush(stdout);
    Prefs::setDefaults(nullptr);
    return 0;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

}

void setHome(const QString &home)
{
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + u"/.config"_s).toUtf8());
    qputenv("XDG_DATA_HOME", (home + u"/.local/share"_s).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + u"/.cache"_s).toUtf8());
    qputenv("XDG_STATE_HOME", (home + u"/.local/state"_s).toUtf8());
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // --child HOME OWN FIRST IDLE
    if (argc == 6 && QByteArray(argv[1]) == "--child") {
        setHome(QString::fromLocal8Bit(argv[2]));
        QApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]), QByteArray(argv[5]).toInt());
    }

    QString givenHome;
    int rounds = 1;
    int idleMs = 300;
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray arg = argv[i];
        if (arg == "--rounds")
            rounds = std::max(1, QByteArray(argv[++i]).toInt());
        else if (arg == "--idle")
            idleMs = std::max(0, QByteArray(argv[++i]).toInt());
        else if (arg == "--home")
            givenHome = QDir(QString::fromLocal8Bit(argv[++i])).absolutePath();
    }
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    const QString home = givenHome.isEmpty() ? scratch.path() : givenHome;
    const QString own = givenHome.isEmpty() ? scratch.path() : givenHome + u"/.pageswitchbench"_s;
    if (!givenHome.isEmpty() && !QDir(givenHome).exists())
        qFatal("no home at %s", qPrintable(givenHome));
    setHome(home);
    QApplication app(argc, argv);

    const QString cacheFile = own + u"/support/scan-cache.json"_s;
    QByteArray cache;
    {
        QDir(own).removeRecursively();
        SettingsStore settings(own + u"/settings.json"_s);
        Prefs::setDefaults(&settings);
        AppSupport::setOverride(own + u"/support"_s);
        makeHome(home, !givenHome.isEmpty());
        Prefs::setDefaults(nullptr);
        QFile file(cacheFile);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("no scan result at %s", qPrintable(cacheFile));
        cache = file.readAll();
    }

    // first/later × paint/settled, per page
    QMap<QString, QList<double>> firstPaint, laterPaint, firstSettled, laterSettled;
    QStringList names;
    for (const Visit &v : visits())
        names << v.name;
    for (int round = 0; round < rounds; ++round) {
        for (const QString &first : std::as_const(names)) {
            // Every start finds the same scan result: the launch's rescan of a given home
            // replaced it in the run before.
            QFile file(cacheFile);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(cache) != cache.size())
                qFatal("cannot write %s", qPrintable(cacheFile));
            file.close();
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QCoreApplication::applicationFilePath(), {u"--child"_s, home, own, first, QString::number(idleMs)});
            if (!p.waitForFinished(120000) || p.exitCode() != 0)
                qFatal("the run starting with %s failed", qPrintable(first));
            for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> f = line.split(' ');
                if (f.size() != 4)
                    continue;
                const QString page = QString::fromUtf8(f.at(1));
                const bool isFirst = f.at(0) == "first";
                (isFirst ? firstPaint : laterPaint)[page].append(f.at(2).toDouble());
                (isFirst ? firstSettled : laterSettled)[page].append(f.at(3).toDouble());
            }
        }
    }
    std::printf("page switch, median of %d rounds (first: the first switch after start; later: every later visit)\n"
                "paint: to the new page's first paint; settled: until the background's blend is over too\n", rounds);
    std::printf("%-12s %12s %12s %14s %14s\n", "page", "first paint", "later paint", "first settled", "later settled");
    QList<double> all[4];
    for (const QString &name : std::as_const(names)) {
        std::printf("%-12s %11.3fs %11.3fs %13.3fs %13.3fs\n", qPrintable(name), median(firstPaint.value(name)),
                    median(laterPaint.value(name)), median(firstSettled.value(name)), median(laterSettled.value(name)));
        all[0] += firstPaint.value(name);
        all[1] += laterPaint.value(name);
        all[2] += firstSettled.value(name);
        all[3] += laterSettled.value(name);
    }
    std::printf("%-12s %11.3fs %11.3fs %13.3fs %13.3fs\n", "all", median(all[0]), median(all[1]), median(all[2]),
                median(all[3]));
    if (!givenHome.isEmpty())
        QDir(own).removeRecursively();
    return 0;
}
