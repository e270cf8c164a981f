// The history page: its empty state, the range chips, the picked day and its summary, the day
// panels, the language, and a long history without a widget per entry.
#include "TempHome.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "app/Monitor.h"
#include "engine/ByteFormat.h"
#include "engine/Clock.h"
#include "engine/DateText.h"
#include "engine/History.h"
#include "engine/Lang.h"
#include "engine/Store.h"
#include "hub/HubState.h"
#include "hub/SimState.h"
#include "ui/Pages.h"
#include "ui/history/HistoryChart.h"
#include "ui/history/HistoryDayList.h"
#include "ui/history/HistoryPage.h"
#include "ui/kit/FilterChip.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/SectionHeader.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QStackedWidget>
#include <QTextCharFormat>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// 14:00 UTC on Wednesday 5 June 2024.
const QDateTime s_now(QDate(2024, 6, 5), QTime(14, 0), Qt::UTC);

HistoryEntry entry(const QDateTime &date, qint64 freed, int items, const QString &note = u"Cleaner"_s)
{
    HistoryEntry e;
    e.date = date;
    e.freed = freed;
    e.count = items;
    e.note = note;
    QList<HistoryItem> list;
    for (int i = 0; i < items; ++i)
        list.append({u"node_modules %1"_s.arg(i), u"Cache developer"_s, u"Ke Trash"_s, freed / items});
    e.items = list;
    return e;
}

// The history file as the application keeps it, oldest first.
void saveHistory(QList<HistoryEntry> newestFirst)
{
    std::reverse(newestFirst.begin(), newestFirst.end());
    Store::save(History::toJson(newestFirst), QString::fromUtf16(History::fileName));
}

struct Fixture {
    TempHome home;
    AppState state{[] { return std::optional(DiskFigures{500'000'000'000, 120'000'000'000}); }};
    HubState hub{nullptr, 0};
    SimState sims;
    Monitor monitor{state, {[](const QString &, const QString &) {}, [] { return UpdateResult{}; }}};
    HistoryLog history;
    PageEnv env{state, hub, sims, monitor, history};
    std::unique_ptr<HistoryPage> page;

    explicit Fixture(const QList<HistoryEntry> &entries)
    {
        Clock::set(s_now);
        saveHistory(entries);
        history.reload();
        page = std::make_unique<HistoryPage>(env);
        page->resize(827, 760);
        page->show();
        // Ten thousand entries read in the background: slow under the sanitizers on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(history.loaded() && !page->model().firstLoad(), 60000);
    }
    template <typename T>
    T *find(const QString &name) const
    {
        return page->findChild<T *>(name);
    }
    FilterChip *chip(int days) const { return find<FilterChip>(u"range-"_s + QString::number(days)); }
    HistoryDayList *days() const { return find<HistoryDayList>(u"historyDays"_s); }
    QWidget *shown() const { return find<QStackedWidget>(u"historyStack"_s)->currentWidget(); }
};

}

class HistoryPageTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void emptyHistoryHasNoControls();
    void rangesAndTheChart();
    void pickedDayAndClearing();
    void daysAfterTodayLookUnavailable();
    void pickerSpeaksTheInterfaceLanguage();
    void controlsStayWhenADayIsPicked_data();
    void controlsStayWhenADayIsPicked();
    void dayHeadersOpenAndClose();
    void englishPage();
    void longHistoryDrawsWithoutWidgetsPerEntry();
};

void HistoryPageTest::initTestCase()
{
    qputenv("TZ", "UTC");
    tzset();
}

void HistoryPageTest::emptyHistoryHasNoControls()
{
    Fixture f({});
    QCOMPARE(f.shown()->objectName(), u"historyEmpty"_s);
    const auto *header = f.find<SectionHeader>(u"historyHeader"_s);
    QVERIFY(!header->trailing() && !header->trailingNote());
    for (int days : {7, 30, 90, 0})
        QVERIFY(!f.chip(days)->isVisible());
    QVERIFY(!f.find<QDateEdit>(u"dayPicker"_s)->isVisible());

    // The first clean-up arrives while the page is shown: the controls appear, the panel stays closed.
    History::record(3'000'000, 2, u"Cleaner"_s, QList<HistoryItem>{{u"a"_s, u"Log"_s, u"Ke Trash"_s, 3'000'000}});
    QTRY_COMPARE(f.shown()->objectName(), u"historyMain"_s);
    QVERIFY(f.chip(7)->isVisible());
    QCOMPARE(f.days()->dayCount(), 1);
    QVERIFY(!f.days()->isOpen(0));
}

