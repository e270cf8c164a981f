#pragma once

#include "app/PendingClean.h"
#include "app/Selection.h"
#include "engine/CleanItem.h"

#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ScanRun;

/// Disk capacity and free space of the volume that holds the home folder.
struct DiskFigures {
    qint64 total = 0;
    qint64 free = 0;
};

/// The cleaner's observable state: categories and their items, scan and clean-up progress, disk
/// figures and the clean-up awaiting confirmation. One instance, used on the GUI thread only;
/// scans and clean-ups run on pool threads and publish their results back here.
class AppState final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged)
    Q_PROPERTY(bool cleaning READ cleaning NOTIFY cleaningChanged)
    Q_PROPERTY(bool hasScanned READ hasScanned NOTIFY scanResultChanged)
public:
    /// How disk figures are read; nothing from the probe means "could not read".
    using DiskProbe = std::function<std::optional<DiskFigures>()>;
    /// The figures of the volume that holds the home folder.
    static std::optional<DiskFigures> homeVolume();

    /// Builds the blank state and reads nothing yet, so that a test's or a caller's services are in
    /// place before the first read.
    explicit AppState(DiskProbe disk = homeVolume, QObject *parent = nullptr);
    ~AppState() override;

    /// The first reads: the disk figures, then the last scan from its cache.
    void start();

    // Cleaner data.
    const QList<CleanCategory> &categories() const { return m_categories; }
    /// The first category with `id`, or nullptr.
    const CleanCategory *category(const QString &id) const;

    const Selection &selection() const { return m_selection; }
    void setSelection(const Selection &selection);

    // Scan progress.
    bool scanning() const { return m_scanning; }
    int scanDone() const { return m_scanDone; }
    int scanTotal() const { return m_scanTotal; }
    const QStringList &scanPending() const { return m_scanPending; }
    std::optional<QDateTime> scanStart() const { return m_scanStart; }
    bool hasScanned() const { return m_hasScanned; }
    std::optional<QDateTime> lastScan() const { return m_lastScan; }

    // Clean-up progress and outcome.
    bool cleaning() const { return m_cleaning; }
    double cleanProgress() const { return m_cleanProgress; }
    QString cleanLabel() const { return m_cleanLabel; }
    /// Bytes the last clean-up removed from the disk for good; set once one has ended, until a
    /// user's scan. What it moved to the Trash is not among them.
    std::optional<qint64> lastFreed() const { return m_lastFreed; }
    /// Bytes the last clean-up moved to the Trash; set only when it moved anything there.
    std::optional<qint64> lastTrashed() const { return m_lastTrashed; }
    /// Whether the last clean-up moved anything to the Trash (whichever way the switch stood).
    bool lastWasTrash() const { return m_lastTrashed.has_value(); }
    const QStringList &errors() const { return m_errors; }
    /// Items of the latest clean-up whose path was already gone when it reached them, one
    /// "name: sudah tiada" text each: they left their lists, and are no failure.
    const QStringList &gone() const { return m_gone; }
    /// The clean-up's outcome is to be shown: it had errors or items already gone.
    bool showErrors() const { return m_showErrors; }
    void setShowErrors(bool show);

    const std::optional<PendingClean> &pending() const { return m_pending; }
    /// The confirmation closed without cleaning.
    void clearPending();

    qint64 diskTotal() const { return m_disk.total; }
    qint64 diskFree() const { return m_disk.free; }
    /// Whether the disk figures have been read at least once.
    bool diskKnown() const { return m_diskKnown; }

    /// Category ids that scans leave out; while not empty the scan cache is never written.
    QSet<QString> skipIds() const { return m_skipIds; }
    void setSkipIds(const QSet<QString> &ids) { m_skipIds = ids; }

    // Derived figures.
    std::optional<double> cacheAge() const;
    double usedFraction() const;
    double scanFraction() const;
    qint64 totalFound() const;
    qint64 totalSelected() const;
    int scannedCount() const;

    // Operations the views call. Each returns at once.
    void refreshDisk();
    void loadCache();
    void saveCache();
    /// Scans every category in the background. Refused while a scan or clean-up runs, and a
    /// background scan also while a clean-up waits for confirmation.
    void scan(bool background, std::function<void(qint64)> completion = {});
    void toggle(const QString &categoryId, const QUuid &itemId);
    void select(const QString &categoryId, const std::function<bool(const CleanItem &)> &predicate);
    void exclude(const QString &path);
    void requestClean(const std::optional<QString> &categoryId);
    /// Cleans exactly the items of the confirmed clean-up that are still listed, and clears it.
    void confirmClean(bool toTrash);
    /// Cleans what is selected now in one category, or in all (self-checks and the terminal).
    void clean(const std::optional<QString> &categoryId, bool toTrash);
    /// Asks a running clean-up to stop once the item in progress is done; it then ends as usual,
    /// recording what it removed (quitting). Nothing happens when no clean-up runs.
    void stopClean();

