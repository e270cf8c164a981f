// The simulator page against a simulator state fed by a fake xcrun (tests/fixtures/sims), or
// with no xcrun at all as on this machine.
#include "MeasureHooks.h"
#include "TempHome.h"
#include "TestMain.h"
#include "WidgetChecks.h"

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "app/Monitor.h"
#include "engine/ByteFormat.h"
#include "engine/Lang.h"
#include "engine/Shell.h"
#include "engine/SizeCache.h"
#include "hub/HubState.h"
#include "hub/SimState.h"
#include "ui/Pages.h"
#include "ui/hub/SimDeviceRow.h"
#include "ui/hub/SimGroupPanel.h"
#include "ui/hub/SimRuntimeRow.h"
#include "ui/hub/SimulatorsPage.h"
#include "ui/kit/Chip.h"
#include "ui/kit/ClampedText.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/SectionHeader.h"
#include "ui/window/MainWindow.h"

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Devices of tests/fixtures/sims/devices.json.
const QString D1 = u"1C0A1E10-0000-4000-8000-000000000001"_s;   // "iPhone 17 Pro", shut down
const QString D2 = u"1C0A1E10-0000-4000-8000-000000000002"_s;   // "iPhone 17", shut down
const QString D3 = u"1C0A1E10-0000-4000-8000-000000000003"_s;   // "iPad Air 13-inch (M3)", Booted
const QString D4 = u"1C0A1E10-0000-4000-8000-000000000004"_s;   // "iPhone Air", Booting
const QString U5 = u"2B0A1E10-0000-4000-8000-000000000005"_s;   // "iPhone 15", unavailable
const QString U6 = u"2B0A1E10-0000-4000-8000-000000000006"_s;   // unavailable
const QString R26 = u"6A1F3B52-7C2D-4E8A-9B10-2F3C4D5E6F70"_s;  // iOS 26.5 image, deletable
const QString RW = u"0D9E8C7B-6A5F-4E3D-8C2B-1A0F9E8D7C6B"_s;   // watchOS image, not deletable

// Stands in for xcrun: serves the canned lists, logs every call, holds any action while a "hold"
// file exists, and fails an action on a device for which a "fail-<udid>" file exists, printing
// what that file holds (or a short reason of its own).
const char *const s_script = R"(dir='@DIR@'
fixtures='@FIXTURES@'
printf '%s\n' "$*" >> "$dir/calls.log"
case "$*" in
  "simctl list devices -j") cat "$fixtures/@DEVICES@" ;;
  "simctl list runtimes -j") cat "$fixtures/runtimes.json" ;;
  "simctl runtime list -j") cat "$fixtures/runtime-images.json" ;;
  *) while [ -e "$dir/hold" ]; do sleep 0.05; done
     if [ -s "$dir/fail-$3" ]; then cat "$dir/fail-$3" >&2; exit 149; fi
     if [ -e "$dir/fail-$3" ]; then echo "Unable to $2" >&2; exit 149; fi ;;
esac
)";

// The folder the state measures for a device. SizeCache is keyed by it, so the sizes the fixture
// presets are found.
QString folder(const QString &udid)
{
    return SimState::dataFolder(udid);
}

// A scratch home with the fake tool (or none) and every device's size already known.
struct SimFixture {
    // The scratch "fake/" folder holds the script, calls.log and the hold and fail-<udid> files.
    TempHome home{{u"fake/"_s}};

    /// `devices`: the fixture file that the device list serves.
    explicit SimFixture(bool withTool = true, const QByteArray &devices = "devices.json")
    {
        // Reset here and in the destructor, so sizes from one test never reach another.
        SizeCache::reset();
        if (withTool) {
            QByteArray script(s_script);
            // The placeholders become the fake folder, the sims fixture folder and the device-list
            // file name that the script serves.
            script.replace("@DIR@", home(u"fake"_s).toUtf8());
            script.replace("@FIXTURES@", TIDRA_FIXTURES "/sims");
            script.replace("@DEVICES@", devices);
            fakeTool(home(u"fake"_s), u"/usr/bin/xcrun"_s, script);
        } else {
            // Never the real tool, on a machine that has one.
            Shell::setOverride(u"/usr/bin/xcrun"_s, home(u"nowhere/xcrun"_s));
        }
        // D1 to D4 add up to 13,000,000, which is the size of the iOS 26.5 group; U5 and U6 make
        // 4,000,000, the iOS 17.0 group; all six give the header's 17,000,000 before runtime
        // images are added.
        SizeCache::put({{folder(D1), 5000000}, {folder(D2), 0}, {folder(D3), 7000000},
                        {folder(D4), 1000000}, {folder(U5), 2000000}, {folder(U6), 2000000}});
    }
    ~SimFixture() { SizeCache::reset(); }

