#pragma once

#include "app/Updater.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <optional>

class AppState;
class QTimer;

/// Watches over the running application: every 900 seconds it re-reads the disk figures, warns
/// once a day when free space is low and starts the user's scheduled background scan; when it
/// starts it also checks for a newer release once a day. Lives beside the application state on
/// the GUI thread; the release check runs on a thread of its own.
class Monitor final : public QObject
{
    Q_OBJECT
public:
    using NoticeSender = std::function<void(const QString &title, const QString &body)>;
    using ReleaseCheck = std::function<UpdateResult()>;
    /// What the monitor reaches outside the process. Left empty: the desktop's notifications and
    /// the code host's release feed.
    struct Services {
        NoticeSender notify;
        ReleaseCheck checkRelease;
    };

    explicit Monitor(AppState &state, Services services = {}, QObject *parent = nullptr);
    ~Monitor() override;

    /// The newer release found by the latest update check.
    const std::optional<UpdateInfo> &update() const { return m_update; }

    /// Starts the timer once, runs one tick and the update check when due; later calls do nothing.
    void start();
    bool running() const { return m_timer != nullptr; }
    /// One monitoring step: disk figures, the low-space notice, the scheduled scan.
    void tick();
    /// An update check, when the last one is a day old or more and checks are on.
    void checkUpdatesIfDue();
    /// Checks for a newer release in the background; `completion` gets the result on this thread.
    void checkUpdates(std::function<void(const UpdateResult &)> completion = {});

signals:
    void updateChanged();

private:
    void notify(QString title, QString body) const;

    AppState &m_state;
    Services m_services;
    QTimer *m_timer = nullptr;
    std::optional<UpdateInfo> m_update;
    QThreadPool m_pool;
};
