/*
 * Checks the hub's probes of outside tools (the CI client, docker, the simulator tool, the Android
 * virtual-device folder and ps) by standing in a script for each tool that logs how it was called
 * and prints canned output. Each test builds a TempHome, places fakes or marks tools absent
 * through Shell::setOverride, calls one HubScan function, then compares both its result and the
 * working folder and arguments the fake recorded. The data-driven tests pair a _data function,
 * whose rows give the tool's output, exit status and expected reading, with a body that fetches
 * those columns and runs once per row.
 */
#include "SearchPath.h"
#include "TempHome.h"
#include "TestMain.h"

#include "engine/IsoDate.h"
#include "engine/Shell.h"
#include "hub/HubScan.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The one CI client path the probe is expected to use; with it marked absent, HubScan::ci gives no
// result.
const QString s_gh = u"/opt/homebrew/bin/gh"_s;
// Known docker locations in the order they are expected to be tried; their index is the number
// used in the "installed" and "ran" columns of dockerStatus_data, where 3 stands for the copy on
// PATH.
const QStringList s_dockers{u"/usr/local/bin/docker"_s, u"/opt/homebrew/bin/docker"_s,
                            u"/Applications/Docker.app/Contents/Resources/bin/docker"_s};

// Makes `tool` a script in `folder` (relative to home) that records its working folder and
// arguments, one per line, in "<folder>.log", prints `output` and exits with `status`.
QString fake(const TempHome &home, const QString &folder, const QString &tool, const QByteArray &output, int status = 0)
{
    // Each fake gets its own log beside its folder, e.g. folder "gh" logs to home("gh.log"), so
    // recorded() can tell which fake ran.
    const QString log = home(folder + u".log"_s);
    // The script rewrites the log with ">" on each run, so it holds only the last call; printf
    // puts $PWD and each argument on a line of its own, and the quoted heredoc delimiter keeps the
    // canned output free of shell expansion.
    fakeTool(home(folder), tool,
             "printf '%s\\n' \"$PWD\" \"$@\" > '" + log.toUtf8() + "'\n"
             "/bin/cat <<'CANNED'\n" + output + "\nCANNED\nexit " + QByteArray::number(status) + "\n");
    return log;
}

// What a fake recorded: its working folder, then each argument; empty when it never ran.
QStringList recorded(const QString &log)
{
    QFile f(log);
    // A missing log means the fake never ran or was never placed, which callers take as an empty
    // list.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    // The final newline leaves an empty last piece after split; an empty file gives one empty
    // piece, which is dropped the same way.
    lines.removeLast();
    return lines;
}

// Points each tool at a path under home's "missing" folder that is never created, so the probe
// cannot reach a copy installed on the machine.
void absent(const TempHome &home, const QStringList &tools)
{
    for (const QString &tool : tools)
        Shell::setOverride(tool, home(u"missing/"_s + tool.section(u'/', -1)));
}

}

class ProbesTest : public QObject
{
    Q_OBJECT

private slots:
    void ciReadsTheLastRun_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");   // "state|title|when", "-" for no date; "none" for no result

