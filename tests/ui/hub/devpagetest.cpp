// The developer page: the low-disk rule, Docker's three states from a fake docker, and the
// simulators, emulators and AVDs with the shut-down button.
#include "SearchPath.h"
#include "TempHome.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "app/LowDisk.h"
#include "app/Monitor.h"
#include "engine/ByteFormat.h"
#include "engine/Lang.h"
#include "engine/Prefs.h"
#include "engine/Shell.h"
#include "hub/HubState.h"
#include "hub/SimState.h"
#include "platform/Opener.h"
#include "ui/Pages.h"
#include "ui/hub/DevPage.h"
#include "ui/kit/ClampedText.h"
#include "ui/kit/SectionHeader.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Decimal gigabytes, so 120 * GB is 120,000,000,000 bytes; the low-disk rows count in the same
// unit, e.g. 50 * GB - 1 is one byte short of 50 GB.
constexpr qint64 GB = 1'000'000'000;
// Known install paths for docker. The fixture points each one at a missing file, so a docker
// installed on the machine never answers; fakeTools puts its fake at the first one.
const QStringList s_dockers{u"/usr/local/bin/docker"_s, u"/opt/homebrew/bin/docker"_s,
                            u"/Applications/Docker.app/Contents/Resources/bin/docker"_s};

// Members are built in declaration order, so env must stay after state, hub, sims, monitor and
// history, which it takes by reference. home comes first, so the scratch folder exists before the
// constructor body fakes tools inside it.
struct Fixture {
    TempHome home;
    qint64 free = 120 * GB;
    // The disk reader captures this and reads free on every call. A test therefore sets free and
    // then calls refreshDisk to make the page see new figures; the total stays 500 GB.
    AppState state{[this] { return std::optional(DiskFigures{500 * GB, free}); }};
    HubState hub{nullptr, 0};
    SimState sims;
    Monitor monitor{state, {[](const QString &, const QString &) {}, [] { return UpdateResult{}; }}};
    HistoryLog history;
    PageEnv env{state, hub, sims, monitor, history};

    // tree is passed to TempHome; devices() uses it to create AVD folders and a stray .ini file.
    explicit Fixture(const QStringList &tree = {})
        : home(tree)
    {
        // No tool of this machine answers: every docker path is missing and PATH holds none,
        // unless a test fakes one.
        for (const QString &tool : s_dockers)
            Shell::setOverride(tool, home(u"missing/docker"_s));
        // PATH searches only the scratch "path" folder, which is where fakeTools puts docker when
        // dockerOnPath is set.
        useSearchPath(home, u"path"_s);
        // Started after the overrides are in place. header() expects 120 GB from a page built with
        // no refreshDisk, which shows that start takes the first reading.
        state.start();
    }

    // `docker` (at its first known path, or on PATH) answers `ps` with `listing` and `status`;
    // `xcrun` lists `booted` running simulators and writes what it was asked into "xcrun.log".
    void fakeTools(std::optional<QPair<QByteArray, int>> docker, int booted, bool dockerOnPath = false)
    {
        // The fake prints the canned listing through a quoted heredoc and exits with the given
        // status. For example, the "stopped" row prints the daemon error and exits 1.
        if (docker)
            fakeTool(home(dockerOnPath ? u"path"_s : u"bin"_s), dockerOnPath ? home(u"path/docker"_s) : s_dockers.first(),
                     "/bin/cat <<'CANNED'\n" + docker->first + "\nCANNED\nexit " + QByteArray::number(docker->second) + "\n");
        QByteArray list;
        // One simctl-style line per running simulator, each marked (Booted); booted = 2 gives
        // "iPhone 0" and "iPhone 1".
        for (int i = 0; i < booted; ++i)
            list += "    iPhone " + QByteArray::number(i) + " (0000-" + QByteArray::number(i) + ") (Booted)\n";
        // Every call appends its arguments to xcrun.log. Only calls whose second argument is
        // "list" print the booted lines; anything else, such as "simctl shutdown all", is logged
        // and exits 0.
        fakeTool(home(u"bin"_s), u"/usr/bin/xcrun"_s,
                 "echo \"$@\" >> '" + home(u"xcrun.log"_s).toUtf8() + "'\n"
                 "[ \"$2\" = list ] && printf '%s' '" + list + "'\nexit 0\n");
    }

