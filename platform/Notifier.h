#pragma once

#include <QString>

#include <functional>

/// Local notifications: the notification centre on macOS, the desktop's notification service
/// (freedesktop, over D-Bus) elsewhere. On macOS both do nothing unless the program runs as an
/// installed application.
namespace Notifier {
/// Posts one notification at once, each with its own identity.
void send(const QString &title, const QString &body);
/// Asks for permission to notify; `completion` receives the answer later on the GUI thread, or
/// false at once when the program may not notify (mayNotify). On Linux the answer is whether the
/// desktop's notification service answers on the session bus.
void requestAuth(std::function<void(bool granted)> completion);
/// Whether the program runs from an application bundle.
bool inAppBundle();
/// Replaces the bundle test (tests); an empty function puts the real one back.
void setBundleTest(std::function<bool()> test);
/// Whether notifications need the program to run from an application bundle: macOS's
/// notification centre takes them only from one; the desktop's notification service on Linux
/// takes them from any program.
#ifdef Q_OS_MACOS
inline constexpr bool needsBundle = true;
#else
inline constexpr bool needsBundle = false;
#endif
/// Whether the program may notify as it runs now: always on Linux, in a bundle on macOS.
bool mayNotify();
}