void HistoryPageTest::rangesAndTheChart()
{
    Fixture f({entry(s_now, 400'000'000, 3), entry(s_now.addDays(-10), 200'000'000, 1), entry(s_now.addDays(-100), 5, 1)});
    const auto *header = f.find<SectionHeader>(u"historyHeader"_s);
    QCOMPARE(header->trailing(), std::optional(formatBytes(600'000'000)));
    QCOMPARE(header->trailingNote(), std::optional(u"dibebaskan dalam 30 hari"_s));
    QCOMPARE(f.chip(7)->count(), 1);
    QCOMPARE(f.chip(30)->count(), 2);
    QCOMPARE(f.chip(0)->count(), 3);
    QVERIFY(f.chip(30)->selected() && !f.chip(7)->selected());

    // Every day under a gigabyte: the marks are megabytes, never "0 GB" again and again.
    auto *chart = f.find<HistoryChart>(u"historyChart"_s);
    QVERIFY(chart->isVisible());
    QCOMPARE(chart->points().size(), 30);
    QCOMPARE(chart->axisLabels().first(), u"0 MB"_s);
    const QStringList labels = chart->axisLabels();
    QCOMPARE(QSet<QString>(labels.cbegin(), labels.cend()).size(), labels.size());
    QVERIFY(chart->barRect(29).height() > chart->barRect(19).height());
    QCOMPARE(chart->labelledDays().last(), s_now.date());

    QTest::mouseClick(f.chip(90), Qt::LeftButton);
    QCOMPARE(chart->points().size(), 90);
    QTest::mouseClick(f.chip(0), Qt::LeftButton);
    QVERIFY(!chart->isVisible());
    QCOMPARE(f.days()->dayCount(), 3);
    QCOMPARE(header->trailingNote(), std::optional(u"dibebaskan dalam semua"_s));
}