    /// Runs one live refresh and waits for it to land (it always reports the tools' answers).
    void refreshLive()
    {
        // The spy is created before the refresh starts, so a signal that comes early is still
        // counted.
        QSignalSpy live(&hub, &HubState::liveChanged);
        hub.refreshLive();
        // A failed QVERIFY here returns from this helper only, not from the calling test.
        QVERIFY(live.wait(30000));
    }
};

bool shown(const DevPage &page, const QString &name)
{
    // Returns false when no child has that name.
    const QWidget *w = page.findChild<QWidget *>(name);
    // isHidden reflects only an explicit hide, so this works on a page that was never shown, where
    // isVisible would be false for every child.
    return w && !w->isHidden();
}

}

class DevPageTest : public QObject
{
    Q_OBJECT
private slots:
    void header();
    void lowDisk_data();
    void lowDisk();
    void openCleaner();
    void docker_data();
    void docker();
    void devices();
};

void DevPageTest::header()
{
    Fixture f;
    DevPage page(f.env);
    auto *header = page.findChild<SectionHeader *>(u"header"_s);
    // trailing shows the free space and trailingNote shows the 500 GB total.
    QCOMPARE(header->title(), u"Dev"_s);
    QCOMPARE(header->trailing(), formatBytes(120 * GB) + u" kosong"_s);
    QCOMPARE(header->trailingNote(), u"daripada "_s + formatBytes(500 * GB));

    // The figures follow the state's next reading.
    f.free = 80 * GB;
    f.state.refreshDisk();
    // Retried until it matches, since the page may take the new reading on a later turn of the
    // event loop.
    QTRY_COMPARE(header->trailing(), formatBytes(80 * GB) + u" kosong"_s);
}

void DevPageTest::lowDisk_data()
{
    // When this is 0, the test checks the default threshold of 50 GB instead of storing a value.
    QTest::addColumn<qint64>("setting");   // 0: not stored
    QTest::addColumn<qint64>("free");
    QTest::addColumn<QString>("text");     // empty: no panel
    const QString fifty = u"Ruang disk tinggal kurang 50 GB. Buka Cleaner untuk bebaskan ruang."_s;
    // At exactly the threshold there is no panel, and one byte under shows it. The rule is free <
    // threshold, in whole GB taken from the setting.
    QTest::newRow("absent setting, exactly 50 GB") << qint64(0) << 50 * GB << QString();
    QTest::newRow("absent setting, a byte under") << qint64(0) << 50 * GB - 1 << fifty;
    QTest::newRow("100 GB, exactly") << qint64(100) << 100 * GB << QString();
    QTest::newRow("100 GB, a byte under") << qint64(100) << 100 * GB - 1
                                          << u"Ruang disk tinggal kurang 100 GB. Buka Cleaner untuk bebaskan ruang."_s;
    // 400 GB free against a 10 GB threshold: no panel.
    QTest::newRow("plenty") << qint64(10) << 400 * GB << QString();
}

void DevPageTest::lowDisk()
{
    QFETCH(qint64, setting);
    QFETCH(qint64, free);
    QFETCH(QString, text);
    Fixture f;
    if (setting > 0)
        Prefs::set(Prefs::lowDiskGB, setting);
    else
        QCOMPARE(LowDisk::threshold(), 50 * GB);
    f.free = free;
    f.state.refreshDisk();
    // The page is built after the reading, so it starts with the row's figures.
    DevPage page(f.env);
    QCOMPARE(page.lowDiskText(), text);
    // The panel is visible exactly when there is text to show.
    QCOMPARE(shown(page, u"lowDiskPanel"_s), !text.isEmpty());
    if (!text.isEmpty())
        QCOMPARE(page.findChild<QLabel *>(u"lowDiskText"_s)->text(), text);

    // Lowering the threshold below the free space takes the panel away at once.
    Prefs::set(Prefs::lowDiskGB, qint64(10));
    QTRY_VERIFY(!shown(page, u"lowDiskPanel"_s));
}

