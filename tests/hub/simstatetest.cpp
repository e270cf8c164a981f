/*
 * Tests SimState by installing a shell script at the xcrun path that answers from fixture JSON,
 * logs every call to calls.log, and changes the simulator folders under a temporary home. init
 * gives each test a home where only D1 has a data folder, plus a SizeCache with every device's
 * size already known. A typical test calls load, starts one action, calls waitIdle, and then
 * checks the logged tool calls, state.message(), the History record and the size cache. Failures
 * and stalls come from marker files that the script looks for.
 */
#include "MeasureHooks.h"
#include "TempHome.h"
#include "TestMain.h"

#include "engine/ByteFormat.h"
#include "engine/DiskUsage.h"
#include "engine/History.h"
#include "engine/Scanner.h"
#include "engine/Shell.h"
#include "engine/SizeCache.h"
#include "hub/SimState.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Devices of tests/fixtures/sims/devices.json.
const QString D1 = u"1C0A1E10-0000-4000-8000-000000000001"_s;   // "iPhone 17 Pro", shut down
const QString D2 = u"1C0A1E10-0000-4000-8000-000000000002"_s;   // "iPhone 17", shut down, empty
const QString D3 = u"1C0A1E10-0000-4000-8000-000000000003"_s;   // Booted
const QString D4 = u"1C0A1E10-0000-4000-8000-000000000004"_s;   // Booting
const QString U5 = u"2B0A1E10-0000-4000-8000-000000000005"_s;   // unavailable
const QString U6 = u"2B0A1E10-0000-4000-8000-000000000006"_s;   // unavailable
const QString R26 = u"6A1F3B52-7C2D-4E8A-9B10-2F3C4D5E6F70"_s;  // iOS 26.5 image

// Stands in for xcrun: serves the canned lists, logs each call, erases by emptying the device's
// data folder, deletes by removing the device folder, fails where a "fail-<what>" file exists and
// holds an erase while a "hold" file exists.
const char *const s_script = R"(dir='@DIR@'
devs='@HOME@/Library/Developer/CoreSimulator/Devices'
fixtures='@FIXTURES@'
printf '%s\n' "$*" >> "$dir/calls.log"
fail() { [ -e "$dir/fail-$1" ]; }
case "$*" in
  "simctl list devices -j") cat "$fixtures/devices.json" ;;
  "simctl list runtimes -j") cat "$fixtures/runtimes.json" ;;
  "simctl runtime list -j") cat "$fixtures/runtime-images.json" ;;
  "simctl erase "*)
    while [ -e "$dir/hold" ]; do sleep 0.05; done
    if fail "$3"; then echo "Unable to erase $3" >&2; exit 149; fi
    rm -rf "$devs/$3/data" ;;
  "simctl delete unavailable")
    if fail unavailable; then printf '  An error was encountered processing the command.  \n\n'; exit 1; fi ;;
  "simctl delete "*)
    if fail "$3"; then echo "Invalid device: $3" >&2; exit 164; fi
    rm -rf "$devs/$3" ;;
  "simctl runtime delete "*)
    if fail "$4"; then echo "No such runtime: $4" >&2; exit 1; fi ;;
  "simctl shutdown all")
    if fail shutdown; then echo "Unable to shutdown device in current state: Booting" >&2; exit 149; fi ;;
  *) echo "unexpected: $*" >&2; exit 64 ;;
esac
)";

// SizeCache keys and Scanner::size paths both use the device folder as SimState names it; later
// checks look for D1's blob under folder(D1) + "/data".
QString folder(const QString &udid) { return SimState::dataFolder(udid); }

}

// Each slot works in the TempHome built by init and removed by cleanup, so no test sees another
// test's files, logs or cached sizes.
class SimStateTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt runs init before every test function and cleanup after it, once per data row for
    // data-driven tests.
    void init();
    void cleanup();
    void listing();
    void unmeasured();
    void actions_data();
    void actions();
    void runningDevicesUntouched();
    void busyDropsOtherCalls();
    void shutdown_data();
    void shutdown();
    void missingTool();
    void identifierThatIsNoUuid_data();
    void identifierThatIsNoUuid();
    void eraseAllSaysWhatFailedBeyondThree();

