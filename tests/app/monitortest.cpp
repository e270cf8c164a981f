/*
 * Tests the background monitor's tick: the low-disk notice with its threshold and daily limit,
 * stored figures too large for the 64-bit range, scheduled scans, and due update checks. Each test
 * builds its own temporary home, fixes the clock and sets preferences before ticking. Monitored
 * wires an AppState over a fixed disk reading to a Monitor whose notices land in sent and whose
 * release check calls the replaceable release. Members are declared so that sent and release exist
 * before the monitor that calls them is built, and the destructor waits for any scan to finish
 * before they go away.
 */
#include "TempHome.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "app/LowDisk.h"
#include "app/Monitor.h"
#include "engine/Clock.h"
#include "engine/Lang.h"
#include "engine/Prefs.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {
const QDateTime t0(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

// The application state on a fixed disk, and its monitor with recorded notices and a release
// check the test can change.
struct Monitored {
    // Each notice's title and body, in the order sent.
    QList<QPair<QString, QString>> sent;
    // Read through this on each check, so a test can replace it after construction.
    std::function<UpdateResult()> release = [] { return UpdateResult::upToDate(); };
    AppState state;
    Monitor monitor;

    explicit Monitored(std::optional<DiskFigures> disk)
        : state([disk] { return disk; })
        , monitor(state, {[this](const QString &t, const QString &b) { sent.append({t, b}); }, [this] { return release(); }})
    {
        state.start();
    }
    // A scan started by a tick may still be running; this waits up to 60 s so that it does not
    // outlive the state.
    ~Monitored() { QTRY_VERIFY_WITH_TIMEOUT(!state.scanning(), 60000); }
};
}

class MonitorTest : public QObject
{
    Q_OBJECT
private slots:
    void lowSpaceThreshold_data();
    void lowSpaceThreshold();
    void lowSpaceOncePerDay();
    void hugeStoredFiguresSaturate();
    void noNoticeWhileDiskUnknown();
    void scheduledScan_data();
    void scheduledScan();
    void scheduledScanWaitsForRunningWork();
    void updateCheckDue_data();
    void updateCheckDue();
    void startsOnce();
};

