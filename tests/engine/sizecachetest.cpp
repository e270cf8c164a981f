#include "TempHome.h"
#include "TestMain.h"

#include "engine/Clock.h"
#include "engine/SizeCache.h"
#include "engine/Store.h"

#include <QFile>
#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
const QDateTime t0 = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

QJsonObject fileContent()
{
    const std::optional<QJsonDocument> doc = Store::load(u"size-cache.json"_s);
    return doc ? doc->object() : QJsonObject();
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
    void badFileIsEmpty();
    void readBackFromFile();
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
    QTest::newRow("folder") << u"/u/p/a"_s << QStringList{u"/u/p/ab"_s, u"/u/q"_s, u"/u/p/"_s};
    QTest::newRow("inside") << u"/u/p/a/x"_s << QStringList{u"/u/p/ab"_s, u"/u/q"_s, u"/u/p/"_s};
    // Keys are plain texts: "/u/p/" is not another way of writing "/u/p", only a path inside it.
    QTest::newRow("trailing slash") << u"/u/p/"_s << QStringList{u"/u/p/a"_s, u"/u/p/a/x"_s, u"/u/p/ab"_s, u"/u/q"_s};
    QTest::newRow("sibling prefix") << u"/u/p/ab"_s << QStringList{u"/u/p/a"_s, u"/u/p/a/x"_s, u"/u/q"_s, u"/u/p/"_s};
}

void SizeCacheTest::invalidate()
{
    QFETCH(QString, path);
    QFETCH(QStringList, kept);
    TempHome home;
    const QStringList all{u"/u/p/a"_s, u"/u/p/a/x"_s, u"/u/p"_s, u"/u/p/ab"_s, u"/u/q"_s, u"/u/p/"_s};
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
    QVERIFY(QFile::remove(Store::path(u"size-cache.json"_s)));
    SizeCache::invalidate(u"/u/pq"_s);
    QVERIFY(!QFile::exists(Store::path(u"size-cache.json"_s)));
    SizeCache::invalidate(u"/u/p/x"_s);
    QVERIFY(QFile::exists(Store::path(u"size-cache.json"_s)));
    QVERIFY(fileContent().isEmpty());
}

void SizeCacheTest::badFileIsEmpty()
{
    TempHome home;
    Store::save(QJsonDocument::fromJson(R"({"/a":{"size":5,"at":"2024-05-01T12:00:00Z"},
                                            "/b":{"size":6,"at":"yesterday"}})"),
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

TIDRA_TEST_GUILESS_MAIN(SizeCacheTest)
#include "sizecachetest.moc"
