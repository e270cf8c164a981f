/*
 * Checks the login item against a temporary home: where its entry file lives, how the program path
 * is quoted into the Exec line, which entries count as switched off, where the config folder comes
 * from, and that a failed write is reported. Each test points Bundle at a program path first,
 * since the Exec line is built from it, then drives LoginItem::set and reads the file back. set
 * returns std::nullopt on success and an error text otherwise.
 */
#include "TempHome.h"
#include "TestMain.h"

#include "platform/Bundle.h"
#include "platform/LoginItem.h"

#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class LoginItemTest : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip();
    void execQuoting_data();
    void execQuoting();
    void switchedOffEntry_data();
    void switchedOffEntry();
    void configFolder();
    void unwritableFolder();
};

namespace {
// Returns an empty array when the file can't be opened, so the checks see a missing entry the same
// as an empty one.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}

void LoginItemTest::roundTrip()
{
    TempHome home;
    Bundle::setExecutable(home(u"Apps/Tidra.app/Contents/MacOS/tidra"_s));
    const QString entry = home(u".config/autostart/tidra.desktop"_s);
    QCOMPARE(LoginItem::file(), entry);
    QVERIFY(!LoginItem::enabled());
    // set(false) must succeed even when there is no entry file yet.
    QCOMPARE(LoginItem::set(false), std::nullopt);   // nothing to remove is fine

    QCOMPARE(LoginItem::set(true), std::nullopt);
    QVERIFY(LoginItem::enabled());
    const QByteArray text = read(entry);
    // QVERIFY2 prints the whole file text if the header check fails.
    QVERIFY2(text.startsWith("[Desktop Entry]\n"), text.constData());
    QVERIFY(text.contains("\nType=Application\n"));
    // The executable path sits in double quotes on its own Exec line.
    QVERIFY(text.contains(QByteArray("\nExec=\"" + home(u"Apps/Tidra.app/Contents/MacOS/tidra"_s).toUtf8() + "\"\n")));

    QCOMPARE(LoginItem::set(true), std::nullopt);    // again: same file, no error
    QCOMPARE(LoginItem::set(false), std::nullopt);
    QVERIFY(!QFile::exists(entry));
    QVERIFY(!LoginItem::enabled());
}

void LoginItemTest::execQuoting_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("exec");
    QTest::newRow("space") << u"/opt/my apps/tidra"_s << QByteArray(R"("/opt/my apps/tidra")");
    // Each quote, backquote and dollar sign gets two backslashes in front of it in the file.
    QTest::newRow("shell characters") << u"/opt/a\"b`c$d/tidra"_s << QByteArray(R"("/opt/a\\"b\\`c\\$d/tidra")");
    // A backslash is escaped once for the argument and once more for the value: four in the file.
    QTest::newRow("backslash") << u"/opt/a\\b/tidra"_s << QByteArray(R"("/opt/a\\\\b/tidra")");
    // A percent sign is doubled so that it is not read as a field code such as %u.
    QTest::newRow("field code sign") << u"/opt/100%u/tidra"_s << QByteArray(R"("/opt/100%%u/tidra")");
    // A line feed is written as a backslash followed by n, so the Exec value stays on one line.
    QTest::newRow("line feed") << u"/opt/a\nb/tidra"_s << QByteArray(R"("/opt/a\nb/tidra")");
    // A single quote and a semicolon pass through unchanged inside the double quotes.
    QTest::newRow("quotes and semicolon") << u"/opt/it's;here/tidra"_s << QByteArray(R"("/opt/it's;here/tidra")");
}

void LoginItemTest::execQuoting()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, exec);
    TempHome home;
    Bundle::setExecutable(program);
    QCOMPARE(LoginItem::set(true), std::nullopt);
    const QList<QByteArray> lines = read(LoginItem::file()).split('\n');
    // Only the first line that starts with "Exec=" is checked, and mid(5) drops that
    // five-character key.
    const auto line = std::find_if(lines.begin(), lines.end(), [](const QByteArray &l) { return l.startsWith("Exec="); });
    QVERIFY(line != lines.end());
    QCOMPARE(line->mid(5), exec);
}

void LoginItemTest::switchedOffEntry_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("plain") << QByteArray("[Desktop Entry]\nExec=tidra\n") << true;
    // Spaces around the equals sign still count, so "Hidden = true" switches the entry off.
    QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nExec=tidra\nHidden = true\n") << false;
    QTest::newRow("GNOME flag off") << QByteArray("[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n") << false;
    // Hidden=true under a group other than [Desktop Entry] is ignored, so the entry stays enabled.
    QTest::newRow("flag in another group") << QByteArray("[Desktop Entry]\nExec=t\n[Desktop Action x]\nHidden=true\n") << true;
}

void LoginItemTest::switchedOffEntry()
{
    QFETCH(QByteArray, text);
    TempHome home;
    home.write(u".config/autostart/tidra.desktop"_s, text);
    QTEST(LoginItem::enabled(), "enabled");
}

void LoginItemTest::configFolder()
{
    TempHome home;
    qputenv("XDG_CONFIG_HOME", home(u"elsewhere"_s).toUtf8());
    QCOMPARE(LoginItem::file(), home(u"elsewhere/autostart/tidra.desktop"_s));
    // A relative value is not used, and the file falls back to .config under the home folder.
    qputenv("XDG_CONFIG_HOME", "relative/config");   // ignored, as the base-folder rules say
    QCOMPARE(LoginItem::file(), home(u".config/autostart/tidra.desktop"_s));
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(LoginItem::file(), home(u".config/autostart/tidra.desktop"_s));
}

void LoginItemTest::unwritableFolder()
{
    // A file where the autostart folder belongs: the error comes back and nothing is enabled.
    TempHome home({u".config/autostart"_s});
    const std::optional<QString> error = LoginItem::set(true);
    QVERIFY(error.has_value());
    QVERIFY(!error->isEmpty());
    QVERIFY(!LoginItem::enabled());
}

TIDRA_TEST_GUILESS_MAIN(LoginItemTest)
#include "loginitemtest.moc"