    QStringList calls() const
    {
        QFile f(home(u"fake/calls.log"_s));
        // No log means no call has been made yet.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The script writes "$*" as one line per call, so each entry is one call, e.g. "simctl
        // erase <udid>".
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The calls that are not listings.
    QStringList actions() const
    {
        QStringList out;
        // Drops "simctl list ..." and "simctl runtime list ...", which leaves erase, delete and
        // shutdown calls.
        for (const QString &c : calls())
            if (!c.contains(u"list"_s))
                out.append(c);
        return out;
    }
    // The script's action branch waits while this file exists; listings never do, so only actions
    // are held.
    void hold() const { home.write(u"fake/hold"_s, {}); }
    void release() const { QFile::remove(home(u"fake/hold"_s)); }
    // In "simctl erase <udid>" the script checks "fail-$3". An empty file makes it print "Unable
    // to erase" and a non-empty one prints its contents; both exit 149.
    void fail(const QString &udid, const QByteArray &says = {}) const { home.write(u"fake/fail-"_s + udid, says); }
};

void waitIdle(const SimState &sims)
{
    // Idle only when no action, listing or measurement is still running; waits up to 30 s.
    QTRY_VERIFY_WITH_TIMEOUT(!sims.busy() && !sims.loading() && !sims.sizing(), 30000);
}

void load(SimState &sims)
{
    sims.refresh();
    waitIdle(sims);
}

// The page settled after the state's last change.
void settle(SimulatorsPage &page)
{
    // Lets queued signals from the state land before the page rebuilds, so the checks after settle
    // do not depend on timing.
    QCoreApplication::processEvents();
    page.refresh();
}

QString currentState(const SimulatorsPage &page)
{
    // The content stack's current page is named after the state: "list", "loading" or "notFound".
    return page.findChild<QStackedWidget *>(u"content"_s)->currentWidget()->objectName();
}

SimDeviceRow *deviceRow(const SimulatorsPage &page, const QString &udid)
{
    // Device rows are named "device:" plus the udid, and runtime rows "runtime:" plus the id.
    return page.findChild<SimDeviceRow *>(u"device:"_s + udid);
}

SimRuntimeRow *runtimeRow(const SimulatorsPage &page, const QString &id)
{
    return page.findChild<SimRuntimeRow *>(u"runtime:"_s + id);
}

PillButton *pill(const SimulatorsPage &page, const QString &name)
{
    return page.findChild<PillButton *>(name);
}

}

class SimulatorsPageTest : public QObject
{
    Q_OBJECT
private slots:
    void loadsOnFirstShow();
    void toolMissing();
    void listAndHeader();
    void unmeasuredDevice();
    void deviceThatIsNeverMeasured();
    void partlyDoneActionSaysBoth();
    void failureReadsWhole_data();
    void failureReadsWhole();
    void deviceRows_data();
    void deviceRows();
    void runtimeRows();
    void confirmations_data();
    void confirmations();
    void englishConfirmations_data();
    void englishConfirmations();
    void shutdownAsksNothing();
    void busyDisablesEverything();
    void render_data();
    void render();
};

void SimulatorsPageTest::loadsOnFirstShow()
{
    SimFixture f;
    SimState sims;
    SimulatorsPage page(sims);
    // Built but not shown: nothing is read, and the list state shows its empty runtimes panel.
    QVERIFY(!sims.loading());
    QCOMPARE(currentState(page), u"list"_s);
    QVERIFY(page.findChild<QLabel *>(u"noRuntimes"_s)->isVisibleTo(&page));
    QVERIFY(!page.findChild<SectionHeader *>()->trailing());

    f.hold();   // a listing is never held, so the reload runs; only the measurement matters here
    page.show();
    // Showing the page starts the load at once, before any event is processed.
    QVERIFY(sims.loading());
    settle(page);
    QCOMPARE(currentState(page), u"loading"_s);
    f.release();
    waitIdle(sims);
    settle(page);
    QCOMPARE(currentState(page), u"list"_s);
    // Counted so the second show can be shown to make no new calls.
    const int listings = int(f.calls().size());

    // Shown again once loaded: no second load.
    page.hide();
    page.show();
    QVERIFY(!sims.loading());
    QCOMPARE(int(f.calls().size()), listings);
}

