#include "platform/Notifier.h"

#include "platform/Bundle.h"

#include <QCoreApplication>

#ifdef Q_OS_MACOS
#include <QProcess>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>
#endif

using namespace Qt::Literals::StringLiterals;

namespace Notifier {

namespace {

std::function<bool()> s_bundleTest;

/// Hands `granted` to `completion` later on the GUI thread.
void answerLater(const std::function<void(bool)> &completion, bool granted)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [completion, granted] { completion(granted); }, Qt::QueuedConnection);
    else
        completion(granted);
}

#ifndef Q_OS_MACOS
const QString s_service = u"org.freedesktop.Notifications"_s;
const QString s_path = u"/org/freedesktop/Notifications"_s;

QDBusMessage serviceCall(const QString &method)
{
    return QDBusMessage::createMethodCall(s_service, s_path, s_service, method);
}
#endif

}

bool inAppBundle()
{
    if (s_bundleTest)
        return s_bundleTest();
    const std::optional<QString> bundle = Bundle::running();
    return bundle && Bundle::identifier(*bundle).has_value();
}

bool mayNotify()
{
    return !needsBundle || inAppBundle();
}

void setBundleTest(std::function<bool()> test)
{
    s_bundleTest = std::move(test);
}

#ifdef Q_OS_MACOS

// The notification centre through AppleScript: the texts travel as arguments of a fixed script.
void send(const QString &title, const QString &body)
{
    if (!mayNotify())
        return;
    QProcess::startDetached(u"/usr/bin/osascript"_s,
                            {u"-e"_s, u"on run argv"_s, u"-e"_s,
                             u"display notification (item 2 of argv) with title (item 1 of argv) sound name \"default\""_s,
                             u"-e"_s, u"end run"_s, title, body});
}

// The system asks the user the first time a notification arrives; there is nothing to ask first.
void requestAuth(std::function<void(bool)> completion)
{
    if (!completion)
        completion = [](bool) {};
    if (!mayNotify()) {
        completion(false);
        return;
    }
    answerLater(completion, true);
}

#else

void send(const QString &title, const QString &body)
{
    if (!mayNotify())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Replacing id 0 makes every call a separate notification; the reply (its id) is not needed.
    QDBusMessage call = serviceCall(u"Notify"_s);
    call << u"Tidra"_s << uint(0) << QString() << title << body << QStringList()
         << QVariantMap{{u"sound-name"_s, u"message-new-instant"_s}} << int(-1);
    bus.send(call);
}

// The desktop's notification service has no permission to ask for: reaching it is the answer.
void requestAuth(std::function<void(bool)> completion)
{
    if (!completion)
        completion = [](bool) {};
    if (!mayNotify()) {
        completion(false);
        return;
    }
    QCoreApplication *app = QCoreApplication::instance();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!app || !bus.isConnected()) {
        answerLater(completion, false);
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(serviceCall(u"GetCapabilities"_s), 5000), app);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, app, [completion, watcher] {
        watcher->deleteLater();
        completion(!watcher->isError());
    });
}

#endif

}
