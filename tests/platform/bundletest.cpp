#include "TempHome.h"
#include "TestMain.h"

#include "platform/Bundle.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class BundleTest : public QObject
{
    Q_OBJECT
private slots:
    void identifier_data();
    void identifier();
};

void BundleTest::identifier_data()
{
    QTest::addColumn<QString>("plist");   // "fifo": a named pipe in its place
    QTest::addColumn<QString>("id");      // empty: none
    const QString plist = u"<?xml version=\"1.0\"?><plist><dict><key>CFBundleName</key><string>Tidra</string>"
                          u"<key>CFBundleIdentifier</key><string>my.tidra</string></dict></plist>"_s;
    QTest::newRow("real") << plist << u"my.tidra"_s;
    QTest::newRow("past the size bound") << plist + QString(Bundle::plistLimit, u' ') << QString();
    QTest::newRow("named pipe") << u"fifo"_s << QString();
}

// A bundle may come from an update package: its Info.plist is read within bounds, and a named
// pipe in its place (which no writer will ever fill) is not waited on.
void BundleTest::identifier()
{
    QFETCH(QString, plist);
    QFETCH(QString, id);
    TempHome home({u"T.app/Contents/"_s});
    if (plist == u"fifo"_s)
        QCOMPARE(runTool(u"/usr/bin/mkfifo"_s, {home(u"T.app/Contents/Info.plist"_s)}), 0);
    else
        home.write(u"T.app/Contents/Info.plist"_s, plist.toUtf8());
    QCOMPARE(Bundle::identifier(home(u"T.app"_s)).value_or(QString()), id);
}

TIDRA_TEST_GUILESS_MAIN(BundleTest)
#include "bundletest.moc"
