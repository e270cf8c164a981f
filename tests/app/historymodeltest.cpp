// The history page's model: ranges and their calendar cut-offs, the chart's points and scale,
// the picked day, the open panels and the texts, with a fixed clock in a zone that has summer time.
#include "TestMain.h"

#include "app/HistoryModel.h"
#include "engine/ByteFormat.h"
#include "engine/Clock.h"
#include "engine/DateText.h"
#include "engine/Lang.h"

#include <QTest>

#include <ctime>

using namespace Qt::Literals::StringLiterals;

// Lets HistoryRange be used as a QTest data column.
Q_DECLARE_METATYPE(HistoryRange)

namespace {

// A fixed zone object, so the times built below are London wall-clock times whatever the machine's
// zone.
const QTimeZone s_london("Europe/London");

// A moment of London's wall clock.
QDateTime london(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    // Hour defaults to noon.
    return QDateTime(QDate(y, m, d), QTime(h, min, s), s_london);
}

// Wednesday 5 June 2024, 14:00 in London (summer time, UTC+1).
QDateTime june5()
{
    return london(2024, 6, 5, 14);
}

HistoryEntry entry(const QDateTime &date, qint64 freed, qint64 count = 1, const QString &note = u"Cleaner"_s)
{
    HistoryEntry e;
    // Stored in UTC, so the model itself must convert back to the local zone to find each entry's
    // calendar day.
    e.date = date.toUTC();
    e.freed = freed;
    e.count = count;
    e.note = note;
    // An empty recorded list, not std::nullopt. panelOrdersAndItemRows shows that both give the
    // same "old record" closing text.
    e.items = QList<HistoryItem>{};
    return e;
}

QList<HistoryItem> items(int n, qint64 size = 0)
{
    QList<HistoryItem> out;
    for (int i = 0; i < n; ++i)
        out.append({u"item %1"_s.arg(i), u"Cache developer"_s, u"Ke Trash"_s, size ? size : 1000 + i});
    return out;
}

}

class HistoryModelTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void rangeCutoffs_data();
    void rangeCutoffs();
    void chartPoints_data();
    void chartPoints();
    void chipCountsAndTexts();
    void entryCount_data();
    void entryCount();
    void pickedDay();
    void firstLoadOpensTheNewestDayOnce();
    void panelOrdersAndItemRows_data();
    void panelOrdersAndItemRows();
    void chartScale_data();
    void chartScale();
};

void HistoryModelTest::initTestCase()
{
    // Every calendar question of the model is asked of the local zone.
    qputenv("TZ", "Europe/London");
    // tzset makes the C library reread TZ. The comparison stops the run if the system zone did not
    // become London, since every day boundary below depends on it.
    tzset();
    QCOMPARE(QTimeZone::systemTimeZone().id(), QByteArray("Europe/London"));
}

void HistoryModelTest::init()
{
    // Each test starts at 5 June 14:00 London time, which is 13:00 UTC.
    Clock::set(june5().toUTC());
}

void HistoryModelTest::rangeCutoffs_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<HistoryRange>("range");
    QTest::addColumn<QDateTime>("cutoff");
    // Today counts as one of the days: 5 June minus 6 days is 30 May, from its local midnight.
    QTest::newRow("7 days") << june5() << HistoryRange::D7 << london(2024, 5, 30, 0);
    QTest::newRow("30 days") << june5() << HistoryRange::D30 << london(2024, 5, 7, 0);
    // 5 June is day 157 of 2024, and 157 − 89 = 68, which is 8 March.
    QTest::newRow("90 days") << june5() << HistoryRange::D90 << london(2024, 3, 8, 0);
    // Summer time began on 31 March: the first day is still a whole day from its midnight (GMT),
    // where six 86 400-second steps back from the local midnight would land at 23:00 the day before.
    QTest::newRow("7 days over the change") << london(2024, 4, 2, 9) << HistoryRange::D7 << london(2024, 3, 27, 0);
    // One second after midnight still belongs to 5 June, so the cutoff is the same as at 14:00.
    QTest::newRow("7 days, just after midnight") << london(2024, 6, 5, 0, 0, 1) << HistoryRange::D7
                                                 << london(2024, 5, 30, 0);
}