private:
    /// Serves `devices`, all under the iOS 26.5 runtime, as the device list.
    void serveDevices(const QJsonArray &devices) const;
    // fake({}) yields the folder itself with a trailing slash, which init and serveDevices
    // substitute into the script as @DIR@.
    QString fake(const QString &name) const { return m_home->path() + u"/fake/"_s + name; }
    // Creates an empty marker file such as "hold" or "fail-<udid>", which the script tests for
    // with [ -e ].
    void mark(const QString &name) const { QFile f(fake(name)); QVERIFY(f.open(QIODevice::WriteOnly)); }
    QStringList calls() const;
    void waitIdle(const SimState &state) const
    {
        // All three flags must be clear because an action is followed by a fresh listing, and that
        // listing can go on to measure sizes.
        QTRY_VERIFY_WITH_TIMEOUT(!state.busy() && !state.loading() && !state.sizing(), 30000);
    }
    void load(SimState &state) const
    {
        // refresh works asynchronously, so loading must already read true on return, and the
        // results come only after waitIdle.
        state.refresh();
        QVERIFY(state.loading());
        waitIdle(state);
    }
    // Returns a default-constructed SimDevice when no listed device has the udid.
    static SimDevice device(const SimState &state, const QString &udid);

    // Owns the temporary home for one test, and cleanup resets it so its folders go away.
    std::unique_ptr<TempHome> m_home;
};

void SimStateTest::init()
{
    // Only D1 gets a data folder with a file in it, which is why unmeasured can measure D1 alone
    // and the other devices count as empty.
    m_home = std::make_unique<TempHome>(QStringList{
        u"Library/Developer/CoreSimulator/Devices/"_s + D1 + u"/data/blob=2097152"_s,
        u"fake/"_s});
    // Cleared before put so that the only cached entries are the six sizes below.
    SizeCache::reset();
    QByteArray script(s_script);
    // The placeholders point the script at this test's fake folder, home and fixture set;
    // serveDevices rewrites the same script with its own fixture folder.
    script.replace("@DIR@", fake({}).toUtf8());
    script.replace("@HOME@", m_home->path().toUtf8());
    script.replace("@FIXTURES@", TIDRA_FIXTURES "/sims");
    fakeTool(fake({}), u"/usr/bin/xcrun"_s, script);
    // Known sizes, fresh enough that the first load measures nothing.
    SizeCache::put({{folder(D1), 5000000}, {folder(D2), 0}, {folder(D3), 7000000},
                    {folder(D4), 1000000}, {folder(U5), 2000000}, {folder(U6), 2000000}});
}

void SimStateTest::cleanup()
{
    // Dropping the home and the cache leaves nothing for the next test to inherit.
    m_home.reset();
    SizeCache::reset();
}