void SimulatorsPageTest::toolMissing()
{
    // No tool: xcrun is pointed at a missing path.
    SimFixture f(false);
    SimState sims;
    SimulatorsPage page(sims);
    page.show();
    waitIdle(sims);
    settle(page);
    QVERIFY(sims.toolMissing());
    QCOMPARE(currentState(page), u"notFound"_s);
    auto *message = page.findChild<ClampedText *>(u"message"_s);
    QVERIFY(message->isVisible());
    QCOMPARE(message->text(), SimState::toolMissingText());
    QVERIFY(!page.findChild<SectionHeader *>()->trailing());
    // With nothing to erase, the pill says so, is disabled and dims to half opacity. The other two
    // pills hide, and rescan stays enabled so the scan can be retried.
    QCOMPARE(pill(page, u"eraseAll"_s)->title(), u"Tiada untuk erase"_s);
    QVERIFY(!pill(page, u"eraseAll"_s)->isEnabled());
    QCOMPARE(pill(page, u"eraseAll"_s)->opacity(), 0.5);
    QVERIFY(!pill(page, u"shutdownAll"_s)->isVisible());
    QVERIFY(!pill(page, u"deleteUnavailable"_s)->isVisible());
    QVERIFY(page.findChild<IconButton *>(u"rescan"_s)->isEnabled());
}

void SimulatorsPageTest::listAndHeader()
{
    SimFixture f;
    SimState sims;
    // Loaded before the page is built, so the page starts in the list state with no show-triggered
    // load.
    load(sims);
    SimulatorsPage page(sims);
    page.show();
    QCOMPARE(currentState(page), u"list"_s);

    auto *header = page.findChild<SectionHeader *>();
    // 17,000,000 for the six devices plus the two runtime images.
    QCOMPARE(header->trailing(), formatBytes(17000000 + 8494282293LL + 3971534848LL));
    QCOMPARE(header->trailingNote(), u"6 peranti, 2 runtime"_s);

    // Groups: the larger first; rows largest first, equal sizes in the state's order.
    const QList<SimGroupPanel *> groups = page.groups();
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups[0]->name(), u"iOS 26.5"_s);
    // 13,000,000 = D1 5,000,000 + D2 0 + D3 7,000,000 + D4 1,000,000.
    QCOMPARE(groups[0]->shownSize(), formatBytes(13000000));
    QCOMPARE(groups[1]->name(), u"iOS 17.0"_s);
    QStringList order;
    for (SimDeviceRow *row : groups[0]->rows())
        order.append(row->device().udid);
    // By size: D3 7M, D1 5M, D4 1M, D2 0.
    QCOMPARE(order, (QStringList{D3, D1, D4, D2}));

    // Bottom bar: the counts of the moment, the erase-all title with its size.
    QCOMPARE(pill(page, u"shutdownAll"_s)->title(), u"Matikan 2 yang hidup"_s);
    QCOMPARE(pill(page, u"deleteUnavailable"_s)->title(), u"Padam 2 tak tersedia"_s);
    // Only the shut-down D1 and D2 are erased, giving 5,000,000 + 0 bytes.
    QCOMPARE(pill(page, u"eraseAll"_s)->title(), u"Erase 2 simulator ("_s + formatBytes(5000000) + u')');
    QVERIFY(pill(page, u"eraseAll"_s)->isEnabled());
    QVERIFY(!page.findChild<ClampedText *>(u"message"_s)->isVisible());


    // A reload keeps every row and panel: nothing is rebuilt under the pointer.
    const QPointer<SimDeviceRow> row = deviceRow(page, D3);
    const QPointer<SimGroupPanel> group = groups[0];
    load(sims);
    settle(page);
    QVERIFY(row && group);
    QCOMPARE(deviceRow(page, D3), row.data());
}

void SimulatorsPageTest::unmeasuredDevice()
{
    SimFixture f;
    // D2 must be measured again. The gate file holds the measurement, which, as the later checks
    // show, reports 4096 once the gate is removed.
    SizeCache::invalidate(folder(D2));
    const QString gate = f.home(u"gate"_s);
    f.home.write(u"gate"_s, {});
    gateMeasurements(gate, 4096);
    SimState sims;
    sims.refresh();
    // The list is loaded while the sizes are still being measured.
    QTRY_VERIFY_WITH_TIMEOUT(sims.loaded() && sims.sizing(), 30000);
    SimulatorsPage page(sims);
    // While sizing, the header says it is counting, and any total that includes D2 shows "...".
    QCOMPARE(page.findChild<SectionHeader *>()->trailing(), u"Mengira saiz"_s);
    QCOMPARE(deviceRow(page, D2)->shownSize(), u"..."_s);
    QCOMPARE(deviceRow(page, D1)->shownSize(), formatBytes(5000000));
    QCOMPARE(page.groups()[0]->shownSize(), u"..."_s);
    // The iOS 17.0 group has no unmeasured device: U5 + U6 = 4,000,000.
    QCOMPARE(page.groups()[1]->shownSize(), formatBytes(4000000));
    // The size is left out of the title until every device it covers is measured.
    QCOMPARE(pill(page, u"eraseAll"_s)->title(), u"Erase 2 simulator"_s);

    QFile::remove(gate);
    waitIdle(sims);
    settle(page);
    QCOMPARE(deviceRow(page, D2)->shownSize(), formatBytes(4096));
    // 5,004,096 = D1 5,000,000 + D2 4,096.
    QCOMPARE(pill(page, u"eraseAll"_s)->title(), u"Erase 2 simulator ("_s + formatBytes(5004096) + u')');
}

