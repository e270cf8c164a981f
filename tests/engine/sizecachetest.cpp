#include "TempHome.h"
#include "TestMain.h"

#include "engine/Clock.h"
#include "engine/SizeCache.h"
#include "engine/Store.h"

#include <QFile>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {
const QDateTime t0 = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

/// The file as it lies on disk now, without waiting for the writer.
QJsonObject onDisk()
{
    const std::optional<QJsonDocument> doc = Store::load(u"size-cache.json"_s);
    return doc ? doc->object() : QJsonObject();
}

QJsonObject fileContent()
{
    SizeCache::flush();
    return onDisk();
}

void putAt(const QDateTime &when, const SizeMap &sizes)
{
    Clock::set(when);
    SizeCache::put(sizes);
}
}

class SizeCacheTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { SizeCache::reset(); }
    void cleanup() { Clock::set(std::nullopt); SizeCache::reset(); }

    void freshAtExactlyMaxAge();
    void putPrunesAndSaves();
    void invalidate_data();
    void invalidate();
    void invalidateUnrelatedWritesNothing();
    void batchSavesOnceAtItsEnd();
    void badFileIsEmpty_data();
    void badFileIsEmpty();
    void readBackFromFile();
    void oddKeysAndExtremeSizesReadBack();
    void concurrentPutsAllSaved_data();
    void concurrentPutsAllSaved();
};

void SizeCacheTest::freshAtExactlyMaxAge()
{
    TempHome home;
    putAt(t0, {{u"/old"_s, 1}});
    putAt(t0.addSecs(1), {{u"/edge"_s, 2}});
    Clock::set(t0.addSecs(3601));
    const QStringList paths{u"/old"_s, u"/edge"_s, u"/none"_s};
    QCOMPARE(SizeCache::fresh(paths, 3600), (SizeMap{{u"/edge"_s, 2}}));
    QCOMPARE(SizeCache::any(paths), (SizeMap{{u"/old"_s, 1}, {u"/edge"_s, 2}}));
}

void SizeCacheTest::putPrunesAndSaves()
{
    TempHome home;
    putAt(t0.addDays(30), {{u"/future"_s, 3}});
    putAt(t0, {{u"/fourteen"_s, 1}});
    putAt(t0.addSecs(1), {{u"/younger"_s, 2}});
    // 14 days exactly is old enough to go; an entry dated after "now" stays.
    putAt(t0.addDays(14), {});
    QCOMPARE(SizeCache::any({u"/fourteen"_s, u"/younger"_s, u"/future"_s}),
             (SizeMap{{u"/younger"_s, 2}, {u"/future"_s, 3}}));
    const QJsonObject file = fileContent();
    QCOMPARE(file.keys(), (QStringList{u"/future"_s, u"/younger"_s}));
    QCOMPARE(file.value(u"/younger"_s).toObject().value(u"at"_s).toString(), u"2024-05-01T12:00:01Z"_s);
}

void SizeCacheTest::invalidate_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("kept");
    // Besides the kept paths of each row, "/u/p/a.x" and "/u/p/a0" (sorting just before and just
    // after the paths inside "/u/p/a") and "/" are never related to any of them.
    QTest::newRow("folder") << u"/u/p/a"_s << QStringList{u"/u/p/ab"_s, u"/u/q"_s, u"/u/p/"_s};
    QTest::newRow("inside") << u"/u/p/a/x"_s << QStringList{u"/u/p/ab"_s, u"/u/q"_s, u"/u/p/"_s, u"/u/p/a/y"_s};
    // Keys are plain texts: "/u/p/" is not another way of writing "/u/p", only a path inside it.
    QTest::newRow("trailing slash") << u"/u/p/"_s
                                    << QStringList{u"/u/p/a"_s, u"/u/p/a/x"_s, u"/u/p/a/y"_s, u"/u/p/ab"_s, u"/u/q"_s};
    QTest::newRow("sibling prefix") << u"/u/p/ab"_s
                                    << QStringList{u"/u/p/a"_s, u"/u/p/a/x"_s, u"/u/p/a/y"_s, u"/u/q"_s, u"/u/p/"_s};
}

void SizeCacheTest::invalidate()
{
    QFETCH(QString, path);
    QFETCH(QStringList, kept);
    TempHome home;
    const QStringList all{u"/u/p/a"_s, u"/u/p/a/x"_s, u"/u/p/a/y"_s, u"/u/p"_s, u"/u/p/ab"_s, u"/u/q"_s,
                          u"/u/p/"_s, u"/u/p/a.x"_s, u"/u/p/a0"_s, u"/"_s};
    kept << u"/u/p/a.x"_s << u"/u/p/a0"_s << u"/"_s;
    SizeMap sizes;
    for (const QString &p : all)
        sizes.insert(p, 1);
    SizeCache::put(sizes);
    SizeCache::invalidate(path);
    QStringList left = SizeCache::any(all).keys();
    left.sort();
    kept.sort();
    QCOMPARE(left, kept);
    QStringList saved = fileContent().keys();
    QCOMPARE(saved, kept);
}

void SizeCacheTest::invalidateUnrelatedWritesNothing()
{
    TempHome home;
    SizeCache::put({{u"/u/p"_s, 1}});
    SizeCache::flush();
    QVERIFY(QFile::remove(Store::path(u"size-cache.json"_s)));
    SizeCache::invalidate(u"/u/pq"_s);
    SizeCache::flush();
    QVERIFY(!QFile::exists(Store::path(u"size-cache.json"_s)));
    SizeCache::invalidate(u"/u/p/x"_s);
    SizeCache::flush();
    QVERIFY(QFile::exists(Store::path(u"size-cache.json"_s)));
    QVERIFY(fileContent().isEmpty());
}

