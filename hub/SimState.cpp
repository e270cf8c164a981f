/*
 * Lists simulator devices and runtime images through xcrun simctl, measures each device's data
 * folder, and runs the erase, delete and shutdown actions. All tool runs and measurements go to
 * m_pool, and each task hands its result back with a queued call. A listing flows refresh →
 * readListing → publishListing → loadSizes → publishSizes, and an action flows run → work →
 * finishAction → refresh. Fields change only through set(), which emits the change signal only
 * when the value differs. m_loading, m_sizing and m_busy keep each stage from starting twice, so
 * refresh is dropped while a listing or an action runs, and run and shutdownAll while an action
 * runs.
 */
#include "hub/SimState.h"

#include "engine/ByteFormat.h"
#include "engine/PathGuard.h"
#include "engine/Saturating.h"
#include "engine/Scanner.h"
#include "engine/Shell.h"
#include "hub/SimScan.h"

#include <QFile>
#include <QMetaObject>

#include <algorithm>

#include <cerrno>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString s_xcrun = u"/usr/bin/xcrun"_s;

// Used for the commands that change things (erase, delete, shutdown), each with its own limit in
// seconds: 60, or 180 for deleting a runtime.
Shell::Result simctl(const QStringList &args, double timeout)
{
    return Shell::run(s_xcrun, QStringList{u"simctl"_s} + args, true, std::nullopt, timeout);
}

/// A listing: ended at once when the application quits, unlike an erase or a delete.
Shell::Result simctlList(const QStringList &args)
{
    // Every listing gets the same 40-second limit.
    return Shell::probe(s_xcrun, QStringList{u"simctl"_s} + args, true, std::nullopt, 40);
}

/// What a failed run says: its own words on one line, or a plain reason when it printed nothing.
/// simctl spreads one failure over lines (what failed, then why); the message gives each failure
/// a line of its own.
QString failureText(const Shell::Result &result)
{
    // Example: out "Unable to erase\nDevice is booted\n" gives "Unable to erase Device is booted".
    QStringList words;
    for (const QString &line : result.out.split(u'\n'))
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            words.append(trimmed);
    if (!words.isEmpty())
        return words.join(u' ');
    // Status -1 is read as xcrun not starting, the same test readListing uses for toolMissing.
    if (result.status == -1)
        return SimState::toolMissingText();
    return u"xcrun simctl gagal (status "_s + QString::number(result.status) + u")."_s;
}

const QString s_notDevice = u"pengenal peranti bukan UUID seperti yang diberi simctl, tiada apa disentuh"_s;

void sortBySize(QList<SimDevice> &devices)
{
    // Stable, so equal sizes keep listing order; an unmeasured device sorts as 0, so sizes 5,
    // none, 9 become 9, 5, none.
    std::stable_sort(devices.begin(), devices.end(),
                     [](const SimDevice &a, const SimDevice &b) { return a.size.value_or(0) > b.size.value_or(0); });
}

const QString s_category = u"Simulator"_s;

}

SimState::SimState(QObject *parent)
    : QObject(parent)
{
    // At most four pool tasks run together; later ones wait in the pool's queue.
    m_pool.setMaxThreadCount(4);
}

SimState::~SimState() = default;

QString SimState::simulatorRoot()
{
    return Scanner::home() + u"/Library/Developer/CoreSimulator"_s;
}

QString SimState::dataFolder(const QString &udid)
{
    // The listing is the tool's output: an identifier such as "../../.." would name a folder
    // far from any device.
    if (!isDeviceUuid(udid))
        return {};
    // For an identifier U that passes the check, this gives simulatorRoot() + "/Devices/U".
    return simulatorRoot() + u"/Devices/"_s + udid;
}

QString SimState::toolMissingText()
{
    return u"xcrun tak dijumpai. Simulator hanya boleh diurus di Mac dengan Xcode."_s;
}

qint64 SimState::devicesSize() const
{
    qint64 total = 0;
    for (const SimDevice &d : m_devices)
        total = Saturating::addBytes(total, d.size.value_or(0));
    return total;
}

qint64 SimState::runtimesSize() const
{
    qint64 total = 0;
    for (const SimRuntime &r : m_runtimes)
        total = Saturating::addBytes(total, r.size);
    return total;
}

bool SimState::sizesReady() const
{
    // An empty list gives false, so nothing reads as ready before the first listing has devices.
    return !m_devices.isEmpty() && std::all_of(m_devices.begin(), m_devices.end(), [](const SimDevice &d) {
        // Without this, a device whose identifier is not a UUID would keep the result false
        // forever, because loadSizes never measures it.
        return d.size.has_value() || !d.hasUuid();
    });
}

