/*
 * Tests History, the record of clean-ups kept in history.json in Store's folder. Each test runs in
 * its own TempHome, so the file starts absent. Clock::set pins the time each record is stamped
 * with, and cleanup() clears it after every test so a fixed clock never reaches the next one.
 * Records go in through History::record and come back through all, totalFreed, freed and byDay.
 * Some tests read the raw JSON to check the layout on disk, and others plant a hand-written file
 * to see how older, damaged or extreme records are read.
 */
#include "TempHome.h"
#include "TestMain.h"

#include "engine/Clock.h"
#include "engine/History.h"
#include "engine/Store.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {
// Built through Store::path, so it names the same file History reads and writes.
QString historyPath() { return Store::path(u"history.json"_s); }

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing or unopenable file reads as empty bytes, so a later comparison fails instead of
    // the test stopping.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Converted to UTC so comparisons with stored dates do not depend on the machine's time zone.
QDateTime utc(const QString &text) { return QDateTime::fromString(text, Qt::ISODate).toUTC(); }
}

class HistoryTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test function; std::nullopt hands the clock back to real time.
    void cleanup() { Clock::set(std::nullopt); }
    void emptyAndNoAppend();
    void appendsAndOrder();
    void itemsRoundTrip();
    void olderRecordWithoutItems();
    void unreadableFileKeptAside_data();
    void unreadableFileKeptAside();
    void concurrentAppendsAllLand();
    void daysAroundMidnight();
    void totalsStopAtTheEdge();
};

void HistoryTest::emptyAndNoAppend()
{
    TempHome home;
    QVERIFY(History::all().isEmpty());
    QCOMPARE(History::totalFreed(), 0);
    QVERIFY(History::byDay(History::all()).isEmpty());

    // Counts of zero and below are dropped without a trace: after these two calls the file has not
    // even been created.
    History::record(100, 0, u"Cleaner"_s, std::nullopt);
    History::record(100, -2, u"Cleaner"_s, std::nullopt);
    QVERIFY(!QFile::exists(historyPath()));

    History::record(0, 1, u"Simulator: Erase"_s, std::nullopt);   // nothing freed is still recorded
    QCOMPARE(History::all().size(), 1);
}

void HistoryTest::appendsAndOrder()
{
    TempHome home;
    // A pinned clock gives exact stored dates, and keeping it fixed across the next two records
    // gives them the same second.
    Clock::set(utc(u"2026-03-04T10:00:00Z"_s));
    History::record(100, 1, u"a"_s, std::nullopt);
    Clock::set(utc(u"2026-03-04T11:00:00Z"_s));
    History::record(200, 2, u"b"_s, std::nullopt);
    History::record(50, 1, u"c"_s, std::nullopt);   // same second as "b"

    // all() is newest first, and the tie between "b" and "c" goes to the later append. totalFreed
    // sums every entry: 100 + 200 + 50 = 350.
    const QList<HistoryEntry> all = History::all();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all[0].note, u"c"_s);
    QCOMPARE(all[1].note, u"b"_s);
    QCOMPARE(all[2].note, u"a"_s);
    QCOMPARE(all[1].date, utc(u"2026-03-04T11:00:00Z"_s));
    QCOMPARE(History::totalFreed(), 350);

    // The file keeps append order, ids in upper case.
    const QJsonArray file = QJsonDocument::fromJson(readFile(historyPath())).array();
    QCOMPARE(file.size(), 3);
    QCOMPARE(file[0].toObject().value(u"note"_s).toString(), u"a"_s);
    const QString id = file[0].toObject().value(u"id"_s).toString();
    QCOMPARE(id, id.toUpper());
    // Dates are written to whole seconds with a trailing Z.
    QCOMPARE(file[0].toObject().value(u"date"_s).toString(), u"2026-03-04T10:00:00Z"_s);
}