signals:
    void categoriesChanged();                 // any category's items or scanned flag
    void categoryChanged(const QString &id);  // one category
    void selectionChanged();
    void scanningChanged();
    void scanProgressChanged();               // scanDone, scanTotal, scanPending, scanStart
    void scanResultChanged();                 // hasScanned, lastScan
    void cleaningChanged();
    void cleanProgressChanged();              // cleanProgress, cleanLabel
    void cleanResultChanged();                // lastFreed, lastTrashed
    void errorsChanged();                     // errors, gone, showErrors
    void pendingChanged();
    void diskChanged();

private:
    CleanCategory *findCategory(const QString &id);
    void mergeResult(const QString &id, QList<CleanItem> items, const QSet<QString> &skipped);
    void finishScan(std::function<void(qint64)> completion);
    void startClean(QList<QPair<QString, CleanItem>> work, bool toTrash);
    void publishClean(bool finished);
    void finishClean();
    struct CleanRun;
    std::shared_ptr<CleanRun> takeFinishedRun();
    void setCategoryItems(CleanCategory &category, QList<CleanItem> items, bool scanned);
    /// Takes the items `drop` names out of every category; whether any went.
    bool dropItems(const std::function<bool(const CleanItem &)> &drop);
    bool dropExcluded();
    /// Drops the items at or inside `paths`, which a removal took away, and saves the scan cache.
    void forgetRemoved(const QStringList &paths);
    /// The removal of the item at `path` was refused, here or on the worktree page: it is no
    /// longer selected, so that the next clean-up does not meet the same refusal, and a worktree
    /// is read again from git so that it shows what stopped it.
    void takeRefusal(const QString &path);

    QList<CleanCategory> m_categories;
    Selection m_selection;
    bool m_scanning = false;
    int m_scanDone = 0;
    int m_scanTotal = 0;
    QStringList m_scanPending;
    std::optional<QDateTime> m_scanStart;
    bool m_hasScanned = false;
    std::optional<QDateTime> m_lastScan;
    int m_scanOutstanding = 0;

    bool m_cleaning = false;
    double m_cleanProgress = 0;
    QString m_cleanLabel;
    std::optional<qint64> m_lastFreed;
    std::optional<qint64> m_lastTrashed;
    QStringList m_errors;
    QStringList m_gone;
    bool m_excluding = false;   // exclude() is adding a path
    bool m_trashUnselected = false;   // a clean-up filled the Trash and no Trash item is listed since
    bool m_showErrors = false;
    std::optional<PendingClean> m_pending;

    std::shared_ptr<CleanRun> m_run;      // shared with the worker that removes its items
    QTimer m_cleanTick;                   // publishes a running clean-up's progress
    std::shared_ptr<ScanRun> m_scanRun;   // the running scan, stopped when the state goes

    DiskFigures m_disk;
    bool m_diskKnown = false;
    DiskProbe m_diskProbe;
    QSet<QString> m_skipIds;
    // Eight category jobs walk folders and wait on git at once; a pool of our own keeps them from
    // queueing behind each other on a two-core machine.
    QThreadPool m_pool;
};
