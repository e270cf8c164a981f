// The engine self-check's last group: versions, release replies, simulator listings, a live
// scratch simulator device where the simulator tool exists, and the access probes.
#include "devmodes/CoreChecks.h"

#include "app/Updater.h"
#include "engine/Scanner.h"
#include "engine/Shell.h"
#include "hub/SimScan.h"
#include "hub/SimState.h"
#include "platform/Access.h"
#include "platform/LoginItem.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;
using namespace SelfCheck;

namespace CoreChecks {

namespace {

// A fixed tool path. updatesAndSimulators checks that it resolves to an executable file before any
// live call, and simctl always puts "simctl" first in the arguments.
const QString s_xcrun = u"/usr/bin/xcrun"_s;

// A release reply with tag, notes and one zip asset. Parsed against 1.1.0 it must give Available,
// with the version lacking its "v" and the asset's name as the package; against 1.2.0 it must give
// UpToDate.
const char s_release[] = R"({"tag_name": "v1.2.0", "html_url": "https://github.com/tidra/tidra/releases/tag/v1.2.0",
    "body": "nota", "assets": [{"name": "Tidra-update-1.2.0.zip",
    "browser_download_url": "https://github.com/tidra/tidra/releases/download/v1.2.0/Tidra-update-1.2.0.zip"}]})";

// Three devices under two runtimes: one booted, one shut down and one unavailable. parsers expects
// three devices, one of them running and one unavailable.
const char s_devices[] = R"({"devices": {
    "com.apple.CoreSimulator.SimRuntime.iOS-26-5": [
        {"udid": "U1", "name": "iPhone A", "state": "Booted", "isAvailable": true},
        {"udid": "U2", "name": "iPad B", "state": "Shutdown", "isAvailable": true}],
    "com.apple.CoreSimulator.SimRuntime.iOS-17-0": [
        {"udid": "U3", "name": "Lama", "state": "Shutdown", "isAvailable": false}]}})";

// One runtime keyed by its id, with the same identifier as the first runtime in s_devices, so
// parseRuntimes must count that runtime's two devices. Its size, 8,494,282,293, is above 2^32 and
// has to survive as a 64-bit value.
const char s_runtimes[] = R"({"ID-1": {"runtimeIdentifier": "com.apple.CoreSimulator.SimRuntime.iOS-26-5",
    "version": "26.5", "build": "23F77", "sizeBytes": 8494282293, "deletable": true,
    "platformIdentifier": "com.apple.platform.iphonesimulator"}})";

void versions(Checks &checks)
{
    // The versions are compared part by part as numbers: 10 against 9 makes 1.10.0 newer, where a
    // plain string comparison would not. A leading "v" must be accepted.
    checks.check(u"versi: 1.10.0 lebih baru daripada 1.9.9"_s, Updater::newer(u"v1.10.0"_s, u"1.9.9"_s));
    // "1.1" must not count as newer than "1.1.0".
    checks.check(u"versi: sama bukan lebih baru"_s,
                 !Updater::newer(u"1.1.0"_s, u"1.1.0"_s) && !Updater::newer(u"1.1"_s, u"1.1.0"_s));
    checks.check(u"versi: lebih lama ditolak"_s, !Updater::newer(u"1.0.9"_s, u"1.1.0"_s));

    const QString reply = QString::fromUtf8(s_release);
    const UpdateResult newer = Updater::parse(reply, u"1.1.0"_s);
    checks.check(u"update: keluaran baru dikesan dengan pakej"_s,
                 newer.kind == UpdateResult::Available && newer.info.version == u"1.2.0"_s
                     && newer.info.package == u"Tidra-update-1.2.0.zip"_s && newer.info.notes == u"nota"_s);
    checks.check(u"update: versi sama dikesan terkini"_s, Updater::parse(reply, u"1.2.0"_s).kind == UpdateResult::UpToDate);
    // A reply that is not JSON must come back as Failed rather than UpToDate.
    checks.check(u"update: jawapan rosak ditangani"_s, Updater::parse(u"bukan json"_s, u"1.0.0"_s).kind == UpdateResult::Failed);
}