// A clean-up drops entries item by item inside one batch: every lookup sees each change at once,
// and the file is written when the batch ends, without a flush.
void SizeCacheTest::batchSavesOnceAtItsEnd()
{
    TempHome home;
    const QString file = Store::path(u"size-cache.json"_s);
    SizeCache::put({{u"/u/a"_s, 1}, {u"/u/b"_s, 2}, {u"/u/c"_s, 3}});
    SizeCache::flush();
    QVERIFY(QFile::remove(file));
    {
        const SizeCache::Batch batch;
        SizeCache::invalidate(u"/u/a"_s);
        SizeCache::put({{u"/u/d"_s, 4}});
        SizeCache::invalidate(u"/u/b"_s);
        QCOMPARE(SizeCache::any({u"/u/a"_s, u"/u/b"_s, u"/u/c"_s, u"/u/d"_s}),
                 (SizeMap{{u"/u/c"_s, 3}, {u"/u/d"_s, 4}}));
        QTest::qWait(200);   // time enough for the background writer, were it started
        QVERIFY(!QFile::exists(file));
    }
    QTRY_VERIFY(QFile::exists(file));
    QCOMPARE(fileContent().keys(), (QStringList{u"/u/c"_s, u"/u/d"_s}));
}

void SizeCacheTest::badFileIsEmpty_data()
{
    QTest::addColumn<QByteArray>("second");   // the member after a good one
    QTest::newRow("date not a date") << QByteArray(R"("/b":{"size":6,"at":"yesterday"})");
    QTest::newRow("fraction of a byte") << QByteArray(R"("/b":{"size":6.5,"at":"2024-05-01T12:00:00Z"})");
    QTest::newRow("negative size") << QByteArray(R"("/b":{"size":-6,"at":"2024-05-01T12:00:00Z"})");
    QTest::newRow("past the 64-bit range") << QByteArray(R"("/b":{"size":1e19,"at":"2024-05-01T12:00:00Z"})");
}

void SizeCacheTest::badFileIsEmpty()
{
    QFETCH(QByteArray, second);
    TempHome home;
    Store::save(QJsonDocument::fromJson(R"({"/a":{"size":5,"at":"2024-05-01T12:00:00Z"},)" + second + "}"),
                u"size-cache.json"_s);
    Clock::set(t0);
    QVERIFY(SizeCache::any({u"/a"_s, u"/b"_s}).isEmpty());
    SizeCache::put({{u"/c"_s, 7}});
    QCOMPARE(fileContent().keys(), QStringList{u"/c"_s});
}

void SizeCacheTest::readBackFromFile()
{
    TempHome home;
    putAt(t0.addMSecs(900), {{u"/big"_s, qint64(5) << 40}});
    SizeCache::reset();
    // The file keeps whole seconds, so the entry reads back up to a second older.
    Clock::set(t0.addSecs(60));
    QCOMPARE(SizeCache::fresh({u"/big"_s}, 60), (SizeMap{{u"/big"_s, qint64(5) << 40}}));
    QVERIFY(SizeCache::fresh({u"/big"_s}, 59.5).isEmpty());
}

void SizeCacheTest::oddKeysAndExtremeSizesReadBack()
{
    TempHome home;
    const SizeMap sizes{{u"/quote\"d"_s, 1}, {u"/back\\slash"_s, 2}, {u"/new\nline\ttab"_s, 3},
                        {u"/control\u0001\u001f"_s, 4}, {u"/Mus\u00EDca/\u65E5\u672C/\U0001F600"_s, 5},
                        {u"/largest"_s, std::numeric_limits<qint64>::max()}, {u"/zero"_s, 0}};
    Clock::set(t0);
    SizeCache::put(sizes);
    SizeCache::reset();   // saves, then reads the file again
    QCOMPARE(SizeCache::any(sizes.keys()), sizes);
    QCOMPARE(onDisk().size(), sizes.size());
}

void SizeCacheTest::concurrentPutsAllSaved_data()
{
    QTest::addColumn<bool>("flushEach");
    // Each thread's put is saved before it goes on: the last save to return holds them all.
    QTest::newRow("put and save") << true;
    // Puts only: the background writer catches up on its own.
    QTest::newRow("put only") << false;
}

void SizeCacheTest::concurrentPutsAllSaved()
{
    QFETCH(bool, flushEach);
    TempHome home;
    SizeCache::put({{u"/seed"_s, 1}});
    SizeCache::flush();
    constexpr int threads = 16, each = 10;
    QList<QThread *> workers;
    for (int t = 0; t < threads; ++t) {
        workers.append(QThread::create([t, flushEach] {
            for (int i = 0; i < each; ++i) {
                SizeCache::put({{u"/t%1/e%2"_s.arg(t).arg(i), qint64(t) * 1000 + i}});
                if (flushEach)
                    SizeCache::flush();
            }
        }));
    }
    for (QThread *w : std::as_const(workers))
        w->start();
    for (QThread *w : std::as_const(workers)) {
        QVERIFY(w->wait(60000));
        delete w;
    }
    if (flushEach)
        QCOMPARE(onDisk().size(), threads * each + 1);
    else
        QTRY_COMPARE_WITH_TIMEOUT(onDisk().size(), threads * each + 1, 20000);
    const QJsonObject file = onDisk();
    QCOMPARE(file.value(u"/t15/e9"_s).toObject().value(u"size"_s).toInteger(), 15009);
}

TIDRA_TEST_GUILESS_MAIN(SizeCacheTest)
#include "sizecachetest.moc"