QStringList SimStateTest::calls() const
{
    QFile f(fake(u"calls.log"_s));
    // A missing log means the tool was never run, which gives an empty list.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The script writes one line per call, so SkipEmptyParts drops only the empty piece after the
    // final line feed.
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

SimDevice SimStateTest::device(const SimState &state, const QString &udid)
{
    for (const SimDevice &d : state.devices()) {
        if (d.udid == udid)
            return d;
    }
    return {};
}

void SimStateTest::listing()
{
    SimState state;
    QVERIFY(!state.loaded());
    load(state);
    QVERIFY(state.loaded());
    QVERIFY(!state.toolMissing());
    QVERIFY(state.message().isEmpty());
    // A single load runs exactly these three listings, in this order, and nothing else.
    QCOMPARE(calls(), (QStringList{u"simctl list devices -j"_s, u"simctl list runtimes -j"_s, u"simctl runtime list -j"_s}));

    // Largest first; the two unavailable devices of equal size keep their listing order.
    QStringList order;
    for (const SimDevice &d : state.devices())
        order.append(d.udid);
    // The cached sizes give the order: D3 7000000, D1 5000000, U5 and U6 2000000 each, D4 1000000,
    // D2 0.
    QCOMPARE(order, (QStringList{D3, D1, U5, U6, D4, D2}));
    QCOMPARE(device(state, D1).runtimeName, u"iOS 26.5"_s);
    QCOMPARE(device(state, U5).runtimeName, u"iOS 17.0"_s);

    // 5000000 + 0 + 7000000 + 1000000 + 2000000 + 2000000 = 17000000: every listed device counts,
    // unavailable ones included.
    QCOMPARE(state.devicesSize(), 17000000);
    QVERIFY(state.sizesReady());
    // D3 (Booted) and D4 (Booting) both count as booted.
    QCOMPARE(state.bootedCount(), 2);
    QCOMPARE(state.unavailable().size(), 2);
    QCOMPARE(state.unavailable().at(0).udid, U5);
    // Only the shut-down, available devices can be erased, and they keep the largest-first order,
    // so D1 comes before D2.
    QCOMPARE(state.erasable().size(), 2);
    QCOMPARE(state.erasable().at(0).udid, D1);
    QCOMPARE(state.erasable().at(1).udid, D2);

    QCOMPARE(state.runtimes().size(), 2);
    QCOMPARE(state.runtimes().at(0).name, u"iOS 26.5"_s);
    // The four D devices all run iOS 26.5, while U5 and U6 run iOS 17.0.
    QCOMPARE(state.runtimes().at(0).devices, 4);
    // The sum of the two runtime images' sizes in the fixture.
    QCOMPARE(state.runtimesSize(), 8494282293LL + 3971534848LL);
}

void SimStateTest::unmeasured()
{
    // Without cached sizes D1, whose folder exists, is measured; the devices that never made a
    // data folder count as empty, so the sizes are complete and the page stops waiting.
    SizeCache::invalidate(SimState::simulatorRoot());
    SimState state;
    load(state);
    QVERIFY(device(state, D1).size.has_value());
    // The reported size must match a fresh walk of D1's folder.
    QCOMPARE(device(state, D1).size, Scanner::size(folder(D1)));
    for (const QString &udid : {D2, D3, D4, U5, U6})
        QCOMPARE(device(state, udid).size, std::optional<qint64>(0));
    QVERIFY(state.sizesReady());
    // D1 is now the only device with a non-zero size, so it sorts first.
    QCOMPARE(state.devices().first().udid, D1);
    QCOMPARE(state.devicesSize(), *device(state, D1).size);
}

void SimStateTest::actions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("failing");
    QTest::addColumn<QString>("message");     // %1: the bytes freed
    QTest::addColumn<QString>("note");        // empty: nothing recorded
    QTest::addColumn<QStringList>("items");   // name|how|size, "shrunk" = cached size minus size after
    QTest::addColumn<QStringList>("toolCalls");

    // Reused below both as expected tool calls and to build the expected failure messages.
    const QString erase1 = u"simctl erase "_s + D1, erase2 = u"simctl erase "_s + D2;
    QTest::newRow("erase") << u"erase"_s << D1 << QStringList{}
        << u"Erase iPhone 17 Pro siap, %1 dibebaskan."_s << u"Simulator: Erase iPhone 17 Pro"_s
        << QStringList{u"iPhone 17 Pro|Di-erase|shrunk"_s} << QStringList{erase1};
    QTest::newRow("erase frees nothing") << u"erase"_s << D2 << QStringList{}
        << u"Erase iPhone 17 siap."_s << u"Simulator: Erase iPhone 17"_s
        << QStringList{u"iPhone 17|Di-erase|0"_s} << QStringList{erase2};
    // The failing column names marker files, fail-<udid> here, which make the script print to
    // stderr and exit non-zero; the message is the device name followed by that output.
    QTest::newRow("erase fails") << u"erase"_s << D1 << QStringList{D1}
        << u"iPhone 17 Pro: Unable to erase "_s + D1 << QString() << QStringList{} << QStringList{erase1};
    QTest::newRow("delete") << u"delete"_s << D1 << QStringList{}
        << u"Padam iPhone 17 Pro siap, %1 dibebaskan."_s << u"Simulator: Padam iPhone 17 Pro"_s
        << QStringList{u"iPhone 17 Pro|Peranti dipadam|5000000"_s} << QStringList{u"simctl delete "_s + D1};
    QTest::newRow("delete fails") << u"delete"_s << D1 << QStringList{D1}
        << u"iPhone 17 Pro: Invalid device: "_s + D1 << QString() << QStringList{} << QStringList{u"simctl delete "_s + D1};
    QTest::newRow("delete unavailable") << u"deleteUnavailable"_s << QString() << QStringList{}
        << u"Padam peranti tak tersedia siap, %1 dibebaskan."_s << u"Simulator: Padam peranti tak tersedia"_s
        << QStringList{u"iPhone 15|Peranti tak tersedia dipadam|2000000"_s,
                       u"iPhone SE (3rd generation)|Peranti tak tersedia dipadam|2000000"_s}
        << QStringList{u"simctl delete unavailable"_s};
    // This failure prints to stdout with blanks around it and trailing empty lines, and the
    // expected message is that text trimmed.
    QTest::newRow("delete unavailable fails") << u"deleteUnavailable"_s << QString() << QStringList{u"unavailable"_s}
        << u"An error was encountered processing the command."_s << QString() << QStringList{}
        << QStringList{u"simctl delete unavailable"_s};
    QTest::newRow("delete runtime") << u"deleteRuntime"_s << R26 << QStringList{}
        << u"Padam runtime iOS 26.5 siap, %1 dibebaskan."_s << u"Simulator: Padam runtime iOS 26.5"_s
        << QStringList{u"iOS 26.5|Runtime dipadam|8494282293"_s} << QStringList{u"simctl runtime delete "_s + R26};
    QTest::newRow("delete runtime fails") << u"deleteRuntime"_s << R26 << QStringList{R26}
        << u"iOS 26.5: No such runtime: "_s + R26 << QString() << QStringList{} << QStringList{u"simctl runtime delete "_s + R26};
    QTest::newRow("erase all") << u"eraseAll"_s << QString() << QStringList{}
        << u"Erase 2 simulator siap, %1 dibebaskan."_s << u"Simulator: Erase 2 simulator"_s
        << QStringList{u"iPhone 17 Pro|Di-erase|shrunk"_s, u"iPhone 17|Di-erase|0"_s} << QStringList{erase1, erase2};
    // One device fails: the other was erased all the same. The record and the message say the one
    // that was, and the message says which failed and why.
    QTest::newRow("erase all, one fails") << u"eraseAll"_s << QString() << QStringList{D2}
        << u"Erase 1 simulator siap, %1 dibebaskan.\niPhone 17: Unable to erase "_s + D2 << u"Simulator: Erase 1 simulator"_s
        << QStringList{u"iPhone 17 Pro|Di-erase|shrunk"_s} << QStringList{erase1, erase2};
    // When everything fails, nothing is recorded and the message lists one failure per line.
    QTest::newRow("erase all, all fail") << u"eraseAll"_s << QString() << QStringList{D1, D2}
        << u"iPhone 17 Pro: Unable to erase "_s + D1 + u"\niPhone 17: Unable to erase "_s + D2 << QString()
        << QStringList{} << QStringList{erase1, erase2};
}