// A device whose identifier is no UUID is never measured: the sizes finish without it, and its
// row says so from the start, with nothing to press.
void SimulatorsPageTest::deviceThatIsNeverMeasured()
{
    SimFixture f(true, "devices-forged.json");
    SimState sims;
    SimulatorsPage page(sims);
    page.show();
    waitIdle(sims);
    settle(page);
    QCOMPARE(sims.devices().size(), 3);
    // trailing is optional (other tests check that it is absent), hence value_or.
    QCOMPARE(page.findChild<SectionHeader *>()->trailing().value_or(QString()), formatBytes(5000000 + 8494282293LL + 3971534848LL));
    QCOMPARE(page.groups().size(), 1);
    QCOMPARE(page.groups()[0]->shownSize(), formatBytes(5000000));
    QCOMPARE(pill(page, u"eraseAll"_s)->title(), u"Erase 2 simulator ("_s + formatBytes(5000000) + u')');

    // The row is found under its identifier exactly as given.
    SimDeviceRow *row = deviceRow(page, u"../../.."_s);
    QVERIFY(row);
    QCOMPARE(row->shownStatus(), u"Pengenal bukan UUID, tak diukur dan tak disentuh"_s);
    QCOMPARE(row->shownSize(), u"-"_s);
    QVERIFY(!row->eraseButton()->isEnabled());
    QVERIFY(!row->deleteButton()->isEnabled());
    QVERIFY(deviceRow(page, D1)->eraseButton()->isEnabled());

    Lang::shared().setCodeForRun(u"en"_s);
    // settle makes the row re-read its status in the new language.
    settle(page);
    QCOMPARE(row->shownStatus(), u"Its identifier is not a UUID: not measured, not touched"_s);
}

// Erasing all where one device fails: the bar says what was erased and what was not, in both
// languages, on lines of their own.
void SimulatorsPageTest::partlyDoneActionSaysBoth()
{
    SimFixture f;
    SimState sims;
    load(sims);
    SimulatorsPage page(sims);
    page.show();
    // An empty fail file, so D2 fails with "Unable to erase" while D1 succeeds.
    f.fail(D2);
    pill(page, u"eraseAll"_s)->click();
    // The erase asks first; the confirm button of the open question carries it out.
    page.confirmation()->findChild<QPushButton *>(u"confirm"_s)->click();
    waitIdle(sims);
    settle(page);
    auto *message = page.findChild<ClampedText *>(u"message"_s);
    QVERIFY(message->isVisible());
    // D1's folder is not there after the erase: its 5 MB count as freed.
    QCOMPARE(message->text(), u"Erase 1 simulator siap, "_s + formatBytes(5000000) + u" dibebaskan.\niPhone 17: Unable to erase"_s);
    // The result and the failure are each on a line of their own.
    QCOMPARE(message->shownLines().size(), 2);
    Lang::shared().setCodeForRun(u"en"_s);
    settle(page);
    QCOMPARE(message->text(), u"Erase 1 simulator done, "_s + formatBytes(5000000) + u" freed.\niPhone 17: Unable to erase"_s);
}

void SimulatorsPageTest::failureReadsWhole_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QSize>("size");
    // 2 languages × 2 sizes = 4 rows.
    for (const char *lang : {"ms", "en"})
        for (const QSize size : {QSize(1240, 840), QSize(1100, 780)})
            QTest::addRow("%s %dx%d", lang, size.width(), size.height()) << QString::fromLatin1(lang) << size;
}

