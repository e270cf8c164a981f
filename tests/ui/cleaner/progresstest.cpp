// The scan and clean progress views: their texts, the bar and the once-a-second redraw.
#include "MeasureHooks.h"
#include "TempHome.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "engine/Clock.h"
#include "engine/Lang.h"
#include "ui/cleaner/CleaningOverlay.h"
#include "ui/cleaner/ScanBar.h"
#include "ui/cleaner/ScanPill.h"
#include "ui/cleaner/ScanProgress.h"
#include "ui/cleaner/ScanText.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Length of the solid bar along the middle row of a rendered ScanBar (the track is faint).
int solidRun(ScanBar &bar)
{
    // The image starts fully transparent, so only pixels the bar paints itself get any alpha to
    // count.
    QImage img(bar.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // Without DrawWindowBackground in the flags, no widget background is painted, so the count
    // sees the bar and its track alone.
    bar.render(&img, {}, {}, QWidget::DrawChildren);
    int n = 0;
    // Only pixels above alpha 200 count: the faint track stays under that threshold and the solid
    // part passes it, so at half of 200 pixels the run is about 100.
    for (int x = 0; x < img.width(); ++x)
        n += qAlpha(img.pixel(x, img.height() / 2)) > 200;
    return n;
}

// Finds a QLabel by object name anywhere below w and returns its current text.
QString labelText(const QWidget &w, const QString &name)
{
    return w.findChild<QLabel *>(name)->text();
}

}

class ProgressTest : public QObject
{
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void barLength_data();
    void barLength();
    void runningScan();
    void cleanLabelKeepsBothEnds();
};

void ProgressTest::texts_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("elapsed");   // with 0 seconds
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("pill");
    QTest::newRow("nothing to scan") << 0 << 0 << u"Scanning 0 daripada 0 kategori · 0 saat"_s << u"0%"_s << u"Scanning 0/0"_s;
    // 999/1000 is 0.999, which must show as 99% and not round up to 100%.
    QTest::newRow("cut, not rounded") << 999 << 1000 << u"Scanning 999 daripada 1000 kategori · 0 saat"_s << u"99%"_s
                                      << u"Scanning 999/1000"_s;
    // In doubles 0.29 * 100 is 28.999999999999996, so truncating the product naively would give
    // 28%; the expected text is 29%.
    QTest::newRow("no float drift") << 29 << 100 << u"Scanning 29 daripada 100 kategori · 0 saat"_s << u"29%"_s
                                    << u"Scanning 29/100"_s;
    QTest::newRow("done") << 8 << 8 << u"Scanning 8 daripada 8 kategori · 0 saat"_s << u"100%"_s << u"Scanning 8/8"_s;
}

void ProgressTest::texts()
{
    QFETCH(int, done);
    QFETCH(int, total);
    // With no start time the elapsed seconds come out as 0, which is the "0 saat" the rows expect.
    QTEST(ScanText::elapsed(done, total, ScanText::elapsedSeconds(std::nullopt, Clock::now())), "elapsed");
    // A total of zero passes 0.0 rather than dividing by zero, which gives the "0%" row.
    QTEST(ScanText::percent(total > 0 ? double(done) / total : 0.0), "percent");
    QTEST(ScanText::pill(done, total), "pill");
}

void ProgressTest::barLength_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("length");   // of a 200-wide bar
    // Even a fraction of zero draws 10 of the 200 pixels.
    QTest::newRow("just started: minimum") << 0.0 << 10;
    QTest::newRow("half") << 0.5 << 100;
    // Fractions above one are held to the full width.
    QTest::newRow("above one: full") << 1.7 << 200;
}

void ProgressTest::barLength()
{
    QFETCH(double, fraction);
    QFETCH(int, length);
    ScanBar bar(fraction, 7);
    bar.resize(200, 7);
    QCOMPARE(qRound(bar.targetWidth()), length);
    // Anti-aliased edges may add or drop a pixel at each end, so the painted run may differ from
    // the target by up to 2.
    QVERIFY(qAbs(solidRun(bar) - length) <= 2);
}

