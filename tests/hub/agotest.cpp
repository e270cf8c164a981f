/*
 * Checks the relative-date text ago() builds from an optional date and a reference time, in
 * English and Malay. Each row picks a language and shifts a fixed noon UTC time by its offset,
 * then compares the text.
 */
#include "TempHome.h"
#include "TestMain.h"

#include "engine/Lang.h"
#include "hub/Ago.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class AgoTest : public QObject
{
    Q_OBJECT
private slots:
    // Sets the language back to Malay after every row, so a row that switches to English does not
    // leak into the next one.
    void cleanup() { Lang::shared().setCodeForRun(u"ms"_s); }
    void texts_data();
    void texts();
};

void AgoTest::texts_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("offset");   // seconds from now; INT_MIN: no date
    QTest::addColumn<QString>("text");
    QTest::newRow("no date") << u"ms"_s << INT_MIN << u"tarikh tak diketahui"_s;
    QTest::newRow("now") << u"en"_s << 0 << u"baru sebentar tadi"_s;
    QTest::newRow("59 s ago") << u"ms"_s << -59 << u"baru sebentar tadi"_s;
    QTest::newRow("30 s ahead") << u"ms"_s << 30 << u"baru sebentar tadi"_s;
    QTest::newRow("61 s ago, en") << u"en"_s << -61 << u"1 min ago"_s;
    QTest::newRow("3 hours ago, en") << u"en"_s << -3 * 3600 << u"3 hr ago"_s;
    QTest::newRow("2 days ago, en") << u"en"_s << -2 * 86400 << u"2 days ago"_s;
    QTest::newRow("2 days ago, ms") << u"ms"_s << -2 * 86400 << u"2 hari lalu"_s;
    QTest::newRow("3 hours ago, ms") << u"ms"_s << -3 * 3600 << u"3 jam lalu"_s;
    QTest::newRow("in 2 days, en") << u"en"_s << 2 * 86400 << u"in 2 days"_s;
}

void AgoTest::texts()
{
    QFETCH(QString, lang);
    QFETCH(int, offset);
    QFETCH(QString, text);
    Lang::shared().setCodeForRun(lang);
    // A fixed reference time keeps the results independent of the real clock.
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    // INT_MIN marks the no-date row, which passes nullopt. Any other offset shifts the fixed time:
    // -2 * 86400 is two days before noon, which gives "2 days ago" in English.
    const std::optional<QDateTime> date = offset == INT_MIN ? std::nullopt : std::optional<QDateTime>(now.addSecs(offset));
    QCOMPARE(ago(date, now), text);
}

TIDRA_TEST_GUILESS_MAIN(AgoTest)
#include "agotest.moc"