void SimStateTest::actions()
{
    QFETCH(QString, action);
    QFETCH(QString, target);
    QFETCH(QStringList, failing);
    QFETCH(QString, message);
    QFETCH(QString, note);
    QFETCH(QStringList, items);
    QFETCH(QStringList, toolCalls);

    SimState state;
    load(state);
    for (const QString &f : failing)
        mark(u"fail-"_s + f);
    // Counting the log first keeps the load's own listings out of the check.
    const int before = calls().size();

    if (action == u"erase")
        state.erase(device(state, target));
    else if (action == u"delete")
        state.deleteDevice(device(state, target));
    else if (action == u"deleteUnavailable")
        state.deleteUnavailable();
    else if (action == u"eraseAll")
        state.eraseAllShutdown();
    else if (action == u"deleteRuntime")
        state.deleteRuntime(state.runtimes().first());
    // The action starts in the background and must report busy right away.
    QVERIFY(state.busy());
    waitIdle(state);

    // The action's own tool calls, then a fresh listing.
    const QStringList made = calls().mid(before);
    QCOMPARE(made.mid(0, toolCalls.size()), toolCalls);
    // value() returns an empty string past the end, so a missing refresh fails the comparison
    // rather than reading out of range.
    QCOMPARE(made.value(toolCalls.size()), u"simctl list devices -j"_s);

    QList<HistoryItem> expected;
    qint64 freed = 0;
    for (const QString &item : items) {
        const QStringList f = item.split(u'|');
        // After an erase, D1 frees its cached 5000000 minus whatever its folder still measures,
        // while other rows give a fixed number.
        const qint64 size = f.at(2) == u"shrunk" ? 5000000 - Scanner::size(folder(D1)) : f.at(2).toLongLong();
        expected.append({f.at(0), u"Simulator"_s, f.at(1), size});
        freed += size;
    }
    // Rows whose message has %1 expect the freed total written by formatBytes; other rows are
    // compared as they stand.
    QCOMPARE(state.message(), message.contains(u"%1"_s) ? message.arg(formatBytes(freed)) : message);

    const QList<HistoryEntry> history = History::all();
    QCOMPARE(history.size(), note.isEmpty() ? 0 : 1);
    if (!note.isEmpty()) {
        QCOMPARE(history.first().note, note);
        QCOMPARE(history.first().count, qint64(expected.size()));
        QCOMPARE(history.first().freed, freed);
        QCOMPARE(history.first().items, std::optional(expected));
    }
    // Every action drops the cached sizes under the simulator folder, failed ones too.
    QVERIFY(SizeCache::any({folder(D3)}).isEmpty());
    // A real erase has to have emptied D1's data folder through the script's rm.
    if (items.contains(u"iPhone 17 Pro|Di-erase|shrunk"_s))
        QVERIFY(!QFile::exists(folder(D1) + u"/data/blob"_s));
}

