/*
 * Checks SimScan's parsing of simulator tool JSON and its name helpers, against fixture files and
 * inline strings. Each parser's records are flattened by a line() helper into one pipe-joined
 * string, so a whole result compares as a QStringList. Devices are compared after a stable sort by
 * runtime, because the order of a JSON object's members is not fixed; runtimes are compared in
 * full order where no two share a size.
 */
#include "TestMain.h"

#include "hub/SimScan.h"

#include <QFile>
#include <QTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

QString fixture(const QString &name)
{
    // Fixtures come from the sims folder under TIDRA_FIXTURES; a missing file aborts the whole
    // test program instead of letting a row parse an empty string.
    QFile f(QStringLiteral(TIDRA_FIXTURES "/sims/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return QString::fromUtf8(f.readAll());
}

QString line(const SimDevice &d)
{
    // Fields in the order of the devices_data column comment; a device without a size prints "-".
    return QStringList{d.runtimeID, d.udid, d.name, d.runtimeName, d.state, d.available ? u"yes"_s : u"no"_s,
                       d.size ? QString::number(*d.size) : u"-"_s}.join(u'|');
}

/// Groups come out in whatever order the JSON object gives; within a group the array order holds.
QStringList byGroup(QStringList lines)
{
    // Sorts only on the first field, the runtime identifier; being stable, it keeps devices of one
    // runtime in their array order, so that order is still checked.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString &a, const QString &b) { return a.section(u'|', 0, 0) < b.section(u'|', 0, 0); });
    return lines;
}

QString line(const SimRuntime &r)
{
    // The devices field is the count of listed devices on this runtime, e.g. 2 for ios26 with the
    // three devices that runtimes() passes.
    return QStringList{r.id, r.runtimeID, r.name, r.build, QString::number(r.size), QString::number(r.devices),
                       r.deletable ? u"deletable"_s : u"kept"_s}.join(u'|');
}

SimDevice device(const QString &udid, const QString &runtimeID)
{
    // Name repeats the udid; only the udid and runtime matter to the per-runtime device count.
    SimDevice d;
    d.udid = udid;
    d.name = udid;
    d.runtimeID = runtimeID;
    return d;
}

// Shared by several tests: pretty() turns it into "iOS 26.5" and the name table in devices() maps
// it to its own name.
const QString ios26 = u"com.apple.CoreSimulator.SimRuntime.iOS-26-5"_s;

}

class SimScanTest : public QObject
{
    Q_OBJECT
private slots:
    void pretty_data();
    void pretty();
    void platformName_data();
    void platformName();
    void runtimeNames_data();
    void runtimeNames();
    void devices_data();
    void devices();
    void runtimes_data();
    void runtimes();
    void runtimeOrder();
};

void SimScanTest::pretty_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("iOS") << ios26 << u"iOS 26.5"_s;
    QTest::newRow("watchOS") << u"com.apple.CoreSimulator.SimRuntime.watchOS-11-2"_s << u"watchOS 11.2"_s;
    QTest::newRow("no dash") << u"com.apple.CoreSimulator.SimRuntime.xrOS"_s << u"xrOS"_s;
    // Word pieces after the platform are skipped and the numbers joined with dots: "iOS-beta-26-5"
    // gives "iOS 26.5".
    QTest::newRow("word piece skipped") << u"x.iOS-beta-26-5"_s << u"iOS 26.5"_s;
    // With no number after the platform, the segment after the last dot comes back unchanged.
    QTest::newRow("no number after first") << u"x.iOS-beta"_s << u"iOS-beta"_s;
    QTest::newRow("number first only") << u"x.26-beta"_s << u"26-beta"_s;
    // Only the text after the last dot counts, and the empty pieces from doubled or trailing
    // dashes are dropped.
    QTest::newRow("empty pieces dropped") << u"a..b.iOS--26-"_s << u"iOS 26"_s;
    // A leading sign is taken as part of a number and kept in the output.
    QTest::newRow("signed piece") << u"x.tvOS-+18-2"_s << u"tvOS +18.2"_s;
    QTest::newRow("lone sign is no number") << u"x.tvOS-+"_s << u"tvOS-+"_s;
    // A piece too large for an integer is no number, so the segment is left whole.
    QTest::newRow("too big for an integer") << u"x.iOS-99999999999999999999"_s << u"iOS-99999999999999999999"_s;
    QTest::newRow("non-ASCII digits") << u"x.iOS-\u0661\u0662"_s << u"iOS-\u0661\u0662"_s;
    // With nothing after the last dot, the whole identifier is returned as it is.
    QTest::newRow("only dots") << u"..."_s << u"..."_s;
    QTest::newRow("empty") << QString() << QString();
}

