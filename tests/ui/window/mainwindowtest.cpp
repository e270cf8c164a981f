// The main window's shell: page routing, floating layers, the clean confirmation, the error
// alert and the rebuild on a change of language.
#include "GitFixture.h"
#include "MeasureHooks.h"
#include "TempHome.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "app/Monitor.h"
#include "engine/Exclusions.h"
#include "engine/Lang.h"
#include "engine/Prefs.h"
#include "engine/Removal.h"
#include "engine/ScanSnapshot.h"
#include "hub/HubState.h"
#include "hub/SimState.h"
#include "ui/cleaner/CategoryPage.h"
#include "ui/cleaner/CleanSheet.h"
#include "ui/cleaner/CleaningOverlay.h"
#include "ui/cleaner/ItemList.h"
#include "ui/cleaner/OverviewPage.h"
#include "ui/cleaner/ScanPill.h"
#include "ui/cleaner/ScanProgress.h"
#include "ui/kit/Palette.h"
#include "ui/Sections.h"
#include "ui/TidraApp.h"
#include "ui/window/MainWindow.h"
#include "ui/window/ThemedBackground.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QPainter>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A home with one developer cache. Folder sizes are faked: every folder measures 30 MB, and while
// the gate file exists the measurement waits, which holds a scan in progress for as long as a test needs.
struct Fixture {
    TempHome home{{u".gradle/caches/x"_s}};
    AppState state{[] { return std::optional<DiskFigures>(DiskFigures{500'000'000'000, 120'000'000'000}); }};
    HubState hub{nullptr, 0};
    SimState sims;
    Monitor monitor{state, {[](const QString &, const QString &) {}, [] { return UpdateResult{}; }}};
    HistoryLog history;
    PageEnv env{state, hub, sims, monitor, history};
    QString gate = home(u"gate"_s);

    Fixture()
    {
        state.start();
        gateMeasurements(gate, 30000 * 1024);
    }
    void holdScans() { home.write(u"gate"_s, {}); }
    void releaseScans() { QFile::remove(gate); }
    void scanAndWait()
    {
        state.scan(false);
        QTRY_VERIFY_WITH_TIMEOUT(!state.scanning(), 60000);
    }
};

void showWindow(MainWindow &w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

bool near(QRgb actual, const QColor &expected, int tolerance = 4)
{
    return std::abs(qRed(actual) - expected.red()) <= tolerance && std::abs(qGreen(actual) - expected.green()) <= tolerance
        && std::abs(qBlue(actual) - expected.blue()) <= tolerance;
}

// Holds every removal until released (or the test ends), so a clean-up runs as long as a test needs.
struct HeldRemovals {
    // Shared with the hook, which a removal thread may still be leaving when this goes.
    std::shared_ptr<std::atomic_bool> held = std::make_shared<std::atomic_bool>(true);
    HeldRemovals()
    {
        Removal::setFailHook([held = held](const QString &) -> std::optional<QString> {
            while (*held)
                QThread::msleep(10);
            return std::nullopt;
        });
    }
    ~HeldRemovals() { release(); }
    void release() const { *held = false; }
};

// Counts the application's quit requests and keeps them from ending the test.
struct QuitSpy final : QObject {
    int quits = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::Quit) {
            ++quits;
            return true;
        }
        return false;
    }
};

// The selected flags of every item, to see that nothing was toggled.
QList<bool> selectedFlags(const AppState &state)
{
    QList<bool> flags;
    for (const CleanCategory &c : state.categories())
        for (const CleanItem &item : c.items)
            flags.append(item.selected);
    return flags;
}

// The category of the home's one real folder: cleaning it ends without errors (and no alert).
QString realCategory(const AppState &state)
{
    for (const CleanCategory &c : state.categories())
        for (const CleanItem &item : c.items)
            if (item.path.contains(u"/.gradle/"_s) && item.selected)
                return c.id;
    return {};
}