int SimState::bootedCount() const
{
    return int(std::count_if(m_devices.begin(), m_devices.end(), [](const SimDevice &d) { return d.isRunning(); }));
}

QList<SimDevice> SimState::unavailable() const
{
    QList<SimDevice> list;
    std::copy_if(m_devices.begin(), m_devices.end(), std::back_inserter(list), [](const SimDevice &d) { return !d.available; });
    return list;
}

QList<SimDevice> SimState::erasable() const
{
    QList<SimDevice> list;
    std::copy_if(m_devices.begin(), m_devices.end(), std::back_inserter(list),
                 [](const SimDevice &d) { return d.available && !d.isRunning() && d.hasUuid(); });
    return list;
}

// Listing

void SimState::refresh()
{
    if (m_loading || m_busy)
        return;
    set(m_loading, true, &SimState::loadingChanged);
    // Sizes from the list now shown, keyed by identifier, so a refresh after an action does not
    // blank every known size; for a duplicate identifier the first entry wins.
    QHash<QString, qint64> previous;
    for (const SimDevice &d : std::as_const(m_devices)) {
        if (d.size && !previous.contains(d.udid))
            previous.insert(d.udid, *d.size);
    }
    m_pool.start([this, previous] {
        Listing listing = readListing(previous);
        // Queued, so publishListing runs on this object's thread rather than on the pool thread.
        QMetaObject::invokeMethod(this, [this, listing = std::move(listing)] { publishListing(listing); },
                                  Qt::QueuedConnection);
    });
}

SimState::Listing SimState::readListing(const QHash<QString, qint64> &previous)
{
    Listing listing;
    // Exit statuses are not looked at: a failed listing prints nothing that parses.
    const Shell::Result devices = simctlList({u"list"_s, u"devices"_s, u"-j"_s});
    const Shell::Result names = simctlList({u"list"_s, u"runtimes"_s, u"-j"_s});
    listing.toolMissing = devices.status == -1;
    // The runtime names are parsed first so that parseDevices can label each device group.
    listing.devices = SimScan::parseDevices(devices.out, SimScan::parseRuntimeNames(names.out));

    QStringList folders;
    for (const SimDevice &d : std::as_const(listing.devices))
        if (const QString folder = dataFolder(d.udid); !folder.isEmpty())
            folders.append(folder);
    // One cache lookup for every folder at once, instead of one per device.
    const SizeMap cached = SizeCache::any(folders);
    for (SimDevice &d : listing.devices) {
        const QString folder = dataFolder(d.udid);
        if (folder.isEmpty())
            continue;
        // A size from the previous list takes precedence over the cache; a device with neither
        // stays unmeasured until loadSizes.
        if (previous.contains(d.udid))
            d.size = previous.value(d.udid);
        else if (const auto it = cached.constFind(folder); it != cached.constEnd())
            d.size = *it;
    }

    // Runtimes are read after the devices because parseRuntimes counts each runtime's users in
    // listing.devices.
    const Shell::Result images = simctlList({u"runtime"_s, u"list"_s, u"-j"_s});
    listing.runtimes = SimScan::parseRuntimes(images.out, listing.devices);
    return listing;
}

void SimState::publishListing(Listing listing)
{
    sortBySize(listing.devices);
    set(m_devices, listing.devices, &SimState::devicesChanged);
    set(m_runtimes, listing.runtimes, &SimState::runtimesChanged);
    set(m_loading, false, &SimState::loadingChanged);
    set(m_loaded, true, &SimState::loadedChanged);
    set(m_toolMissing, listing.toolMissing, &SimState::toolMissingChanged);
    // The missing-tool text is cleared only while it is still the message, so an action's outcome
    // text stays.
    if (m_toolMissing)
        set(m_message, toolMissingText(), &SimState::messageChanged);
    else if (m_message == toolMissingText())
        set(m_message, QString(), &SimState::messageChanged);
    // Sizes are measured after every listing, even carried-over ones, so stale values get
    // replaced.
    loadSizes();
}

void SimState::loadSizes()
{
    if (m_sizing)
        return;
    set(m_sizing, true, &SimState::sizingChanged);
    QStringList folders;
    for (const SimDevice &d : std::as_const(m_devices))
        if (const QString folder = dataFolder(d.udid); !folder.isEmpty())
            folders.append(folder);
    m_pool.start([this, folders] {
        SizeMap measured = Scanner::cachedSizes(folders, 3600);
        // A device that never booted has no data folder yet: it holds nothing, and leaving it
        // unmeasured would keep the page waiting for a size that can never come.
        for (const QString &folder : folders) {
            struct stat st;
            // Only a folder that lstat reports as absent counts as 0; any other failure, such as a
            // refused read, leaves the folder unmeasured.
            if (!measured.contains(folder) && ::lstat(QFile::encodeName(folder).constData(), &st) != 0 && errno == ENOENT)
                measured.insert(folder, 0);
        }
        QMetaObject::invokeMethod(this, [this, measured = std::move(measured)] { publishSizes(measured); },
                                  Qt::QueuedConnection);
    });
}