void SimScanTest::pretty()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QCOMPARE(SimScan::pretty(id), name);
}

void SimScanTest::platformName_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("iphone") << u"com.apple.platform.iphonesimulator"_s << u"iOS"_s;
    QTest::newRow("appletv") << u"com.apple.platform.appletvsimulator"_s << u"tvOS"_s;
    QTest::newRow("watch") << u"com.apple.platform.watchsimulator"_s << u"watchOS"_s;
    QTest::newRow("xr") << u"com.apple.platform.xrsimulator"_s << u"visionOS"_s;
    // Matching is case-sensitive, so this misses the iPhone rule and falls to the default
    // "Runtime".
    QTest::newRow("case matters") << u"com.apple.platform.iPhoneSimulator"_s << u"Runtime"_s;
    // An identifier matching two rules takes the first one checked, iPhone before watch.
    QTest::newRow("first rule wins") << u"iphone-watch"_s << u"iOS"_s;
    QTest::newRow("empty") << QString() << u"Runtime"_s;
}

void SimScanTest::platformName()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QCOMPARE(SimScan::platformName(id), name);
}

void SimScanTest::runtimeNames_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("pairs");   // "identifier=name", sorted
    QTest::newRow("sample") << fixture(u"runtimes.json"_s)
                            << QStringList{ios26 + u"=iOS 26.5"_s,
                                           u"com.apple.CoreSimulator.SimRuntime.watchOS-11-2=watchOS 11.2 (Series)"_s};
    // A repeated identifier keeps the name from its last entry.
    QTest::newRow("later duplicate wins")
        << uR"({"runtimes":[{"identifier":"a","name":"One"},{"identifier":"a","name":"Two"}]})"_s << QStringList{u"a=Two"_s};
    // Entries lacking an identifier or a string name are skipped one by one, while the next row
    // shows a non-object element empties the whole result.
    QTest::newRow("incomplete entries skipped")
        << uR"({"runtimes":[{"identifier":"a"},{"name":"B"},{"identifier":"c","name":3},{"identifier":"d","name":"D"}]})"_s
        << QStringList{u"d=D"_s};
    QTest::newRow("non-object element") << uR"({"runtimes":[{"identifier":"a","name":"A"},7]})"_s << QStringList{};
    QTest::newRow("runtimes not a list") << uR"({"runtimes":{"identifier":"a","name":"A"}})"_s << QStringList{};
    QTest::newRow("not JSON") << u"xcrun: error: unable to find utility \"simctl\""_s << QStringList{};
    QTest::newRow("empty") << QString() << QStringList{};
}

void SimScanTest::runtimeNames()
{
    QFETCH(QString, json);
    QFETCH(QStringList, pairs);
    const QHash<QString, QString> names = SimScan::parseRuntimeNames(json);
    QStringList got;
    for (auto it = names.begin(); it != names.end(); ++it)
        got.append(it.key() + u'=' + it.value());
    // A QHash has no fixed iteration order, so the pairs are sorted before comparing.
    got.sort();
    QCOMPARE(got, pairs);
}