bool showsCategory(const MainWindow &w, const QString &id)
{
    const auto *page = qobject_cast<CategoryPage *>(w.page());
    return page && page->categoryId() == id;
}

}

class MainWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void pageForSelection_data();
    void pageForSelection();
    void pageStateLivesWithThePage();
    void scanPillAwayFromOverview();
    void cleaningOverlayThenErrorAlert_data();
    void cleaningOverlayThenErrorAlert();
    void alertCountsWhatItLeavesOut_data();
    void alertCountsWhatItLeavesOut();
    void refusedWorktreeInTheWindowsLanguage_data();
    void refusedWorktreeInTheWindowsLanguage();
    void cleanSheetSlot_data();
    void cleanSheetSlot();
    void keysDuringCleanupChangeNothing();
    void quitAndCloseKeys();

private:
    void pressQuitAndClose(AppState &state, TidraApp &app, const QuitSpy &spy);
};

void MainWindowTest::layout()
{
    Fixture f;
    MainWindow w(f.env);
    showWindow(w);
    QCOMPARE(w.size(), MainWindow::defaultSize);
    QCOMPARE(w.minimumSize(), MainWindow::minimumContent);

    for (const QSize size : {QSize(1600, 900), QSize(900, 600)}) {
        w.resize(size);
        QTRY_COMPARE(w.size(), size.expandedTo(MainWindow::minimumContent));
        auto *slot = w.findChild<QWidget *>(u"sidebarSlot"_s);
        auto *divider = w.findChild<QWidget *>(u"divider"_s);
        auto *pages = w.findChild<QWidget *>(u"pageSlot"_s);
        QTRY_COMPARE(slot->geometry(), QRect(0, 0, 272, w.height()));
        QCOMPARE(divider->geometry(), QRect(272, 0, 1, w.height()));
        QCOMPARE(pages->geometry(), QRect(273, 0, w.width() - 273, w.height()));
        QCOMPARE(w.page()->parentWidget(), pages);
        QCOMPARE(w.sidebar()->parentWidget(), slot);
    }
    // The grab, which the screenshot tour saves, is the window as drawn: the theme's gradient from
    // corner to corner (the glow reaches neither corner), under the sidebar's black shade at 0.2.
    const QImage shot = w.grab().toImage();
    const QColor a = Palette::themeA(Theme::overview()), b = Palette::themeB(Theme::overview());
    const QColor shaded = QColor::fromRgbF(a.redF() * 0.8f, a.greenF() * 0.8f, a.blueF() * 0.8f);
    QVERIFY2(near(shot.pixel(0, 0), shaded), qPrintable(QColor(shot.pixel(0, 0)).name()));
    QVERIFY2(near(shot.pixel(shot.width() - 1, shot.height() - 1), b),
             qPrintable(QColor(shot.pixel(shot.width() - 1, shot.height() - 1)).name()));
}

void MainWindowTest::pageForSelection_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("categoryId");
    // The page's class; empty while the section's own page has not arrived (any page but the
    // overview will do until then).
    QTest::addColumn<QString>("pageClass");
    QTest::addColumn<QString>("theme");
    QTest::newRow("worktrees") << int(Selection::Worktrees) << QString() << u"WorktreesPage"_s << Theme::worktrees().id;
    QTest::newRow("builds") << int(Selection::Builds) << QString() << u"BuildsPage"_s << Theme::builds().id;
    QTest::newRow("dev") << int(Selection::Dev) << QString() << u"DevPage"_s << Theme::dev().id;
    QTest::newRow("simulators") << int(Selection::Simulators) << QString() << u"SimulatorsPage"_s << Theme::sims().id;
    QTest::newRow("settings") << int(Selection::Settings) << QString() << u"SettingsPage"_s << Theme::overview().id;
    QTest::newRow("history") << int(Selection::History) << QString() << u"HistoryPage"_s << Theme::overview().id;
    QTest::newRow("category") << int(Selection::Category) << u"xcode"_s << u"CategoryPage"_s << u"xcode"_s;
    QTest::newRow("unknown category") << int(Selection::Category) << u"nope"_s << u"CategoryPage"_s << Theme::overview().id;
}