void HistoryModelTest::rangeCutoffs()
{
    QFETCH(QDateTime, now);
    QFETCH(HistoryRange, range);
    QFETCH(QDateTime, cutoff);
    Clock::set(now.toUTC());
    QCOMPARE(HistoryRanges::cutoff(range, now), std::optional(cutoff));
    // Round-tripping through int shows that each range's value is its day count.
    QCOMPARE(HistoryRanges::fromDays(int(range)), std::optional(range));

    // The first second of the first day is in, the one before it out; the chip agrees.
    HistoryModel model(range);
    // The entries free 5 now, 3 exactly at the cutoff and 7 one second before it. Two are in range
    // and the total is 5 + 3 = 8.
    model.reload({entry(now, 5), entry(cutoff, 3), entry(cutoff.addSecs(-1), 7)});
    const QList<HistoryEntry> in = model.inRange();
    QCOMPARE(in.size(), 2);
    // inRange lists newest first, so the entry at the cutoff comes last.
    QCOMPARE(in.last().freed, 3);
    QCOMPARE(model.chipCount(range), 2);
    QCOMPARE(model.total(), 8);

    // All has no cutoff, and 14 days is not a range.
    QVERIFY(!HistoryRanges::cutoff(HistoryRange::All, now));
    QVERIFY(!HistoryRanges::fromDays(14));
}

void HistoryModelTest::chartPoints_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<HistoryRange>("range");
    QTest::addColumn<QDate>("first");
    QTest::newRow("7") << june5() << HistoryRange::D7 << QDate(2024, 5, 30);
    QTest::newRow("30") << june5() << HistoryRange::D30 << QDate(2024, 5, 7);
    QTest::newRow("90") << june5() << HistoryRange::D90 << QDate(2024, 3, 8);
    // 10 November minus 29 days is 12 October. The span includes 27 October, when the clocks go
    // back and that day lasts 25 hours.
    QTest::newRow("30 over the autumn change") << london(2024, 11, 10, 8) << HistoryRange::D30 << QDate(2024, 10, 12);
}