void HistoryPageTest::pickedDayAndClearing()
{
    const QDateTime old = s_now.addDays(-45);
    Fixture f({entry(s_now, 1'000'000'000, 1), entry(old, 2'500'000'000, 2)});
    auto *picker = f.find<QDateEdit>(u"dayPicker"_s);
    auto *clear = f.find<PillButton>(u"clearDay"_s);
    auto *summary = f.find<QLabel>(u"pickedSummaryText"_s);
    QVERIFY(!clear->isVisible() && !summary->isVisible());
    QCOMPARE(picker->date(), s_now.date());
    QCOMPARE(picker->maximumDate(), s_now.date());

    // A day outside the 30 days: its summary, its panel open, no chart, no chip chosen.
    picker->setDate(old.date());
    QVERIFY(summary->isVisible() && clear->isVisible());
    QCOMPARE(summary->text(), formatBytes(2'500'000'000) + u" dipadam pada "_s + dayTitle(old));
    QVERIFY(!f.find<HistoryChart>(u"historyChart"_s)->isVisible());
    QCOMPARE(f.days()->dayCount(), 1);
    QVERIFY(f.days()->isOpen(0));
    QCOMPARE(f.days()->cardCount(), 1);
    QCOMPARE(f.days()->itemRowCount(), 2);
    for (int days : {7, 30, 90, 0})
        QVERIFY(!f.chip(days)->selected());
    QCOMPARE(f.find<SectionHeader>(u"historyHeader"_s)->trailingNote(), std::optional(u"pada tarikh dipilih"_s));

    // Today from the calendar, although the field already shows today's date.
    picker->setDate(QDate(2024, 5, 1));
    QCOMPARE(summary->text(), u"Tiada clean-up pada "_s + dayTitle(QDate(2024, 5, 1).startOfDay()));
    QCOMPARE(f.days()->dayCount(), 0);
    emit picker->calendarWidget()->clicked(s_now.date());
    QVERIFY(summary->text().contains(u"Hari ini · "_s));

    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(!summary->isVisible() && !clear->isVisible());
    QVERIFY(f.chip(30)->selected());
    QVERIFY(f.find<HistoryChart>(u"historyChart"_s)->isVisible());
    QCOMPARE(picker->date(), s_now.date());
}

// The calendar draws the days after today, which it refuses, in the disabled text colour; today
// and the days before it keep the normal one. Choosing one still picks nothing.
void HistoryPageTest::daysAfterTodayLookUnavailable()
{
    Fixture f({entry(s_now, 1'000'000'000, 1)});
    auto *picker = f.find<QDateEdit>(u"dayPicker"_s);
    QCalendarWidget *calendar = picker->calendarWidget();
    const QColor unavailable = calendar->palette().color(QPalette::Disabled, QPalette::Text);
    QVERIFY(unavailable != calendar->palette().color(QPalette::Active, QPalette::Text));
    const QDate today = s_now.date();
    QCOMPARE(calendar->monthShown(), today.month());
    for (int ahead : {1, 2, 15})
        QCOMPARE(calendar->dateTextFormat(today.addDays(ahead)).foreground().color(), unavailable);
    for (int ahead : {0, -1, -20})
        QVERIFY(calendar->dateTextFormat(today.addDays(ahead)).foreground().color() != unavailable);

    calendar->setSelectedDate(today.addDays(2));
    QCOMPARE(calendar->selectedDate(), today);
    QVERIFY(!f.find<PillButton>(u"clearDay"_s)->isVisible());
}

// The date field and its calendar use the interface language's month and day names, and follow
// a change of language.
void HistoryPageTest::pickerSpeaksTheInterfaceLanguage()
{
    Fixture f({entry(s_now, 1'000'000'000, 1)});
    auto *picker = f.find<QDateEdit>(u"dayPicker"_s);
    QCalendarWidget *calendar = picker->calendarWidget();
    const QDate december(2023, 12, 17);
    picker->setDate(december);
    for (const QString &code : {u"ms"_s, u"en"_s}) {
        Lang::shared().setCodeForRun(code);
        const QLocale locale(code == u"en"_s ? u"en_MY"_s : u"ms_MY"_s);
        QTRY_COMPARE(picker->text(), locale.toString(december, u"d MMM yyyy"_s));
        QCOMPARE(calendar->locale(), locale);
        QCOMPARE(calendar->locale().monthName(12), locale.monthName(12));
    }
    QCOMPARE(picker->text(), u"17 Dec 2023"_s);
    Lang::shared().setCodeForRun(u"ms"_s);
    QTRY_COMPARE(picker->text(), u"17 Dis 2023"_s);
    QCOMPARE(calendar->locale().monthName(12), u"Disember"_s);
}

// Showing or hiding "Semua tarikh" moves neither the date field nor the range chips, at the page
// widths of both window sizes and in both languages.
void HistoryPageTest::controlsStayWhenADayIsPicked_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("width");
    for (const QString &lang : {u"ms"_s, u"en"_s})
        for (int width : {827, 967})
            QTest::addRow("%s %d", qPrintable(lang), width) << lang << width;
}

void HistoryPageTest::controlsStayWhenADayIsPicked()
{
    QFETCH(QString, lang);
    QFETCH(int, width);
    Lang::shared().setCodeForRun(lang);
    Fixture f({entry(s_now, 1'000'000'000, 1), entry(s_now.addDays(-3), 1'000, 1)});
    f.page->resize(width, 780);
    auto *picker = f.find<QDateEdit>(u"dayPicker"_s);
    auto *clear = f.find<PillButton>(u"clearDay"_s);
    // The chip row's line and its start; a chip's own width follows its weight (the chosen one
    // is bold), which moves the chips after it by a few points whatever the pill does.
    const auto where = [&] {
        return QList<QRect>{QRect(picker->mapTo(f.page.get(), QPoint()), picker->size()),
                            QRect(f.chip(7)->mapTo(f.page.get(), QPoint()), f.chip(7)->size()),
                            QRect(0, f.chip(0)->mapTo(f.page.get(), QPoint()).y(), 0, f.chip(0)->height())};
    };
    QTRY_VERIFY(picker->isVisible());
    QApplication::processEvents();
    const QList<QRect> before = where();
    picker->setDate(s_now.date().addDays(-3));
    QVERIFY(clear->isVisible());
    QApplication::processEvents();
    QCOMPARE(where(), before);
    // The pill itself fits in, clear of the date field.
    QVERIFY(!QRect(clear->mapTo(f.page.get(), QPoint()), clear->size()).intersects(before.first()));
    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(!clear->isVisible());
    QApplication::processEvents();
    QCOMPARE(where(), before);
}

void HistoryPageTest::dayHeadersOpenAndClose()
{
    HistoryEntry many = entry(s_now, 45'000, 45);
    Fixture f({many, entry(s_now.addDays(-1), 10, 1), entry(s_now.addDays(-2), 7, 1)});
    HistoryDayList *days = f.days();
    QCOMPARE(days->dayCount(), 3);
    // The newest day opened by itself, its 45 items cut to 40 and the closing line.
    QVERIFY(days->isOpen(0) && !days->isOpen(1));
    QCOMPARE(days->itemRowCount(), 40);
    QCOMPARE(days->closingLines(), QStringList{u"dan 5 lagi"_s});

    // Anywhere on a header row counts, the empty middle included.
    const QRectF header = days->headerRect(1);
    QTest::mouseClick(days, Qt::LeftButton, {}, QPoint(int(header.center().x()), int(header.center().y())));
    QVERIFY(days->isOpen(1));
    QCOMPARE(days->cardCount(), 2);
    QTest::mouseClick(days, Qt::LeftButton, {}, days->headerRect(0).center().toPoint());
    QVERIFY(!days->isOpen(0) && days->isOpen(1));
    QCOMPARE(days->itemRowCount(), 1);

    // A later clean-up does not reopen the closed day.
    History::record(1, 1, u"Cleaner"_s, std::nullopt);
    QTRY_COMPARE(f.page->model().entries().size(), 4);
    QVERIFY(!f.days()->isOpen(0));
}

void HistoryPageTest::englishPage()
{
    Lang::shared().setCodeForRun(u"en"_s);
    Fixture f({entry(s_now, 1'000, 1)});
    QCOMPARE(f.find<SectionHeader>(u"historyHeader"_s)->trailingNote(), std::optional(u"dibebaskan dalam 30 hari"_s));
    QCOMPARE(Lang::translate(u"dibebaskan dalam 30 hari"_s), u"freed in 30 days"_s);
    QStringList texts;
    for (const QLabel *l : f.page->findChildren<QLabel *>())
        if (l->isVisible())
            texts << l->text();
    QVERIFY2(texts.contains(u"Specific date"_s) && texts.contains(u"GB freed per day"_s), qPrintable(texts.join(u" | ")));
    f.find<QDateEdit>(u"dayPicker"_s)->setDate(QDate(2024, 6, 4));
    QCOMPARE(f.find<QLabel>(u"pickedSummaryText"_s)->text(), u"No clean-up on Yesterday · Tuesday, 4 June 2024"_s);
}

void HistoryPageTest::longHistoryDrawsWithoutWidgetsPerEntry()
{
    // Ten thousand entries over two years, some with forty items.
    QList<HistoryEntry> entries;
    for (int i = 0; i < 10'000; ++i)
        entries.append(entry(s_now.addSecs(-qint64(i) * 6300), 1'000'000 + i, i % 50 == 0 ? 40 : 1));
    Fixture f(entries);
    const qsizetype widgets = f.page->findChildren<QWidget *>().size();
    QTest::mouseClick(f.chip(0), Qt::LeftButton);
    QVERIFY(f.days()->dayCount() > 700);
    f.page->grab();
    f.find<QDateEdit>(u"dayPicker"_s)->setDate(s_now.date().addDays(-3));
    QVERIFY(f.days()->cardCount() > 10);
    // Days, entries and items are drawn, not built: the page has as many widgets as with one entry.
    QCOMPARE(f.page->findChildren<QWidget *>().size(), widgets);
    QVERIFY2(widgets < 150, qPrintable(QString::number(widgets)));
}

TIDRA_TEST_MAIN(HistoryPageTest)
#include "historypagetest.moc"