void DevPageTest::openCleaner()
{
    Fixture f;
    // 1 GB free is under the default 50 GB, so the panel and its openCleaner button appear.
    f.free = GB;
    f.state.refreshDisk();
    QList<Opener::Launch> launched;
    // The launcher records each request and reports success, so nothing outside the test is
    // opened.
    Opener::setLauncher([&](const Opener::Launch &l) { launched << l; return true; });
    // Starting from the Dev selection makes the click's change to the default Selection visible.
    f.state.setSelection({Selection::Dev, {}});
    DevPage page(f.env);
    page.findChild<QAbstractButton *>(u"openCleaner"_s)->click();
    QTRY_COMPARE(f.state.selection(), Selection{});
    // Opening the cleaner stays inside the app and launches no external program.
    QVERIFY(launched.isEmpty());
}

void DevPageTest::docker_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("shown");        // DevPage::DockerShown
    QTest::addColumn<QString>("containers");
    QTest::addColumn<bool>("onPath");      // the fake docker is on PATH, not at a known path
    QTest::newRow("not installed") << false << QByteArray() << 0 << int(DevPage::DockerShown::Missing) << QString() << false;
    // Exit status 1 with a daemon error means Stopped; a missing binary means Missing.
    QTest::newRow("stopped") << true << QByteArray("Cannot connect to the Docker daemon") << 1
                             << int(DevPage::DockerShown::Stopped) << QString() << false;
    QTest::newRow("running, no containers") << true << QByteArray() << 0 << int(DevPage::DockerShown::Running)
                                            << u"0 container aktif, 0 kesemuanya."_s << false;
    // Two of the three ps lines start with "Up", which gives 2 running and 3 in total.
    QTest::newRow("running") << true << QByteArray("Up 3 hours\nExited (0) 2 days ago\nUp 5 minutes") << 0
                             << int(DevPage::DockerShown::Running) << u"2 container aktif, 3 kesemuanya."_s << false;
#ifndef Q_OS_MACOS
    // Debian's docker.io: /usr/bin/docker, found on PATH.
    QTest::newRow("running, on PATH") << true << QByteArray("Up 3 hours") << 0 << int(DevPage::DockerShown::Running)
                                      << u"1 container aktif, 1 kesemuanya."_s << true;
#endif
}

void DevPageTest::docker()
{
    QFETCH(bool, installed);
    QFETCH(QByteArray, listing);
    QFETCH(int, status);
    QFETCH(int, shown);
    QFETCH(QString, containers);
    QFETCH(bool, onPath);
    Fixture f;
    // One running simulator in every row, so that each refresh has something to report.
    f.fakeTools(installed ? std::optional(qMakePair(listing, status)) : std::nullopt, 1, onPath);
    DevPage page(f.env);
    f.refreshLive();
    // dockerShown is already set when liveChanged fires; the widgets' visibility is retried
    // because it may follow on a later turn of the loop.
    QCOMPARE(int(page.dockerShown()), shown);
    QTRY_COMPARE(::shown(page, u"dockerMissing"_s), shown == int(DevPage::DockerShown::Missing));
    QCOMPARE(::shown(page, u"dockerRunning"_s), shown == int(DevPage::DockerShown::Running));
    QCOMPARE(::shown(page, u"dockerStopped"_s), shown == int(DevPage::DockerShown::Stopped));
    if (!containers.isEmpty())
        QCOMPARE(page.findChild<QLabel *>(u"containers"_s)->text(), containers);

    // Only a stopped Docker offers the start button.
    if (shown == int(DevPage::DockerShown::Stopped)) {
#ifdef Q_OS_MACOS
        const QString tool = u"/usr/bin/open"_s;
        const QString args = u"/Applications/Docker.app"_s;
        const QString fakes = f.home(u"fake-docker"_s);
#else
        const QString tool = u"/usr/bin/systemctl"_s;
        const QString args = u"--user start docker-desktop"_s;
        const QString fakes = f.home(u"path"_s);   // systemctl is found on PATH
#endif
        // Started: nothing to say. Refused (no Docker Desktop here): the page says so.
        const QString log = f.home(u"docker-start.log"_s);
        // The first fake exits 0 and the second exits 5. Both append their arguments to the same
        // log, so the log ends up holding args twice.
        for (const bool starts : {true, false}) {
            fakeTool(fakes, tool, "echo \"$*\" >> '" + log.toUtf8() + "'\nexit " + (starts ? "0" : "5") + "\n");
            page.findChild<QAbstractButton *>(u"openDocker"_s)->click();
            if (starts) {
                QTRY_VERIFY(QFileInfo::exists(log));
                // Gives a failure box time to appear, so its absence below means something.
                QTest::qWait(200);
                QVERIFY(!page.findChild<QMessageBox *>(u"dockerFailed"_s));
            } else {
                QTRY_VERIFY(page.findChild<QMessageBox *>(u"dockerFailed"_s));
            }
        }
        QFile started(log);
        QVERIFY(started.open(QIODevice::ReadOnly));
        // One line per click, with the same arguments each time.
        QCOMPARE(QString::fromUtf8(started.readAll()), args + u'\n' + args + u'\n');
    }
}