void MainWindowTest::pageForSelection()
{
    QFETCH(int, kind);
    QFETCH(QString, categoryId);
    QFETCH(QString, pageClass);
    Fixture f;
    MainWindow w(f.env);
    showWindow(w);
    QVERIFY(qobject_cast<OverviewPage *>(w.page()));   // the starting selection
    const QPointer<QWidget> overview = w.page();

    const Selection target{Selection::Kind(kind), categoryId};
    f.state.setSelection(target);
    QTRY_VERIFY(overview.isNull());   // replaced, not kept behind the new one
    QVERIFY(w.page()->isVisible());
    QVERIFY(!qobject_cast<OverviewPage *>(w.page()));
    if (!pageClass.isEmpty())
        QCOMPARE(QString::fromLatin1(w.page()->metaObject()->className()), pageClass);
    if (target.kind == Selection::Category)
        QVERIFY(showsCategory(w, categoryId));
    QTEST(w.background()->theme().id, "theme");

    f.state.setSelection({});
    QTRY_VERIFY(qobject_cast<OverviewPage *>(w.page()));
    QCOMPARE(w.background()->theme().id, Theme::overview().id);
}

void MainWindowTest::pageStateLivesWithThePage()
{
    Fixture f;
    MainWindow w(f.env);
    showWindow(w);
    f.state.setSelection(Selection::category(u"dev"_s));
    QTRY_VERIFY(showsCategory(w, u"dev"_s));
    QPointer<QWidget> first = w.page();
    first->setProperty("touched", true);   // stands for a page's own state: a filter, an expanded row

    // Another category is a new page with its starting values; coming back is new again.
    f.state.setSelection(Selection::category(u"xcode"_s));
    QTRY_VERIFY(first.isNull());
    f.state.setSelection(Selection::category(u"dev"_s));
    QTRY_VERIFY(showsCategory(w, u"dev"_s));
    QVERIFY(!w.page()->property("touched").isValid());

    // A language change asked for from inside the page's own button rebuilds everything after
    // the click has returned, so nothing is deleted under its own signal.
    QPointer<QWidget> page = w.page();
    QPointer<QWidget> sidebar = w.sidebar();
    page->setProperty("touched", true);
    auto *button = new QPushButton(page);
    connect(button, &QPushButton::clicked, page, [] { Lang::shared().setCodeForRun(u"en"_s); });
    button->click();
    QVERIFY(page);   // still there right after its signal
    QTRY_VERIFY(page.isNull() && sidebar.isNull());
    QVERIFY(showsCategory(w, u"dev"_s));
    QVERIFY(!w.page()->property("touched").isValid());
    QVERIFY(w.sidebar());
    QVERIFY(w.page()->isVisible() && w.sidebar()->isVisible());
}

void MainWindowTest::scanPillAwayFromOverview()
{
    Fixture f;
    MainWindow w(f.env);
    showWindow(w);
    f.holdScans();
    f.state.scan(false);
    QVERIFY(f.state.scanning());

    // The overview has its own progress view and no pill.
    auto *pill = w.findChild<ScanPill *>(u"scanPill"_s);
    QTRY_VERIFY(w.page()->findChild<ScanProgress *>() && w.page()->findChild<ScanProgress *>()->isVisible());
    QVERIFY(!pill->isVisible());

    f.state.setSelection({Selection::Dev, {}});
    QTRY_VERIFY(pill->isVisible());
    auto *content = w.findChild<QWidget *>(u"content"_s);
    QCOMPARE(pill->geometry().top(), 14);
    QCOMPARE(content->width() - pill->geometry().right() - 1, 22);
    QVERIFY(pill->text().startsWith(u"Scanning "_s));
    QWidget *hit = w.childAt(pill->mapTo(&w, pill->rect().center()));   // drawn above the page
    QVERIFY(hit == pill || pill->isAncestorOf(hit));

    f.releaseScans();
    QTRY_VERIFY_WITH_TIMEOUT(!f.state.scanning(), 60000);
    QTRY_VERIFY(!pill->isVisible());
}

