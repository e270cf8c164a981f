// The settings page: every control stores its value and shows it again on a new page, the
// update check and install with their notes, late answers after the page is gone, the "never
// touch" list, Full Disk Access, notifications, the history summary and the language switch.
#include "TempHome.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "app/Monitor.h"
#include "engine/ByteFormat.h"
#include "engine/Clock.h"
#include "engine/Exclusions.h"
#include "engine/History.h"
#include "engine/Lang.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "hub/HubState.h"
#include "hub/SimState.h"
#include "platform/Access.h"
#include "platform/LoginItem.h"
#include "platform/Notifier.h"
#include "platform/Opener.h"
#include "ui/Pages.h"
#include "ui/kit/Chip.h"
#include "ui/kit/LinkButton.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/SectionHeader.h"
#include "ui/kit/SegmentedPicker.h"
#include "ui/kit/Stepper.h"
#include "ui/kit/Switch.h"
#include "ui/settings/SettingsPage.h"
#include "ui/window/MainWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <limits>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Fixture {
    TempHome home;
    AppState state{[] { return std::optional(DiskFigures{500'000'000'000, 120'000'000'000}); }};
    HubState hub{nullptr, 0};
    SimState sims;
    // What the next update check answers; a test may make it wait.
    std::function<UpdateResult()> answer = [] { return UpdateResult::upToDate(); };
    Monitor monitor{state, {[](const QString &, const QString &) {}, [this] { return answer(); }}};
    HistoryLog history;
    PageEnv env{state, hub, sims, monitor, history};
    std::unique_ptr<SettingsPage> page;

    Fixture()
    {
        history.reload();
        QTRY_VERIFY(history.loaded());
        rebuild();
    }
    // A new page, as the window builds on each visit: it reads everything again.
    void rebuild()
    {
        page = std::make_unique<SettingsPage>(env);
        page->resize(827, 2000);
        page->show();
    }
    template <typename T>
    T *find(const QString &name) const
    {
        T *w = page->findChild<T *>(name);
        if (!w)
            qWarning("no %s", qPrintable(name));
        return w;
    }
    QString label(const QString &name) const { return find<QLabel>(name)->text(); }
    bool shows(const QString &name) const { return find<QWidget>(name)->isVisible(); }
    // An update check found this release.
    void found(const UpdateInfo &info)
    {
        answer = [info] { return UpdateResult::available(info); };
        QSignalSpy changed(&monitor, &Monitor::updateChanged);
        monitor.checkUpdates();
        QVERIFY(changed.wait(10000));
    }
};

}

class SettingsPageTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void switchesStoreAndReadBack_data();
    void switchesStoreAndReadBack();
    void thresholdStepper_data();
    void thresholdStepper();
    void scanInterval_data();
    void scanInterval();
    void openAtLogin();
    void notificationPermission_data();
    void notificationPermission();
    void updateCheck();
    void installNotes();
    void lateAnswersAfterThePageIsGone();
    void exclusions();
    void fullDiskAccess();
    void historyAndAbout();
    void languageSwitchRebuildsTheWindow();
};

void SettingsPageTest::cleanup()
{
    QThreadPool::globalInstance()->waitForDone();
}

void SettingsPageTest::switchesStoreAndReadBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stored");   // before the click, as the default gives it
    QTest::newRow("daily update check") << u"checkDaily"_s << true;
    QTest::newRow("low-disk notice") << u"lowDiskAlert"_s << false;
}

void SettingsPageTest::switchesStoreAndReadBack()
{
    QFETCH(QString, name);
    QFETCH(bool, stored);
    Fixture f;
    const auto value = [&] { return name == u"checkDaily"_s ? Prefs::get(Prefs::checkUpdates) : Prefs::get(Prefs::lowDiskAlert); };
    QCOMPARE(f.find<Switch>(name)->isChecked(), stored);
    QTest::mouseClick(f.find<Switch>(name), Qt::LeftButton);
    QCOMPARE(value(), !stored);
    f.rebuild();
    QCOMPARE(f.find<Switch>(name)->isChecked(), !stored);
    QTest::mouseClick(f.find<Switch>(name), Qt::LeftButton);
    QCOMPARE(value(), stored);
    f.rebuild();
    QCOMPARE(f.find<Switch>(name)->isChecked(), stored);
}

