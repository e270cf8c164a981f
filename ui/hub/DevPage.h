#pragma once

#include "ui/kit/Coalesced.h"

#include <QWidget>

class AppState;
class ClampedText;
class HubState;
class PillButton;
class QLabel;
class SectionHeader;
struct PageEnv;

/// The developer page: free and total disk space, a warning while free space is below the
/// user's threshold, Docker's status with a way to start it, and the running simulators and
/// emulators with a way to shut every simulator down. It keeps nothing of its own: the
/// application state and the hub's live status (every 8 seconds) fill it.
class DevPage final : public QWidget
{
    Q_OBJECT
public:
    explicit DevPage(const PageEnv &env, QWidget *parent = nullptr);

    /// Docker's state as the panel shows it.
    enum class DockerShown { Missing, Running, Stopped };
    DockerShown dockerShown() const;
    /// The low-disk panel's text as a Malay source; empty while free space is not low.
    QString lowDiskText() const;
    /// The AVD names line in full, before it is cut to two lines.
    QString avdNames() const;

    /// State to widgets; idempotent. Runs queued, once per burst of changes.
    void refresh();

signals:
    /// A refresh has been applied (tests and the screenshot tour wait on it).
    void refreshed();

private:
    QWidget *buildLowDisk();
    QWidget *buildDocker();
    QWidget *buildDevices();

    AppState &m_state;
    HubState &m_hub;
    Coalesced m_refresh;

    SectionHeader *m_header;
    QWidget *m_lowDisk;
    QLabel *m_lowDiskText;
    QWidget *m_dockerMissing;
    QWidget *m_dockerRunning;
    QWidget *m_dockerStopped;
    QLabel *m_containers;
    QLabel *m_booted;
    PillButton *m_shutdown;
    QLabel *m_emulators;
    ClampedText *m_avds;
};
