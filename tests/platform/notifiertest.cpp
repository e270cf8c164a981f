/*
 * Tests Notifier against a private session bus, on which the test itself plays the desktop
 * notification service. initTestCase starts that bus once, before anything uses the bus. Each test
 * then swaps in its own bundle check with setBundleTest, asks for permission with requestAuth and
 * watches what reaches FakeNotifications. bundleTest checks the bundle rule against files in a
 * temporary home, and the other tests cover a program outside a bundle, no service at all, and
 * repeated notices. Tests that need the bus skip when its address is empty.
 */
#include "PrivateBus.h"
#include "TempHome.h"
#include "TestMain.h"

#include "platform/Bundle.h"
#include "platform/Notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

/// The desktop's notification service as the test's own private bus sees it.
class FakeNotifications final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // shown and replacing grow together, one entry per Notify call, so the same index in both
    // describes the same call.
    QList<QStringList> shown;   ///< app name, summary, body of each Notify call
    QList<uint> replacing;

signals:
    void notified();

public slots:
    uint Notify(const QString &app, uint replacesId, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int)
    {
        shown.append({app, summary, body});
        replacing.append(replacesId);
        emit notified();
        // The returned id is the running call count: 1 for the first notice, 2 for the second.
        return uint(shown.size());
    }
    // Advertises support for the body text only.
    QStringList GetCapabilities() { return {u"body"_s}; }
};

class NotifierTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void bundleTest_data();
    void bundleTest();
    void outsideBundle();
    void noServiceMeansNo();
    void postsEachNotice();

private:
    PrivateBus m_bus;
};

// The session bus is fixed on first use, so the private bus must be in place before any test.
void NotifierTest::initTestCase()
{
    m_bus.start();
}

void NotifierTest::bundleTest_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("inBundle");
    // Only this row's program sits in a bundle whose Info.plist carries an identifier. bundleTest
    // writes both plists whatever the row.
    QTest::newRow("bundle with identity") << QStringList{u"A/Tidra.app/Contents/MacOS/"_s}
                                          << u"A/Tidra.app/Contents/MacOS/tidra"_s << true;
    QTest::newRow("plain folder") << QStringList{u"bin/"_s} << u"bin/tidra"_s << false;
    // A/Tidra/Contents/Info.plist does have an identifier, so the missing .app suffix alone
    // decides this row.
    QTest::newRow("not ending in .app") << QStringList{u"A/Tidra/Contents/MacOS/"_s}
                                        << u"A/Tidra/Contents/MacOS/tidra"_s << false;
    // No Info.plist is ever written under Other.app, so there is no identifier to find.
    QTest::newRow("no identity") << QStringList{u"A/Other.app/Contents/MacOS/"_s}
                                 << u"A/Other.app/Contents/MacOS/tidra"_s << false;
}

void NotifierTest::bundleTest()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, program);
    TempHome home(tree);
    home.write(u"A/Tidra.app/Contents/Info.plist"_s,
               "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleName</key><string>Tidra</string>"
               "<key>CFBundleIdentifier</key><string>app.tidra</string></dict></plist>");
    // This plist is for the row whose folder lacks the .app suffix.
    home.write(u"A/Tidra/Contents/Info.plist"_s, "<plist><dict><key>CFBundleIdentifier</key><string>x</string></dict></plist>");
    Bundle::setExecutable(home(program));
    QTEST(Notifier::inAppBundle(), "inBundle");
}

// Outside an application bundle a Mac neither asks nor posts; the desktop's service on Linux takes
// notices from any program, so a copy built from source notifies too.
void NotifierTest::outsideBundle()
{
    FakeNotifications fake;
    // The fake service gets its own named connection, separate from the test's session bus
    // connection.
    QDBusConnection owner = QDBusConnection::connectToBus(m_bus.address(), u"fake-service"_s);
    // On macOS the test goes on without a bus. On Linux it skips further down when the connection
    // failed.
    if (owner.isConnected()) {
        owner.registerObject(u"/org/freedesktop/Notifications"_s, &fake, QDBusConnection::ExportAllSlots);
        QVERIFY(owner.registerService(u"org.freedesktop.Notifications"_s));
    }
    Notifier::setBundleTest([] { return false; });
    std::optional<bool> answer;
    Notifier::requestAuth([&answer](bool granted) { answer = granted; });
    QSignalSpy notified(&fake, &FakeNotifications::notified);
    Notifier::send(u"Ruang cakera rendah"_s, u"body"_s);
#ifdef Q_OS_MACOS
    // The refusal arrives before the call returns, even with the service there to ask.
    QCOMPARE(answer, std::optional(false));
    // Waits 300 ms and expects no Notify call at all.
    QVERIFY(!notified.wait(300));
    QVERIFY(fake.shown.isEmpty());
#else
    if (!owner.isConnected())
        QSKIP("no private session bus");
    // On Linux permission is granted and the notice is shown exactly once.
    QTRY_COMPARE(answer, std::optional(true));
    QTRY_COMPARE(fake.shown.size(), 1);
#endif
    owner.unregisterService(u"org.freedesktop.Notifications"_s);
    QDBusConnection::disconnectFromBus(u"fake-service"_s);
}

void NotifierTest::noServiceMeansNo()
{
    if (m_bus.address().isEmpty())
        QSKIP("no private session bus");
    Notifier::setBundleTest([] { return true; });
    // Waits until no fake service left over from an earlier test is registered, so the refusal can
    // only come from the missing service.
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(u"org.freedesktop.Notifications"_s));
    std::optional<bool> answer;
    Notifier::requestAuth([&answer](bool granted) { answer = granted; });
    QTRY_COMPARE(answer, std::optional(false));
}

void NotifierTest::postsEachNotice()
{
    if (m_bus.address().isEmpty())
        QSKIP("no private session bus");
    FakeNotifications fake;
    QDBusConnection owner = QDBusConnection::connectToBus(m_bus.address(), u"fake-service"_s);
    QVERIFY(owner.registerObject(u"/org/freedesktop/Notifications"_s, &fake, QDBusConnection::ExportAllSlots));
    QVERIFY(owner.registerService(u"org.freedesktop.Notifications"_s));
    Notifier::setBundleTest([] { return true; });

    std::optional<bool> answer;
    Notifier::requestAuth([&answer](bool granted) { answer = granted; });
    QVERIFY(!answer);   // the service's answer comes later, on this thread
    // The answer comes back true once the fake service is reachable.
    QTRY_COMPARE(answer, std::optional(true));

    Notifier::send(u"Ruang cakera rendah"_s, u"Tinggal 12 GB"_s);
    Notifier::send(u"Ruang cakera rendah"_s, u"Tinggal 12 GB"_s);
    QTRY_COMPARE(fake.shown.size(), 2);
    // The app name sent is Tidra, and the summary and body arrive unchanged.
    QCOMPARE(fake.shown.at(0), (QStringList{u"Tidra"_s, u"Ruang cakera rendah"_s, u"Tinggal 12 GB"_s}));
    QCOMPARE(fake.replacing, (QList<uint>{0, 0}));   // two notices, neither replacing the other

    // Unregistering and disconnecting leave the service name free for later tests.
    owner.unregisterService(u"org.freedesktop.Notifications"_s);
    QDBusConnection::disconnectFromBus(u"fake-service"_s);
}

TIDRA_TEST_GUILESS_MAIN(NotifierTest)
#include "notifiertest.moc"