void SimState::publishSizes(const SizeMap &measured)
{
    // Applied to the list as it is now: a refresh may have replaced it meanwhile.
    QList<SimDevice> devices = m_devices;
    for (SimDevice &d : devices) {
        const QString folder = dataFolder(d.udid);
        // Skips a device without a data folder, which the measurement never includes.
        if (const auto it = measured.constFind(folder); !folder.isEmpty() && it != measured.constEnd())
            d.size = *it;
    }
    sortBySize(devices);
    set(m_devices, devices, &SimState::devicesChanged);
    set(m_sizing, false, &SimState::sizingChanged);
}

// Actions

qint64 SimState::sizeNow(const QString &folder)
{
    // A folder missing from the result counts as 0; putting the size in the cache lets the next
    // listing show it without measuring again.
    const qint64 size = Scanner::sizes({folder}).value(folder, 0);
    SizeCache::put({{folder, size}});
    return size;
}

SimState::EraseResult SimState::eraseOne(const SimDevice &device)
{
    const QString folder = dataFolder(device.udid);
    if (folder.isEmpty())
        return {0, device.name + u": "_s + s_notDevice};
    if (const std::optional<QString> why = PathGuard::refusal(folder))
        return {0, device.name + u": "_s + *why};
    // The size shown before the erase, or a fresh measurement when there is none; the size after
    // the erase is measured again and stored.
    const qint64 before = device.size ? *device.size : Scanner::sizes({folder}).value(folder, 0);
    const Shell::Result result = simctl({u"erase"_s, device.udid}, 60);
    if (result.status != 0)
        return {0, device.name + u": "_s + failureText(result)};
    const qint64 after = sizeNow(folder);
    // The drop is clamped at zero: before 100 and after 120 gives 0, not -20.
    return {std::max<qint64>(Saturating::sub(before, after), 0), std::nullopt};
}

void SimState::run(const QString &title, std::function<Outcome()> work)
{
    if (m_busy)
        return;
    set(m_busy, true, &SimState::busyChanged);
    set(m_message, QString(), &SimState::messageChanged);
    m_pool.start([this, title, work = std::move(work)] {
        Outcome outcome = work();
        QMetaObject::invokeMethod(this, [this, title, outcome = std::move(outcome)] { finishAction(title, outcome); },
                                  Qt::QueuedConnection);
    });
}

void SimState::finishAction(const QString &title, const Outcome &outcome)
{
    set(m_busy, false, &SimState::busyChanged);
    // The action changed folders under the simulator root, so their cached sizes are dropped
    // before the refresh reads the cache.
    SizeCache::invalidate(simulatorRoot());
    // The history and the message say what was done, which may be less than the title asked for;
    // what failed follows on lines of its own.
    const QString done = outcome.done.isEmpty() ? title : outcome.done;
    // History is written only when at least one thing was done.
    if (outcome.count >= 1)
        History::record(outcome.freed, outcome.count, u"Simulator: "_s + done, outcome.items);
    QStringList lines;
    // The success line appears when something was done or nothing failed; for example, 3 of 5
    // erased gives "Erase 3 simulator siap, …" followed by the error lines, while a single failed
    // action shows only its error.
    if (outcome.count >= 1 || !outcome.error) {
        if (outcome.freed >= 1)
            lines << done + u" siap, "_s + formatBytes(outcome.freed) + u" dibebaskan."_s;
        else
            lines << done + u" siap."_s;
    }
    if (outcome.error)
        lines << *outcome.error;
    set(m_message, lines.join(u'\n'), &SimState::messageChanged);
    // Called after m_busy is cleared, since refresh is dropped while busy.
    refresh();
}

void SimState::erase(const SimDevice &device)
{
    if (device.isRunning())
        return;
    // The device is captured by value, so the work does not depend on m_devices, which a refresh
    // may replace.
    run(u"Erase "_s + device.name, [device] {
        const EraseResult r = eraseOne(device);
        Outcome o;
        o.freed = r.freed;
        o.error = r.error;
        if (!r.error) {
            o.count = 1;
            o.items = {{device.name, s_category, u"Di-erase"_s, r.freed}};
        }
        return o;
    });
}

