#pragma once

#include "hub/HubRecords.h"

#include <QHash>
#include <QSet>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <optional>

/// The developer hub's observable state: worktrees with sizes, app projects with CI runs, live
/// Docker, simulator and emulator status, and the release checklists. One instance, GUI thread
/// only; discovery, measurement and removal run on pool threads and publish back here.
class HubState final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loadingWT READ loadingWT NOTIFY loadingChanged)
    Q_PROPERTY(bool loadingApps READ loadingApps NOTIFY loadingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    /// Shows the last known hub and the stored checklists at once and starts the 8-second
    /// live-status timer (`liveInterval` 0 starts none: tests).
    explicit HubState(QObject *parent = nullptr, int liveIntervalMs = 8000);
    ~HubState() override;

    const QList<WorktreeInfo> &worktrees() const { return m_worktrees; }
    bool loadingWT() const { return m_loadingWT; }
    const QList<BuildApp> &apps() const { return m_apps; }
    bool loadingApps() const { return m_loadingApps; }
    DockerInfo docker() const { return m_docker; }
    qint64 bootedSims() const { return m_bootedSims; }
    const QStringList &avds() const { return m_avds; }
    qint64 emulators() const { return m_emulators; }
    /// Outcome of the last worktree removal, a Malay source text: how many went, then up to three
    /// lines of those refused or already gone.
    std::optional<QString> message() const { return m_message; }
    bool busy() const { return m_busy; }
    const QHash<QString, QList<bool>> &checklists() const { return m_checklists; }

    /// Worktrees that are invalid, hold uncommitted files or unpushed commits.
    int attentionCount() const;
    /// Valid, clean, fully pushed, merged, not locked by git and not excluded: safe to remove in bulk.
    QList<WorktreeInfo> safeWorktrees() const;

    void loadWorktrees();
    void loadApps();
    void refreshLive();
    /// Removes the worktrees with git (never forced; branches stay) and records in the history
    /// those it removed; one already gone is dropped from the list and said so, not recorded.
    void remove(const QList<WorktreeInfo> &worktrees);
    void toggleCheck(const BuildApp &app, int position);
    void resetChecks(const BuildApp &app);
    void shutdownSims();
    /// Tells the views of the worktrees to draw again without changing anything here: a path was
    /// excluded, which changes what may be removed in bulk.
    void announce() { emit worktreesChanged(); }

    static constexpr int checklistSize = 5;
    static QString checklistKey(const QString &dir);

signals:
    void worktreesChanged();
    void appsChanged();
    void loadingChanged();
    void liveChanged();        // docker, bootedSims, avds, emulators
    void busyChanged();
    void messageChanged();
    void checklistsChanged();

private:
    void saveSnapshot() const;
    /// Drops the worktrees at or inside `paths`, which a removal elsewhere took away.
    void forgetRemoved(const QStringList &paths);
    /// The removal of the worktree at `path` was refused, wherever it was asked for: it is asked
    /// about again, so that it shows what stopped it and is no longer offered.
    void rereadWorktree(const QString &path);

    QList<WorktreeInfo> m_worktrees;
    bool m_loadingWT = false;
    QList<BuildApp> m_apps;
    bool m_loadingApps = false;
    DockerInfo m_docker;
    qint64 m_bootedSims = 0;
    QStringList m_avds;
    qint64 m_emulators = 0;
    std::optional<QString> m_message;
    bool m_busy = false;
    QSet<QString> m_removing;   // paths of the running removal
    QHash<QString, QList<bool>> m_checklists;
    QTimer m_live;
    QThreadPool m_pool;
};