        // The date is expected back in UTC "Z" form, and the "when" field prints "-" whenever no
        // date was read.
        QTest::newRow("failed run") << QByteArray(R"([{"status":"completed","conclusion":"failure","displayTitle":"Fix login","createdAt":"2026-01-02T03:04:05Z"}])")
                                    << 0 << u"failure|Fix login|2026-01-02T03:04:05Z"_s;
        QTest::newRow("completed without conclusion") << QByteArray(R"([{"status":"completed","conclusion":null,"displayTitle":"Ship"}])")
                                                      << 0 << u"unknown|Ship|-"_s;
        QTest::newRow("queued") << QByteArray(R"([{"status":"queued","conclusion":"","displayTitle":"Ship","createdAt":"2026-01-02T03:04:05Z"}])")
                                << 0 << u"queued|Ship|2026-01-02T03:04:05Z"_s;
        // A title that is not a string and a missing status both come out empty, without rejecting
        // the run.
        QTest::newRow("no status or title") << QByteArray(R"([{"displayTitle":7}])") << 0 << u"||-"_s;
        // A date with fractional seconds is not read at all, while the next row shows an offset is
        // converted: 11:04:05+08:00 becomes 03:04:05Z.
        QTest::newRow("date with fraction") << QByteArray(R"([{"status":"completed","conclusion":"success","displayTitle":"T","createdAt":"2026-01-02T03:04:05.120Z"}])")
                                            << 0 << u"success|T|-"_s;
        QTest::newRow("date with offset") << QByteArray(R"([{"status":"completed","conclusion":"success","displayTitle":"T","createdAt":"2026-01-02T11:04:05+08:00"}])")
                                          << 0 << u"success|T|2026-01-02T03:04:05Z"_s;
        // Only the first run is read; the completed second one does not change the result.
        QTest::newRow("first run only") << QByteArray(R"([{"status":"in_progress","displayTitle":"New"},{"status":"completed","conclusion":"success"}])")
                                        << 0 << u"in_progress|New|-"_s;
        QTest::newRow("no runs") << QByteArray("[]") << 0 << u"none"_s;
        // A non-zero exit discards output that would otherwise parse.
        QTest::newRow("tool failed") << QByteArray(R"([{"status":"queued"}])") << 1 << u"none"_s;
        QTest::newRow("not json") << QByteArray("no git remotes found") << 0 << u"none"_s;
        // One element that is not an object voids the whole list, though the first element is
        // valid.
        QTest::newRow("not a list of objects") << QByteArray(R"([{"status":"queued"},3])") << 0 << u"none"_s;
        QTest::newRow("an object") << QByteArray(R"({"status":"queued"})") << 0 << u"none"_s;
    }

    void ciReadsTheLastRun()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, status);
        QFETCH(QString, expected);
        TempHome home({u"repo/"_s});
        const QString log = fake(home, u"gh"_s, s_gh, output, status);

        const std::optional<CIStatus> ci = HubScan::ci(home(u"repo"_s));
        // Flattens the result into the same "state|title|when" shape as the expected column,
        // formatting the date only when one was read.
        const QString found = ci ? u"%1|%2|%3"_s.arg(ci->state, ci->title, ci->when ? IsoDate::format(*ci->when) : u"-"_s)
                                 : u"none"_s;
        QCOMPARE(found, expected);
        // Every row, failures included, must have run gh with exactly these arguments from inside
        // the repository folder, which the first recorded line holds.
        QCOMPARE(recorded(log), (QStringList{home(u"repo"_s), u"run"_s, u"list"_s, u"--limit"_s, u"1"_s, u"--json"_s,
                                             u"status,conclusion,displayTitle,createdAt"_s}));
    }

    void ciNeedsTheHomebrewClient()
    {
        TempHome home({u"repo/"_s});
        absent(home, {s_gh});
        QCOMPARE(HubScan::ci(home(u"repo"_s)), std::nullopt);
    }

    void dockerStatus_data()
    {
        QTest::addColumn<QList<int>>("installed");   // which docker exists: 0-2 the known paths, 3 on PATH
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("status");
        QTest::addColumn<DockerInfo>("expected");
        QTest::addColumn<int>("ran");                // which of them ran; -1 for none

        // Three non-empty lines, two starting with "Up", so rows using this listing expect the
        // counts 3 and 2; the blank line is not counted.
        const QByteArray listing = "Up 3 hours\nExited (0) 2 days ago\n\nUp 5 minutes (healthy)\n";
        QTest::newRow("not installed") << QList<int>{} << listing << 0 << DockerInfo{} << -1;
        // A failing run with text still means docker is installed, but the engine reads as stopped
        // with zero counts.
        QTest::newRow("engine stopped") << QList<int>{0} << QByteArray("Cannot connect") << 1 << DockerInfo{true, false, 0, 0} << 0;
        QTest::newRow("containers") << QList<int>{0} << listing << 0 << DockerInfo{true, true, 3, 2} << 0;
        // Empty output with exit 0 reads as a running engine with no containers.
        QTest::newRow("none running") << QList<int>{1} << QByteArray("") << 0 << DockerInfo{true, true, 0, 0} << 1;
        QTest::newRow("first path wins") << QList<int>{0, 1} << listing << 0 << DockerInfo{true, true, 3, 2} << 0;
        QTest::newRow("desktop app only") << QList<int>{2} << listing << 0 << DockerInfo{true, true, 3, 2} << 2;
#ifndef Q_OS_MACOS
        // Debian's docker.io is /usr/bin/docker: found on PATH, after the known paths.
        QTest::newRow("on PATH only") << QList<int>{3} << listing << 0 << DockerInfo{true, true, 3, 2} << 3;
        QTest::newRow("on PATH, engine stopped") << QList<int>{3} << QByteArray("") << 1 << DockerInfo{true, false, 0, 0} << 3;
        // A known path wins over the PATH copy even when it is not the first known path.
        QTest::newRow("known path before PATH") << QList<int>{1, 3} << listing << 0 << DockerInfo{true, true, 3, 2} << 1;
#endif
    }

    void dockerStatus()
    {
        QFETCH(QList<int>, installed);
        QFETCH(QByteArray, output);
        QFETCH(int, status);
        QFETCH(DockerInfo, expected);
        QFETCH(int, ran);
        TempHome home;
        // Every known path is marked absent first, so a path not listed in the row's "installed"
        // column cannot reach a real docker.
        absent(home, s_dockers);
        // The fake on PATH sits in the one folder PATH holds, under its plain name.
        const QString path = useSearchPath(home, u"path"_s);
        const QStringList tools = s_dockers + QStringList{path + u"/docker"_s};
        QStringList logs;
        for (int i = 0; i < tools.size(); ++i) {
            // Known paths log to docker0 to docker2 and the PATH copy to "path"; e.g. installed
            // {1, 3} places fakes logging to docker1.log and path.log.
            const QString folder = i < s_dockers.size() ? u"docker%1"_s.arg(i) : u"path"_s;
            if (installed.contains(i))
                fake(home, folder, tools.at(i), output, status);
            // Logs are listed for every index, placed or not, so the loop below can confirm the
            // unplaced ones stayed silent.
            logs.append(home(folder + u".log"_s));
        }

        QCOMPARE(HubScan::docker(), expected);
        for (int i = 0; i < logs.size(); ++i) {
            const QStringList args = recorded(logs.at(i));
            // Only the fake in the "ran" column may have a log; with ran -1 every log must be
            // empty.
            if (i != ran) {
                QVERIFY(args.isEmpty());
                continue;
            }
            // mid(1) skips the recorded working folder, which is not checked for docker.
            QCOMPARE(args.mid(1), (QStringList{u"ps"_s, u"-a"_s, u"--format"_s, u"{{.Status}}"_s}));
        }
    }

    void bootedSimulators()
    {
        TempHome home;
        // The fake exits with status 1 yet the two "(Booted)" lines must still give 2, so a
        // failing exit does not discard the listing here.
        const QString log = fake(home, u"xcrun"_s, u"/usr/bin/xcrun"_s,
                                 "== Devices ==\n-- iOS 17.5 --\n    iPhone 15 (A1B2) (Booted) \n"
                                 "    iPad Air (C3D4) (Booted) \n-- iOS 18.0 --\n    iPhone 16 (E5F6) (Shutdown) \n",
                                 1);
        QCOMPARE(HubScan::bootedSims(), 2);
        QCOMPARE(recorded(log).mid(1), (QStringList{u"simctl"_s, u"list"_s, u"devices"_s, u"booted"_s}));

        absent(home, {u"/usr/bin/xcrun"_s});
        QCOMPARE(HubScan::bootedSims(), 0);
    }

    void androidVirtualDevices()
    {
        TempHome home({u".android/avd/Tablet.avd/"_s, u".android/avd/Pixel_7.avd/"_s, u".android/avd/Pixel_7.ini"_s,
                       u".android/avd/old.avd"_s, u".android/avd/notes.txt"_s});
        // Entries ending in ".avd" give the names, suffix dropped and sorted; the ".ini" and
        // ".txt" entries are left out, and "old.avd" counts though written without the trailing
        // slash the others have.
        QCOMPARE(HubScan::avds(), (QStringList{u"Pixel_7"_s, u"Tablet"_s, u"old"_s}));

        TempHome empty;
        QCOMPARE(HubScan::avds(), QStringList());
    }

    void runningEmulators()
    {
        TempHome home;
        // Of the four command lines only one is expected to count: a bare qemu-system line without
        // "-avd" and an "emulator -avd" line are both left out.
        const QString log = fake(home, u"ps"_s, u"/bin/ps"_s,
                                 "/Users/a/Library/Android/sdk/emulator/qemu/darwin-aarch64/qemu-system-aarch64 -netdelay none -avd Pixel_7\n"
                                 "qemu-system-x86_64 -m 512 disk.img\n"
                                 "/bin/zsh -l\n"
                                 "emulator -avd Tablet\n");
        QCOMPARE(HubScan::emulatorsRunning(), 1);
        // ps is expected to run from the test's current folder, asking for full command lines
        // only.
        QCOMPARE(recorded(log), (QStringList{QDir::currentPath(), u"-axo"_s, u"command="_s}));

        absent(home, {u"/bin/ps"_s});
        QCOMPARE(HubScan::emulatorsRunning(), 0);
    }
};

TIDRA_TEST_GUILESS_MAIN(ProbesTest)
#include "probestest.moc"
