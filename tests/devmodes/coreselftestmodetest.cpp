// "--selftest-core" run as the built program in a scratch home: its lines, the simulator part
// with and without the simulator tool, its status and what it leaves behind.
#include "ModeHome.h"
#include "TestMain.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString s_lastParser = u"PASS simulator: runtime dihuraikan dengan bilangan peranti"_s;
const QString s_access = u"PASS akses cakera penuh: semakan tak ranap"_s;
const QString s_udid = u"ABCDEF01-2345-6789-ABCD-EF0123456789"_s;
const QByteArray s_refusal = "Invalid device type: com.apple.CoreSimulator.SimDeviceType.iPhone-16-Pro is not supported by this runtime";

/// The lines between the last parser check and the access probe: the simulator tool's part.
QStringList simulatorPart(const ModeOutput &out)
{
    const qsizetype from = out.lines.indexOf(s_lastParser), to = out.lines.indexOf(s_access);
    if (from < 0 || to < from)
        return {u"(parser or access line missing)"_s};
    return out.lines.mid(from + 1, to - from - 1);
}

/// A simulator tool that keeps its devices in a file of `state`: one seed device, `runtimes` as
/// its runtime listing, and `create` as what creating a device does.
QByteArray fakeSimctl(const QString &state, const QByteArray &runtimes, const QByteArray &create)
{
    const QByteArray s = state.toUtf8();
    return "S='" + s + "'\n"
           "DEV=\"$HOME/Library/Developer/CoreSimulator/Devices\"\n"
           "RT=com.apple.CoreSimulator.SimRuntime.iOS-18-0\n"
           "shift\n"
           "case \"$1\" in\n"
           "list)\n"
           "  if [ \"$2\" != devices ]; then printf '%s\\n' '" + runtimes + "'; exit 0; fi\n"
           "  printf '{\"devices\":{\"%s\":[' \"$RT\"; sep=\n"
           "  while read -r u; do printf '%s{\"udid\":\"%s\",\"name\":\"D\",\"state\":\"Shutdown\",\"isAvailable\":true}' \"$sep\" \"$u\"; sep=,; done < \"$S\"\n"
           "  printf ']}}\\n' ;;\n"
           "runtime) printf '%s\\n' '{\"R1\":{\"runtimeIdentifier\":\"com.apple.CoreSimulator.SimRuntime.iOS-18-0\",\"version\":\"18.0\","
           "\"build\":\"22A\",\"sizeBytes\":5000000000,\"deletable\":true,\"platformIdentifier\":\"com.apple.platform.iphonesimulator\"}}' ;;\n"
           "create) " + create + " ;;\n"
           "erase) /bin/rm -rf \"$DEV/$2/data\" ;;\n"
           "delete)\n"
           "  while read -r u; do [ \"$u\" = \"$2\" ] || printf '%s\\n' \"$u\"; done < \"$S\" > \"$S.new\"\n"
           "  /bin/mv \"$S.new\" \"$S\"; /bin/rm -rf \"$DEV/$2\" ;;\n"
           "*) exit 1 ;;\n"
           "esac\n";
}

}

class CoreSelfTestModeTest : public QObject
{
    Q_OBJECT
private slots:
    void withoutSimulatorTool()
    {
        ModeHome home;
        home.plantUserFiles();
        const QMap<QString, QByteArray> before = home.userFiles();

        const ModeOutput out = home.run({u"--selftest-core"_s});
        VERIFY_ALL_PASSED(out);
        // 56 checks, the one skip line in the simulator's place, Malay whatever the user's language.
        QCOMPARE(out.starting(u"PASS "_s).size(), 56);
        QCOMPARE(simulatorPart(out), QStringList{u"SKIP simulator: xcrun tiada"_s});
        QCOMPARE(out.lines.size(), 58);
        QCOMPARE(out.lines.first(), u"PASS kecualian: laluan sama"_s);
        // The two files moved through the Trash were taken out again.
        VERIFY_LEFT_ALONE(home, before);
    }