void SimStateTest::runningDevicesUntouched()
{
    SimState state;
    load(state);
    const int before = calls().size();
    // The spies show that refusing a running device changes no state at all, not even briefly.
    QSignalSpy busy(&state, &SimState::busyChanged);
    QSignalSpy message(&state, &SimState::messageChanged);
    // D3 is booted and D4 is booting, and none of these four calls may reach the tool.
    state.erase(device(state, D3));
    state.deleteDevice(device(state, D3));
    state.erase(device(state, D4));
    state.deleteDevice(device(state, D4));
    // Waits 100 ms for a busyChanged that must never come.
    QVERIFY(!busy.wait(100));
    QCOMPARE(busy.size(), 0);
    QCOMPARE(message.size(), 0);
    QCOMPARE(calls().size(), before);
}

void SimStateTest::busyDropsOtherCalls()
{
    SimState state;
    load(state);
    // While "hold" exists the script loops before erasing, which keeps the state busy.
    mark(u"hold"_s);
    const int before = calls().size();
    state.erase(device(state, D1));
    QVERIFY(state.busy());
    // Once the erase shows in the log, the tool run is under way, so every call below arrives
    // while busy.
    QTRY_COMPARE(calls().size(), before + 1);   // the erase is waiting in the tool

    state.erase(device(state, D2));
    state.deleteDevice(device(state, D1));
    state.deleteUnavailable();
    state.eraseAllShutdown();
    state.deleteRuntime(state.runtimes().first());
    state.shutdownAll();
    state.refresh();
    // A refresh made while busy is dropped and does not start loading.
    QVERIFY(!state.loading());
    QVERIFY(state.message().isEmpty());

    // Removing the marker lets the held erase finish and the follow-up listing run.
    QVERIFY(QFile::remove(fake(u"hold"_s)));
    waitIdle(state);
    // Only the first erase ran, followed by one full listing; none of the dropped calls ever
    // reached the tool.
    QCOMPARE(calls().mid(before), (QStringList{u"simctl erase "_s + D1, u"simctl list devices -j"_s,
                                               u"simctl list runtimes -j"_s, u"simctl runtime list -j"_s}));
    QCOMPARE(History::all().size(), 1);
    QVERIFY(state.message().startsWith(u"Erase iPhone 17 Pro siap"_s));
}

void SimStateTest::shutdown_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("message");
    QTest::newRow("all shut down") << false << u"Semua simulator dimatikan."_s;
    QTest::newRow("tool fails") << true << u"Unable to shutdown device in current state: Booting"_s;
}

