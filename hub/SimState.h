#pragma once

#include "engine/History.h"
#include "engine/SizeCache.h"
#include "hub/SimRecords.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

/// The simulator manager: devices and runtime images with their sizes, and the erase, delete and
/// shut-down actions, all through `xcrun simctl`. Lives on the GUI thread; tool runs and size
/// measurements go to its own pool and come back as queued calls.
class SimState final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<SimRuntime> runtimes READ runtimes NOTIFY runtimesChanged)
    Q_PROPERTY(QList<SimDevice> devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool sizing READ sizing NOTIFY sizingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(bool toolMissing READ toolMissing NOTIFY toolMissingChanged)
    Q_PROPERTY(qint64 devicesSize READ devicesSize NOTIFY devicesChanged)
    Q_PROPERTY(qint64 runtimesSize READ runtimesSize NOTIFY runtimesChanged)
    Q_PROPERTY(bool sizesReady READ sizesReady NOTIFY devicesChanged)
    Q_PROPERTY(int bootedCount READ bootedCount NOTIFY devicesChanged)
public:
    explicit SimState(QObject *parent = nullptr);
    ~SimState() override;

    /// Runtime images, largest first.
    const QList<SimRuntime> &runtimes() const { return m_runtimes; }
    /// Devices, largest data folder first (no size counts as 0), equal sizes in listing order.
    const QList<SimDevice> &devices() const { return m_devices; }
    bool loading() const { return m_loading; }
    bool sizing() const { return m_sizing; }
    bool busy() const { return m_busy; }
    /// Outcome of the last action as a Malay source text; empty when there is none.
    const QString &message() const { return m_message; }
    bool loaded() const { return m_loaded; }
    /// The last listing could not start the simulator tool (not installed, as on Linux).
    bool toolMissing() const { return m_toolMissing; }

    qint64 devicesSize() const;
    qint64 runtimesSize() const;
    /// At least one device, and every device measured (one that is never measured, its
    /// identifier being no UUID, counts as measured).
    bool sizesReady() const;
    int bootedCount() const;
    QList<SimDevice> unavailable() const;
    /// Available devices that are not running and may be touched (their identifier is a UUID).
    QList<SimDevice> erasable() const;

    /// Lists devices and runtimes again, then measures sizes; dropped while loading or busy.
    void refresh();
    /// Measures the device folders (cached sizes up to an hour old); dropped while sizing.
    void loadSizes();
    // The actions: each is dropped while another runs; the device ones also for a running device.
    void erase(const SimDevice &device);
    void deleteDevice(const SimDevice &device);
    void eraseAllShutdown();
    void deleteUnavailable();
    void deleteRuntime(const SimRuntime &runtime);
    void shutdownAll();

    struct EraseResult {
        qint64 freed = 0;                  ///< never negative
        std::optional<QString> error;
    };
    /// Erases one device on the calling thread and measures how much its folder shrank.
    static EraseResult eraseOne(const SimDevice &device);

    /// "~/Library/Developer/CoreSimulator" of the scanner's home folder.
    static QString simulatorRoot();
    /// The data folder of the device `udid`; empty when `udid` does not have the form the tool
    /// gives (a UUID): such a device is never measured, erased or deleted.
    static QString dataFolder(const QString &udid);

    /// The text shown when `xcrun` cannot be started at all.
    static QString toolMissingText();

signals:
    void runtimesChanged();
    void devicesChanged();
    void loadingChanged();
    void sizingChanged();
    void busyChanged();
    void messageChanged();
    void loadedChanged();
    void toolMissingChanged();

private:
    struct Outcome {
        qint64 freed = 0;
        qint64 count = 0;
        std::optional<QString> error;      ///< failures; things done besides them still count
        QList<HistoryItem> items;
        QString done;                      ///< what was done, where it is less than the title says
    };
    struct Listing {
        QList<SimDevice> devices;
        QList<SimRuntime> runtimes;
        bool toolMissing = false;
    };

    void run(const QString &title, std::function<Outcome()> work);
    void finishAction(const QString &title, const Outcome &outcome);
    void publishListing(Listing listing);
    void publishSizes(const SizeMap &measured);
    static Listing readListing(const QHash<QString, qint64> &previous);
    static qint64 sizeNow(const QString &folder);

    template <typename T>
    void set(T &field, const T &value, void (SimState::*changed)())
    {
        if (field == value)
            return;
        field = value;
        emit (this->*changed)();
    }

    QList<SimRuntime> m_runtimes;
    QList<SimDevice> m_devices;
    bool m_loading = false;
    bool m_sizing = false;
    bool m_busy = false;
    QString m_message;
    bool m_loaded = false;
    bool m_toolMissing = false;
    // Last member: destroyed first, so it waits for running tasks while the object still exists.
    QThreadPool m_pool;
};