void MainWindowTest::cleaningOverlayThenErrorAlert_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("failing");   // the Gradle cache cannot be removed
    QTest::addColumn<QString>("title");
    QTest::newRow("ms") << u"ms"_s << true << u"Ada item tak dapat di-clean"_s;
    QTest::newRow("en") << u"en"_s << true << u"Some items could not be cleaned"_s;
    // The scan's log and Trash items name folders this home does not have: already gone, which
    // is said, but not as a failure.
    QTest::newRow("only gone, en") << u"en"_s << false << u"Some items were already gone"_s;
}

void MainWindowTest::cleaningOverlayThenErrorAlert()
{
    QFETCH(QString, lang);
    QFETCH(bool, failing);
    Fixture f;
    f.scanAndWait();
    QVERIFY(f.state.totalSelected() > 0);
    Lang::shared().setCodeForRun(lang);
    MainWindow w(f.env);
    showWindow(w);
    if (failing)
        Removal::setFailHook([](const QString &path) { return std::optional<QString>(u"Tak dapat buang "_s + path); });

    f.state.clean(std::nullopt, false);
    QVERIFY(f.state.cleaning());
    // Only the window's own queued refresh: the clean-up's results stay queued, so it is
    // still running when the window draws.
    QCoreApplication::sendPostedEvents(&w, QEvent::MetaCall);
    auto *overlay = w.findChild<CleaningOverlay *>(u"cleaningOverlay"_s);
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->geometry(), w.rect());
    for (QWidget *under : {w.sidebar(), w.page()})
        QCOMPARE(w.childAt(under->mapTo(&w, under->rect().center())), overlay);

    QTRY_VERIFY_WITH_TIMEOUT(!f.state.cleaning(), 60000);
    QTRY_VERIFY(!overlay->isVisible());
    QVERIFY(f.state.showErrors());
    QTRY_VERIFY(w.errorAlert());
    QMessageBox *alert = w.errorAlert();
    QCOMPARE(alert->objectName(), u"errorAlert"_s);
    QTEST(alert->text(), "title");
    QCOMPARE(alert->icon(), failing ? QMessageBox::Warning : QMessageBox::Information);
    const QStringList errors = f.state.errors();
    QCOMPARE(errors.isEmpty(), !failing);
    QVERIFY(!f.state.gone().isEmpty());
    // Each line in the interface language, failures first.
    QStringList lines = errors.mid(0, 5) + f.state.gone().mid(0, 5);
    for (QString &line : lines)
        line = Lang::text(line);
    QCOMPARE(alert->informativeText().split(u'\n'), lines);

    alert->buttons().first()->click();
    QTRY_VERIFY(!f.state.showErrors());
    QTRY_VERIFY(!w.errorAlert());
}

void MainWindowTest::alertCountsWhatItLeavesOut_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("moreErrors");
    QTest::addColumn<QString>("moreGone");
    for (const QSize size : {MainWindow::defaultSize, MainWindow::minimumContent}) {
        QTest::addRow("ms %dx%d", size.width(), size.height())
            << u"ms"_s << size << u"dan 2 item lagi tak dapat di-clean"_s << u"dan 1 item lagi sudah tiada"_s;
        QTest::addRow("en %dx%d", size.width(), size.height())
            << u"en"_s << size << u"and 2 more items could not be cleaned"_s << u"and 1 more item was already gone"_s;
    }
}