void HistoryTest::itemsRoundTrip()
{
    TempHome home;
    const QList<HistoryItem> items{{u"node_modules"_s, u"node_modules"_s, u"Dipadam terus"_s, 4096},
                                   {u"repo/wt"_s, u"Worktree git"_s, u"Worktree dibuang, branch kekal"_s, 1}};
    // The fifth argument is the bytes moved to the Trash; calls without it leave trashed at 0.
    History::record(4097, 2, u"with"_s, items, 512'000);
    History::record(1, 1, u"empty"_s, QList<HistoryItem>{});
    History::record(1, 1, u"none"_s, std::nullopt);

    const QList<HistoryEntry> all = History::all();
    QCOMPARE(all.size(), 3);
    // all() is newest first, so all[2] is the first record. An empty item list stays distinct from
    // no list at all.
    QCOMPARE(all[2].items, std::optional<QList<HistoryItem>>(items));
    QCOMPARE(all[2].trashed, 512'000);
    QCOMPARE(all[1].items, std::optional<QList<HistoryItem>>(QList<HistoryItem>{}));
    QVERIFY(!all[0].items.has_value());
    QCOMPARE(all[0].trashed, 0);

    const QJsonArray file = QJsonDocument::fromJson(readFile(historyPath())).array();
    // The file is in append order, so file[1] is "empty": an empty list is written as an array,
    // while std::nullopt leaves the key out.
    QVERIFY(file[1].toObject().value(u"items"_s).isArray());
    QVERIFY(!file[2].toObject().contains(u"items"_s));
    // Bytes moved to the Trash are a key of their own, written only when there are any, so an
    // entry without them is written as older versions wrote it.
    QCOMPARE(file[0].toObject().value(u"trashed"_s).toInteger(), 512'000);
    QVERIFY(!file[1].toObject().contains(u"trashed"_s));
}

void HistoryTest::olderRecordWithoutItems()
{
    TempHome home;
    // The unknown "extra" key and the absent items and trashed keys stand for a file written by an
    // older version.
    Store::save(QJsonDocument::fromJson(R"([{"id":"7F1B8E0B-1111-4222-8333-444455556666",
        "date":"2026-01-02T03:04:05Z","freed":99,"count":1,"note":"lama","extra":true}])"),
                u"history.json"_s);
    const QList<HistoryEntry> all = History::all();
    QCOMPARE(all.size(), 1);
    QCOMPARE(all[0].id, QUuid::fromString(u"7F1B8E0B-1111-4222-8333-444455556666"_s));
    QCOMPARE(all[0].freed, 99);
    QCOMPARE(all[0].count, 1);
    QCOMPARE(all[0].note, u"lama"_s);
    QVERIFY(!all[0].items.has_value());
    QCOMPARE(all[0].trashed, 0);

    // Appending keeps the older record as it was.
    History::record(1, 1, u"baru"_s, std::nullopt);
    QCOMPARE(History::all().size(), 2);
    // The oldest entry is last, because all() is newest first.
    QCOMPARE(History::all().last().note, u"lama"_s);
}

// Each row is content that History must reject as a whole. In "one malformed entry", the second
// record differs from a good one only in its fractional-second date, so one bad entry spoils the
// whole file.
void HistoryTest::unreadableFileKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("syntax error") << QByteArray("[{\"id\":");
    QTest::newRow("one malformed entry") << QByteArray(
        R"([{"id":"7F1B8E0B-1111-4222-8333-444455556666","date":"2026-01-02T03:04:05Z","freed":99,"count":1,"note":"ok"},)"
        R"({"id":"7F1B8E0B-1111-4222-8333-444455556667","date":"2026-01-02T03:04:05.5Z","freed":1,"count":1,"note":"x"}])");
    QTest::newRow("fractional bytes") << QByteArray(
        R"([{"id":"7F1B8E0B-1111-4222-8333-444455556666","date":"2026-01-02T03:04:05Z","freed":1.5,"count":1,"note":"x"}])");
    QTest::newRow("not a list") << QByteArray(R"({"entries":[]})");
    QTest::newRow("trashed not a count") << QByteArray(
        R"([{"id":"7F1B8E0B-1111-4222-8333-444455556666","date":"2026-01-02T03:04:05Z","freed":1,"count":1,"note":"x","trashed":"1 MB"}])");
}