void SimStateTest::shutdown()
{
    QFETCH(bool, fails);
    QFETCH(QString, message);
    SimState state;
    load(state);
    if (fails)
        mark(u"fail-shutdown"_s);
    const int before = calls().size();
    state.shutdownAll();
    QVERIFY(state.busy());
    waitIdle(state);
    QCOMPARE(state.message(), message);
    // The shutdown call comes first and a listing follows whether it succeeded or not.
    QCOMPARE(calls().mid(before, 2), (QStringList{u"simctl shutdown all"_s, u"simctl list devices -j"_s}));
    QVERIFY(History::all().isEmpty());
    // The refresh after shutdown still reports D1's cached 5000000, so shutdown invalidates no
    // sizes.
    QCOMPARE(device(state, D1).size, std::optional<qint64>(5000000));   // the size cache is left alone
    QCOMPARE(SizeCache::any({folder(D3)}).value(folder(D3)), 7000000);
}

void SimStateTest::missingTool()
{
    // Points the xcrun path at a file that does not exist under the temporary home.
    Shell::setOverride(u"/usr/bin/xcrun"_s, m_home->path() + u"/nowhere/xcrun"_s);
    SimState state;
    load(state);
    QVERIFY(state.loaded());
    QVERIFY(state.toolMissing());
    QVERIFY(state.devices().isEmpty());
    QVERIFY(state.runtimes().isEmpty());
    QCOMPARE(state.message(), SimState::toolMissingText());

    // Actions with the tool missing end idle and report the same notice, and record no history.
    state.deleteUnavailable();
    waitIdle(state);
    QCOMPARE(state.message(), SimState::toolMissingText());
    state.shutdownAll();
    waitIdle(state);
    QCOMPARE(state.message(), SimState::toolMissingText());
    QVERIFY(History::all().isEmpty());

    // Once the tool is there again, the listing works and the notice goes.
    Shell::setOverride(u"/usr/bin/xcrun"_s, fake(u"xcrun"_s));
    load(state);
    QVERIFY(!state.toolMissing());
    // All six fixture devices come back after the reload.
    QCOMPARE(state.devices().size(), 6);
    QVERIFY(state.message().isEmpty());
}

// An identifier that is not the tool's UUID is never used in a path: the device is listed, but
// neither measured nor erased or deleted.
void SimStateTest::identifierThatIsNoUuid_data()
{
    QTest::addColumn<QString>("udid");
    // Each row is an identifier that would leave the Devices folder or name something other than a
    // device folder if used in a path.
    QTest::newRow("climbs") << u"../../.."_s;
    QTest::newRow("uuid, then up") << D1 + u"/.."_s;
    QTest::newRow("plain word") << u"Devices"_s;
}

void SimStateTest::identifierThatIsNoUuid()
{
    QFETCH(QString, udid);
    // The listing holds this device and one the tool would give, whose size is known.
    serveDevices({QJsonObject{{u"udid"_s, udid}, {u"name"_s, u"Evil"_s}, {u"state"_s, u"Shutdown"_s}},
                  QJsonObject{{u"udid"_s, D1}, {u"name"_s, u"iPhone 17 Pro"_s}, {u"state"_s, u"Shutdown"_s}}});
    // The returned recorder lists every folder that gets measured while it is alive.
    const auto measured = recordMeasurements();   // nothing but D1's folder is walked, whatever is asked

    SimState state;
    load(state);
    QCOMPARE(state.devices().size(), 2);
    // Qualified because the local variable below hides the helper's name.
    const SimDevice device = SimStateTest::device(state, udid);
    // The device is refused before measuring, so it has no size at all, not even 0.
    QCOMPARE(device.size, std::nullopt);
    // It counts as measured, with no size: the sizes are complete without it, and it is not
    // among the devices that erasing all would touch.
    QVERIFY(state.sizesReady());
    // Only D1's cached size counts, and the refused device adds nothing.
    QCOMPARE(state.devicesSize(), 5000000);
    QCOMPARE(state.erasable().size(), 1);
    QCOMPARE(state.erasable().first().udid, D1);

    state.erase(device);
    waitIdle(state);
    QCOMPARE(state.message(), u"Evil: pengenal peranti bukan UUID seperti yang diberi simctl, tiada apa disentuh"_s);
    state.deleteDevice(device);
    waitIdle(state);
    QCOMPARE(state.message(), u"Evil: pengenal peranti bukan UUID seperti yang diberi simctl, tiada apa disentuh"_s);
    // The static eraseOne refuses the same device on its own and returns the error in its result.
    QCOMPARE(SimState::eraseOne(device).error,
             u"Evil: pengenal peranti bukan UUID seperti yang diberi simctl, tiada apa disentuh"_s);
    // Every logged tool call is a listing, so no erase or delete ran.
    for (const QString &call : calls())
        QVERIFY2(call.contains(u" list "_s), qPrintable(call));
    // Each refused action drops the cache and the refresh measures again, but every walk is of
    // D1's folder.
    for (const QString &path : measured->paths())
        QCOMPARE(path, folder(D1));   // measured again after each refused action dropped the cache
    QVERIFY(History::all().isEmpty());
}

