/*
 * Runs a private dbus-daemon from a config written into a temporary folder and exports its address
 * as the session bus; the destructor kills the daemon only if it still runs.
 */
#include "PrivateBus.h"

#include <QFile>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

PrivateBus::~PrivateBus()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.kill();
    // Waiting reaps the killed daemon so it leaves no zombie behind.
    m_daemon.waitForFinished();
}

bool PrivateBus::start()
{
    const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
    QFile config(m_dir.filePath(u"bus.conf"_s));
    if (daemon.isEmpty() || !m_dir.isValid() || !config.open(QIODevice::WriteOnly)) {
        qWarning("no private session bus (dbus-daemon missing?): the bus tests are skipped");
        return false;
    }
    // No service folders: nothing on this machine can be started by the bus behind our back.
    config.write("<busconfig><type>session</type><listen>unix:dir=" + QFile::encodeName(m_dir.path())
                 + "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
    config.close();
    // --print-address=1 makes the daemon write its address to standard output once it listens,
    // which the ready-read wait below relies on.
    m_daemon.start(daemon, {u"--nofork"_s, u"--print-address=1"_s, u"--config-file="_s + config.fileName()});
    if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10000)) {
        qWarning("the private session bus did not start: the bus tests are skipped");
        return false;
    }
    // Only the first line is read; exporting it sends later session-bus connections in this
    // process to this daemon.
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    return true;
}