void SimScanTest::devices_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("expected");   // line(): runtime|udid|name|runtime name|state|available|size

    const QString ios17 = u"com.apple.CoreSimulator.SimRuntime.iOS-17-0"_s;
    // Devices on ios26 take the name from the table below; those on iOS 17 fall back to the
    // pretty() form "iOS 17.0".
    QTest::newRow("sample") << fixture(u"devices.json"_s)
        << QStringList{
               ios26 + u"|1C0A1E10-0000-4000-8000-000000000001|iPhone 17 Pro|iOS 26.5 named|Shutdown|yes|-"_s,
               ios26 + u"|1C0A1E10-0000-4000-8000-000000000002|iPhone 17|iOS 26.5 named|Shutdown|yes|-"_s,
               ios26 + u"|1C0A1E10-0000-4000-8000-000000000003|iPad Air 13-inch (M3)|iOS 26.5 named|Booted|yes|-"_s,
               ios26 + u"|1C0A1E10-0000-4000-8000-000000000004|iPhone Air|iOS 26.5 named|Booting|yes|-"_s,
               ios17 + u"|2B0A1E10-0000-4000-8000-000000000005|iPhone 15|iOS 17.0|Shutdown|no|-"_s,
               ios17 + u"|2B0A1E10-0000-4000-8000-000000000006|iPhone SE (3rd generation)|iOS 17.0|Shutdown|no|-"_s};
    // A missing state and a non-string state both default to "Shutdown", and a non-boolean
    // isAvailable counts as available; "r.X-1" is named "X 1" through pretty().
    QTest::newRow("defaults")
        << uR"({"devices":{"r.X-1":[{"udid":"u1","name":"A"},{"udid":"u2","name":"B","state":5,"isAvailable":"no"}]}})"_s
        << QStringList{u"r.X-1|u1|A|X 1|Shutdown|yes|-"_s, u"r.X-1|u2|B|X 1|Shutdown|yes|-"_s};
    // Both udid and name must be strings; other devices are skipped one by one.
    QTest::newRow("without udid or name skipped")
        << uR"({"devices":{"r.X-1":[{"name":"A"},{"udid":"u2"},{"udid":7,"name":"C"},{"udid":"u4","name":"D","state":"Booted","isAvailable":false}]}})"_s
        << QStringList{u"r.X-1|u4|D|X 1|Booted|no|-"_s};
    // One malformed group empties the whole result, including the valid "r.X-1" group.
    QTest::newRow("one group not a list")
        << uR"({"devices":{"r.X-1":[{"udid":"u1","name":"A"}],"r.Y-2":{"udid":"u2","name":"B"}}})"_s << QStringList{};
    QTest::newRow("one element not an object")
        << uR"({"devices":{"r.X-1":[{"udid":"u1","name":"A"}],"r.Y-2":[{"udid":"u2","name":"B"},"u3"]}})"_s << QStringList{};
    QTest::newRow("devices not an object") << uR"({"devices":[]})"_s << QStringList{};
    QTest::newRow("top level list") << uR"([{"devices":{}}])"_s << QStringList{};
    QTest::newRow("not JSON") << u"{\"devices\":"_s << QStringList{};
}

void SimScanTest::devices()
{
    QFETCH(QString, json);
    QFETCH(QStringList, expected);
    // The name map knows one runtime only; the others fall back to their readable identifier.
    const QHash<QString, QString> names{{ios26, u"iOS 26.5 named"_s}};
    QStringList got;
    for (const SimDevice &d : SimScan::parseDevices(json, names))
        got.append(line(d));
    QCOMPARE(byGroup(got), byGroup(expected));
}