// Five devices to erase and four fail: the one erased is recorded and said, then the first three
// failures, then how many more failed.
void SimStateTest::eraseAllSaysWhatFailedBeyondThree()
{
    QJsonArray devices;
    QStringList udids;
    for (int i = 1; i <= 5; ++i) {
        // The suffix makes udids ending in 1 to 5, each still in the UUID form the tool gives.
        const QString udid = u"3C0A1E10-0000-4000-8000-00000000000"_s + QString::number(i);
        udids << udid;
        const QString name = u"Phone "_s + QString::number(i);
        devices.append(QJsonObject{{u"udid"_s, udid}, {u"name"_s, name}, {u"state"_s, u"Shutdown"_s}});
        // Cached sizes of 0 mean nothing is measured and the single success frees nothing, so the
        // first line carries no byte amount.
        SizeCache::put({{folder(udid), 0}});
    }
    serveDevices(devices);
    SimState state;
    load(state);
    // Phone 1 is the only device left able to be erased.
    for (const QString &udid : udids.mid(1))
        mark(u"fail-"_s + udid);
    state.eraseAllShutdown();
    waitIdle(state);
    QStringList expected{u"Erase 1 simulator siap."_s};
    // Phones 2 to 4 are named one by one; Phone 5 shows up only in the closing count.
    for (int i = 2; i <= 4; ++i)
        expected << u"Phone %1: Unable to erase %2"_s.arg(i).arg(udids.at(i - 1));
    expected << u"dan 1 lagi tak dapat di-erase."_s;
    QCOMPARE(state.message().split(u'\n'), expected);
    QCOMPARE(History::all().size(), 1);
    QCOMPARE(History::all().first().note, u"Simulator: Erase 1 simulator"_s);
    QCOMPARE(History::all().first().count, 1);
}

void SimStateTest::serveDevices(const QJsonArray &devices) const
{
    // Builds a fixture folder inside the fake folder: copies of the runtime lists plus a
    // devices.json written from the given array.
    QDir().mkpath(fake(u"sims"_s));
    for (const QString &name : {u"runtimes.json"_s, u"runtime-images.json"_s})
        QVERIFY(QFile::copy(TIDRA_FIXTURES u"/sims/"_s + name, fake(u"sims/"_s + name)));
    // Every device goes under the iOS 26.5 runtime key, the same shape the script serves from the
    // fixtures.
    const QJsonObject list{{u"devices"_s, QJsonObject{{u"com.apple.CoreSimulator.SimRuntime.iOS-26-5"_s, devices}}}};
    QFile file(fake(u"sims/devices.json"_s));
    // Checks that the file opened and that something was written, so the script has a list to cat.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(list).toJson()) > 0);
    file.close();
    QByteArray script(s_script);
    script.replace("@DIR@", fake({}).toUtf8());
    script.replace("@HOME@", m_home->path().toUtf8());
    // @FIXTURES@ now points at the folder written above instead of the shared fixtures, and the
    // tool is installed again over the one from init.
    script.replace("@FIXTURES@", fake(u"sims"_s).toUtf8());
    fakeTool(fake({}), u"/usr/bin/xcrun"_s, script);
}

TIDRA_TEST_GUILESS_MAIN(SimStateTest)
#include "simstatetest.moc"
