// The home-relative form of a path: "~" stands for the home folder only, never for the start of
// a longer folder name.
#include "TestMain.h"

#include "engine/Paths.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class PathsTest : public QObject
{
    Q_OBJECT
private slots:
    void tilde_data();
    void tilde();
};

// Each row sets HOME, then gives a path and its expected shown form; the two "longer name" rows
// check that /home/alex under home /home/al stays whole rather than becoming "~ex".
void PathsTest::tilde_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the home folder") << u"/home/al"_s << u"/home/al"_s << u"~"_s;
    QTest::newRow("inside") << u"/home/al"_s << u"/home/al/x/y"_s << u"~/x/y"_s;
    // A home given with a trailing slash still yields "~/x", not "~x" or the full path.
    QTest::newRow("home given with a trailing slash") << u"/home/al/"_s << u"/home/al/x"_s << u"~/x"_s;
    QTest::newRow("a longer name beside it") << u"/home/al"_s << u"/home/alex/x"_s << u"/home/alex/x"_s;
    QTest::newRow("the longer name itself") << u"/home/al"_s << u"/home/alex"_s << u"/home/alex"_s;
    QTest::newRow("elsewhere") << u"/home/al"_s << u"/opt/al"_s << u"/opt/al"_s;
    // A relative path is returned as given, even when it spells out the home's name.
    QTest::newRow("not a full path") << u"/home/al"_s << u"home/al/x"_s << u"home/al/x"_s;
}

void PathsTest::tilde()
{
    QFETCH(QString, home);
    QFETCH(QString, path);
    // HOME is put back right after the call and before QTEST, since a failed QTEST returns at once
    // and would otherwise leave the row's HOME for later rows.
    const QByteArray kept = qgetenv("HOME");
    qputenv("HOME", home.toUtf8());
    const QString shown = Paths::tilde(path);
    qputenv("HOME", kept);
    QTEST(shown, "shown");
}

TIDRA_TEST_GUILESS_MAIN(PathsTest)
#include "pathstest.moc"
