#pragma once

#include <QString>

#include <functional>

/// Local notifications: the notification centre on macOS, the desktop's notification service
/// (freedesktop, over D-Bus) elsewhere. Both do nothing unless the program runs as an installed
/// application.
namespace Notifier {
/// Posts one notification at once, each with its own identity.
void send(const QString &title, const QString &body);
/// Asks for permission to notify; `completion` receives the answer later on the GUI thread, or
/// false at once outside an application bundle. On Linux the answer is whether the desktop's
/// notification service answers on the session bus.
void requestAuth(std::function<void(bool granted)> completion);
/// Whether the program runs from an application bundle (the only case in which it notifies).
bool inAppBundle();
/// Replaces the bundle test (tests); an empty function puts the real one back.
void setBundleTest(std::function<bool()> test);
/// Whether "open it as an .app" is advice a user can follow: only macOS installs apps that way.
#ifdef Q_OS_MACOS
inline constexpr bool bundleAdviceApplies = true;
#else
inline constexpr bool bundleAdviceApplies = false;
#endif
}
