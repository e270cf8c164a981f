#include "MeasureHooks.h"
#include "TempHome.h"
#include "TestMain.h"

#include "engine/Clock.h"
#include "engine/DiskUsage.h"
#include "engine/Parallel.h"
#include "engine/Scanner.h"
#include "engine/SizeCache.h"
#include "engine/Store.h"

#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <QTest>

#include <atomic>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qint64 KiB = 1024, MiB = 1024 * KiB;
}

class ScannerTest : public QObject
{
    Q_OBJECT
private slots:

    void statics();
    void unknownIds_data();
    void unknownIds();
    void sizesAreAllocatedBytes();
    void emptyListRunsNothing();
    void cachedSizesFreshRunsNothing();
    void cachedSizesFailedMeasurement();
    void nestedFanOutNeverStalls();
    void stoppedRunEndsItsTools();
    void runMeasuresAFolderOnce();
    void runSharesAWalkInProgress();
    void jobsAddedByJobsAllRun();
    void children();
};

void ScannerTest::statics()
{
    TempHome home;
    QCOMPARE(Scanner::home(), home.path());
    QVERIFY(Scanner::skipTop().contains(u"Library"_s));
    QVERIFY(!Scanner::skipTop().contains(u"library"_s));
    QCOMPARE(Scanner::skipTop().size(), 9);
    QCOMPARE(ScanRun().sizeMaxAge(), 10800.0);
}

void ScannerTest::unknownIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << QString();
    QTest::newRow("capital") << u"Node"_s;
    QTest::newRow("padded") << u"system "_s;
}

void ScannerTest::unknownIds()
{
    QFETCH(QString, id);
    TempHome home({u"Library/Caches/Big=" + QString::number(30 * MiB)});
    QVERIFY(ScanRun().scan(id).isEmpty());
}

void ScannerTest::sizesAreAllocatedBytes()
{
    TempHome home({u"d/a=" + QString::number(3 * MiB), u"d/sub/b=" + QString::number(MiB), u"f=" + QString::number(5 * KiB),
                   u"tab\tname/x=" + QString::number(MiB)});
    const SizeMap sizes = Scanner::sizes({home(u"d"_s), home(u"f"_s), home(u"missing"_s), home(u"tab\tname"_s), home(u"f"_s)});
    // Each folder's own block counts besides the files, as du counts it.
    QVERIFY(sizes.value(home(u"d"_s)) >= 4 * MiB && sizes.value(home(u"d"_s)) <= 4 * MiB + 16 * KiB);
    QCOMPARE(sizes.value(home(u"f"_s)), 8 * KiB);   // 5 KiB allocated in 4 KiB blocks
    QVERIFY(sizes.value(home(u"tab\tname"_s)) >= MiB);
    QVERIFY(!sizes.contains(home(u"missing"_s)));
    QCOMPARE(sizes.size(), 3);
    QCOMPARE(Scanner::size(home(u"missing"_s)), 0);
    QCOMPARE(Scanner::size(home(u"f"_s)), 8 * KiB);
}

void ScannerTest::emptyListRunsNothing()
{
    TempHome home;
    const auto measured = countMeasurements();
    QVERIFY(Scanner::sizes({}).isEmpty());
    QVERIFY(Scanner::cachedSizes({}, 900).isEmpty());
    QCOMPARE(*measured, 0);
}

void ScannerTest::cachedSizesFreshRunsNothing()
{
    TempHome home({u"a=" + QString::number(MiB), u"b=" + QString::number(2 * MiB)});
    const auto measured = countMeasurements();
    const QDateTime t0 = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    Clock::set(t0);
    const QStringList paths{home(u"a"_s), home(u"b"_s)};
    const SizeMap first = Scanner::cachedSizes(paths, 900);
    QCOMPARE(first, (SizeMap{{paths[0], MiB}, {paths[1], 2 * MiB}}));
    QCOMPARE(*measured, 2);
    QCOMPARE(SizeCache::any(paths), first);

    // Exactly maxAge old still counts: nothing measured, and the file is not written.
    SizeCache::flush();
    QVERIFY(QFile::remove(Store::path(u"size-cache.json"_s)));
    Clock::set(t0.addSecs(900));
    QCOMPARE(Scanner::cachedSizes(paths, 900), first);
    QCOMPARE(*measured, 2);
    SizeCache::flush();
    QVERIFY(!QFile::exists(Store::path(u"size-cache.json"_s)));

    // One second later both are measured again.
    Clock::set(t0.addSecs(901));
    QCOMPARE(Scanner::cachedSizes(paths, 900), first);
    QCOMPARE(*measured, 4);
}

void ScannerTest::cachedSizesFailedMeasurement()
{
    TempHome home({u"a=" + QString::number(MiB)});
    const QDateTime t0 = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    Clock::set(t0.addDays(-20));
    SizeCache::put({{u"/ancient"_s, 1}});
    Clock::set(t0);
    const QString a = home(u"a"_s), gone = home(u"gone"_s);
    QCOMPARE(Scanner::cachedSizes({a}, 900), (SizeMap{{a, MiB}}));
    SizeCache::flush();
    QVERIFY(QFile::remove(Store::path(u"size-cache.json"_s)));

    // The only missing path fails: the fresh entry comes back alone, the failure is not cached,
    // and the cache file is still written (pruned).
    QCOMPARE(Scanner::cachedSizes({a, gone}, 900), (SizeMap{{a, MiB}}));
    QVERIFY(SizeCache::any({gone}).isEmpty());
    SizeCache::flush();
    const std::optional<QJsonDocument> file = Store::load(u"size-cache.json"_s);
    QVERIFY(file);
    QCOMPARE(file->object().keys(), QStringList{a});
}

