#include "TempHome.h"
#include "TestMain.h"

#include "engine/Clock.h"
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

// A du that counts its runs in `log` and then behaves like the real one.
QString countingDu(const TempHome &home, const QString &log)
{
    return fakeTool(home(u"bin"_s), u"/usr/bin/du"_s,
                    "echo run >> '" + log.toUtf8() + "'\nexec /usr/bin/du \"$@\"\n");
}

int runs(const QString &log)
{
    QFile f(log);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
}
}

class ScannerTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { SizeCache::reset(); }
    void cleanup() { Clock::set(std::nullopt); SizeCache::reset(); }

    void statics();
    void unknownIds_data();
    void unknownIds();
    void sizesAreAllocatedBytes();
    void duOutput_data();
    void duOutput();
    void emptyListRunsNothing();
    void cachedSizesFreshRunsNothing();
    void cachedSizesFailedMeasurement();
    void nestedFanOutNeverStalls();
    void stoppedRunEndsItsTools();
    void runMeasuresAFolderOnce();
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
    // du counts each folder's own block besides the files.
    QVERIFY(sizes.value(home(u"d"_s)) >= 4 * MiB && sizes.value(home(u"d"_s)) <= 4 * MiB + 16 * KiB);
    QCOMPARE(sizes.value(home(u"f"_s)), 8 * KiB);   // 5 KiB allocated in 4 KiB blocks
    QVERIFY(sizes.value(home(u"tab\tname"_s)) >= MiB);
    QVERIFY(!sizes.contains(home(u"missing"_s)));
    QCOMPARE(sizes.size(), 3);
    QCOMPARE(Scanner::size(home(u"missing"_s)), 0);
    QCOMPARE(Scanner::size(home(u"f"_s)), 8 * KiB);
}

void ScannerTest::duOutput_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<qint64>("expected");   // -1: no size
    QTest::newRow("usual") << QByteArray("printf '12\\t%s\\n' \"$2\"") << 12 * KiB;
    QTest::newRow("padded, exit 1") << QByteArray("printf ' 7 \\t%s\\n' \"$2\"; exit 1") << 7 * KiB;
    QTest::newRow("plus sign") << QByteArray("printf '+3\\t%s\\n' \"$2\"") << 3 * KiB;
    QTest::newRow("leading tab") << QByteArray("printf '\\t\\t9\\t%s\\n' \"$2\"") << 9 * KiB;
    QTest::newRow("zero") << QByteArray("printf '0\\t%s\\n' \"$2\"") << qint64(0);
    QTest::newRow("no output") << QByteArray("exit 1") << qint64(-1);
    QTest::newRow("not a number") << QByteArray("printf '12K\\t%s\\n' \"$2\"") << qint64(-1);
    QTest::newRow("overflow") << QByteArray("printf '99999999999999999999\\t%s\\n' \"$2\"") << qint64(-1);
}

// What a measurement makes of du's output; a failed one is absent from the map, never 0.
void ScannerTest::duOutput()
{
    QFETCH(QByteArray, script);
    QFETCH(qint64, expected);
    TempHome home;
    fakeTool(home(u"bin"_s), u"/usr/bin/du"_s, script + '\n');
    const QString path = home(u"p"_s);
    const SizeMap sizes = Scanner::sizes({path});
    if (expected < 0)
        QVERIFY(!sizes.contains(path));
    else
        QCOMPARE(sizes.value(path, -1), expected);
}

void ScannerTest::emptyListRunsNothing()
{
    TempHome home;
    const QString log = home(u"du.log"_s);
    countingDu(home, log);
    QVERIFY(Scanner::sizes({}).isEmpty());
    QVERIFY(Scanner::cachedSizes({}, 900).isEmpty());
    QCOMPARE(runs(log), 0);
}

void ScannerTest::cachedSizesFreshRunsNothing()
{
    TempHome home({u"a=" + QString::number(MiB), u"b=" + QString::number(2 * MiB)});
    const QString log = home(u"du.log"_s);
    countingDu(home, log);
    const QDateTime t0 = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    Clock::set(t0);
    const QStringList paths{home(u"a"_s), home(u"b"_s)};
    const SizeMap first = Scanner::cachedSizes(paths, 900);
    QCOMPARE(first, (SizeMap{{paths[0], MiB}, {paths[1], 2 * MiB}}));
    QCOMPARE(runs(log), 2);
    QCOMPARE(SizeCache::any(paths), first);

    // Exactly maxAge old still counts: no du, and the file is not written.
    SizeCache::flush();
    QVERIFY(QFile::remove(Store::path(u"size-cache.json"_s)));
    Clock::set(t0.addSecs(900));
    QCOMPARE(Scanner::cachedSizes(paths, 900), first);
    QCOMPARE(runs(log), 2);
    SizeCache::flush();
    QVERIFY(!QFile::exists(Store::path(u"size-cache.json"_s)));

    // One second later both are measured again.
    Clock::set(t0.addSecs(901));
    QCOMPARE(Scanner::cachedSizes(paths, 900), first);
    QCOMPARE(runs(log), 4);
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
    // Quitting during a scan: a measurement that would take minutes ends when the run stops,
    // and what it did not finish is absent rather than 0.
    TempHome home({u".gradle/caches/x"_s, u".npm/_cacache/y"_s});
    fakeTool(home(u"bin"_s), u"/usr/bin/du"_s, "exec sleep 600\nprintf '1\\t%s\\n' \"$2\"\n");
    auto run = std::make_shared<ScanRun>(0);
    std::atomic<bool> done{false};
    QList<CleanItem> items{CleanItem{}};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        items = run->scan(u"dev"_s);
        done = true;
    }));
    worker->start();
    QTest::qWait(300);
    QVERIFY(!done);
    run->stop();
    QVERIFY(worker->wait(20000));
    QVERIFY(items.isEmpty());
    QVERIFY(SizeCache::any({home(u".gradle/caches"_s)}).isEmpty());
}

void ScannerTest::runMeasuresAFolderOnce()
{
    // Two categories measuring one folder in the same run walk it once.
    TempHome home({u"a/x"_s});
    const QString log = home(u"du.log"_s);
    fakeTool(home(u"bin"_s), u"/usr/bin/du"_s, "echo \"$2\" >> '" + log.toUtf8() + "'\nprintf '8\\t%s\\n' \"$2\"\n");
    ScanRun run;
    QCOMPARE(run.sizes({home(u"a"_s)}).value(home(u"a"_s)), 8 * 1024);
    QCOMPARE(run.sizes({home(u"a"_s)}).value(home(u"a"_s)), 8 * 1024);
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().count('\n'), 1);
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
