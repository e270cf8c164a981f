#include "TempHome.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "engine/Clock.h"
#include "engine/Lang.h"
#include "engine/Prefs.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
const QDateTime t0(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

struct Notices {
    QList<QPair<QString, QString>> sent;
    AppState::NoticeSender sender()
    {
        return [this](const QString &t, const QString &b) { sent.append({t, b}); };
    }
};

std::unique_ptr<AppState> monitoredState(Notices &notices, std::optional<DiskFigures> disk)
{
    auto state = std::make_unique<AppState>();
    state->setDiskProbe([disk] { return disk; });
    state->setNoticeSender(notices.sender());
    state->setUpdateChecker([] { return UpdateResult::upToDate(); });
    return state;
}
}

class MonitorTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Clock::set(std::nullopt); Lang::shared().setCodeForRun(u"ms"_s); }
    void lowSpaceThreshold_data();
    void lowSpaceThreshold();
    void lowSpaceOncePerDay();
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
    Notices notices;
    auto state = monitoredState(notices, DiskFigures{500'000'000'000, free});
    state->tick();
    QCOMPARE(notices.sent.size(), sent ? 1 : 0);
    if (sent) {
        QCOMPARE(notices.sent.first().first, u"Ruang cakera rendah"_s);
        QCOMPARE(notices.sent.first().second, u"Tinggal 50 GB. Buka Tidra untuk clean."_s);
        QCOMPARE(*Prefs::date(Prefs::lastLowDiskNotice), t0);
    }
}

void MonitorTest::lowSpaceOncePerDay()
{
    TempHome home;
    Prefs::set(Prefs::lowDiskAlert, true);
    Lang::shared().setCodeForRun(u"en"_s);
    Notices notices;
    auto state = monitoredState(notices, DiskFigures{100, 10});
    Clock::set(t0);
    state->tick();
    Clock::set(t0.addSecs(3600));
    state->tick();
    Clock::set(t0.addSecs(86400));   // exactly a day is not enough
    state->tick();
    QCOMPARE(notices.sent.size(), 1);
    Clock::set(t0.addSecs(86401));
    state->tick();
    QCOMPARE(notices.sent.size(), 2);
    QCOMPARE(notices.sent.first().first, Lang::translate(u"Ruang cakera rendah"_s));
}

void MonitorTest::noNoticeWhileDiskUnknown()
{
    TempHome home;
    Prefs::set(Prefs::lowDiskAlert, true);
    Notices notices;
    auto state = monitoredState(notices, std::nullopt);
    state->tick();
    QVERIFY(notices.sent.isEmpty());
    QVERIFY(!Prefs::date(Prefs::lastLowDiskNotice));
}

void MonitorTest::scheduledScan_data()
{
    QTest::addColumn<qint64>("everyDays");
    QTest::addColumn<int>("lastScanAgo");   // seconds; -1: never
    QTest::addColumn<bool>("starts");
    QTest::newRow("never scanned") << qint64(1) << -1 << true;
    QTest::newRow("exactly a day") << qint64(1) << 86400 << false;
    QTest::newRow("a tick later") << qint64(1) << 86400 + 900 << true;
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
        Prefs::setDate(Prefs::lastAutoScan, t0.addSecs(-lastScanAgo));
    Notices notices;
    auto state = monitoredState(notices, DiskFigures{100, 90});
    state->tick();
    QCOMPARE(state->scanning(), starts);
    if (starts)
        QCOMPARE(*Prefs::date(Prefs::lastAutoScan), t0);
    QTRY_VERIFY_WITH_TIMEOUT(!state->scanning(), 60000);
    QVERIFY(notices.sent.isEmpty());   // an empty home: nothing found, nothing said
}

void MonitorTest::scheduledScanWaitsForRunningWork()
{
    TempHome home;
    Clock::set(t0);
    Prefs::set(Prefs::scanEveryDays, 7);
    Notices notices;
    auto state = monitoredState(notices, DiskFigures{100, 90});
    state->scan(false);
    state->tick();
    QVERIFY(!Prefs::date(Prefs::lastAutoScan));
    QTRY_VERIFY_WITH_TIMEOUT(!state->scanning(), 60000);
    state->tick();
    QVERIFY(Prefs::date(Prefs::lastAutoScan));
    QTRY_VERIFY_WITH_TIMEOUT(!state->scanning(), 60000);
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
        Prefs::setDate(Prefs::lastUpdateCheck, t0.addSecs(-lastCheckAgo));
    Notices notices;
    auto state = monitoredState(notices, DiskFigures{100, 90});
    std::atomic_int calls = 0;
    UpdateInfo info;
    info.version = u"2.0"_s;
    state->setUpdateChecker([&] { ++calls; return UpdateResult::available(info); });
    state->checkUpdatesIfDue();
    if (checks) {
        QTRY_VERIFY(state->update().has_value());
        QCOMPARE(state->update()->version, u"2.0"_s);
        QCOMPARE(*Prefs::date(Prefs::lastUpdateCheck), t0);
    } else {
        QTest::qWait(100);
        QVERIFY(!state->update());
    }
    QCOMPARE(calls.load(), checks ? 1 : 0);

    // A failed check clears what an earlier one found, and still counts as a check.
    if (checks) {
        Clock::set(t0.addSecs(10));
        bool done = false;
        state->setUpdateChecker([] { return UpdateResult::failed(u"no"_s); });
        state->checkUpdates([&](const UpdateResult &r) { done = r.kind == UpdateResult::Failed; });
        QTRY_VERIFY(done);
        QVERIFY(!state->update());
        QCOMPARE(*Prefs::date(Prefs::lastUpdateCheck), t0.addSecs(10));
    }
}

void MonitorTest::startsOnce()
{
    TempHome home;
    Clock::set(t0);
    Prefs::set(Prefs::lowDiskAlert, true);
    Notices notices;
    auto state = monitoredState(notices, DiskFigures{100, 10});
    state->startMonitor();
    QVERIFY(state->monitorRunning());
    Clock::set(t0.addSecs(2 * 86400));
    state->startMonitor();   // no second tick, so no second notice
    QCOMPARE(notices.sent.size(), 1);
}

TIDRA_TEST_GUILESS_MAIN(MonitorTest)
#include "monitortest.moc"
