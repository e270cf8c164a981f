/*
 * Tests Opener with its two ways out replaced. init installs a launcher that records each Launch
 * and returns m_launches, and a finder that looks program names up in m_installed. No real program
 * starts through the launcher, and only names the test inserts count as installed. The cases cover
 * which editor and terminal get picked, how failures are reported, starting Docker Desktop through
 * a fake tool script that logs its arguments, and revealing a file through a fake file manager on
 * a private session bus, with opening its folder as the fallback. init resets all three members
 * before every test.
 */
#include "PrivateBus.h"
#include "TempHome.h"
#include "TestMain.h"

#include "engine/Shell.h"
#include "platform/Opener.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

/// The desktop's file manager as the test's own private bus sees it.
class FakeFileManager final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // shown and startupIds grow together, one entry per ShowItems call.
    QList<QStringList> shown;   ///< the URIs of each ShowItems call
    QStringList startupIds;
    bool refuse = false;        ///< answer with an error, as a file manager that cannot show them

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        shown.append(uris);
        startupIds.append(startupId);
        // The call is recorded before the error reply is sent, so a refused request still shows up
        // in shown.
        if (refuse)
            sendErrorReply(QDBusError::Failed, u"cannot show these"_s);
    }
};

class OpenerTest : public QObject
{
    Q_OBJECT
    QList<Opener::Launch> m_launched;
    // Maps a program name to its path. A name not in the map makes the finder return an empty
    // string.
    QHash<QString, QString> m_installed;
    // The launcher returns this for every launch, so setting it to false makes every start fail.
    bool m_launches = true;   // what the launcher answers
    PrivateBus m_bus;

private slots:
    // The session bus is fixed on first use, so the private bus must be in place before any test.
    void initTestCase() { m_bus.start(); }

    void init()
    {
        m_launched.clear();
        m_installed.clear();
        m_launches = true;
        // Both lambdas capture this. init runs before each test and installs them again over the
        // previous ones.
        Opener::setLauncher([this](const Opener::Launch &l) { m_launched.append(l); return m_launches; });
        Opener::setFinder([this](const QString &name) { return m_installed.value(name); });
    }

    void editorOrder_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("editor");
        // With both installed, code is picked over cursor.
        QTest::newRow("code first") << QStringList{u"cursor"_s, u"code"_s} << u"/bin/code"_s;
        QTest::newRow("only cursor") << QStringList{u"cursor"_s} << u"/bin/cursor"_s;
        // With no editor, editorURL is empty and openInEditor launches nothing.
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

