#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

/// A session bus of the program's own: a dbus-daemon with no service folders, so nothing on the
/// machine can be started through it, made the program's session bus (DBUS_SESSION_BUS_ADDRESS).
/// Qt fixes the session bus on first use, so it must start before anything asks for the bus
/// (in `initTestCase()`); it lives until the program ends.
class PrivateBus
{
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    /// Starts the daemon; false (with a warning) when dbus-daemon is missing or does not start.
    bool start();
    /// The bus's address, for connections of a fake service; empty when it did not start.
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};
