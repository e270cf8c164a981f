#include "TempHome.h"
#include "TestMain.h"

#include "app/HistoryLog.h"
#include "engine/Clock.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <limits>
#include <memory>

using namespace Qt::Literals::StringLiterals;

class HistoryLogTest : public QObject
{
    Q_OBJECT
private slots:

    void readsTheFileNewestFirst()
    {
        TempHome home;
        const QDateTime t0(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        Clock::set(t0);
        History::record(100, 1, u"a"_s, std::nullopt);
        Clock::set(t0.addDays(2));
        History::record(200, 2, u"b"_s, std::nullopt);
        Clock::set(t0.addDays(1));
        History::record(300, 3, u"c"_s, std::nullopt);

        HistoryLog log;
        QVERIFY(!log.loaded());
        QSignalSpy changed(&log, &HistoryLog::historyChanged);
        log.reload();
        QVERIFY(changed.wait(10000));
        QVERIFY(log.loaded());
        QStringList notes;
        for (const HistoryEntry &e : log.entries())
            notes << e.note;
        QCOMPARE(notes, (QStringList{u"b"_s, u"c"_s, u"a"_s}));
        QCOMPARE(log.totalFreed(), 600);
    }

    void appendsFromAnyThreadReachTheGuiThread()
    {
        TempHome home;
        HistoryLog log;
        log.reload();
        QTRY_VERIFY(log.loaded());

        // On the GUI thread the entry is there before record() returns, so the signals a
        // clean-up sends after its append already see it.
        History::record(10, 1, u"gui"_s, std::nullopt);
        QCOMPARE(log.entries().size(), 1);

        QSignalSpy changed(&log, &HistoryLog::historyChanged);
        QThread *heardOn = nullptr;
        QObject listener;
        connect(&log, &HistoryLog::historyChanged, &listener, [&] { heardOn = QThread::currentThread(); });
        std::unique_ptr<QThread> worker(QThread::create([] { History::record(20, 1, u"worker"_s, std::nullopt); }));
        worker->start();
        QVERIFY(worker->wait(10000));
        QVERIFY(changed.wait(10000));
        QCOMPARE(heardOn, QThread::currentThread());
        QCOMPARE(log.entries().first().note, u"worker"_s);   // the later append of the same second first
        QCOMPARE(log.totalFreed(), 30);
    }

    void appendRacingAReloadShownOnce_data()
    {
        QTest::addColumn<bool>("afterTheRead");
        QTest::newRow("announced after the reload published") << true;
        QTest::newRow("announced while the reload runs") << false;
    }

    // An append is saved, then announced once its lock is let go: a reload can read the file in
    // between. The announcement is held back here and handed on at a point the test chooses.
    void appendRacingAReloadShownOnce()
    {
        QFETCH(bool, afterTheRead);
        TempHome home;
        History::record(1, 1, u"old"_s, std::nullopt);
        HistoryLog log;
        log.reload();
        QTRY_VERIFY(log.loaded());

        const History::Observer announce = History::observer();
        QVERIFY(announce);
        QList<HistoryEntry> held;
        History::setObserver([&held](const HistoryEntry &e) { held.append(e); });
        History::record(20, 1, u"raced"_s, std::nullopt);   // saved, not yet announced
        History::setObserver(announce);
        QCOMPARE(held.size(), 1);

        log.reload();
        if (afterTheRead)
            QTRY_VERIFY(log.loaded());
        announce(held.first());
        QTRY_VERIFY(log.loaded());
        QCoreApplication::processEvents();

        QStringList notes;
        for (const HistoryEntry &e : log.entries())
            notes << e.note;
        QCOMPARE(notes, (QStringList{u"raced"_s, u"old"_s}));
        QCOMPARE(log.totalFreed(), 21);
    }

    void outlivedByAppendingThreads()
    {
        // A worktree removal may still be appending while the window's history goes away.
        TempHome home;
        std::unique_ptr<QThread> worker(QThread::create([] {
            for (int i = 0; i < 50; ++i)
                History::record(1, 1, u"late"_s, std::nullopt);
        }));
        {
            HistoryLog log;
            worker->start();
            QTest::qWait(5);
        }
        QVERIFY(worker->wait(20000));
        QCoreApplication::processEvents();
        QCOMPARE(History::all().size(), 50);
    }

    void totalSaturates()
    {
        TempHome home;
        HistoryLog log;
        log.reload();
        QTRY_VERIFY(log.loaded());
        History::record(std::numeric_limits<qint64>::max() - 5, 1, u"huge"_s, std::nullopt);
        History::record(100, 1, u"more"_s, std::nullopt);
        QCOMPARE(log.totalFreed(), std::numeric_limits<qint64>::max());
    }
};

TIDRA_TEST_GUILESS_MAIN(HistoryLogTest)
#include "historylogtest.moc"