void HistoryTest::unreadableFileKeptAside()
{
    QFETCH(QByteArray, content);
    TempHome home;
    Store::path(u"x"_s);   // creates the folder
    // write takes a path relative to the home, so the home prefix and its slash are cut off.
    home.write(historyPath().mid(home.path().size() + 1), content);
    // Unreadable content reads as no history at all.
    QVERIFY(History::all().isEmpty());

    // The first append sets the bad file aside and starts afresh. The second must not make another
    // copy, as the count of one aside file shows.
    History::record(10, 1, u"Cleaner"_s, std::nullopt);
    History::record(20, 1, u"Cleaner"_s, std::nullopt);

    QCOMPARE(History::all().size(), 2);
    const QStringList aside = QDir(QFileInfo(historyPath()).path())
                                  .entryList({u"history.unreadable-*.json"_s}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    // The aside copy keeps the original bytes unchanged.
    QCOMPARE(readFile(QFileInfo(historyPath()).path() + u'/' + aside.first()), content);
}

void HistoryTest::concurrentAppendsAllLand()
{
    TempHome home;
    constexpr int perThread = 40;
    // Two threads each append 40 records, so any update lost to an interleaved read and rewrite
    // shows up as a count below 80.
    auto writer = [](const QString &note) {
        return QThread::create([note] {
            for (int i = 0; i < perThread; ++i)
                History::record(1, 1, note, std::nullopt);
        });
    };
    std::unique_ptr<QThread> a(writer(u"a"_s)), b(writer(u"b"_s));
    a->start();
    b->start();
    // The 60-second ceiling turns a hang into a failure instead of a blocked run.
    QVERIFY(a->wait(60000));
    QVERIFY(b->wait(60000));
    const QList<HistoryEntry> all = History::all();
    QCOMPARE(all.size(), 2 * perThread);
    QCOMPARE(std::count_if(all.cbegin(), all.cend(), [](const HistoryEntry &e) { return e.note == u"a"_s; }),
             perThread);
}

void HistoryTest::daysAroundMidnight()
{
    TempHome home;
    const QTimeZone kl(8 * 3600);   // midnight in Kuala Lumpur is 16:00 UTC
    const QList<std::pair<QString, qint64>> records{
        {u"2026-05-01T01:00:00Z"_s, 5},    // 1 May, 09:00 local
        {u"2026-05-01T15:40:00Z"_s, 10},   // 1 May, 23:40 local
        {u"2026-05-01T16:20:00Z"_s, 20},   // 2 May, 00:20 local
    };
    for (const auto &[when, bytes] : records) {
        Clock::set(utc(when));
        // The count is bytes / 5, so the three records carry counts 1, 2 and 4.
        History::record(bytes, bytes / 5, u"Cleaner"_s, std::nullopt);
    }

    // Days are grouped by local date in the given zone, newest day first. The 16:20 UTC record
    // falls after local midnight, so it has a day of its own with 20 bytes. The other two give 5 +
    // 10 = 15 bytes and a count of 1 + 2 = 3.
    const QList<DaySummary> days = History::byDay(History::all(), kl);
    QCOMPARE(days.size(), 2);
    QCOMPARE(days[0].day, QDate(2026, 5, 2));
    QCOMPARE(days[0].freed(), 20);
    QCOMPARE(days[1].day, QDate(2026, 5, 1));
    QCOMPARE(days[1].entries.size(), 2);
    QCOMPARE(days[1].entries[0].freed, 10);   // newest first within the day
    QCOMPARE(days[1].freed(), 15);
    QCOMPARE(days[1].count(), 3);

    // freed(day, zone) agrees with the day summary, and a day without records gives 0.
    QCOMPARE(History::freed(QDate(2026, 5, 1), kl), days[1].freed());
    QCOMPARE(History::freed(QDate(2026, 5, 3), kl), 0);
    // In UTC all three fall on 1 May.
    QCOMPARE(History::byDay(History::all(), QTimeZone(0)).size(), 1);
}

// Stored counts near the 64-bit limit, or negative ones from a damaged file, never make a total
// wrap or a figure negative.
void HistoryTest::totalsStopAtTheEdge()
{
    TempHome home;
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    // The first two freed values add up past the qint64 limit. The third record carries a negative
    // freed, a negative count and a negative item size.
    const QByteArray json = R"([
        {"id":"7F1B8E0B-1111-4222-8333-444455556661","date":"2026-01-02T03:04:05Z","freed":9223372036854775807,"count":9223372036854775807,"note":"a"},
        {"id":"7F1B8E0B-1111-4222-8333-444455556662","date":"2026-01-02T04:04:05Z","freed":9223372036854775000,"count":5,"note":"b"},
        {"id":"7F1B8E0B-1111-4222-8333-444455556663","date":"2026-01-02T05:04:05Z","freed":-700,"count":-2,"note":"c",
         "items":[{"name":"x","category":"y","how":"z","size":-9}]}])";
    QVERIFY(QDir().mkpath(QFileInfo(historyPath()).path()));
    QFile f(historyPath());
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(json) == json.size());
    f.close();

    const QList<HistoryEntry> all = History::all();
    QCOMPARE(all.size(), 3);
    // all[0] is the newest record, the third one. Its negative freed, count and item size all read
    // as 0.
    QCOMPARE(all[0].freed, 0);
    QCOMPARE(all[0].count, 0);
    QCOMPARE(all[0].items->at(0).size, 0);
    // 9223372036854775807 + 9223372036854775000 + 0 would wrap, so the sum stops at the limit. The
    // count max + 5 does the same.
    QCOMPARE(History::totalFreed(), max);
    const QDate day(2026, 1, 2);
    QCOMPARE(History::freed(day, QTimeZone::utc()), max);
    const QList<DaySummary> days = History::byDay(all, QTimeZone::utc());
    QCOMPARE(days.size(), 1);
    QCOMPARE(days[0].freed(), max);
    QCOMPARE(days[0].count(), max);
}

TIDRA_TEST_GUILESS_MAIN(HistoryTest)
#include "historytest.moc"