void SettingsPageTest::thresholdStepper_data()
{
    QTest::addColumn<std::optional<qint64>>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("direction");
    QTest::addColumn<std::optional<qint64>>("after");   // stored after the step; none: the button is off
    QTest::newRow("default, up") << std::optional<qint64>() << u"50 GB"_s << 1 << std::optional<qint64>(60);
    QTest::newRow("default, down") << std::optional<qint64>() << u"50 GB"_s << -1 << std::optional<qint64>(40);
    QTest::newRow("lowest") << std::optional<qint64>(10) << u"10 GB"_s << -1 << std::optional<qint64>();
    QTest::newRow("highest") << std::optional<qint64>(500) << u"500 GB"_s << 1 << std::optional<qint64>();
    QTest::newRow("between steps") << std::optional<qint64>(55) << u"55 GB"_s << 1 << std::optional<qint64>(65);
    // Written by other means: shown at the nearest bound, and a step never wraps round.
    QTest::newRow("huge") << std::optional(std::numeric_limits<qint64>::max()) << u"500 GB"_s << -1 << std::optional<qint64>(490);
    QTest::newRow("huge, up") << std::optional(std::numeric_limits<qint64>::max()) << u"500 GB"_s << 1 << std::optional<qint64>();
    QTest::newRow("negative") << std::optional<qint64>(-7) << u"10 GB"_s << 1 << std::optional<qint64>(20);
}

void SettingsPageTest::thresholdStepper()
{
    QFETCH(std::optional<qint64>, stored);
    QFETCH(QString, shown);
    QFETCH(int, direction);
    QFETCH(std::optional<qint64>, after);
    Fixture f;
    if (stored) {
        Prefs::set(Prefs::lowDiskGB, *stored);
        f.rebuild();
    }
    auto *stepper = f.find<Stepper>(u"lowDiskGB"_s);
    QCOMPARE(stepper->text(), shown);
    QAbstractButton *button = direction > 0 ? stepper->upButton() : stepper->downButton();
    QCOMPARE(button->isEnabled(), after.has_value());
    if (!after)
        return;
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(Prefs::get(Prefs::lowDiskGB), *after);
    f.rebuild();
    QCOMPARE(f.find<Stepper>(u"lowDiskGB"_s)->text(), QString::number(*after) + u" GB"_s);
}

void SettingsPageTest::scanInterval_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("days");
    QTest::newRow("off") << 0 << qint64(0);
    QTest::newRow("daily") << 1 << qint64(1);
    QTest::newRow("weekly") << 2 << qint64(7);
}

void SettingsPageTest::scanInterval()
{
    QFETCH(int, index);
    QFETCH(qint64, days);
    Fixture f;
    Prefs::set(Prefs::scanEveryDays, 3);   // stored by other means: none of the choices
    f.rebuild();
    auto *picker = f.find<QComboBox>(u"scanEvery"_s);
    QCOMPARE(picker->currentIndex(), -1);
    QCOMPARE(picker->count(), 3);
    picker->setCurrentIndex(index);
    emit picker->activated(index);
    QCOMPARE(Prefs::get(Prefs::scanEveryDays), days);
    f.rebuild();
    QCOMPARE(f.find<QComboBox>(u"scanEvery"_s)->currentIndex(), index);
    QCOMPARE(f.find<QComboBox>(u"scanEvery"_s)->currentText(), QStringList({u"Mati"_s, u"Setiap hari"_s, u"Setiap minggu"_s}).at(index));
}

void SettingsPageTest::openAtLogin()
{
    Fixture f;
    auto *login = f.find<Switch>(u"openAtLogin"_s);
    QVERIFY(!login->isChecked());
    QTest::mouseClick(login, Qt::LeftButton);
    QVERIFY(LoginItem::enabled());
    QVERIFY(login->isChecked());
    QVERIFY(!f.page->loginError());
    f.rebuild();
    QVERIFY(f.find<Switch>(u"openAtLogin"_s)->isChecked());

    // A failed change shows the system's reason and the switch falls back to what is real.
    QTest::mouseClick(f.find<Switch>(u"openAtLogin"_s), Qt::LeftButton);
    QVERIFY(!LoginItem::enabled());
    QVERIFY(QDir(f.home(u".config/autostart"_s)).removeRecursively());
    f.home.write(u".config/autostart"_s, "a file where the folder should be");
    login = f.find<Switch>(u"openAtLogin"_s);
    QTest::mouseClick(login, Qt::LeftButton);
    QVERIFY(f.page->loginError());
    QVERIFY(f.shows(u"loginError"_s));
    QCOMPARE(f.label(u"loginError"_s), *f.page->loginError());
    QVERIFY(!login->isChecked());
}