// Erasing all where both devices fail in simctl's own words, over two lines each as it prints
// them: the page shows every reason whole, each failure starting a line of its own, with no
// tooltip needed, at both window sizes.
void SimulatorsPageTest::failureReadsWhole()
{
    QFETCH(QString, lang);
    QFETCH(QSize, size);
    SimFixture f;
    // simctl's two lines, each ending in a newline; the reason at 685 shows them joined by a space
    // with the last newline dropped.
    const QByteArray says = "An error was encountered processing the command (domain=com.apple.CoreSimulator.SimError, code=405):\n"
                            "Unable to erase contents and settings in current state: Booted\n";
    f.fail(D1, says);
    f.fail(D2, says);
    Lang::shared().setCodeForRun(lang);
    AppState state([] { return std::optional<DiskFigures>(DiskFigures{500'000'000'000, 120'000'000'000}); });
    state.start();
    HubState hub(nullptr, 0);
    SimState sims;
    Monitor monitor(state, {[](const QString &, const QString &) {}, [] { return UpdateResult{}; }});
    HistoryLog history;
    MainWindow w(PageEnv{state, hub, sims, monitor, history});
    w.resize(size);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Selecting Simulators makes the window build the page, which may happen on a later turn of
    // the loop.
    state.setSelection({Selection::Simulators, {}});
    QTRY_VERIFY(qobject_cast<SimulatorsPage *>(w.page()));
    auto *page = qobject_cast<SimulatorsPage *>(w.page());
    waitIdle(sims);
    settle(*page);
    pill(*page, u"eraseAll"_s)->click();
    page->confirmation()->findChild<QPushButton *>(u"confirm"_s)->click();
    waitIdle(sims);
    settle(*page);
    QCoreApplication::processEvents();   // the bar's new height

    const QString reason = u"An error was encountered processing the command (domain=com.apple.CoreSimulator.SimError, "
                           "code=405): Unable to erase contents and settings in current state: Booted"_s;
    // Failures follow device order, each prefixed with the device's name and separated by "\n".
    QCOMPARE(sims.message(), u"iPhone 17 Pro: "_s + reason + u"\niPhone 17: "_s + reason);
    auto *message = page->findChild<ClampedText *>(u"message"_s);
    QVERIFY(message->isVisible());
    const QStringList lines = message->shownLines();
    // More than two lines proves the message wrapped instead of being clamped.
    QVERIFY2(lines.size() > 2, qPrintable(lines.join(u" | "_s)));   // wrapped, not cut to the bar's two lines
    QVERIFY(lines.first().startsWith(u"iPhone 17 Pro: "_s));
    QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &l) { return l.startsWith(u"iPhone 17: "_s); }));
    // With whitespace normalized, the shown lines equal the whole text, so nothing was cut.
    QCOMPARE(lines.join(u' ').simplified(), message->text().split(u'\n').join(u' ').simplified());
    QVERIFY(message->toolTip().isEmpty());
    // The widget is at least as tall as its text needs at its current width.
    QVERIFY(message->height() >= message->heightForWidth(message->width()));
    const QRect inWindow(message->mapTo(&w, QPoint(0, 0)), message->size());
    // The message lies entirely inside the window.
    QVERIFY(w.rect().contains(inWindow));
    checkNoOverlap(page->findChild<QWidget *>(u"bottomBar"_s));
    checkNoOverlap(page->findChild<QWidget *>(u"barControls"_s));
    // Images are saved only when TIDRA_RENDER_DIR is set.
    if (const QString dir = qEnvironmentVariable("TIDRA_RENDER_DIR"); !dir.isEmpty())
        QVERIFY(w.grab().save(u"%1/simulators-failure-%2-%3x%4.png"_s.arg(dir, lang).arg(size.width()).arg(size.height())));
}

void SimulatorsPageTest::deviceRows_data()
{
    QTest::addColumn<QString>("udid");
    QTest::addColumn<QColor>("dot");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("erase");
    QTest::addColumn<bool>("remove");

    const QString running = u"Hidup, matikan dulu untuk erase atau padam"_s;
    // Shut down: dim dot, both actions allowed. Booted or booting: ok dot, neither allowed.
    // Unavailable: bad dot, delete only.
    QTest::newRow("shut down") << D1 << Palette::white(0.3) << u"Dimatikan"_s << true << true;
    QTest::newRow("empty, shut down") << D2 << Palette::white(0.3) << u"Dimatikan"_s << true << true;
    QTest::newRow("booted") << D3 << Palette::okColor << running << false << false;
    QTest::newRow("booting") << D4 << Palette::okColor << running << false << false;
    QTest::newRow("runtime gone") << U5 << Palette::badColor << u"Tak tersedia, runtime hilang"_s << false << true;
}

void SimulatorsPageTest::deviceRows()
{
    QFETCH(QString, udid);
    SimFixture f;
    SimState sims;
    load(sims);
    SimulatorsPage page(sims);
    SimDeviceRow *row = deviceRow(page, udid);
    QVERIFY(row);
    // QTEST compares against the named column of the current row.
    QTEST(SimDeviceRow::statusColor(row->device()), "dot");
    QTEST(row->shownStatus(), "status");
    QTEST(row->eraseButton()->isEnabled(), "erase");
    QTEST(row->deleteButton()->isEnabled(), "remove");
    QCOMPARE(row->eraseButton()->help(), u"Erase: kosongkan app dan data, peranti kekal"_s);
    QCOMPARE(row->deleteButton()->help(), u"Padam peranti"_s);
}