void parsers(Checks &checks)
{
    // The identifier's last part becomes the platform plus a dotted version, for iOS and watchOS
    // alike.
    checks.check(u"simulator: nama runtime cantik"_s,
                 SimScan::pretty(u"com.apple.CoreSimulator.SimRuntime.iOS-26-5"_s) == u"iOS 26.5"_s
                     && SimScan::pretty(u"com.apple.CoreSimulator.SimRuntime.watchOS-11-2"_s) == u"watchOS 11.2"_s);
    // No runtime names are passed, since this check only counts states and availability.
    const QList<SimDevice> devices = SimScan::parseDevices(QString::fromUtf8(s_devices), {});
    checks.check(u"simulator: peranti dihuraikan"_s,
                 devices.size() == 3 && std::count_if(devices.cbegin(), devices.cend(), [](const SimDevice &d) { return d.isRunning(); }) == 1
                     && std::count_if(devices.cbegin(), devices.cend(), [](const SimDevice &d) { return !d.available; }) == 1);
    const QList<SimRuntime> runtimes = SimScan::parseRuntimes(QString::fromUtf8(s_runtimes), devices);
    checks.check(u"simulator: runtime dihuraikan dengan bilangan peranti"_s,
                 runtimes.size() == 1 && runtimes.first().name == u"iOS 26.5"_s && runtimes.first().devices == 2
                     && runtimes.first().size == 8'494'282'293 && runtimes.first().id == u"ID-1"_s);
}

// Every simulator call goes through here, each with a time limit of its own.
Shell::Result simctl(const QStringList &args, double timeout)
{
    return Shell::run(s_xcrun, QStringList{u"simctl"_s} + args, true, std::nullopt, timeout);
}

bool listed(const QString &udid)
{
    // Lists the devices afresh on each call, so it sees a device created or deleted just before.
    const QList<SimDevice> now = SimScan::parseDevices(simctl({u"list"_s, u"devices"_s, u"-j"_s}, 60).out, {});
    return std::any_of(now.cbegin(), now.cend(), [&](const SimDevice &d) { return d.udid == udid; });
}

/// The live part: list, create a scratch device, fill it with junk, erase it, delete it.
void liveSimulator(Checks &checks)
{
    const Shell::Result devicesOut = simctl({u"list"_s, u"devices"_s, u"-j"_s}, 40);
    // The name map comes from the runtimes listing; it labels the devices and later supplies the
    // candidate runtimes for the scratch device.
    const QHash<QString, QString> names = SimScan::parseRuntimeNames(simctl({u"list"_s, u"runtimes"_s, u"-j"_s}, 40).out);
    const QList<SimDevice> live = SimScan::parseDevices(devicesOut.out, names);
    checks.check(u"simulator sebenar: senarai peranti dibaca ("_s + QString::number(live.size()) + u')',
                 devicesOut.status == 0 && !live.isEmpty());

    const QList<SimRuntime> runtimes = SimScan::parseRuntimes(simctl({u"runtime"_s, u"list"_s, u"-j"_s}, 40).out, live);
    checks.check(u"simulator sebenar: senarai runtime dibaca ("_s + QString::number(runtimes.size()) + u')',
                 !runtimes.isEmpty() && std::all_of(runtimes.cbegin(), runtimes.cend(), [](const SimRuntime &r) { return r.size > 0; }));

    // Keeps the keys that mention iOS but not iPhone. After sorting, the last one, the greatest in
    // string order, is the runtime for the scratch device.
    QStringList ios;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (it.key().contains(u"iOS"_s) && !it.key().contains(u"iPhone"_s))
            ios << it.key();
    if (ios.isEmpty()) {
        print(u"SKIP simulator ujian: tiada runtime iOS"_s);
        return;
    }
    std::sort(ios.begin(), ios.end());
    const QString runtime = ios.last();

    // The first eight upper-case characters of a fresh UUID keep each run's device name distinct.
    const QString deviceName = u"KelvraTest-"_s + newUuid().left(8);
    const Shell::Result created = simctl({u"create"_s, deviceName, u"com.apple.CoreSimulator.SimDeviceType.iPhone-16-Pro"_s, runtime}, 60);
    const QString udid = created.out.trimmed();
    // A create whose output is shorter than 21 characters counts as failed, even with status 0.
    if (created.status != 0 || udid.size() < 21) {
        // The tool's words stay on the one skip line: a line break in them would make a line of its own.
        QString said = created.out.left(80);
        said.replace(u'\n', u' ').replace(u'\r', u' ');
        print(u"SKIP simulator ujian: tak dapat cipta peranti ("_s + said + u')');
        return;
    }
    // The device record is filled by hand, shut down and available, so eraseOne can act on it
    // without another listing.
    SimDevice device;
    device.udid = udid;
    device.name = deviceName;
    device.runtimeID = runtime;
    device.state = u"Shutdown"_s;
    device.available = true;
    checks.check(u"simulator ujian: dicipta dalam senarai"_s, listed(udid));

    // Three million bytes of junk go straight into the device's data folder. The size is measured
    // after writing, and the erase must report at least one million bytes freed.
    const QString folder = Scanner::home() + u"/Library/Developer/CoreSimulator/Devices/"_s + udid;
    const QString junk = folder + u"/data/Documents/tidra-junk.bin"_s;
    QDir().mkpath(folder + u"/data/Documents"_s);
    writeFile(junk, QByteArray(3'000'000, '\0'));
    device.size = Scanner::size(folder);
    const SimState::EraseResult erased = SimState::eraseOne(device);
    checks.check(u"simulator ujian: erase berjaya"_s, !erased.error);
    checks.check(u"simulator ujian: data dipadam dan baki dikira"_s, !exists(junk) && erased.freed >= 1'000'000);

    // Deleted whatever the erase gave.
    const Shell::Result deleted = simctl({u"delete"_s, udid}, 60);
    // The delete has to both exit with 0 and leave the device absent from a fresh listing.
    checks.check(u"simulator ujian: padam peranti"_s, deleted.status == 0 && !listed(udid));
    // Our junk file never outlives the check, even when the tool left the device's folder behind.
    if (exists(junk))
        removeAll(junk);
}

}

void updatesAndSimulators(Checks &checks, const Scratch &)
{
    // The scratch is not used here. These two groups need no tools, so they run on any machine;
    // the live part needs the simulator tool and prints a skip line without it.
    versions(checks);
    parsers(checks);

    const QFileInfo tool(Shell::resolve(s_xcrun));
    if (tool.isFile() && tool.isExecutable())
        liveSimulator(checks);
    else
        print(u"SKIP simulator: xcrun tiada"_s);

    // Only has to come back: neither probe may fail.
    Access::fullDisk();
    LoginItem::enabled();
    checks.check(u"akses cakera penuh: semakan tak ranap"_s, true);
}

}