// The category jobs fill the global pool and each fans out again; nested loops on the engine's
// own pool must still finish.
void ScannerTest::stoppedRunEndsItsTools()
{
    // Quitting during a scan: a tool that would run for minutes ends when the run stops, and the
    // category comes back empty instead of half-made.
    TempHome home({u"proj/.git/"_s});
    fakeTool(home(u"bin"_s), u"/usr/bin/git"_s, "exec sleep 600\n");
    auto run = std::make_shared<ScanRun>();
    std::atomic<bool> done{false};
    QList<CleanItem> items{CleanItem{}};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        items = run->scan(u"worktree"_s);
        done = true;
    }));
    worker->start();
    QTest::qWait(300);
    QVERIFY(!done);
    run->stop();
    QVERIFY(worker->wait(20000));
    QVERIFY(items.isEmpty());
}

void ScannerTest::runMeasuresAFolderOnce()
{
    // Two categories measuring one folder in the same run walk it once.
    TempHome home({u"a/x"_s});
    const auto measured = countMeasurements(8 * 1024);
    ScanRun run;
    QCOMPARE(run.sizes({home(u"a"_s)}).value(home(u"a"_s)), 8 * 1024);
    QCOMPARE(run.sizes({home(u"a"_s)}).value(home(u"a"_s)), 8 * 1024);
    QCOMPARE(measured->load(), 1);
    QCOMPARE(ScanRun().sizes({home(u"a"_s)}).value(home(u"a"_s)), 8 * 1024);   // a new run measures anew
    QCOMPARE(measured->load(), 2);
}

void ScannerTest::runSharesAWalkInProgress()
{
    // Categories run at once: a folder that one of them is walking is not walked again by
    // another, which waits for the figure instead (and gets nothing when the walk found nothing).
    TempHome home({u"a/x"_s, u"gate"_s});
    auto measured = std::make_shared<std::atomic<int>>(0);
    const QString gate = home(u"gate"_s), a = home(u"a"_s), missing = home(u"missing"_s);
    DiskUsage::setTestHooks({.before = [measured, gate, missing](const QString &path) -> std::optional<qint64> {
                                 ++*measured;
                                 waitAtGate(gate);
                                 return path == missing ? std::nullopt : std::optional<qint64>(4096);
                             },
                             .openFails = {}});
    ScanRun run;
    SizeMap first, second;
    std::unique_ptr<QThread> walker(QThread::create([&] { first = run.sizes({a, missing}); }));
    walker->start();
    QTRY_COMPARE(measured->load(), 1);
    std::unique_ptr<QThread> waiter(QThread::create([&] { second = run.sizes({missing, a}); }));
    waiter->start();
    QVERIFY(!waiter->wait(300));   // held by the walk in progress
    QVERIFY(QFile::remove(gate));
    QVERIFY(walker->wait(20000));
    QVERIFY(waiter->wait(20000));
    QCOMPARE(measured->load(), 2);   // a and missing, once each
    QCOMPARE(first, (SizeMap{{a, 4096}}));
    QCOMPARE(second, first);
}

void ScannerTest::jobsAddedByJobsAllRun()
{
    // Each job adds two more down to a depth: all 2^7 - 1 run, also when the pool is busy.
    std::atomic<int> ran{0};
    Parallel::Jobs jobs;
    std::function<void(int)> job = [&](int depth) {
        ++ran;
        if (depth > 1) {
            jobs.add([&job, depth] { job(depth - 1); });
            jobs.add([&job, depth] { job(depth - 1); });
        }
    };
    jobs.add([&job] { job(7); });
    jobs.run(4);
    QCOMPARE(ran.load(), 127);
    jobs.run(4);   // nothing left: returns at once
    QCOMPARE(ran.load(), 127);
}

void ScannerTest::nestedFanOutNeverStalls()
{
    TempHome home({u"a=" + QString::number(MiB)});
    const QStringList paths(2, home(u"a"_s));
    std::atomic<int> good{0};
    const int jobs = QThreadPool::globalInstance()->maxThreadCount() + 1;
    for (int j = 0; j < jobs; ++j) {
        QThreadPool::globalInstance()->start([&] {
            Parallel::forEach(Parallel::width(), [&](qsizetype) {
                if (Scanner::sizes(paths).value(paths.first()) == MiB)
                    ++good;
            });
        });
    }
    QVERIFY(QThreadPool::globalInstance()->waitForDone(120000));
    QCOMPARE(good.load(), jobs * Parallel::width());
}

void ScannerTest::children()
{
    TempHome home({u"d/.hidden"_s, u"d/sub/"_s, u"d/file"_s, u"d/broken -> nowhere"_s});
    QStringList names = Scanner::children(home(u"d"_s));
    names.sort();
    QCOMPARE(names, (QStringList{u".hidden"_s, u"broken"_s, u"file"_s, u"sub"_s}));
    QVERIFY(Scanner::children(home(u"d/file"_s)).isEmpty());
    QVERIFY(Scanner::children(home(u"missing"_s)).isEmpty());
}

TIDRA_TEST_GUILESS_MAIN(ScannerTest)
#include "scannertest.moc"
