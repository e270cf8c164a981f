// Times the size cache with 100 000 entries: one put of them all, the same number of puts of one
// entry each (as many small measurements would make), the same from eight threads at once,
// 2 000 invalidations of one entry each (as a clean-up of 2 000 items makes), alone and inside one
// batch, and reading the file back. Each put run ends with a flush, so the figure includes the saves.
//
//   tidra_sizecachebench [entries]
//
// Runs in a scratch application-support folder; the real one is never touched.

#include "engine/AppSupport.h"
#include "engine/SizeCache.h"
#include "engine/Store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

double timed(const std::function<void()> &run)
{
    QElapsedTimer t;
    t.start();
    run();
    return double(t.nsecsElapsed()) / 1e6;
}

QString pathOf(int round, int i)
{
    return u"/home/user/projects/project-%1/packages/package-%2/node_modules"_s.arg(round).arg(i);
}

void report(const char *what, double ms, int entries)
{
    const qint64 bytes = QFileInfo(Store::path(u"size-cache.json"_s)).size();
    std::printf("%-44s %9.1f ms   file %6.1f MB, %d entries\n", what, ms, double(bytes) / 1e6, entries);
    std::fflush(stdout);
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir scratch;
    AppSupport::setOverride(scratch.path());
    SizeCache::reset();

    SizeMap all;
    all.reserve(n);
    for (int i = 0; i < n; ++i)
        all.insert(pathOf(0, i), qint64(i) * 4096);
    report("one put of every entry, saved", timed([&] {
        SizeCache::put(all);
        SizeCache::flush();
    }), n);

    report("one put of one entry more, saved", timed([&] {
        SizeCache::put({{pathOf(9, 0), 1}});
        SizeCache::flush();
    }), n + 1);

    report("read back from the file", timed([&] {
        SizeCache::reset();
        SizeCache::any({pathOf(0, 0)});
    }), n + 1);

    report("as many puts of one entry each, saved", timed([&] {
        for (int i = 0; i < n; ++i)
            SizeCache::put({{pathOf(1, i), i}});
        SizeCache::flush();
    }), 2 * n + 1);

    const int threads = 8;
    report("as many again from 8 threads at once, saved", timed([&] {
        QList<QThread *> workers;
        for (int t = 0; t < threads; ++t)
            workers.append(QThread::create([t, n, threads] {
                for (int i = t; i < n; i += threads)
                    SizeCache::put({{pathOf(2, i), i}});
            }));
        for (QThread *w : std::as_const(workers))
            w->start();
        for (QThread *w : std::as_const(workers)) {
            w->wait();
            delete w;
        }
        SizeCache::flush();
    }), 3 * n + 1);

    const int dropped = qMin(n - 1, 2000);
    report("2 000 invalidations of one entry each, saved", timed([&] {
        for (int i = 0; i < dropped; ++i)
            SizeCache::invalidate(pathOf(0, i));
        SizeCache::flush();
    }), 3 * n + 1 - dropped);

    const int batched = qMin(n - 1 - dropped, 2000);
    report("2 000 more inside one batch, saved once", timed([&] {
        {
            const SizeCache::Batch batch;
            for (int i = 0; i < batched; ++i)
                SizeCache::invalidate(pathOf(0, dropped + i));
        }
        SizeCache::flush();
    }), 3 * n + 1 - dropped - batched);

    SizeCache::reset();
    const int back = int(SizeCache::any({pathOf(0, n - 1), pathOf(1, n - 1), pathOf(2, n - 1)}).size());
    const bool gone = dropped == 0 || SizeCache::any({pathOf(0, 0)}).isEmpty();
    std::printf("entries read back from the file: %s\n", back == 3 && gone ? "all" : "MISSING");
    AppSupport::setOverride(std::nullopt);
    return back == 3 && gone ? 0 : 1;
}