void HistoryModelTest::chartPoints()
{
    QFETCH(QDateTime, now);
    QFETCH(HistoryRange, range);
    QFETCH(QDate, first);
    Clock::set(now.toUTC());
    const QDate today = now.date();
    HistoryModel model(range);
    // Two entries late on the first day and one today; one the evening before the range.
    model.reload({entry(now, 1'000), entry(first.startOfDay(s_london).addSecs(23 * 3600), 40),
                  entry(first.startOfDay(s_london).addSecs(23 * 3600 + 59 * 60), 2),
                  entry(first.startOfDay(s_london).addSecs(-60), 500'000)});

    const QList<ChartPoint> points = model.chartDays();
    // One point per day, so the count equals the range's day count.
    QCOMPARE(points.size(), int(range));
    QCOMPARE(points.first(), (ChartPoint{first, 42}));
    QCOMPARE(points.last(), (ChartPoint{today, 1'000}));
    // Days follow each other without gaps. Every point between the first and the last is zero.
    for (qsizetype i = 1; i < points.size(); ++i) {
        QCOMPARE(points.at(i).day, points.at(i - 1).day.addDays(1));
        if (i < points.size() - 1)
            QCOMPARE(points.at(i).freed, 0);
    }
    QVERIFY(model.showsChart());

    model.chooseRange(HistoryRange::All);
    // All has no fixed first day, so there are no points and no chart.
    QVERIFY(model.chartDays().isEmpty());
    QVERIFY(!model.showsChart());
}

void HistoryModelTest::chipCountsAndTexts()
{
    HistoryModel model;
    // Before any load there is no header at all.
    QVERIFY(!model.headerValue() && !model.headerNote());
    QCOMPARE(model.chipCount(HistoryRange::All), 0);

    // Nothing in the last 30 days, one entry long before.
    model.reload({entry(june5().addDays(-100), 9'000'000'000)});
    // The default range is 30 days.
    QCOMPARE(model.range(), HistoryRange::D30);
    // Once loaded, the header shows a formatted zero rather than nothing, even though nothing
    // falls in range.
    QCOMPARE(model.headerValue(), std::optional(formatBytes(0)));
    QCOMPARE(model.headerNote(), std::optional(u"dibebaskan dalam 30 hari"_s));
    QVERIFY(model.days().isEmpty());
    const QList<ChartPoint> points = model.chartDays();
    QCOMPARE(points.size(), 30);
    QVERIFY(std::all_of(points.cbegin(), points.cend(), [](const ChartPoint &p) { return p.freed == 0; }));

    // Entries free 2 today, 3 ten days ago and 4 a hundred days ago. That gives counts of 1, 2 and
    // 2 for 7, 30 and 90 days, because 100 days is past 90, and 3 for All.
    model.reload({entry(june5(), 2), entry(june5().addDays(-10), 3), entry(june5().addDays(-100), 4)});
    const QList<int> counts{model.chipCount(HistoryRange::D7), model.chipCount(HistoryRange::D30),
                            model.chipCount(HistoryRange::D90), model.chipCount(HistoryRange::All)};
    QCOMPARE(counts, (QList<int>{1, 2, 2, 3}));
    QVERIFY(model.chipSelected(HistoryRange::D30));
    QCOMPARE(HistoryModel::dayCounts(model.days().first()), u"1 tindakan · 1 item"_s);

    model.chooseRange(HistoryRange::All);
    // All sums 2 + 3 + 4 = 9 bytes.
    QCOMPARE(model.headerValue(), std::optional(formatBytes(9)));
    QCOMPARE(model.headerNote(), std::optional(u"dibebaskan dalam semua"_s));
    QCOMPARE(Lang::translate(*model.headerNote()), u"freed all time"_s);
    QCOMPARE(model.days().size(), 3);
}

void HistoryModelTest::entryCount_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("trashed");
    QTest::addColumn<QString>("malay");
    QTest::addColumn<QString>("english");
    QTest::newRow("nothing to the Trash") << qint64(3) << qint64(0) << u"3 item"_s << u"3 items"_s;
    // The entry's figure is what left the disk; the bytes moved to the Trash are said beside it.
    QTest::newRow("some to the Trash") << qint64(3) << qint64(512'000) << u"3 item · 512 KB ke Trash"_s
                                       << u"3 items · 512 KB to Trash"_s;
    // English uses the singular for one item; Malay "item" has no plural form.
    QTest::newRow("one, to the Trash") << qint64(1) << qint64(512'000) << u"1 item · 512 KB ke Trash"_s
                                       << u"1 item · 512 KB to Trash"_s;
}

void HistoryModelTest::entryCount()
{
    QFETCH(qint64, count);
    QFETCH(qint64, trashed);
    HistoryEntry e = entry(june5(), 5'300'000, count);
    e.trashed = trashed;
    const QString text = HistoryModel::entryCount(e);
    QTEST(text, "malay");
    Lang::shared().setCodeForRun(u"en"_s);
    QTEST(Lang::translate(text), "english");
}

void HistoryModelTest::pickedDay()
{
    HistoryModel model(HistoryRange::D7);
    // 1 April 2024 is outside the 7 days. Its two entries, ten minutes apart, free 0 bytes with
    // counts of 3 and 1.
    const QDateTime old = london(2024, 4, 1, 9);   // outside the 7 days
    model.reload({entry(june5(), 2'000'000'000), entry(old, 0, 3), entry(old.addSecs(600), 0, 1),
                  entry(june5().addDays(-40), 7)});

    // Picking a day hides the chart, deselects every chip and limits the days to that one. Its
    // panel reports open without being added to expanded.
    model.pickDay(old.date());
    QCOMPARE(model.picked(), std::optional(old.date()));
    QVERIFY(!model.showsChart());
    for (HistoryRange r : HistoryRanges::all())
        QVERIFY(!model.chipSelected(r));
    QCOMPARE(model.headerNote(), std::optional(u"pada tarikh dipilih"_s));
    const QList<DaySummary> days = model.days();
    QCOMPARE(days.size(), 1);
    QCOMPARE(days.first().entries.size(), 2);
    QVERIFY(model.isOpen(old.date()));
    QVERIFY(!model.expanded().contains(old.date()));
    // Its entries freed nothing: the summary says so while the panel still lists them.
    const QString title = dayTitle(old.date().startOfDay());
    // Entries exist, but their freed total is zero, so the summary reads as if no clean-up
    // happened.
    QCOMPARE(model.pickedSummary(), u"Tiada clean-up pada "_s + title);
    QCOMPARE(model.pickerValue(), old.date());

    model.pickDay(june5().date());
    // 2'000'000'000 bytes shows as "2 GB". Today's title carries the "Hari ini · " prefix.
    QCOMPARE(model.pickedSummary(), u"2 GB dipadam pada "_s + dayTitle(june5()));
    QVERIFY(model.pickedSummary().contains(u"Hari ini · "_s));

    model.pickDay(QDate(2024, 5, 1));   // no entries that day
    QVERIFY(model.days().isEmpty());
    QCOMPARE(model.pickedSummary(), u"Tiada clean-up pada "_s + dayTitle(QDate(2024, 5, 1).startOfDay()));

    // No later day than today can be picked; a chip or "Semua tarikh" lets go of the day.
    model.pickDay(QDate(2024, 6, 9));
    QCOMPARE(model.picked(), std::optional(june5().date()));
    QCOMPARE(model.latestDay(), june5().date());
    // Choosing a chip drops the picked day and selects that chip.
    model.chooseRange(HistoryRange::D90);
    QVERIFY(!model.picked());
    QVERIFY(model.chipSelected(HistoryRange::D90));
    QCOMPARE(model.pickerValue(), june5().date());
    model.pickDay(old.date());
    // clearDay also drops the pick but keeps the chip already selected.
    model.clearDay();
    QVERIFY(!model.picked() && model.chipSelected(HistoryRange::D90));
    QVERIFY(model.pickedSummary().isEmpty());
}

void HistoryModelTest::firstLoadOpensTheNewestDayOnce()
{
    const QList<HistoryEntry> two{entry(june5(), 1), entry(june5().addDays(-2), 1)};
    HistoryModel model;
    QVERIFY(model.firstLoad());
    model.reload(two);
    QVERIFY(!model.firstLoad());
    // The first reload expands only the newest day.
    QCOMPARE(model.expanded(), QSet<QDate>{june5().date()});
    QVERIFY(model.isOpen(june5().date()) && !model.isOpen(june5().date().addDays(-2)));

    model.toggleDay(june5().date());   // the user closes it; a clean-up later does not reopen it
    QVERIFY(model.expanded().isEmpty());
    // A later reload with a newer entry on the same day keeps it closed, because the opening
    // happens only on the first load.
    model.reload(QList<HistoryEntry>{entry(june5().addSecs(60), 1)} + two);
    QVERIFY(model.expanded().isEmpty());
    model.toggleDay(june5().date().addDays(-2));
    QCOMPARE(model.expanded(), QSet<QDate>{june5().date().addDays(-2)});

    // A first load that finds nothing also uses up the opening.
    HistoryModel empty;
    empty.reload({});
    QVERIFY(!empty.firstLoad());
    empty.reload(two);
    QVERIFY(empty.expanded().isEmpty());
}

void HistoryModelTest::panelOrdersAndItemRows_data()
{
    QTest::addColumn<std::optional<QList<HistoryItem>>>("recorded");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("closing");
    // At most 40 rows are listed. The 5 left over are counted in the closing text.
    QTest::newRow("45 items") << std::optional(items(45)) << 40 << u"dan 5 lagi"_s;
    QTest::newRow("40 items") << std::optional(items(40)) << 40 << QString();
    QTest::newRow("3 items") << std::optional(items(3)) << 3 << QString();
    // An empty list and a missing list (older record) give the same closing text and no rows.
    QTest::newRow("empty list") << std::optional(QList<HistoryItem>{}) << 0 << u"Rekod lama: butiran item tak disimpan."_s;
    QTest::newRow("older record") << std::optional<QList<HistoryItem>>() << 0 << u"Rekod lama: butiran item tak disimpan."_s;
}

void HistoryModelTest::panelOrdersAndItemRows()
{
    QFETCH(std::optional<QList<HistoryItem>>, recorded);
    QFETCH(int, shown);
    QFETCH(QString, closing);
    HistoryEntry e = entry(june5(), 1);
    e.items = recorded;
    const EntryItems rows = HistoryModel::entryItems(e);
    QCOMPARE(rows.shown.size(), shown);
    QCOMPARE(rows.closing, closing);
    // Largest first: the listed ones are the largest ones.
    for (qsizetype i = 1; i < rows.shown.size(); ++i)
        QVERIFY(rows.shown.at(i - 1).size >= rows.shown.at(i).size);
    if (recorded && recorded->size() > 40)
        QCOMPARE(rows.shown.last().size, recorded->at(recorded->size() - 40).size);

    // Equal sizes keep their recorded order; equal times keep the given (later append first) order.
    HistoryEntry same = entry(june5(), 1);
    same.items = QList<HistoryItem>{{u"a"_s, {}, {}, 5}, {u"b"_s, {}, {}, 9}, {u"c"_s, {}, {}, 5}};
    QStringList names;
    for (const HistoryItem &i : HistoryModel::entryItems(same).shown)
        names << i.name;
    // b (9) comes first; a and c, both 5, keep their recorded order, which shows the sort is
    // stable.
    QCOMPARE(names, (QStringList{u"b"_s, u"a"_s, u"c"_s}));
    const HistoryEntry later = entry(june5(), 1, 1, u"later"_s), earlier = entry(june5(), 1, 1, u"earlier"_s);
    const HistoryEntry newest = entry(june5().addSecs(30), 1, 1, u"newest"_s);
    const QList<HistoryEntry> panel = HistoryModel::panelEntries(DaySummary{june5().date(), {later, earlier, newest}});
    QCOMPARE(panel.at(0).note, u"newest"_s);
    // "later" and "earlier" share a time, so the given order is kept after "newest", which is 30 s
    // later.
    QCOMPARE(panel.at(1).note, u"later"_s);
    // 13:00:30 UTC shows in London summer time as 14:00, hours and minutes only.
    QCOMPARE(HistoryModel::entryTime(newest), u"14:00"_s);
}

void HistoryModelTest::chartScale_data()
{
    QTest::addColumn<qint64>("largest");
    QTest::addColumn<QStringList>("labels");
    // With nothing freed, the axis still runs from 0 to 1 GB.
    QTest::newRow("nothing freed") << qint64(0) << QStringList{u"0 GB"_s, u"1 GB"_s};
    // Under a gigabyte the marks are megabytes, never "0 GB" on every one of them.
    QTest::newRow("half a gigabyte") << qint64(500'000'000)
                                     << QStringList{u"0 MB"_s, u"200 MB"_s, u"400 MB"_s, u"600 MB"_s};
    QTest::newRow("2.7 gigabytes") << qint64(2'700'000'000)
                                   << QStringList{u"0 GB"_s, u"1 GB"_s, u"2 GB"_s, u"3 GB"_s};
    QTest::newRow("exactly 1 GB") << qint64(1'000'000'000) << QStringList{u"0 GB"_s, u"1 GB"_s};
    // 45 GB gets 20 GB steps up to 60 GB.
    QTest::newRow("45 GB") << qint64(45'000'000'000)
                           << QStringList{u"0 GB"_s, u"20 GB"_s, u"40 GB"_s, u"60 GB"_s};
    // 3'500 bytes gets 1 KB steps up to 4 KB.
    QTest::newRow("a few kilobytes") << qint64(3'500) << QStringList{u"0 KB"_s, u"1 KB"_s, u"2 KB"_s, u"3 KB"_s, u"4 KB"_s};
}

void HistoryModelTest::chartScale()
{
    QFETCH(qint64, largest);
    QFETCH(QStringList, labels);
    const ChartScale scale = ChartScale::forLargest(largest);
    QStringList shown;
    for (qint64 m : scale.marks())
        shown << scale.label(m);
    QCOMPARE(shown, labels);
    // The top mark in bytes always covers the largest day.
    QVERIFY(scale.top * scale.unit >= largest);

    // A damaged history's largest day stays a finite, rising axis.
    const ChartScale huge = ChartScale::forLargest(std::numeric_limits<qint64>::max());
    QCOMPARE(huge.unitName, u"GB"_s);
    // Even at the qint64 maximum there are at least two marks, and top > step > 0.
    QVERIFY(huge.marks().size() >= 2 && huge.top > huge.step && huge.step > 0);
}

TIDRA_TEST_GUILESS_MAIN(HistoryModelTest)
#include "historymodeltest.moc"