void SimulatorsPageTest::runtimeRows()
{
    SimFixture f;
    SimState sims;
    load(sims);
    SimulatorsPage page(sims);
    SimRuntimeRow *ios = runtimeRow(page, R26);
    SimRuntimeRow *watch = runtimeRow(page, RW);
    QVERIFY(ios && watch);
    QVERIFY(!page.findChild<QLabel *>(u"noRuntimes"_s)->isVisibleTo(&page));
    // The four devices D1 to D4 use this runtime.
    QCOMPARE(ios->shownDetail(), u"Build 23F77 · 4 peranti menggunakannya"_s);
    QVERIFY(ios->deleteButton()->isEnabled());
    QCOMPARE(ios->deleteButton()->help(), u"Padam runtime"_s);
    // The watchOS image cannot be deleted, and its help text says why.
    QVERIFY(!watch->deleteButton()->isEnabled());
    QCOMPARE(watch->deleteButton()->help(), u"Runtime ini tak boleh dipadam"_s);
    // The chip totals both runtime images.
    QCOMPARE(page.findChild<Chip *>(u"runtimesSize"_s)->text(), formatBytes(8494282293LL + 3971534848LL));
}

void SimulatorsPageTest::confirmations_data()
{
    // For example "erase:<udid>" presses that row's erase button, and "pill:eraseAll" presses the
    // pill of that name.
    QTest::addColumn<QString>("trigger");   // "kind:id" of the button pressed
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("call");      // the tool call "Padam" or "Erase" makes

    QTest::newRow("runtime") << u"runtime:"_s + R26 << u"Padam runtime iOS 26.5?"_s
        << formatBytes(8494282293LL) + u" dibebaskan. 4 peranti yang menggunakannya tak boleh dihidupkan sehingga runtime di-download semula dari Xcode."_s
        << u"Padam"_s << u"simctl runtime delete "_s + R26;
    QTest::newRow("erase device") << u"erase:"_s + D2 << u"Erase iPhone 17?"_s
        << u"Semua app, login dan data dalam simulator ini dipadam. Peranti kekal dan boleh digunakan semula."_s
        << u"Erase"_s << u"simctl erase "_s + D2;
    QTest::newRow("delete device") << u"delete:"_s + D1 << u"Padam iPhone 17 Pro?"_s
        << u"Peranti dan semua datanya dibuang. Ini tak boleh dipulihkan."_s << u"Padam"_s
        << u"simctl delete "_s + D1;
    QTest::newRow("delete unavailable device") << u"delete:"_s + U5 << u"Padam iPhone 15?"_s
        << u"Peranti dan semua datanya dibuang. Ini tak boleh dipulihkan."_s << u"Padam"_s
        << u"simctl delete "_s + U5;
    QTest::newRow("unavailable") << u"pill:deleteUnavailable"_s << u"Padam 2 peranti tak tersedia?"_s
        << u"Peranti ini rosak kerana runtime dah tiada. Datanya dibuang."_s << u"Padam"_s
        << u"simctl delete unavailable"_s;
    QTest::newRow("erase all") << u"pill:eraseAll"_s << u"Erase 2 simulator?"_s
        << u"Semua app, login dan data dalam simulator yang dimatikan dipadam. Peranti kekal. 2 yang hidup tak disentuh."_s
        << u"Erase semua"_s << u"simctl erase "_s + D1 + u"\nsimctl erase "_s + D2;
}

void SimulatorsPageTest::confirmations()
{
    QFETCH(QString, trigger);
    QFETCH(QString, call);
    SimFixture f;
    SimState sims;
    load(sims);
    SimulatorsPage page(sims);
    page.show();

    // section splits at the first colon: "pill:eraseAll" gives kind "pill" and id "eraseAll".
    const QString kind = trigger.section(u':', 0, 0), id = trigger.section(u':', 1);
    auto press = [&] {
        if (kind == u"runtime"_s)
            runtimeRow(page, id)->deleteButton()->click();
        else if (kind == u"erase"_s)
            deviceRow(page, id)->eraseButton()->click();
        else if (kind == u"delete"_s)
            deviceRow(page, id)->deleteButton()->click();
        else
            pill(page, id)->click();
        // A failed QVERIFY here returns only from the lambda.
        QVERIFY(page.confirmation());
    };

    // Cancel first, then confirm. Cancelling must run no action and leave no message, so the
    // actions checked at the end come only from the confirmed round.
    for (const bool confirm : {false, true}) {
        press();
        QPointer<QMessageBox> box = page.confirmation();
        QTEST(box->text(), "title");
        QTEST(box->informativeText(), "message");
        QCOMPARE(box->findChild<QPushButton *>(u"cancel"_s)->text(), u"Batal"_s);
        QTEST(box->findChild<QPushButton *>(u"confirm"_s)->text(), "button");

        // The list is read again while the question is open: the answer still acts on what was asked.
        load(sims);
        settle(page);
        box->findChild<QPushButton *>(confirm ? u"confirm"_s : u"cancel"_s)->click();
        // The box deletes itself once answered; the QPointer then reads null.
        QTRY_VERIFY(box.isNull());
        waitIdle(sims);
        if (!confirm) {
            QVERIFY(f.actions().isEmpty());
            QVERIFY(sims.message().isEmpty());
        }
    }
    // Only the confirmed round reached the tool.
    QCOMPARE(f.actions().join(u'\n'), call);
    QVERIFY(!sims.message().isEmpty());
}