void ProgressTest::runningScan()
{
    // One developer cache whose measurement waits at the gate: the scan stays running.
    TempHome home({u".gradle/caches/x"_s, u"gate"_s});
    const QString gate = home(u"gate"_s);
    // The cache's measurement waits on the gate file, so the scan stays unfinished until that file
    // is removed.
    gateMeasurements(gate, 30000 * 1024);
    const QDateTime start = QDateTime::currentDateTimeUtc();
    // Fixing the clock makes the elapsed seconds depend only on Clock::set, not on real time.
    Clock::set(start);
    AppState state;
    state.start();
    ScanProgress progress(state);
    ScanPill pill(state);
    progress.show();
    pill.show();
    QVERIFY(!progress.ticking());   // no scan: no redraw

    state.scan(false);
    QTRY_VERIFY(progress.ticking());
    QTRY_VERIFY(state.scanDone() > 0);   // the categories without a cache finish
    // The labels update asynchronously, so QTRY polls until they match; the clock has not moved,
    // so elapsed is 0.
    QTRY_COMPARE(labelText(progress, u"scanElapsed"_s), ScanText::elapsed(state.scanDone(), state.scanTotal(), 0));
    QCOMPARE(labelText(progress, u"scanPercent"_s), ScanText::percent(state.scanFraction()));
    QCOMPARE(pill.text(), ScanText::pill(state.scanDone(), state.scanTotal()));
    QVERIFY(!state.scanPending().isEmpty());
    QCOMPARE(labelText(progress, u"scanStillRunning"_s), u"Masih berjalan: "_s + state.scanPending().join(u", "_s));

    // The elapsed time moves with the clock at the next tick, with nothing else published.
    Clock::set(start.addSecs(5));
    // Only the clock moves here, so only the once-a-second redraw can change the text; 2500 ms
    // leaves room for more than one tick.
    QTRY_COMPARE_WITH_TIMEOUT(labelText(progress, u"scanElapsed"_s),
                              ScanText::elapsed(state.scanDone(), state.scanTotal(), 5), 2500);

    // English: the composed texts through their patterns, the pending line piece by piece.
    Lang::shared().setCodeForRun(u"en"_s);
    QTRY_VERIFY(labelText(progress, u"scanElapsed"_s).endsWith(u" categories · 5 s"_s));
    QStringList english;
    for (const QString &title : state.scanPending())
        english.append(Lang::translate(title));
    QCOMPARE(labelText(progress, u"scanStillRunning"_s), u"Still running: "_s + english.join(u", "_s));

    // Off screen, nothing ticks.
    progress.hide();
    // Hiding stops the timer at once and showing restarts it, so both are checked without waiting.
    QVERIFY(!progress.ticking());
    progress.show();
    QVERIFY(progress.ticking());

    QFile::remove(gate);
    // Removing the gate lets the measurement finish; the 60 s timeout allows for slow machines.
    QTRY_VERIFY_WITH_TIMEOUT(!state.scanning(), 60000);
    QTRY_VERIFY(!progress.ticking());
    QCOMPARE(labelText(progress, u"scanPercent"_s), u"100%"_s);
    QVERIFY(progress.findChild<QLabel *>(u"scanStillRunning"_s)->isHidden());
}

void ProgressTest::cleanLabelKeepsBothEnds()
{
    const QString shortName = u"DerivedData"_s;
    QCOMPARE(CleaningOverlay::elided(shortName), shortName);
    // Over 120 characters long, the path must be cut in the middle, keeping its first and last
    // parts with an ellipsis (U+2026) between them.
    const QString longName = u"Library/Developer/Xcode/DerivedData/"_s + QString(120, u'x') + u"/Build/Products"_s;
    const QString shown = CleaningOverlay::elided(longName);
    QVERIFY(shown.startsWith(u"Library/"_s));
    QVERIFY(shown.endsWith(u"Products"_s));
    QVERIFY(shown.contains(QChar(0x2026)));
}

TIDRA_TEST_MAIN(ProgressTest)
#include "progresstest.moc"