void SettingsPageTest::notificationPermission_data()
{
    QTest::addColumn<bool>("bundle");
    QTest::addColumn<bool>("denied");
    QTest::addColumn<QString>("footnote");
    // On a Mac, outside an application bundle nothing is asked and nothing is refused, and the
    // note says to open the ".app". On Linux any program may notify: the desktop's service is
    // asked all the same, and none answers in a test.
    QTest::newRow("from a terminal")
#ifdef Q_OS_MACOS
        << false << false << u"Notifikasi hanya berfungsi bila Tidra dibuka sebagai app (.app), bukan dari terminal."_s;
#else
        << false << true << u"Monitoring hanya berjalan selagi Tidra dibuka (ikon di bar menu)."_s;
#endif
    // No desktop notification service answers in a test: the request is refused.
    QTest::newRow("as an app, refused") << true << true << u"Monitoring hanya berjalan selagi Tidra dibuka (ikon di bar menu)."_s;
}

void SettingsPageTest::notificationPermission()
{
    QFETCH(bool, bundle);
    QFETCH(bool, denied);
    QFETCH(QString, footnote);
    Notifier::setBundleTest([bundle] { return bundle; });
    Fixture f;
    QCOMPARE(f.label(u"monitoringNote"_s), footnote);
    QVERIFY(!f.shows(u"notificationsDenied"_s));

    // Choosing "Mati" asks nothing.
    emit f.find<QComboBox>(u"scanEvery"_s)->activated(0);
    QTest::qWait(50);
    QVERIFY(!f.page->notificationsDenied());

    QTest::mouseClick(f.find<Switch>(u"lowDiskAlert"_s), Qt::LeftButton);
    QTRY_COMPARE(f.page->notificationsDenied(), denied);
    QTRY_COMPARE(f.shows(u"notificationsDenied"_s), denied);
}

void SettingsPageTest::updateCheck()
{
    Fixture f;
    auto *check = f.find<PillButton>(u"checkNow"_s);
    QVERIFY(!f.shows(u"updateRow"_s) && !f.shows(u"updateNote"_s));

    // Up to date: "Menyemak" while it runs, then the note.
    QSemaphore go;
    f.answer = [&go] {
        go.acquire();
        return UpdateResult::upToDate();
    };
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(f.page->checking());
    QCOMPARE(check->title(), u"Menyemak"_s);
    QVERIFY(!check->isEnabled());
    go.release();
    QTRY_VERIFY(!f.page->checking());
    QCOMPARE(check->title(), u"Semak sekarang"_s);
    QVERIFY(check->isEnabled());
    QCOMPARE(f.label(u"updateNote"_s), u"Tidra dah versi terkini."_s);

    // A release without a package: its row shows, the install button is off.
    UpdateInfo info{u"2.0"_s, u"v2.0"_s, u"https://github.com/oskrenta/Tidra/releases/tag/v2.0"_s,
                    u"Lebih laju.\nBaris dua.\n3\n4\n5\n6\n7"_s, std::nullopt, std::nullopt, std::nullopt};
    f.answer = [info] { return UpdateResult::available(info); };
    QTest::mouseClick(check, Qt::LeftButton);
    QTRY_VERIFY(!f.page->checking());
    QCOMPARE(f.label(u"updateNote"_s), u"Versi 2.0 tersedia."_s);
    QTRY_VERIFY(f.shows(u"updateRow"_s));
    QCOMPARE(f.label(u"updateTitle"_s), u"Versi 2.0 tersedia"_s);
    QVERIFY(!f.find<PillButton>(u"installUpdate"_s)->isEnabled());
    QVERIFY(f.page->findChild<QWidget *>(u"updateNotes"_s)->height() > 0);

    // A failure hides the row again and shows its message as received.
    f.answer = [] { return UpdateResult::failed(u"Tak dapat semak update: rangkaian tiada"_s); };
    QTest::mouseClick(check, Qt::LeftButton);
    QTRY_VERIFY(!f.page->checking());
    QCOMPARE(f.label(u"updateNote"_s), u"Tak dapat semak update: rangkaian tiada"_s);
    QTRY_VERIFY(!f.shows(u"updateRow"_s));
}