void SimScanTest::runtimes_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("expected");   // line(): id|runtime|name|build|size|devices|deletable

    QTest::newRow("sample")
        << fixture(u"runtime-images.json"_s)
        << QStringList{u"6A1F3B52-7C2D-4E8A-9B10-2F3C4D5E6F70|"_s + ios26 + u"|iOS 26.5|23F77|8494282293|2|deletable"_s,
                       u"0D9E8C7B-6A5F-4E3D-8C2B-1A0F9E8D7C6B|com.apple.CoreSimulator.SimRuntime.watchOS-11-2|watchOS 11.2|22S99|3971534848|0|kept"_s};
    // An unknown platform is named "Runtime" plus the version, which leaves a trailing space when
    // there is none; missing build, size and deletable read as empty, 0 and kept.
    QTest::newRow("unknown platform, missing members")
        << uR"({"k":{"runtimeIdentifier":"r","platformIdentifier":"com.example.other","version":"1.0"},
                "m":{"runtimeIdentifier":"r2"}})"_s
        << QStringList{u"k|r|Runtime 1.0||0|0|kept"_s, u"m|r2|Runtime ||0|0|kept"_s};
    // Members of the wrong type count as missing: a numeric version adds nothing, and a string
    // size reads as 0.
    QTest::newRow("members of other types")
        << uR"({"k":{"runtimeIdentifier":"r","platformIdentifier":1,"version":26.5,"build":7,"sizeBytes":"12","deletable":"yes"}})"_s
        << QStringList{u"k|r|Runtime ||0|0|kept"_s};
    // Members that are not objects, or whose runtimeIdentifier is missing or not a string, are
    // skipped.
    QTest::newRow("skipped members")
        << uR"({"a":[],"b":{"runtimeIdentifier":5},"c":{"version":"1"},"d":"x","e":{"runtimeIdentifier":"r","sizeBytes":3}})"_s
        << QStringList{u"e|r|Runtime ||3|0|kept"_s};
    QTest::newRow("not an object") << uR"([{"runtimeIdentifier":"r"}])"_s << QStringList{};
    QTest::newRow("not JSON") << u"error"_s << QStringList{};

    // Sizes are JSON numbers (doubles): clamped to the 64-bit range, fractions dropped, exact integers kept.
    const auto size = [](const char *name, const QString &number, const QString &bytes) {
        // A single runtime "k" whose sizeBytes is the raw number text, with every other field at
        // its default.
        QTest::newRow(name) << uR"({"k":{"runtimeIdentifier":"r","sizeBytes":)"_s + number + u"}}"_s
                            << QStringList{u"k|r|Runtime ||"_s + bytes + u"|0|kept"_s};
    };
    size("size fraction dropped", u"12.9"_s, u"12"_s);
    size("size negative fraction", u"-12.9"_s, u"-12"_s);
    // 2^53 + 1 cannot be held exactly by a double, yet the expected size is exact, so integers
    // that fit in 64 bits must not lose precision.
    size("size exact beyond 2^53", u"9007199254740993"_s, u"9007199254740993"_s);
    size("size at the maximum", u"9223372036854775807"_s, u"9223372036854775807"_s);
    // One past the largest 64-bit value clamps to it, as does 1e300 below.
    size("size just beyond the maximum", u"9223372036854775808"_s, u"9223372036854775807"_s);
    size("size huge", u"1e300"_s, u"9223372036854775807"_s);
    size("size hugely negative", u"-1e300"_s, u"-9223372036854775808"_s);
    // A size that is not a number reads as 0.
    size("size boolean", u"true"_s, u"0"_s);
    size("size null", u"null"_s, u"0"_s);
}

void SimScanTest::runtimes()
{
    QFETCH(QString, json);
    QFETCH(QStringList, expected);
    // Devices "a" and "c" share ios26 and "b" names another runtime, so a runtime matching ios26
    // counts 2 devices.
    const QList<SimDevice> devices{device(u"a"_s, ios26), device(u"b"_s, u"other"_s), device(u"c"_s, ios26)};
    QStringList got;
    for (const SimRuntime &r : SimScan::parseRuntimes(json, devices))
        got.append(line(r));
    // Rows with several runtimes of equal size would depend on the object's member order.
    QCOMPARE(got, expected);
}

void SimScanTest::runtimeOrder()
{
    // Largest first; equal sizes keep reading order, which for an object is not fixed, so only
    // the grouping by size is checked.
    const QString json = uR"({"z":{"runtimeIdentifier":"r","sizeBytes":5},"a":{"runtimeIdentifier":"r","sizeBytes":9},
                              "m":{"runtimeIdentifier":"r","sizeBytes":5},"b":{"runtimeIdentifier":"r"}})"_s;
    // With no devices given, every runtime's device count is 0.
    const QList<SimRuntime> runtimes = SimScan::parseRuntimes(json, {});
    QList<qint64> sizes;
    QStringList ids;
    for (const SimRuntime &r : runtimes) {
        sizes.append(r.size);
        ids.append(r.id);
    }
    // "b" has no size and reads as 0, so it sorts last.
    QCOMPARE(sizes, (QList<qint64>{9, 5, 5, 0}));
    // Ids are sorted first, so only which ids came out is checked, not their order.
    ids.sort();
    QCOMPARE(ids, (QStringList{u"a"_s, u"b"_s, u"m"_s, u"z"_s}));
}

TIDRA_TEST_GUILESS_MAIN(SimScanTest)
#include "simscantest.moc"