// Seven items that fail and six already gone: each list shows its first five and says how many
// more it leaves out. Set TIDRA_RENDER_DIR to keep the window with its alert.
void MainWindowTest::alertCountsWhatItLeavesOut()
{
    QFETCH(QString, lang);
    QFETCH(QSize, size);
    Fixture f;
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc();
    QList<CleanItem> items;
    for (int i = 0; i < 13; ++i) {
        CleanItem item;
        item.name = u"item-%1"_s.arg(i, 2, 10, QChar(u'0'));
        item.path = f.home(u"h/"_s + item.name);
        item.size = 1000;
        item.safety = Safety::Safe;
        item.selected = true;
        f.home.write(u"h/"_s + item.name, "x");
        items.append(item);
    }
    snap.items.insert(u"home"_s, items);
    snap.save();
    f.state.loadCache();
    for (const CleanItem &item : items.mid(7))
        QVERIFY(QFile::remove(item.path));   // already gone when the clean-up gets to them
    Removal::setFailHook([](const QString &) { return std::optional<QString>(u"Operation not permitted"_s); });
    Lang::shared().setCodeForRun(lang);
    MainWindow w(f.env);
    w.resize(size);
    showWindow(w);

    f.state.clean(u"home"_s, false);
    QTRY_VERIFY_WITH_TIMEOUT(!f.state.cleaning(), 30000);
    QCOMPARE(f.state.errors().size(), 7);
    QCOMPARE(f.state.gone().size(), 6);
    QTRY_VERIFY(w.errorAlert());
    QStringList lines;
    for (const QString &line : f.state.errors().mid(0, 5))
        lines << Lang::text(line);
    QFETCH(QString, moreErrors);
    lines << moreErrors;
    for (const QString &line : f.state.gone().mid(0, 5))
        lines << Lang::text(line);
    QFETCH(QString, moreGone);
    lines << moreGone;
    QCOMPARE(w.errorAlert()->informativeText().split(u'\n'), lines);

    if (const QString dir = qEnvironmentVariable("TIDRA_RENDER_DIR"); !dir.isEmpty()) {
        QCoreApplication::processEvents();
        QImage shot = w.grab().toImage();
        const QPixmap alert = w.errorAlert()->grab();
        QPainter(&shot).drawPixmap((shot.width() - alert.width()) / 2, (shot.height() - alert.height()) / 2, alert);
        QDir().mkpath(dir);
        QVERIFY(shot.save(u"%1/alert-%2-%3x%4.png"_s.arg(dir, lang).arg(size.width()).arg(size.height())));
    }
}

void MainWindowTest::refusedWorktreeInTheWindowsLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("expected");
    for (const QSize size : {MainWindow::defaultSize, MainWindow::minimumContent}) {
        QTest::addRow("ms %dx%d", size.width(), size.height())
            << u"ms"_s << size << u"wt: ada fail berubah atau belum commit, git tak buang, tiada apa disentuh"_s;
        QTest::addRow("en %dx%d", size.width(), size.height())
            << u"en"_s << size << u"wt: it holds changed or uncommitted files, so git did not remove it; nothing was touched"_s;
    }
}

// A worktree that git refuses to remove (a file added since the scan): the alert says so in the
// window's language, that nothing was touched, without git's advice to force it. Set
// TIDRA_RENDER_DIR to keep the window with its alert.
void MainWindowTest::refusedWorktreeInTheWindowsLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QSize, size);
    QFETCH(QString, expected);
    Fixture f;
    GitFixture git(f.home);
    git.init(u"repo"_s);
    git.commit(u"repo"_s, u"a.txt"_s);
    git(u"repo"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"topic"_s, f.home(u"wt"_s)});
    QVERIFY(git.ok());
    CleanItem item;
    item.name = u"wt"_s;
    item.path = f.home(u"wt"_s);
    item.size = 1000;
    item.safety = Safety::Safe;
    item.selected = true;
    item.action = CleanAction::worktree(f.home(u"repo"_s));
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc();
    snap.items.insert(u"worktree"_s, {item});
    snap.save();
    f.state.loadCache();
    f.home.write(u"wt/notes.txt"_s, "written after the scan");
    Lang::shared().setCodeForRun(lang);
    MainWindow w(f.env);
    w.resize(size);
    showWindow(w);

    f.state.clean(u"worktree"_s, false);
    QTRY_VERIFY_WITH_TIMEOUT(!f.state.cleaning(), 30000);
    QTRY_VERIFY(w.errorAlert());
    QCOMPARE(w.errorAlert()->informativeText(), expected);
    QVERIFY(QFileInfo::exists(f.home(u"wt/notes.txt"_s)));
    if (const QString dir = qEnvironmentVariable("TIDRA_RENDER_DIR"); !dir.isEmpty()) {
        QCoreApplication::processEvents();
        QImage shot = w.grab().toImage();
        const QPixmap alert = w.errorAlert()->grab();
        QPainter(&shot).drawPixmap((shot.width() - alert.width()) / 2, (shot.height() - alert.height()) / 2, alert);
        QDir().mkpath(dir);
        QVERIFY(shot.save(u"%1/alert-refused-%2-%3x%4.png"_s.arg(dir, lang).arg(size.width()).arg(size.height())));
    }
}