void DevPageTest::devices()
{
    // Only the two .avd folders count as AVDs; Pixel_7.ini does not.
    Fixture f({u".android/avd/Pixel_7.avd/"_s, u".android/avd/Tablet_API_34.avd/"_s, u".android/avd/Pixel_7.ini"_s});
    f.fakeTools(std::nullopt, 2);
    DevPage page(f.env);
    // The page reads the hub's live data, which is empty until the first live refresh, even though
    // the fake already lists two simulators.
    QCOMPARE(page.findChild<QLabel *>(u"bootedSims"_s)->text(), u"0 simulator iOS hidup"_s);
    QVERIFY(!shown(page, u"shutdownSims"_s));
    QCOMPARE(page.avdNames(), u"Tiada AVD"_s);

    f.refreshLive();
    QTRY_COMPARE(page.findChild<QLabel *>(u"bootedSims"_s)->text(), u"2 simulator iOS hidup"_s);
    QVERIFY(shown(page, u"shutdownSims"_s));
    // No emulator is running; the 2 AVDs are the two .avd folders.
    QCOMPARE(page.findChild<QLabel *>(u"emulators"_s)->text(), u"0 emulator Android hidup, 2 AVD"_s);
    QCOMPARE(page.avdNames(), u"Pixel_7, Tablet_API_34"_s);

    // Shutting down asks nothing; the next live refresh takes the button away.
    QSignalSpy live(&f.hub, &HubState::liveChanged);
    // The fake now lists no booted simulators, so the refresh that follows the shutdown reports
    // none.
    f.fakeTools(std::nullopt, 0);
    page.findChild<QAbstractButton *>(u"shutdownSims"_s)->click();
    // The click by itself leads to a live refresh; refreshLive is not called.
    QVERIFY(live.wait(30000));
    QFile log(f.home(u"xcrun.log"_s));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log also holds the list calls, so the test checks containment rather than equality.
    QVERIFY(QString::fromUtf8(log.readAll()).contains(u"simctl shutdown all\n"_s));
    QTRY_VERIFY(!shown(page, u"shutdownSims"_s));
    QCOMPARE(page.findChild<QLabel *>(u"bootedSims"_s)->text(), u"0 simulator iOS hidup"_s);

    // Many names: two lines at most, the rest cut, the whole list in the tooltip.
    QStringList tree;
    // Two-digit numbers 00 to 29 keep the names in order, so the list starts with 00, 01.
    for (int i = 0; i < 30; ++i)
        tree << u".android/avd/Emulator_With_A_Long_Name_%1.avd/"_s.arg(i, 2, 10, QChar(u'0'));
    f.home.make(tree);
    f.refreshLive();
    // A fixed size and a shown window give ClampedText a real width to wrap against.
    page.resize(827, 780);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *names = page.findChild<ClampedText *>(u"avdNames"_s);
    QTRY_COMPARE(names->shownLines().size(), 2);
    QVERIFY(names->shownLines().last().endsWith(u"…"_s));
    // The tooltip carries the full list that the two lines cut short.
    QCOMPARE(names->toolTip(), page.avdNames());
    QVERIFY(page.avdNames().startsWith(u"Emulator_With_A_Long_Name_00, Emulator_With_A_Long_Name_01"_s));

    Lang::shared().setCodeForRun(u"en"_s);
    // 32 is the 30 new AVDs plus the 2 from before; the text follows the language switch without a
    // rebuild.
    QTRY_COMPARE(page.findChild<QLabel *>(u"emulators"_s)->text(), u"0 Android emulators running, 32 AVDs"_s);
}

TIDRA_TEST_MAIN(DevPageTest)
#include "devpagetest.moc"
