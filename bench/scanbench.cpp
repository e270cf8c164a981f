// Times the system, Xcode and developer-cache categories on a fake home (see tidra_makehome):
// `du -sk` over the same folders one after another, a cold scan (empty size cache) and a warm
// scan (every cacheable size fresh), and prints the ratios and the peak memory.
//
//   tidra_scanbench <home> [--rounds N] [--drop-caches]
//
// --drop-caches empties the kernel's page and inode caches before every timed run (root only),
// so each run reads the disk; without it one untimed pass warms those caches first.

#include "engine/AppSupport.h"
#include "engine/Parallel.h"
#include "engine/Scanner.h"
#include "engine/Shell.h"
#include "engine/SizeCache.h"
#include "engine/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList s_categories{u"system"_s, u"xcode"_s, u"dev"_s};
bool s_dropCaches = false;

// The folders the three categories measure, in their order (the Yarn cache twice, as they do).
QStringList measuredFolders()
{
    const QString h = Scanner::home();
    QStringList out;
    const QString caches = h + u"/Library/Caches"_s;
    for (const QString &n : Scanner::children(caches)) {
        if (!n.startsWith(u"com.apple."_s) && !n.startsWith(u'.') && n != u"familycircled"_s && n != u"CloudKit"_s)
            out.append(caches + u'/' + n);
    }
    out << h + u"/Library/Logs"_s << h + u"/.Trash"_s;
    const QString d = h + u"/Library/Developer"_s;
    QStringList rows{d + u"/Xcode/DerivedData"_s, d + u"/Xcode/iOS DeviceSupport"_s, d + u"/CoreSimulator/Caches"_s,
                     d + u"/Xcode/Archives"_s, d + u"/CoreSimulator/Devices"_s,
                     h + u"/.gradle/caches"_s, h + u"/.npm/_cacache"_s, h + u"/Library/Caches/Yarn"_s,
                     h + u"/.pub-cache"_s, h + u"/.cargo/registry"_s, h + u"/.cocoapods/repos"_s, h + u"/.codex/sessions"_s};
    for (const QString &n : Scanner::children(h + u"/.cache"_s)) {
        if (!n.startsWith(u'.'))
            rows.append(h + u"/.cache/"_s + n);
    }
    for (const QString &n : Scanner::children(h + u"/.android/avd"_s)) {
        if (n.endsWith(u".avd"_s))
            rows.append(h + u"/.android/avd/"_s + n);
    }
    for (const QString &r : rows) {
        if (QFileInfo::exists(r))
            out.append(r);
    }
    return out;
}

void dropCaches()
{
    if (!s_dropCaches)
        return;
    ::sync();
    QFile f(u"/proc/sys/vm/drop_caches"_s);
    if (!f.open(QIODevice::WriteOnly) || f.write("3\n") != 2) {
        std::fprintf(stderr, "cannot drop the kernel caches (needs root)\n");
        std::exit(1);
    }
}

double timed(const std::function<void()> &run)
{
    dropCaches();
    QElapsedTimer t;
    t.start();
    run();
    return double(t.nsecsElapsed()) / 1e9;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

void forgetSizeCache()
{
    SizeCache::reset();
    QFile::remove(Store::path(u"size-cache.json"_s));
}

long peakKiB()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int rounds = 3;
    if (const qsizetype i = args.indexOf(u"--rounds"_s); i >= 0 && i + 1 < args.size()) {
        rounds = std::max(1, args.at(i + 1).toInt());
        args.remove(i, 2);
    }
    s_dropCaches = args.removeAll(u"--drop-caches"_s) > 0;
    if (args.size() != 1 || !QFileInfo(args.first()).isDir()) {
        std::fprintf(stderr, "usage: tidra_scanbench <home> [--rounds N] [--drop-caches]\n");
        return 2;
    }
    qputenv("HOME", QFile::encodeName(QDir(args.first()).absolutePath()));
    QTemporaryDir support;   // the size cache file lives here, never in the user's own folder
    AppSupport::setOverride(support.path());

    const QStringList folders = measuredFolders();
    std::printf("home %s: %lld folders measured by the three categories, engine pool %d threads\n",
                qPrintable(Scanner::home()), static_cast<long long>(folders.size()), Parallel::width());
    auto duAll = [&] {
        for (const QString &f : folders)
            Shell::run(u"/usr/bin/du"_s, {u"-sk"_s, f});
    };
    if (!s_dropCaches)
        duAll();   // warm the kernel's caches so every timed run starts alike

    QList<double> du, cold, warm, coldTogether;
    QHash<QString, QList<double>> coldBy, warmBy;
    qint64 found = 0;
    for (int r = 0; r < rounds; ++r) {
        du.append(timed(duAll));

        forgetSizeCache();
        double total = 0;
        for (const QString &id : s_categories) {
            const double t = timed([&] { found = ScanRun().scan(id).size(); });
            coldBy[id].append(t);
            total += t;
        }
        cold.append(total);

        total = 0;
        for (const QString &id : s_categories) {
            const double t = timed([&] { ScanRun().scan(id); });
            warmBy[id].append(t);
            total += t;
        }
        warm.append(total);

        // As the application does it: one job per category on the global pool, all at once.
        forgetSizeCache();
        coldTogether.append(timed([&] {
            for (const QString &id : s_categories)
                QThreadPool::globalInstance()->start([id] { ScanRun().scan(id); });
            QThreadPool::globalInstance()->waitForDone();
        }));
    }

    std::printf("median of %d rounds%s\n", rounds, s_dropCaches ? ", kernel caches dropped before each run" : "");
    std::printf("  du -sk, one folder after another   %8.3f s\n", median(du));
    for (const QString &id : s_categories)
        std::printf("  cold %-8s %8.3f s   warm %8.3f s\n", qPrintable(id), median(coldBy[id]), median(warmBy[id]));
    std::printf("  cold scan, categories in turn      %8.3f s   (%.1f%% of du)\n", median(cold), 100 * median(cold) / median(du));
    std::printf("  cold scan, categories at once      %8.3f s   (%.1f%% of du)\n", median(coldTogether),
                100 * median(coldTogether) / median(du));
    std::printf("  warm scan, categories in turn      %8.3f s   (%.1f%% of cold)\n", median(warm), 100 * median(warm) / median(cold));
    // The system category measures anew on every scan, so only these two can be served by the cache.
    const double coldCached = median(coldBy[u"xcode"_s]) + median(coldBy[u"dev"_s]);
    const double warmCached = median(warmBy[u"xcode"_s]) + median(warmBy[u"dev"_s]);
    std::printf("  warm xcode + dev                   %8.3f s   (%.2f%% of their cold)\n", warmCached,
                100 * warmCached / coldCached);
    std::printf("  peak memory (VmHWM)                %8.1f MB\n", peakKiB() / 1024.0);
    Q_UNUSED(found);
    return 0;
}