void SettingsPageTest::installNotes()
{
    Fixture f;
    // A package from a host the install refuses: it answers at once, without any download.
    f.found({u"2.0"_s, u"v2.0"_s, {}, {}, u"Tidra.zip"_s, u"https://downloads.example.invalid/Tidra.zip"_s, std::nullopt});
    QTRY_VERIFY(f.shows(u"updateRow"_s));
    QVERIFY(!f.shows(u"updateNotes"_s));   // no notes, no line for them
    auto *install = f.find<PillButton>(u"installUpdate"_s);
    QVERIFY(install->isEnabled());
    QTest::mouseClick(install, Qt::LeftButton);
    QVERIFY(f.page->downloading());
    QCOMPARE(install->title(), u"Memasang"_s);
    QVERIFY(!install->isEnabled());
    QTRY_VERIFY(!f.page->downloading());
    QCOMPARE(f.page->updateNote(), std::optional(u"Unexpected download host"_s));
    QVERIFY(install->isEnabled());
    QCOMPARE(install->title(), u"Download dan pasang"_s);
}

void SettingsPageTest::lateAnswersAfterThePageIsGone()
{
    Fixture f;
    f.found({u"3.0"_s, u"v3.0"_s, {}, {}, u"T.zip"_s, u"https://x.example.invalid/T.zip"_s, std::nullopt});
    QTRY_VERIFY(f.shows(u"installUpdate"_s));
    QSemaphore go;
    f.answer = [&go] {
        go.acquire();
        return UpdateResult::upToDate();
    };
    // A check, a permission request and an install, all answered after the page is gone.
    QTest::mouseClick(f.find<PillButton>(u"checkNow"_s), Qt::LeftButton);
    Notifier::setBundleTest([] { return true; });
    QTest::mouseClick(f.find<Switch>(u"lowDiskAlert"_s), Qt::LeftButton);
    QTest::mouseClick(f.find<PillButton>(u"installUpdate"_s), Qt::LeftButton);
    QVERIFY(f.page->checking() && f.page->downloading());

    QPointer<SettingsPage> gone = f.page.get();
    f.page.reset();
    QVERIFY(gone.isNull());
    go.release();
    QSignalSpy changed(&f.monitor, &Monitor::updateChanged);   // the check ends: no update any more
    QVERIFY(changed.wait(10000));
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(100);   // the queued answers run, and find no page
    QVERIFY(Prefs::get(Prefs::lastUpdateCheck).has_value());
}

void SettingsPageTest::exclusions()
{
    Fixture f;
    QCOMPARE(f.find<Chip>(u"exclusionCount"_s)->text(), u"0"_s);
    QVERIFY(f.shows(u"exclusionHint"_s));

    const QString home = Paths::home();
    Exclusions::add(home + u"/proj/app"_s);
    Exclusions::add(home);
    Exclusions::add(home + u"x/other"_s);   // beside the home folder, not in it
    QTRY_COMPARE(f.find<Chip>(u"exclusionCount"_s)->text(), u"3"_s);
    QVERIFY(!f.shows(u"exclusionHint"_s));
    QList<QWidget *> rows = f.page->findChildren<QWidget *>(u"exclusionRow"_s);
    QCOMPARE(rows.size(), 3);
    QStringList shown;
    for (QWidget *row : rows)
        shown << row->findChild<QWidget *>(u"exclusionPath"_s)->toolTip();
    QCOMPARE(shown, (QStringList{u"~/proj/app"_s, u"~"_s, home + u"x/other"_s}));

    // Removing uses the stored path; the last one gone brings the hint back.
    for (int left = 2; left >= 0; --left) {
        rows = f.page->findChildren<QWidget *>(u"exclusionRow"_s);
        QTest::mouseClick(rows.first()->findChild<QAbstractButton *>(u"removeExclusion"_s), Qt::LeftButton);
        QTRY_COMPARE(f.find<Chip>(u"exclusionCount"_s)->text(), QString::number(left));
        QCOMPARE(Exclusions::list().size(), left);
    }
    QVERIFY(Exclusions::list().isEmpty());
    QTRY_VERIFY(f.shows(u"exclusionHint"_s));
    QTRY_COMPARE(f.page->findChildren<QWidget *>(u"exclusionRow"_s).size(), 0);
}

void SettingsPageTest::fullDiskAccess()
{
    Fixture f;
    auto *chip = f.find<Chip>(u"accessChip"_s);
    QVERIFY(!f.page->fullDiskAccess());
    QCOMPARE(chip->text(), u"Tak pasti"_s);
    QCOMPARE(f.label(u"accessText"_s), u"Membolehkan Tidra scanning folder dilindungi macOS."_s);
    // Only macOS has a settings page to open; elsewhere no button promises one.
    QCOMPARE(f.page->findChild<QAbstractButton *>(u"openAccessSettings"_s) != nullptr, Access::canOpenSettings);

    // Probed when the page is made and on "Semak semula" only.
    f.home.make({u"Library/Safari/"_s});
    QCOMPARE(chip->text(), u"Tak pasti"_s);
    QTest::mouseClick(f.find<QAbstractButton>(u"recheckAccess"_s), Qt::LeftButton);
    QCOMPARE(f.page->fullDiskAccess(), std::optional(true));
    QCOMPARE(chip->text(), u"Aktif"_s);
    QCOMPARE(chip->color(), Palette::okColor);
}