void MainWindowTest::cleanSheetSlot_data()
{
    QTest::addColumn<int>("stored");   // -1: no setting
    QTest::newRow("trash first stored") << 1;
    QTest::newRow("delete stored") << 0;
    QTest::newRow("nothing stored") << -1;
}

void MainWindowTest::cleanSheetSlot()
{
    QFETCH(int, stored);
    Fixture f;
    if (stored >= 0)
        Prefs::set(Prefs::trashFirst, stored == 1);
    f.scanAndWait();
    MainWindow w(f.env);
    showWindow(w);

    auto request = [&] {
        f.state.requestClean(u"dev"_s);
        QVERIFY(f.state.pending());
        QTRY_VERIFY(w.cleanSheet() && w.cleanSheet()->isVisible());
    };
    request();
    auto *sheet = qobject_cast<CleanSheet *>(w.cleanSheet());
    QVERIFY(sheet);
    QCOMPARE(sheet->toTrash(), stored == 1);

    // The sheet is outside the content: a language change leaves it open.
    const QPointer<QWidget> sidebar = w.sidebar();
    Lang::shared().setCodeForRun(u"en"_s);
    QTRY_VERIFY(sidebar.isNull());
    QCOMPARE(w.cleanSheet(), sheet);

    // Escape dismisses it, which drops the pending clean-up and stores nothing.
    sheet->setToTrash(stored != 1);
    QTest::keyClick(sheet, Qt::Key_Escape);
    QTRY_VERIFY(!f.state.pending());
    QTRY_VERIFY(!w.cleanSheet());
    if (stored >= 0)
        QCOMPARE(Prefs::get(Prefs::trashFirst), stored == 1);
    else
        QVERIFY(!Prefs::defaults().contains(Prefs::trashFirst.key()));

    // Cleared from elsewhere, the sheet closes by itself.
    request();
    QPointer<QDialog> second = w.cleanSheet();
    f.state.clearPending();
    QTRY_VERIFY(second.isNull());

    // Return confirms: the switch is stored and the clean-up starts.
    request();
    Removal::setFailHook([](const QString &) { return std::optional(u"kept"_s); });
    QTest::keyClick(w.cleanSheet(), Qt::Key_Return);
    QVERIFY(f.state.cleaning());
    QCOMPARE(Prefs::get(Prefs::trashFirst), stored == 1);
    QTRY_VERIFY(!w.cleanSheet());
    QTRY_VERIFY_WITH_TIMEOUT(!f.state.cleaning(), 60000);
}