void MonitorTest::lowSpaceThreshold_data()
{
    QTest::addColumn<bool>("alert");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<bool>("sent");
    // The threshold is 50 GB. 49'999'999'999 bytes is below it, and the body rounds it to "50 GB".
    QTest::newRow("just below") << true << qint64(49'999'999'999) << true;
    QTest::newRow("at threshold") << true << qint64(50'000'000'000) << false;
    QTest::newRow("notice off") << false << qint64(1) << false;
}

void MonitorTest::lowSpaceThreshold()
{
    QFETCH(bool, alert);
    QFETCH(qint64, free);
    QFETCH(bool, sent);
    TempHome home;
    Clock::set(t0);
    Prefs::set(Prefs::lowDiskAlert, alert);
    Monitored m(DiskFigures{500'000'000'000, free});
    m.monitor.tick();
    QCOMPARE(m.sent.size(), sent ? 1 : 0);
    if (sent) {
        QCOMPARE(m.sent.first().first, u"Ruang cakera rendah"_s);
        QCOMPARE(m.sent.first().second, u"Tinggal 50 GB. Buka Tidra untuk clean."_s);
        // The send time is stored and used for the once-a-day limit.
        QCOMPARE(*Prefs::get(Prefs::lastLowDiskNotice), t0);
    }
}

void MonitorTest::lowSpaceOncePerDay()
{
    TempHome home;
    Prefs::set(Prefs::lowDiskAlert, true);
    Lang::shared().setCodeForRun(u"en"_s);
    Monitored m(DiskFigures{100, 10});
    Clock::set(t0);
    m.monitor.tick();
    Clock::set(t0.addSecs(3600));
    m.monitor.tick();
    // The next notice needs strictly more than 86400 s since the last one.
    Clock::set(t0.addSecs(86400));   // exactly a day is not enough
    m.monitor.tick();
    QCOMPARE(m.sent.size(), 1);
    Clock::set(t0.addSecs(86401));
    m.monitor.tick();
    QCOMPARE(m.sent.size(), 2);
    QCOMPARE(m.sent.first().first, u"Low disk space"_s);
    QCOMPARE(m.sent.first().second, u"10 bytes left. Open Tidra to clean up."_s);
}

void MonitorTest::hugeStoredFiguresSaturate()
{
    // Figures written by hand or by another version must not wrap round: a threshold past the
    // 64-bit range means "always low", a scan interval past it means "not yet".
    TempHome home;
    Clock::set(t0);
    Prefs::set(Prefs::lowDiskAlert, true);
    // This many GB multiplied out would pass the qint64 range, so the threshold is held at its
    // maximum and 400 GB free counts as low.
    Prefs::set(Prefs::lowDiskGB, std::numeric_limits<qint64>::max() / 100);
    QCOMPARE(LowDisk::threshold(), std::numeric_limits<qint64>::max());
    // Days times seconds would overflow, so the interval saturates: a last scan 100 years ago is
    // still not due, and lastAutoScan stays unchanged.
    Prefs::set(Prefs::scanEveryDays, std::numeric_limits<qint64>::max() / 1000);
    Prefs::set(Prefs::lastAutoScan, t0.addYears(-100));
    Monitored m(DiskFigures{500'000'000'000, 400'000'000'000});
    m.monitor.tick();
    QCOMPARE(m.sent.size(), 1);
    QVERIFY(!m.state.scanning());
    QCOMPARE(*Prefs::get(Prefs::lastAutoScan), t0.addYears(-100));
}

void MonitorTest::noNoticeWhileDiskUnknown()
{
    TempHome home;
    Prefs::set(Prefs::lowDiskAlert, true);
    // With no disk reading there is no notice and no notice time is stored.
    Monitored m(std::nullopt);
    m.monitor.tick();
    QVERIFY(m.sent.isEmpty());
    QVERIFY(!Prefs::get(Prefs::lastLowDiskNotice));
}

void MonitorTest::scheduledScan_data()
{
    QTest::addColumn<qint64>("everyDays");
    QTest::addColumn<int>("lastScanAgo");   // seconds; -1: never
    QTest::addColumn<bool>("starts");
    QTest::newRow("never scanned") << qint64(1) << -1 << true;
    // A scan is due only after strictly more than the interval. The update check in updateCheckDue
    // is due at exactly a day.
    QTest::newRow("exactly a day") << qint64(1) << 86400 << false;
    QTest::newRow("a tick later") << qint64(1) << 86400 + 900 << true;
    // Zero days turns scheduled scanning off.
    QTest::newRow("schedule off") << qint64(0) << -1 << false;
}

void MonitorTest::scheduledScan()
{
    QFETCH(qint64, everyDays);
    QFETCH(int, lastScanAgo);
    QFETCH(bool, starts);
    TempHome home;
    Clock::set(t0);
    Prefs::set(Prefs::scanEveryDays, everyDays);
    if (lastScanAgo >= 0)
        Prefs::set(Prefs::lastAutoScan, t0.addSecs(-lastScanAgo));
    Monitored m(DiskFigures{100, 90});
    m.monitor.tick();
    QCOMPARE(m.state.scanning(), starts);
    if (starts)
        QCOMPARE(*Prefs::get(Prefs::lastAutoScan), t0);
    QTRY_VERIFY_WITH_TIMEOUT(!m.state.scanning(), 60000);
    QVERIFY(m.sent.isEmpty());   // an empty home: nothing found, nothing said
}

void MonitorTest::scheduledScanWaitsForRunningWork()
{
    TempHome home;
    Clock::set(t0);
    Prefs::set(Prefs::scanEveryDays, 7);
    Monitored m(DiskFigures{100, 90});
    // While a manual scan runs, the tick neither starts a scan nor stamps lastAutoScan. The tick
    // after the scan ends does both.
    m.state.scan(false);
    m.monitor.tick();
    QVERIFY(!Prefs::get(Prefs::lastAutoScan));
    QTRY_VERIFY_WITH_TIMEOUT(!m.state.scanning(), 60000);
    m.monitor.tick();
    QVERIFY(Prefs::get(Prefs::lastAutoScan));
}

void MonitorTest::updateCheckDue_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("lastCheckAgo");   // -1: never
    QTest::addColumn<bool>("checks");
    QTest::newRow("never checked") << true << -1 << true;
    QTest::newRow("exactly a day") << true << 86400 << true;
    QTest::newRow("under a day") << true << 86399 << false;
    QTest::newRow("switched off") << false << -1 << false;
}

void MonitorTest::updateCheckDue()
{
    QFETCH(bool, enabled);
    QFETCH(int, lastCheckAgo);
    QFETCH(bool, checks);
    TempHome home;
    Clock::set(t0);
    Prefs::set(Prefs::checkUpdates, enabled);
    if (lastCheckAgo >= 0)
        Prefs::set(Prefs::lastUpdateCheck, t0.addSecs(-lastCheckAgo));
    Monitored m(DiskFigures{100, 90});
    // Counts release calls: one when a check is due, none otherwise.
    std::atomic_int calls = 0;
    UpdateInfo info;
    info.version = u"2.0"_s;
    m.release = [&] { ++calls; return UpdateResult::available(info); };
    QSignalSpy found(&m.monitor, &Monitor::updateChanged);
    m.monitor.checkUpdatesIfDue();
    if (checks) {
        QVERIFY(found.wait(10000));
        QCOMPARE(m.monitor.update()->version, u"2.0"_s);
        QCOMPARE(*Prefs::get(Prefs::lastUpdateCheck), t0);
    } else {
        // Gives a skipped check 200 ms to signal by mistake.
        QVERIFY(!found.wait(200));
        QVERIFY(!m.monitor.update());
    }
    QCOMPARE(calls.load(), checks ? 1 : 0);

    // A failed check clears what an earlier one found, and still counts as a check.
    if (checks) {
        Clock::set(t0.addSecs(10));
        bool done = false;
        m.release = [] { return UpdateResult::failed(u"no"_s); };
        // A failed result clears the update found earlier, and lastUpdateCheck still moves to t0 +
        // 10 s.
        m.monitor.checkUpdates([&](const UpdateResult &r) { done = r.kind == UpdateResult::Failed; });
        QTRY_VERIFY(done);
        QVERIFY(!m.monitor.update());
        QCOMPARE(*Prefs::get(Prefs::lastUpdateCheck), t0.addSecs(10));
    }
}

void MonitorTest::startsOnce()
{
    TempHome home;
    Clock::set(t0);
    Prefs::set(Prefs::lowDiskAlert, true);
    Monitored m(DiskFigures{100, 10});
    // The first start ticks at once and sends one notice. A later start two days on does not tick
    // again.
    m.monitor.start();
    QVERIFY(m.monitor.running());
    Clock::set(t0.addSecs(2 * 86400));
    m.monitor.start();   // no second tick, so no second notice
    QCOMPARE(m.sent.size(), 1);
}

TIDRA_TEST_GUILESS_MAIN(MonitorTest)
#include "monitortest.moc"