void SimulatorsPageTest::englishConfirmations_data()
{
    QTest::addColumn<QString>("pill");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    // Two of each: the plural forms, which a shorter pattern or the Malay text's lack of a count hid.
    QTest::newRow("unavailable") << u"deleteUnavailable"_s << u"Delete 2 unavailable devices?"_s
                                 << u"These devices are broken because their runtime is gone. Their data is removed."_s;
    QTest::newRow("erase all") << u"eraseAll"_s << u"Erase 2 simulators?"_s
                               << u"All apps, logins and data in the shut down simulators are deleted. The devices stay. 2 running are left alone."_s;
}

void SimulatorsPageTest::englishConfirmations()
{
    QFETCH(QString, pill);
    SimFixture f;
    Lang::shared().setCodeForRun(u"en"_s);
    SimState sims;
    load(sims);
    SimulatorsPage page(sims);
    page.show();
    ::pill(page, pill)->click();
    QPointer<QMessageBox> box = page.confirmation();
    QVERIFY(box);
    QTEST(box->text(), "title");
    QTEST(box->informativeText(), "message");
    // Cancelled, so nothing runs.
    box->findChild<QPushButton *>(u"cancel"_s)->click();
    QTRY_VERIFY(box.isNull());
}

void SimulatorsPageTest::shutdownAsksNothing()
{
    SimFixture f;
    SimState sims;
    load(sims);
    SimulatorsPage page(sims);
    page.show();
    pill(page, u"shutdownAll"_s)->click();
    // No question opens; the shutdown starts at once and the state is busy straight away.
    QVERIFY(!page.confirmation());
    QVERIFY(sims.busy());
    waitIdle(sims);
    settle(page);
    QCOMPARE(f.actions(), QStringList{u"simctl shutdown all"_s});
    auto *message = page.findChild<ClampedText *>(u"message"_s);
    QVERIFY(message->isVisible());
    QCOMPARE(message->text(), u"Semua simulator dimatikan."_s);
}

void SimulatorsPageTest::busyDisablesEverything()
{
    SimFixture f;
    SimState sims;
    load(sims);
    SimulatorsPage page(sims);
    page.show();
    // The hold keeps the erase running so that the busy page can be inspected.
    f.hold();
    deviceRow(page, D1)->eraseButton()->click();
    page.confirmation()->findChild<QPushButton *>(u"confirm"_s)->click();
    QVERIFY(sims.busy());
    settle(page);

    QVERIFY(page.findChild<QWidget *>(u"busySpinner"_s)->isVisible());
    QVERIFY(page.findChild<QLabel *>(u"running"_s)->isVisible());
    QVERIFY(!page.findChild<ClampedText *>(u"message"_s)->isVisible());
    QVERIFY(!page.findChild<IconButton *>(u"rescan"_s)->isEnabled());
    // All three pills are disabled and dimmed while an action runs.
    for (const QString &name : {u"shutdownAll"_s, u"deleteUnavailable"_s, u"eraseAll"_s}) {
        QVERIFY2(!pill(page, name)->isEnabled(), qPrintable(name));
        QCOMPARE(pill(page, name)->opacity(), 0.5);
    }
    for (SimDeviceRow *row : page.findChildren<SimDeviceRow *>()) {
        QVERIFY(!row->eraseButton()->isEnabled());
        QVERIFY(!row->deleteButton()->isEnabled());
    }
    for (SimRuntimeRow *row : page.findChildren<SimRuntimeRow *>())
        QVERIFY(!row->deleteButton()->isEnabled());
    // A disabled button does nothing, and no question opens.
    deviceRow(page, D2)->deleteButton()->click();
    QVERIFY(!page.confirmation());

    f.release();
    waitIdle(sims);
    settle(page);
    QVERIFY(!page.findChild<QWidget *>(u"busySpinner"_s)->isVisible());
    QVERIFY(page.findChild<ClampedText *>(u"message"_s)->isVisible());
    QVERIFY(page.findChild<ClampedText *>(u"message"_s)->text().startsWith(u"Erase iPhone 17 Pro siap"_s));
    QVERIFY(deviceRow(page, D2)->deleteButton()->isEnabled());
    // Only the first erase reached the tool.
    QCOMPARE(f.actions(), QStringList{u"simctl erase "_s + D1});
}