    void terminalLookup_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("terminalVar");   // $TERMINAL; "-" leaves it unset
        QTest::addColumn<QString>("found");
        // x-terminal-emulator is picked before $TERMINAL, even when the variable names an
        // installed program.
        QTest::newRow("the alternative first") << QStringList{u"x-terminal-emulator"_s, u"kitty"_s} << u"kitty"_s
                                               << u"/bin/x-terminal-emulator"_s;
        QTest::newRow("then $TERMINAL") << QStringList{u"kitty"_s} << u"kitty"_s << u"/bin/kitty"_s;
        // A $TERMINAL that the finder doesn't know gives no terminal, even with xterm installed.
        QTest::newRow("$TERMINAL not installed") << QStringList{u"xterm"_s} << u"kitty"_s << QString();
        QTest::newRow("neither") << QStringList{} << u"-"_s << QString();
        // A command line in the variable is one odd program name, never run through a shell.
        QTest::newRow("$TERMINAL as a command line") << QStringList{u"kitty"_s} << u"kitty; touch /tmp/x"_s << QString();
    }
    void terminalLookup()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, terminalVar);
        QFETCH(QString, found);
        for (const QString &name : installed)
            m_installed.insert(name, u"/bin/"_s + name);
        // TERMINAL is restored right after the two calls, before any check can fail and leave it
        // changed for later tests.
        const QByteArray saved = qgetenv("TERMINAL");
        if (terminalVar == u"-"_s)
            qunsetenv("TERMINAL");
        else
            qputenv("TERMINAL", terminalVar.toUtf8());
        const std::optional<QString> app = Opener::terminalApp();
        // terminal reports whether a launch happened, and that must match whether a terminal was
        // found.
        const bool opened = Opener::terminal(u"/w/a"_s);
        qputenv("TERMINAL", saved);
        QCOMPARE(app.value_or(QString()), found);
        QCOMPARE(opened, !found.isEmpty());
        QCOMPARE(m_launched.size(), found.isEmpty() ? 0 : 1);
        if (!found.isEmpty()) {
            QCOMPARE(m_launched.first().program, found);
            // The folder is given as the working directory, not as an argument.
            QCOMPARE(m_launched.first().cwd, u"/w/a"_s);
        }
    }

    void openingReportsFailure()
    {
        m_installed.insert(u"code"_s, u"/bin/code"_s);
        // A string that isn't a URL is refused without reaching the launcher.
        QVERIFY(!Opener::url(u"not a url"_s));
        QVERIFY(Opener::url(u"https://github.com/a/b/actions"_s));
        QVERIFY(Opener::openInEditor(u"/w/a"_s));
        m_launches = false;   // the desktop could not start them
        QVERIFY(!Opener::url(u"https://github.com/a/b/actions"_s));
        QVERIFY(!Opener::openInEditor(u"/w/a"_s));
        m_installed.clear();
        // With the map empty no editor is found, so openInEditor fails without launching.
        QVERIFY(!Opener::openInEditor(u"/w/a"_s));   // no editor at all
    }

    void dockerDesktop_data()
    {
        QTest::addColumn<QString>("exit");   // how the fake tool ends; "-" when it is missing
        QTest::addColumn<bool>("failed");
        QTest::newRow("started") << u"exit 0"_s << false;
        // A non-zero exit with systemctl's missing-unit message must reach the failure callback.
        QTest::newRow("no such service") << u"echo 'Unit docker-desktop.service not found.' >&2; exit 5"_s << true;
        QTest::newRow("tool missing") << u"-"_s << true;
    }
    void dockerDesktop()
    {
        QFETCH(QString, exit);
        QFETCH(bool, failed);
        TempHome home;
        // The fake tool writes its space-joined arguments to this log, so the test can see how it
        // was called.
        const QString log = home.path() + u"/args.log"_s;
        // The first line logs "$*", and the second ends the script the way the row says.
        const QByteArray script = "echo \"$*\" > '" + log.toUtf8() + "'\n" + exit.toUtf8() + '\n';
#ifdef Q_OS_MACOS
        const QString args = u"/Applications/Docker.app"_s;
        if (exit == u"-"_s)
            Shell::setOverride(u"/usr/bin/open"_s, home.path() + u"/no-such-tool"_s);
        else
            fakeTool(home.path() + u"/fake"_s, u"/usr/bin/open"_s, script);
#else
        // systemctl is wherever the desktop finds it (a NixOS profile, say), never taken as
        // /usr/bin/systemctl, which runs nothing here.
        const QString args = u"--user start docker-desktop"_s;
        // The usual path is pointed at a program that doesn't exist, so only the copy the finder
        // returns can run.
        Shell::setOverride(u"/usr/bin/systemctl"_s, home.path() + u"/no-such-tool"_s);
        if (exit != u"-"_s) {
            QFile f(home.path() + u"/profile/bin/systemctl"_s);
            QVERIFY(QDir().mkpath(home.path() + u"/profile/bin"_s));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n" + script);
            f.close();
            QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
            // Registering the script with the finder is how Opener comes to run it.
            m_installed.insert(u"systemctl"_s, f.fileName());
        }
#endif
        int failures = 0;
        // The callback counts failure reports and must not run when the start works.
        Opener::dockerDesktop([&failures] { ++failures; });
        if (failed) {
            QTRY_COMPARE(failures, 1);
        } else {
            // Success shows up as the log file appearing, since the callback only counts failures.
            QTRY_VERIFY(QFileInfo::exists(log));
            QTest::qWait(200);   // room for a wrong report
            QCOMPARE(failures, 0);
        }
        if (exit != u"-"_s) {
            QFile f(log);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The logged arguments must match exactly, e.g. "--user start docker-desktop" on
            // Linux.
            QCOMPARE(QString::fromUtf8(f.readAll()).trimmed(), args);
        }
        // The tool is run without going through the launcher, so the launcher has recorded
        // nothing.
        QVERIFY(m_launched.isEmpty());   // nothing else was started
    }

    void terminalAndAddresses()
    {
        QVERIFY(!Opener::terminalApp());
        QVERIFY(!Opener::terminal(u"/w/a"_s));
        QVERIFY(m_launched.isEmpty());   // no terminal installed: nothing happens
        m_installed.insert(u"x-terminal-emulator"_s, u"/usr/bin/x-terminal-emulator"_s);
        QCOMPARE(Opener::terminalApp(), u"/usr/bin/x-terminal-emulator"_s);
        // The folder with shell characters is passed only as the working directory, with no
        // arguments.
        QVERIFY(Opener::terminal(u"/w/a; rm -rf ~"_s));
        QCOMPARE(m_launched.size(), 1);
        QCOMPARE(m_launched.first().cwd, u"/w/a; rm -rf ~"_s);
        QVERIFY(m_launched.first().args.isEmpty());

        m_launched.clear();
        // The invalid address launches nothing, so only the second call is recorded.
        Opener::url(u"not a url"_s);
        Opener::url(u"https://github.com/a/b/actions"_s);
        QCOMPARE(m_launched.size(), 1);
        // The address is passed as the single argument.
        QCOMPARE(m_launched.first().args, QStringList{u"https://github.com/a/b/actions"_s});
    }

    void reveal_data()
    {
        QTest::addColumn<QString>("fileManager");   // "selects", "refuses" or "" for none on the bus
        QTest::addColumn<bool>("opens");            // whether opening the folder works
        QTest::addColumn<bool>("folderOpened");
        QTest::addColumn<bool>("failed");
        QTest::newRow("file manager selects it") << u"selects"_s << true << false << false;
        QTest::newRow("no file manager: the folder opens") << QString() << true << true << false;
        // A refusing file manager still receives the request, and the folder is opened afterwards.
        QTest::newRow("file manager refuses: the folder opens") << u"refuses"_s << true << true << false;
        // When the launcher fails as well, the failure callback runs exactly once.
        QTest::newRow("nothing opens") << QString() << false << true << true;
        QTest::newRow("refused and nothing opens") << u"refuses"_s << false << true << true;
    }

    void reveal()
    {
        if (m_bus.address().isEmpty())
            QSKIP("no private session bus");
        QFETCH(QString, fileManager);
        QFETCH(bool, opens);
        QFETCH(bool, folderOpened);
        QFETCH(bool, failed);
        FakeFileManager fake;
        fake.refuse = fileManager == u"refuses"_s;
        const QString service = u"org.freedesktop.FileManager1"_s;
        QDBusConnection owner = QDBusConnection::connectToBus(m_bus.address(), u"fake-file-manager"_s);
        if (!fileManager.isEmpty()) {
            QVERIFY(owner.registerObject(u"/org/freedesktop/FileManager1"_s, &fake, QDBusConnection::ExportAllSlots));
            QVERIFY(owner.registerService(service));
        }
        // Waits until the bus reports the service present or gone, as the row wants, before Opener
        // looks for it.
        QTRY_COMPARE(QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value(), !fileManager.isEmpty());
        m_launches = opens;

        int failures = 0;
        // The space and accented letters in the path test the encoding of both the file URI and
        // the folder launch.
        Opener::reveal(u"/w/my tree/ré sumé.txt"_s, [&failures] { ++failures; });
        // Done once the file manager answered, or the folder was asked for.
        QTRY_VERIFY(!fake.shown.isEmpty() || !m_launched.isEmpty());
        QTest::qWait(100);   // room for a second, wrong request

        if (!fileManager.isEmpty()) {
            // The item itself, as a fully encoded file URI, and no startup notification id.
            QCOMPARE(fake.shown, QList<QStringList>{{u"file:///w/my%20tree/r%C3%A9%20sum%C3%A9.txt"_s}});
            QCOMPARE(fake.startupIds, QStringList{QString()});
        }
        QCOMPARE(m_launched.size(), folderOpened ? 1 : 0);
        if (folderOpened) {
            // The folder is opened through the launcher under the program name "url", as a file
            // URL with its space left as it is.
            QCOMPARE(m_launched.first().program, u"url"_s);
            QCOMPARE(m_launched.first().args, QStringList{u"file:///w/my tree"_s});
        }
        // There is exactly one failure when neither the file manager nor opening the folder
        // worked.
        QCOMPARE(failures, failed ? 1 : 0);

        owner.unregisterObject(u"/org/freedesktop/FileManager1"_s);
        owner.unregisterService(service);
        // Frees the service name and the connection name so the next row can register them again.
        QDBusConnection::disconnectFromBus(u"fake-file-manager"_s);
    }
};

TIDRA_TEST_GUILESS_MAIN(OpenerTest)
#include "openertest.moc"