void SettingsPageTest::historyAndAbout()
{
    Fixture f;
    QCOMPARE(f.label(u"historySummary"_s), u"Belum ada clean-up."_s);
    QVERIFY(!f.find<SectionHeader>(u"settingsHeader"_s)->trailing());

    // Entries that freed nothing: no figure in the header, but the panel counts them.
    History::record(0, 1, u"Worktree"_s, std::nullopt);
    QTRY_COMPARE(f.label(u"historySummary"_s), u"1 clean-up, "_s + formatBytes(0) + u" dibebaskan sepanjang masa."_s);
    QVERIFY(!f.find<SectionHeader>(u"settingsHeader"_s)->trailing());
    History::record(4'200'000'000, 3, u"Cleaner"_s, std::nullopt);
    QTRY_COMPARE(f.label(u"historySummary"_s), u"2 clean-up, 4.2 GB dibebaskan sepanjang masa."_s);
    QCOMPARE(f.find<SectionHeader>(u"settingsHeader"_s)->trailing(), std::optional(u"4.2 GB"_s));

    QTest::mouseClick(f.find<PillButton>(u"openHistory"_s), Qt::LeftButton);
    QCOMPARE(f.state.selection().kind, Selection::History);

    QList<Opener::Launch> opened;
    Opener::setLauncher([&opened](const Opener::Launch &l) { opened.append(l); return true; });
    const QList<LinkButton *> links = f.page->findChildren<LinkButton *>();
    QCOMPARE(links.size(), 5);
    for (LinkButton *link : links)
        QTest::mouseClick(link, Qt::LeftButton);
    QStringList addresses;
    for (const Opener::Launch &l : opened)
        addresses << l.args.value(0);
    QCOMPARE(addresses.size(), 5);
    QVERIFY(addresses.contains(u"mailto:hello@oskrenta.com?subject=Tidra"_s));
    QVERIFY(addresses.contains(u"https://github.com/oskrenta/Tidra/issues"_s));
}

void SettingsPageTest::languageSwitchRebuildsTheWindow()
{
    Fixture f;
    f.page.reset();
    f.state.setSelection({Selection::Settings, {}});
    MainWindow w(f.env);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(qobject_cast<SettingsPage *>(w.page()));
    QPointer<QWidget> page = w.page();
    QPointer<QAbstractButton> english = page->findChild<SegmentedPicker *>()->segment(u"en"_s);
    QTest::mouseClick(english, Qt::LeftButton);
    QVERIFY(english);   // the control outlives its own click
    QCOMPARE(Lang::shared().code(), u"en"_s);
    QCOMPARE(Prefs::get(Prefs::language), u"en"_s);
    QTRY_VERIFY(page.isNull());
    auto *fresh = qobject_cast<SettingsPage *>(w.page());
    QVERIFY(fresh);
    QCOMPARE(fresh->findChild<SegmentedPicker *>()->value(), u"en"_s);
    QStringList texts;
    for (const QLabel *l : fresh->findChildren<QLabel *>())
        texts << l->text();
    QVERIFY2(texts.contains(u"Language"_s) && texts.contains(u"Notify when disk space is below"_s),
             qPrintable(texts.join(u" | ")));
    // The names of the languages are written as they are in either language.
    QCOMPARE(fresh->findChild<SegmentedPicker *>()->segment(u"ms"_s)->text(), u"Bahasa Melayu"_s);
    QVERIFY(!fresh->updateNote() && !fresh->loginError() && !fresh->notificationsDenied());
    // The About panel's links read as written, in English too.
    QCOMPARE(fresh->findChild<LinkButton *>(u"link-Maklum balas"_s)->text(), u"Lapor isu atau idea"_s);
    QCOMPARE(fresh->findChild<LinkButton *>(u"link-Keluaran"_s)->text(), u"github.com/oskrenta/Tidra"_s);

    QTest::mouseClick(fresh->findChild<SegmentedPicker *>()->segment(u"ms"_s), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<SettingsPage *>(w.page()) && w.page() != fresh);
    QCOMPARE(Prefs::get(Prefs::language), u"ms"_s);
}

TIDRA_TEST_MAIN(SettingsPageTest)
#include "settingspagetest.moc"
