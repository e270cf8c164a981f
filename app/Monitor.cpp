/*
 * Runs the app's background chores. Every 15 minutes a tick refreshes the disk figures, sends a
 * low-disk notice at most once a day, and starts an automatic scan once the chosen number of days
 * has passed and nothing else is busy. Update checks run on a one-thread pool, and their results
 * come back on the monitor's thread, where a newly found release is stored and announced.
 * Notifying and release checking are injected services, and any left empty falls back to the
 * platform notifier or the updater's own check.
 */
#include "app/Monitor.h"

#include "app/AppState.h"
#include "app/LowDisk.h"
#include "engine/ByteFormat.h"
#include "engine/Clock.h"
#include "engine/Lang.h"
#include "engine/Prefs.h"
#include "engine/Saturating.h"
#include "platform/Notifier.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

Monitor::Monitor(AppState &state, Services services, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_services(std::move(services))
{
    if (!m_services.notify)
        m_services.notify = Notifier::send;
    if (!m_services.checkRelease)
        m_services.checkRelease = [] { return Updater::check(QString::fromUtf16(Updater::appVersion)); };
    // One thread, so update checks run one after another and never overlap.
    m_pool.setMaxThreadCount(1);
}

Monitor::~Monitor()
{
    // Waits for a running check so its worker is not still using this monitor while it is
    // destroyed.
    m_pool.waitForDone();
}

void Monitor::start()
{
    // A second start() does nothing, so there is never a second timer.
    if (m_timer)
        return;
    m_timer = new QTimer(this);
    m_timer->setInterval(900 * 1000);
    connect(m_timer, &QTimer::timeout, this, &Monitor::tick);
    m_timer->start();
    // The first tick runs now instead of 15 minutes from now.
    tick();
    checkUpdatesIfDue();
}

void Monitor::notify(QString title, QString body) const
{
    if (Lang::shared().isEnglish()) {
        title = Lang::translate(title);
        body = Lang::translate(body);
    }
    m_services.notify(title, body);
}

void Monitor::tick()
{
    m_state.refreshDisk();
    const QDateTime now = Clock::now();

    // Free space that was never read is unknown, not zero: no notice saying nothing is left.
    if (Prefs::get(Prefs::lowDiskAlert) && m_state.diskKnown() && LowDisk::isLow(m_state.diskFree())) {
        const std::optional<QDateTime> last = Prefs::get(Prefs::lastLowDiskNotice);
        // Notifies when no notice was ever sent, or the last one was more than 86,400 seconds ago.
        // The time is stored before sending.
        if (!(last && last->secsTo(now) <= 86400)) {
            Prefs::set(Prefs::lastLowDiskNotice, now);
            notify(u"Ruang cakera rendah"_s, u"Tinggal "_s + formatBytes(m_state.diskFree()) + u". Buka Tidra untuk clean."_s);
        }
    }

    const qint64 days = Prefs::get(Prefs::scanEveryDays);
    // A day count below 1 turns automatic scans off; a scan, a clean or pending results also skip
    // this tick.
    if (days < 1 || m_state.scanning() || m_state.cleaning() || m_state.pending())
        return;
    const std::optional<QDateTime> lastScan = Prefs::get(Prefs::lastAutoScan);
    // Saturating, so a very large day count cannot wrap to a small interval; 7 days is 604,800
    // seconds.
    if (lastScan && lastScan->secsTo(now) <= Saturating::mul(days, 86400))
        return;
    Prefs::set(Prefs::lastAutoScan, now);
    // The scan can finish after the monitor is gone; the guarded pointer is then null and nothing
    // is sent.
    QPointer<Monitor> self(this);
    m_state.scan(true, [self](qint64 found) {
        if (!self || found <= 0)
            return;
        self->notify(u"Tidra jumpa "_s + formatBytes(found) + u" boleh di-clean"_s, u"Buka Tidra untuk semak dan clean."_s);
    });
}

void Monitor::checkUpdatesIfDue()
{
    if (!Prefs::get(Prefs::checkUpdates))
        return;
    const std::optional<QDateTime> last = Prefs::get(Prefs::lastUpdateCheck);
    if (last && last->secsTo(Clock::now()) < 86400)
        return;
    checkUpdates();
}

void Monitor::checkUpdates(std::function<void(const UpdateResult &)> completion)
{
    const ReleaseCheck check = m_services.checkRelease;
    m_pool.start([this, check, completion] {
        // The priority is restored afterwards because the pool reuses its thread.
        QThread::currentThread()->setPriority(QThread::LowPriority);
        const UpdateResult result = check();
        QThread::currentThread()->setPriority(QThread::NormalPriority);
        // Queued onto the monitor's thread. The check time is stored there whatever the result, so
        // a failed check also waits a day.
        QMetaObject::invokeMethod(this, [this, result, completion] {
            Prefs::set(Prefs::lastUpdateCheck, Clock::now());
            std::optional<UpdateInfo> found;
            if (result.kind == UpdateResult::Available)
                found = result.info;
            // A result other than Available clears the stored release, and the signal fires only
            // when the value actually changes.
            if (found != m_update) {
                m_update = found;
                emit updateChanged();
            }
            if (completion)
                completion(result);
        }, Qt::QueuedConnection);
    });
}