void SimulatorsPageTest::render_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("withTool");
    // 2 languages × 2 sizes × with or without the tool = 8 rows.
    for (const char *lang : {"ms", "en"})
        for (const QSize size : {QSize(1240, 840), QSize(1100, 780)})
            for (const bool tool : {true, false})
                QTest::addRow("%s %dx%d %s", lang, size.width(), size.height(), tool ? "list" : "no tool")
                    << QString::fromLatin1(lang) << size << tool;
}

// The page inside the real window. Set TIDRA_RENDER_DIR to keep the images.
void SimulatorsPageTest::render()
{
    QFETCH(QString, lang);
    QFETCH(QSize, size);
    QFETCH(bool, withTool);
    SimFixture f(withTool);
    Lang::shared().setCodeForRun(lang);
    AppState state([] { return std::optional<DiskFigures>(DiskFigures{500'000'000'000, 120'000'000'000}); });
    state.start();
    HubState hub(nullptr, 0);
    SimState sims;
    Monitor monitor(state, {[](const QString &, const QString &) {}, [] { return UpdateResult{}; }});
    HistoryLog history;
    const PageEnv env{state, hub, sims, monitor, history};
    MainWindow w(env);
    w.resize(size);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    state.setSelection({Selection::Simulators, {}});
    QTRY_VERIFY(qobject_cast<SimulatorsPage *>(w.page()));
    auto *page = qobject_cast<SimulatorsPage *>(w.page());
    QCoreApplication::processEvents();   // the new page's layout
    const QString dir = qEnvironmentVariable("TIDRA_RENDER_DIR");
    const QString stem = dir + u"/simulators-"_s + lang + u'-' + QString::number(size.width()) + u'x'
                       + QString::number(size.height()) + (withTool ? u""_s : u"-notool"_s);
    // Every shot checks that the grab worked, and saves only when a render folder is given.
    auto shot = [&](const QString &suffix) {
        const QImage image = w.grab().toImage();
        QVERIFY(!image.isNull());
        if (!dir.isEmpty())
            QVERIFY(image.save(stem + suffix + u".png"_s));
    };
    // The first visit loads. Without the tool the load is refused before any process starts, so
    // it may be over already; with the fake tool it is still running.
    QVERIFY(sims.loading() || !withTool);
    if (sims.loading()) {
        // The state's result arrives on a later turn of the loop, so a refresh now still sees the
        // loading state.
        page->refresh();   // its result arrives on a later turn of the loop
        QCOMPARE(currentState(*page), u"loading"_s);
        shot(u"-loading"_s);
    }
    waitIdle(sims);
    if (withTool) {
        // An action running, then its result on the bar.
        f.hold();
        // Called on the state directly; the hold keeps it running long enough to grab the busy
        // bar.
        sims.shutdownAll();
        settle(*page);
        QVERIFY(page->findChild<QWidget *>(u"busySpinner"_s)->isVisible());
        checkNoOverlap(page->findChild<QWidget *>(u"bottomBar"_s));
        shot(u"-busy"_s);
        f.release();
        waitIdle(sims);
    }
    QTRY_VERIFY(!page->findChild<QWidget *>(u"busySpinner"_s)->isVisible());
    settle(*page);
    QCOMPARE(currentState(*page), withTool ? u"list"_s : u"notFound"_s);
    QCoreApplication::processEvents();

    checkNoOverlap(page->findChild<QWidget *>(u"bottomBar"_s));
    auto *message = page->findChild<ClampedText *>(u"message"_s);
    QVERIFY(message->isVisible());
    // The message fits on one line with no ellipsis at both window sizes.
    QCOMPARE(message->shownLines().size(), 1);   // the bar has room for the whole message
    QVERIFY(!message->shownLines().constFirst().contains(u'…'));
    if (lang == u"en"_s)
        QCOMPARE(message->text(), withTool ? u"All simulators shut down."_s : Lang::translate(SimState::toolMissingText()));

    shot(QString());
    if (withTool) {
        // Erase all opens its question, which is grabbed and then cancelled, so nothing is erased.
        pill(*page, u"eraseAll"_s)->click();
        QPointer<QMessageBox> box = page->confirmation();
        QVERIFY(box);
        if (!dir.isEmpty())
            QVERIFY(box->grab().save(stem + u"-alert.png"_s));
        box->findChild<QPushButton *>(u"cancel"_s)->click();
        QTRY_VERIFY(box.isNull());
    }
}

TIDRA_TEST_MAIN(SimulatorsPageTest)
#include "simulatorspagetest.moc"