    void liveSimulator_data()
    {
        QTest::addColumn<QByteArray>("runtimes");
        QTest::addColumn<QByteArray>("create");
        QTest::addColumn<QStringList>("expected");

        const QByteArray iOS = R"({"runtimes":[{"identifier":"com.apple.CoreSimulator.SimRuntime.iOS-18-0","name":"iOS 18.0"}]})";
        const QByteArray makes = "/bin/mkdir -p \"$DEV/" + s_udid.toUtf8() + "/data\"; printf '%s\\n' " + s_udid.toUtf8()
                                 + " >> \"$S\"; printf '%s\\n' " + s_udid.toUtf8();
        const QStringList read{u"PASS simulator sebenar: senarai peranti dibaca (1)"_s,
                               u"PASS simulator sebenar: senarai runtime dibaca (1)"_s};
        QTest::newRow("device made, erased and deleted")
            << iOS << makes
            << read + QStringList{u"PASS simulator ujian: dicipta dalam senarai"_s, u"PASS simulator ujian: erase berjaya"_s,
                                  u"PASS simulator ujian: data dipadam dan baki dikira"_s, u"PASS simulator ujian: padam peranti"_s};
        QTest::newRow("no iOS runtime")
            << QByteArray(R"({"runtimes":[{"identifier":"com.apple.CoreSimulator.SimRuntime.watchOS-11-2","name":"watchOS 11.2"}]})")
            << makes << read + QStringList{u"SKIP simulator ujian: tiada runtime iOS"_s};
        QTest::newRow("device refused")
            << iOS << "printf '%s\\n' '" + s_refusal + "'; exit 1"
            << read + QStringList{u"SKIP simulator ujian: tak dapat cipta peranti ("_s + QString::fromUtf8(s_refusal).left(80) + u')'};
        // A short answer keeps its line break out of the output: still one line.
        QTest::newRow("device refused briefly")
            << iOS << QByteArray("printf 'No runtime.\\n'; exit 1")
            << read + QStringList{u"SKIP simulator ujian: tak dapat cipta peranti (No runtime. )"_s};
    }

    void liveSimulator()
    {
        QFETCH(QByteArray, runtimes);
        QFETCH(QByteArray, create);
        ModeHome home;
        const QString state = home(u"sim-devices"_s);
        home.home().write(u"sim-devices"_s, "SEED-0000-0000-0000-000000000000\n");
        ModeHome::script(home.tools(), u"xcrun"_s, fakeSimctl(state, runtimes, create));

        const ModeOutput out = home.run({u"--selftest-core"_s});
        VERIFY_ALL_PASSED(out);
        QTEST(simulatorPart(out), "expected");
        // The scratch device is gone again, its folder with it.
        QFile devices(state);
        QVERIFY(devices.open(QIODevice::ReadOnly));
        QCOMPARE(devices.readAll(), QByteArray("SEED-0000-0000-0000-000000000000\n"));
        QVERIFY(!QFileInfo::exists(home(u"Library/Developer/CoreSimulator/Devices/"_s + s_udid)));
        QCOMPARE(home.leftInTmp(), QStringList());
    }

    void failedCheckStillCleansUp()
    {
        ModeHome home;
        home.plantUserFiles();
        // A Trash that cannot be made: the three Trash checks fail, every other one still runs.
        QDir(home(u".local/share/Trash"_s)).removeRecursively();
        home.home().write(u".local/share/Trash"_s, "not a folder");
        const QMap<QString, QByteArray> before = home.userFiles();

        const ModeOutput out = home.run({u"--selftest-core"_s});
        QVERIFY(out.finished);
        QCOMPARE(out.starting(u"FAIL "_s), (QStringList{u"FAIL Trash: tiada ralat"_s,
                                                         u"FAIL Trash: fail asal dialih dan boleh dipulihkan"_s,
                                                         u"FAIL Trash: deleteContents alih isi, folder kekal"_s}));
        QCOMPARE(out.starting(u"PASS "_s).size(), 53);
        QCOMPARE(out.last(), u"ADA YANG GAGAL"_s);
        QCOMPARE(out.status, 1);
        VERIFY_LEFT_ALONE(home, before);
    }
};

TIDRA_TEST_GUILESS_MAIN(CoreSelfTestModeTest)
#include "coreselftestmodetest.moc"