// While the cleaning overlay shows, keys reach nothing beneath it: not the focused sidebar row,
// not Tab and Space to the next control, not the item list or its menu, not even when sent
// straight to them. The focus is the overlay's, and goes back where it was when it hides.
void MainWindowTest::keysDuringCleanupChangeNothing()
{
    Fixture f;
    f.scanAndWait();
    const QString id = realCategory(f.state);
    QVERIFY(!id.isEmpty());
    f.state.setSelection(Selection::category(id));
    MainWindow w(f.env);
    showWindow(w);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTRY_VERIFY(showsCategory(w, id));
    auto *settings = w.sidebar()->findChild<QAbstractButton *>(Sections::rowName({Selection::Settings, {}}));
    auto *list = w.page()->findChild<ItemList *>(u"itemList"_s);
    QVERIFY(settings && list);
    settings->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), settings);

    HeldRemovals removals;
    const QList<bool> flags = selectedFlags(f.state);
    f.state.clean(id, false);
    QVERIFY(f.state.cleaning());
    QCoreApplication::sendPostedEvents(&w, QEvent::MetaCall);
    auto *overlay = w.findChild<CleaningOverlay *>(u"cleaningOverlay"_s);
    QVERIFY(overlay->isVisible());
    QCOMPARE(QApplication::focusWidget(), overlay);

    // As a keyboard sends them, to whatever has the focus.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Tab,
                              Qt::Key_Space, Qt::Key_Backtab, Qt::Key_Space, Qt::Key_Down, Qt::Key_Space, Qt::Key_Menu})
        QTest::keyClick(w.windowHandle(), key);
    QCOMPARE(QApplication::focusWidget(), overlay);
    // Straight at the widgets beneath.
    QTest::keyClick(settings, Qt::Key_Space);
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Space);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, list->rowRect(0).center());
    QApplication::sendEvent(list->viewport(), &menu);
    QTest::qWait(50);

    QCOMPARE(f.state.selection(), Selection::category(id));
    QCOMPARE(selectedFlags(f.state), flags);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(Exclusions::list().isEmpty());
    QVERIFY(f.state.cleaning());

    removals.release();
    QTRY_VERIFY_WITH_TIMEOUT(!f.state.cleaning(), 60000);
    QTRY_VERIFY(!overlay->isVisible());
    QCOMPARE(QApplication::focusWidget(), settings);
    QTest::keyClick(w.windowHandle(), Qt::Key_Space);
    QTRY_COMPARE(f.state.selection().kind, Selection::Settings);
}

// Ctrl+Q asks the application to quit as the tray's "Keluar" does, so a clean-up in progress
// holds it back until it has ended; Ctrl+W closes the window as its close button does.
void MainWindowTest::quitAndCloseKeys()
{
    Fixture f;
    f.scanAndWait();
    QuitSpy spy;
    qApp->installEventFilter(&spy);   // before the application's own, which therefore runs first
    const auto unspy = qScopeGuard([&spy] { qApp->removeEventFilter(&spy); });
    TidraApp app({u"tidra"_s}, f.env, true);
    // Quitting only asks anything of a running application: the keys are pressed from inside it.
    QTimer::singleShot(0, qApp, [&] {
        pressQuitAndClose(f.state, app, spy);
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
}

void MainWindowTest::pressQuitAndClose(AppState &state, TidraApp &app, const QuitSpy &spy)
{
    MainWindow &w = app.window();
    app.openWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));

    QTest::keyClick(w.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_COMPARE(spy.quits, 1);
    QVERIFY(!app.quitPending());

    {
        HeldRemovals removals;
        QVERIFY(!realCategory(state).isEmpty());
        state.clean(realCategory(state), false);
        QVERIFY(state.cleaning());
        QTRY_VERIFY(w.findChild<CleaningOverlay *>(u"cleaningOverlay"_s)->isVisible());
        QTest::keyClick(w.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(app.quitPending());
        QTest::qWait(50);
        QCOMPARE(spy.quits, 1);   // held back while the item in hand is removed
        QVERIFY(state.cleaning());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!state.cleaning(), 60000);
    QTRY_COMPARE(spy.quits, 2);   // then it goes through

    QVERIFY(w.isVisible());
    QTest::keyClick(w.windowHandle(), Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(!w.isVisible());
}

TIDRA_TEST_MAIN(MainWindowTest)
#include "mainwindowtest.moc"
