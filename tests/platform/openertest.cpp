#include "TempHome.h"
#include "TestMain.h"

#include "platform/Opener.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class OpenerTest : public QObject
{
    Q_OBJECT
    QList<Opener::Launch> m_launched;
    QHash<QString, QString> m_installed;

private slots:
    void init()
    {
        m_launched.clear();
        m_installed.clear();
        Opener::setLauncher([this](const Opener::Launch &l) { m_launched.append(l); });
        Opener::setFinder([this](const QString &name) { return m_installed.value(name); });
    }

    void editorOrder_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("editor");
        QTest::newRow("code first") << QStringList{u"cursor"_s, u"code"_s} << u"/bin/code"_s;
        QTest::newRow("only cursor") << QStringList{u"cursor"_s} << u"/bin/cursor"_s;
        QTest::newRow("none") << QStringList{} << QString();
    }
    void editorOrder()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, editor);
        for (const QString &name : installed)
            m_installed.insert(name, u"/bin/"_s + name);
        QCOMPARE(Opener::editorURL().value_or(QString()), editor);
        Opener::openInEditor(u"/w/my tree"_s);
        if (editor.isEmpty()) {
            QVERIFY(m_launched.isEmpty());
        } else {
            QCOMPARE(m_launched.size(), 1);
            QCOMPARE(m_launched.first().program, editor);
            QCOMPARE(m_launched.first().args, QStringList{u"/w/my tree"_s});   // one argument, spaces and all
        }
    }

    void terminalAndAddresses()
    {
        QVERIFY(!Opener::terminalApp());
        QVERIFY(!Opener::terminal(u"/w/a"_s));
        QVERIFY(m_launched.isEmpty());   // no terminal installed: nothing happens
        m_installed.insert(u"x-terminal-emulator"_s, u"/usr/bin/x-terminal-emulator"_s);
        QCOMPARE(Opener::terminalApp(), u"/usr/bin/x-terminal-emulator"_s);
        QVERIFY(Opener::terminal(u"/w/a; rm -rf ~"_s));
        QCOMPARE(m_launched.size(), 1);
        QCOMPARE(m_launched.first().cwd, u"/w/a; rm -rf ~"_s);
        QVERIFY(m_launched.first().args.isEmpty());

        m_launched.clear();
        Opener::url(u"not a url"_s);
        Opener::url(u"https://github.com/a/b/actions"_s);
        QCOMPARE(m_launched.size(), 1);
        QCOMPARE(m_launched.first().args, QStringList{u"https://github.com/a/b/actions"_s});

        m_launched.clear();
        Opener::reveal(u"/w/a/file.txt"_s);
        QCOMPARE(m_launched.first().args, QStringList{u"file:///w/a"_s});
    }
};

TIDRA_TEST_GUILESS_MAIN(OpenerTest)
#include "openertest.moc"