void SimState::deleteDevice(const SimDevice &device)
{
    if (device.isRunning())
        return;
    run(u"Padam "_s + device.name, [device] {
        const QString folder = dataFolder(device.udid);
        Outcome o;
        if (folder.isEmpty()) {
            o.error = device.name + u": "_s + s_notDevice;
            return o;
        }
        if (const std::optional<QString> why = PathGuard::refusal(folder)) {
            o.error = device.name + u": "_s + *why;
            return o;
        }
        // Deleting removes the whole folder, so the whole size counts as freed; an unmeasured
        // folder is measured before it goes.
        const qint64 before = device.size ? *device.size : Scanner::sizes({folder}).value(folder, 0);
        const Shell::Result result = simctl({u"delete"_s, device.udid}, 60);
        if (result.status != 0) {
            o.error = device.name + u": "_s + failureText(result);
            return o;
        }
        o.freed = before;
        o.count = 1;
        o.items = {{device.name, s_category, u"Peranti dipadam"_s, before}};
        return o;
    });
}

void SimState::eraseAllShutdown()
{
    // The list is taken on the GUI thread before the work starts; the title counts it, while
    // o.done later counts only the erases that succeeded.
    const QList<SimDevice> devices = erasable();
    run(u"Erase "_s + QString::number(devices.size()) + u" simulator"_s, [devices] {
        Outcome o;
        QStringList errors;
        for (const SimDevice &device : devices) {
            const EraseResult r = eraseOne(device);
            // An eraseOne that fails returns 0 freed, so adding before the error check changes
            // nothing.
            o.freed = Saturating::addBytes(o.freed, r.freed);
            if (r.error) {
                errors.append(*r.error);
                continue;
            }
            ++o.count;
            o.items.append({device.name, s_category, u"Di-erase"_s, r.freed});
        }
        o.done = u"Erase "_s + QString::number(o.count) + u" simulator"_s;
        if (!errors.isEmpty()) {
            // At most three errors are shown: five failures give three lines plus "dan 2 lagi tak
            // dapat di-erase.".
            QStringList shown = errors.mid(0, 3);
            if (errors.size() > 3)
                shown << u"dan "_s + QString::number(errors.size() - 3) + u" lagi tak dapat di-erase."_s;
            o.error = shown.join(u'\n');
        }
        return o;
    });
}

void SimState::deleteUnavailable()
{
    // The freed total and the history items come from this list's sizes, not from measuring after
    // the delete; an unmeasured device counts as 0.
    const QList<SimDevice> devices = unavailable();
    run(u"Padam peranti tak tersedia"_s, [devices] {
        Outcome o;
        const Shell::Result result = simctl({u"delete"_s, u"unavailable"_s}, 60);
        if (result.status != 0) {
            o.error = failureText(result);
            return o;
        }
        for (const SimDevice &device : devices) {
            const qint64 size = device.size.value_or(0);
            o.freed = Saturating::addBytes(o.freed, size);
            o.items.append({device.name, s_category, u"Peranti tak tersedia dipadam"_s, size});
        }
        // With an empty list the count stays 0, so finishAction writes no history and shows only
        // "… siap.".
        o.count = devices.size();
        return o;
    });
}

void SimState::deleteRuntime(const SimRuntime &runtime)
{
    run(u"Padam runtime "_s + runtime.name, [runtime] {
        Outcome o;
        const Shell::Result result = simctl({u"runtime"_s, u"delete"_s, runtime.id}, 180);
        if (result.status != 0) {
            o.error = runtime.name + u": "_s + failureText(result);
            return o;
        }
        // The freed amount is the runtime's listed size; nothing is measured after the delete.
        o.freed = runtime.size;
        o.count = 1;
        o.items = {{runtime.name, s_category, u"Runtime dipadam"_s, runtime.size}};
        return o;
    });
}

void SimState::shutdownAll()
{
    // This action bypasses run(), so it clears no earlier message and writes no history.
    if (m_busy)
        return;
    set(m_busy, true, &SimState::busyChanged);
    m_pool.start([this] {
        const Shell::Result result = simctl({u"shutdown"_s, u"all"_s}, 60);
        // A failed shutdown is reported in the tool's words, never as "all shut down".
        std::optional<QString> error;
        if (result.status != 0)
            error = failureText(result);
        // The error is captured by value; the message becomes either the tool's words or the
        // success text, then the list is refreshed.
        QMetaObject::invokeMethod(this, [this, error] {
            set(m_busy, false, &SimState::busyChanged);
            set(m_message, error.value_or(u"Semua simulator dimatikan."_s), &SimState::messageChanged);
            refresh();
        }, Qt::QueuedConnection);
    });
}
