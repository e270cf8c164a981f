// The process entry: which mode the command line selects, run as the built program.
#include "HttpStub.h"
#include "TempHome.h"
#include "TestMain.h"

#include "app/Modes.h"
#include "app/Updater.h"
#include "engine/Prefs.h"

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each runner returns its own number, so the test can tell from the result alone which table row
// was picked.
int first(const QStringList &) { return 1; }
int second(const QStringList &) { return 2; }
int third(const QStringList &) { return 3; }

}

// Runs both in-process, against the mode table and option parsing, and as the built program found
// through the TIDRA_BINARY environment variable.
class EntryTest : public QObject
{
    Q_OBJECT
private slots:
    void pickFirstInTable_data();
    void pickFirstInTable();
    void langOption_data();
    void langOption();
    void commandLine_data();
    void commandLine();
    void selfCheckBeforeScan();
};

void EntryTest::pickFirstInTable_data()
{
    QTest::addColumn<QStringList>("args");
    // Zero means Modes::pick returned no mode, because the test maps a null result to 0.
    QTest::addColumn<int>("picked");   // 0: none
    // "--selftest" is last on the command line but first in the table, so its runner's 1 is
    // expected.
    QTest::newRow("table order, not argument order") << QStringList{u"tidra"_s, u"--scan"_s, u"--selftest"_s} << 1;
    QTest::newRow("middle") << QStringList{u"tidra"_s, u"--scan"_s, u"--check-update"_s} << 2;
    QTest::newRow("last") << QStringList{u"tidra"_s, u"--big"_s, u"--scan"_s} << 3;
    // Modes::pick matches only a whole, case-exact argument, so "--scan=1", "--selftest-x" and
    // "--SCAN" all miss and the result is 0.
    QTest::newRow("whole argument only") << QStringList{u"tidra"_s, u"--scan=1"_s, u"--selftest-x"_s, u"--SCAN"_s} << 0;
    QTest::newRow("nothing") << QStringList{u"tidra"_s} << 0;
}

void EntryTest::pickFirstInTable()
{
    QFETCH(QStringList, args);
    // Table order is selftest, check-update, scan, returning 1, 2 and 3; the picked row is the
    // first in this order whose flag appears in args.
    const Mode table[] = {{"--selftest", first}, {"--check-update", second}, {"--scan", third}};
    const Mode *mode = Modes::pick(table, args);
    // Runs the picked mode with the same args, or gives 0 when nothing was picked.
    QTEST(mode ? mode->run(args) : 0, "picked");
}

void EntryTest::langOption_data()
{
    QTest::addColumn<QStringList>("args");
    // An empty string stands for std::nullopt from Modes::langOption, through value_or.
    QTest::addColumn<QString>("code");   // empty: none
    QTest::newRow("en") << QStringList{u"tidra"_s, u"--scan"_s, u"--lang"_s, u"en"_s} << u"en"_s;
    QTest::newRow("ms") << QStringList{u"tidra"_s, u"--lang"_s, u"ms"_s} << u"ms"_s;
    // Only "en" and "ms" are accepted, so "de" gives no code.
    QTest::newRow("other language") << QStringList{u"tidra"_s, u"--lang"_s, u"de"_s} << QString();
    // "--lang" with no argument after it gives no code.
    QTest::newRow("trailing") << QStringList{u"tidra"_s, u"--lang"_s} << QString();
    // Only the first "--lang" is read. Its "EN" fails the case-exact match, and the valid "en"
    // after it is ignored.
    QTest::newRow("only the first counts") << QStringList{u"tidra"_s, u"--lang"_s, u"EN"_s, u"--lang"_s, u"en"_s} << QString();
}

void EntryTest::langOption()
{
    QFETCH(QStringList, args);
    QTEST(Modes::langOption(args).value_or(QString()), "code");
}

void EntryTest::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    // The stub serves this as the release's tag_name. The expected outputs show the leading "v"
    // dropped.
    QTest::addColumn<QByteArray>("tag");   // the latest release the stub serves
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("status");

    // Without a mode the window starts: tests/ui/launchtest.cpp runs those command lines.
    QTest::newRow("own version, newer out") << QStringList{u"--check-update"_s} << QByteArray("v1.4.2")
                                            << u"TERSEDIA 1.4.2 pakej=- https://example.test/r\n"_s << 0;
    // The expectations need v1.4.2 to count as newer than the program's own version, and v1.4.1
    // not to.
    QTest::newRow("own version, same out") << QStringList{u"--check-update"_s} << QByteArray("v1.4.1") << u"TERKINI\n"_s << 0;
    // A version given after "--check-update" replaces the program's own. Here 1.4.2 against a
    // served 1.4.2 reports up to date.
    QTest::newRow("given version") << QStringList{u"--check-update"_s, u"1.4.2"_s} << QByteArray("v1.4.2")
                                   << u"TERKINI\n"_s << 0;
    // The update check comes before the scan whatever the order, and takes the next argument as
    // its version whatever it is ("--scan" has the parts [0]).
    QTest::newRow("check before scan") << QStringList{u"--check-update"_s, u"--scan"_s} << QByteArray("v0.0.1")
                                       << u"TERSEDIA 0.0.1 pakej=- https://example.test/r\n"_s << 0;
    // "--check-update" is last here, so it falls back to the program's own version, which v1.0
    // does not pass. No scan output appears.
    QTest::newRow("scan given first") << QStringList{u"--scan"_s, u"--check-update"_s} << QByteArray("v1.0")
                                      << u"TERKINI\n"_s << 0;
}

void EntryTest::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, tag);
    TempHome home;
    HttpStub server;
    // Builds the JSON reply. The html_url appears verbatim at the end of the TERSEDIA line.
    server.body = R"({"tag_name": ")" + tag + R"(", "html_url": "https://example.test/r"})";
    // Written into the temporary home's settings file before the child starts, so the child sends
    // its release request to the stub.
    SettingsStore(home(u".config/Tidra/settings.json"_s)).setString(Prefs::updateAPIHost.key(), server.base());

    // The stub answers from this thread, so wait for the child in an event loop.
    QProcess tidra;
    // A local event loop lets the stub serve requests from this thread while the child runs. A
    // blocking waitForFinished would starve it.
    QEventLoop loop;
    connect(&tidra, &QProcess::finished, &loop, &QEventLoop::quit);
    // Caps the wait at 60 s. If the timer ends the loop, the NotRunning check below fails.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    tidra.start(qEnvironmentVariable("TIDRA_BINARY"), args);
    loop.exec();
    QCOMPARE(tidra.state(), QProcess::NotRunning);
    QCOMPARE(tidra.exitStatus(), QProcess::NormalExit);
    QTEST(QString::fromUtf8(tidra.readAllStandardOutput()), "output");
    QTEST(tidra.exitCode(), "status");
}

void EntryTest::selfCheckBeforeScan()
{
    // The table's order decides, not the command line's: the cleaner self-check runs, no scan.
    TempHome home;
    QProcess tidra;
    tidra.start(qEnvironmentVariable("TIDRA_BINARY"), {u"--scan"_s, u"--selftest"_s});
    // Blocking is fine here because no stub has to answer from this thread.
    QVERIFY(tidra.waitForFinished(120000));
    const QStringList lines = QString::fromUtf8(tidra.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Exactly eleven non-empty lines: ten PASS lines and then the summary.
    QCOMPARE(lines.size(), 11);
    for (const QString &line : lines.first(10))
        QVERIFY2(line.startsWith(u"PASS "_s), qPrintable(line));
    QCOMPARE(lines.last(), u"SEMUA LULUS"_s);
    QCOMPARE(tidra.exitCode(), 0);
    // The self-test must leave no "tidra-selftest-*" entries, hidden ones included, in the system
    // temp directory.
    QCOMPARE(QDir(QDir::tempPath()).entryList({u"tidra-selftest-*"_s}, QDir::AllEntries | QDir::Hidden), QStringList());
}

TIDRA_TEST_GUILESS_MAIN(EntryTest)
#include "entrytest.moc"
