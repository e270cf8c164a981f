// The cleaner's pages inside the real window at its smallest and default sizes, in both
// languages, on a home with 10 000 downloads: every text shows whole (wrapped, never cut or
// elided where it should not be), no control overlaps another, and the sidebar never shows half
// a row without a sign that it scrolls.
//
// With TIDRA_RENDER_DIR set, every case also saves what it checked as PNG images there.
#include "MeasureHooks.h"
#include "TempHome.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "app/HistoryLog.h"
#include "app/Monitor.h"
#include "engine/Catalog.h"
#include "engine/History.h"
#include "engine/Lang.h"
#include "engine/Prefs.h"
#include "engine/Removal.h"
#include "engine/ScanSnapshot.h"
#include "hub/HubSnapshot.h"
#include "hub/HubState.h"
#include "hub/SimState.h"
#include "ui/Sections.h"
#include "ui/cleaner/CategoryPage.h"
#include "ui/cleaner/CleanSheet.h"
#include "ui/cleaner/CleaningOverlay.h"
#include "ui/cleaner/ItemList.h"
#include "ui/cleaner/OverviewPage.h"
#include "ui/cleaner/ScanPill.h"
#include "ui/kit/DrawnButton.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/SectionHeader.h"
#include "ui/kit/SelectionText.h"
#include "ui/window/MainWindow.h"
#include "ui/window/Sidebar.h"

#include <QAbstractScrollArea>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 MB = 1'000'000, GB = 1'000'000'000;
const QString kDownloads = u"downloads"_s;

// Downloads as a developer's looks after years: 10 000 items of eight kinds and all three safety
// levels, 8 000 of them selected; exactly 1 000 videos, all selected.
QList<CleanItem> downloads(const TempHome &home)
{
    struct Kind {
        std::optional<QString> kind;
        int count;
        Safety safety;
        bool selected;
        QString ext;
        QString name;   // %1: a running number
    };
    const Kind kinds[] = {
        {u"Pemasang"_s, 2500, Safety::Safe, true, u"dmg"_s, u"Docker-Desktop-4.%1.0-arm64.dmg"_s},
        {u"Arkib"_s, 2000, Safety::Safe, true, u"zip"_s, u"project-export-%1.zip"_s},
        {u"Gambar"_s, 1500, Safety::Safe, true, u"png"_s, u"Screenshot 2024-01-12 at 10.42.%1.png"_s},
        {u"Video"_s, 1000, Safety::Safe, true, u"mov"_s, u"Screen Recording 2024-02-03 at 09.15.%1.mov"_s},
        {u"Dokumen"_s, 1000, Safety::Review, true, u"pdf"_s, u"Invoice-2023-%1.pdf"_s},
        {u"Audio"_s, 800, Safety::Review, false, u"mp3"_s, u"voice-memo-%1.mp3"_s},
        {u"Kod dan data"_s, 700, Safety::Review, false, u"json"_s, u"export-%1.json"_s},
        {std::nullopt, 500, Safety::Locked, false, QString(), u"build-cache-%1"_s},
    };
    QList<CleanItem> items;
    int n = 0;
    for (const Kind &k : kinds) {
        const QString file = u"Downloads/sample."_s + (k.ext.isEmpty() ? u"bin"_s : k.ext);
        home.write(file, "x");   // the state keeps items whose path exists
        for (int i = 0; i < k.count; ++i, ++n) {
            CleanItem item;
            item.name = k.name.arg(n);
            item.path = home(file);
            item.detail = u"%1 · diubah 3 Jan 2024 · lama tak disentuh · dialih ke Trash"_s.arg(k.ext.toUpper());
            item.size = (n % 97 + 1) * 3 * MB;
            item.safety = k.safety;
            item.selected = k.selected;
            item.kind = k.kind;
            item.action = CleanAction::trash();
            item.added = QDateTime(QDate(2023, 11, 2), QTime(9, 0), Qt::UTC).addDays(n % 300);
            item.lastUsed = QDateTime(QDate(2024, 1, 3), QTime(9, 0), Qt::UTC);
            items.append(item);
        }
    }
    return items;
}

CleanItem fileItem(const TempHome &home, const QString &relative, qint64 size, bool selected, Safety safety = Safety::Safe)
{
    home.write(relative, "x");
    CleanItem item;
    item.name = relative.section(u'/', -1);
    item.path = home(relative);
    item.detail = relative;
    item.size = size;
    item.safety = safety;
    item.selected = selected;
    return item;
}

WorktreeInfo worktree(const TempHome &home, const QString &name, qint64 dirty)
{
    home.make({name + u'/'});
    WorktreeInfo wt;
    wt.path = home(name);
    wt.name = name;
    wt.repoName = u"shop"_s;
    wt.repoPath = home(u"shop"_s);
    wt.valid = true;
    wt.dirty = dirty;
    return wt;
}

// A home with a saved scan of most categories, a hub with worktrees and apps, and a history.
void saveHome(const TempHome &home)
{
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc().addSecs(-7200);
    snap.items.insert(u"system"_s, {fileItem(home, u"Library/Caches/com.apple.Safari"_s, 2 * GB, true),
                                    fileItem(home, u"Library/Logs/DiagnosticReports"_s, 340 * MB, false)});
    snap.items.insert(u"xcode"_s, {fileItem(home, u"Library/Developer/Xcode/Archives"_s, 14 * GB, false, Safety::Locked)});
    snap.items.insert(u"dev"_s, {fileItem(home, u".gradle/caches"_s, 6 * GB, true), fileItem(home, u".npm/_cacache"_s, 900 * MB, true)});
    snap.items.insert(u"node"_s, {});
    snap.items.insert(kDownloads, downloads(home));
    snap.save();

    BuildApp app;
    app.name = u"Kedai"_s;
    app.dir = u"/apps/kedai"_s;
    app.kind = u"Expo"_s;
    HubSnapshot{QDateTime::currentDateTimeUtc(),
                {worktree(home, u"feature-login"_s, 3), worktree(home, u"fix-cart"_s, 12), worktree(home, u"old"_s, 0)},
                {app}}
        .save();
    History::record(12 * GB, 340, u"Semua kategori"_s, std::nullopt);
}

struct Fixture {
    TempHome home;
    struct Saved {
        explicit Saved(const TempHome &home) { saveHome(home); }
    } saved{home};   // before the states, which read it as they are made
    AppState state{[] { return std::optional<DiskFigures>(DiskFigures{494 * GB, 38 * GB}); }};
    HubState hub{nullptr, 0};
    SimState sims;
    Monitor monitor{state, {[](const QString &, const QString &) {}, [] { return UpdateResult{}; }}};
    HistoryLog history;
    PageEnv env{state, hub, sims, monitor, history};
    std::unique_ptr<MainWindow> window;

    explicit Fixture(const QString &lang)
    {
        Lang::shared().setCodeForRun(lang);
        state.start();
        history.reload();
        QTRY_VERIFY(history.loaded());
        window = std::make_unique<MainWindow>(env);
    }
    void show(const QSize &size)
    {
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_COMPARE(window->size(), size);
        settle();
    }
    void select(const Selection &s)
    {
        state.setSelection(s);
        QTRY_VERIFY(window->page() && window->page()->isVisible());
        settle();
    }
    static void settle()
    {
        // Queued refreshes, then the layouts they asked for.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
    }
};

QString describe(const QWidget *w)
{
    QString name = w->objectName();
    if (const auto *label = qobject_cast<const QLabel *>(w))
        name += u" \""_s + label->text() + u'"';
    return QString::fromLatin1(w->metaObject()->className()) + u' ' + name;
}

// Whether `w` and everything above it up to `top` is shown and `w` has an area on screen.
bool shownIn(const QWidget *w, const QWidget *top)
{
    return w->isVisibleTo(top) && w->width() > 0 && w->height() > 0;
}

bool insideScrolledContent(const QWidget *w, const QWidget *top)
{
    for (const QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(p))
            return true;
    return false;
}

// The controls a user reads or presses: widgets without shown children of their own (a search
// box counts by its parts), outside scrolled content, which is checked on its own.
QList<QWidget *> controls(QWidget *top)
{
    QList<QWidget *> out;
    for (QWidget *w : top->findChildren<QWidget *>()) {
        if (!shownIn(w, top) || insideScrolledContent(w, top) || w->isWindow())
            continue;
        if (qobject_cast<QAbstractScrollArea *>(w) || qobject_cast<QScrollBar *>(w))
            continue;
        bool leaf = true;
        for (QWidget *c : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            leaf = leaf && !shownIn(c, top);
        if (leaf)
            out << w;
    }
    return out;
}

// Why `w` does not show its whole text, or nothing when it does.
QString cutText(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        if (label->text().isEmpty())
            return {};
        if (label->wordWrap()) {
            const int need = label->heightForWidth(label->width());
            return need > label->height() ? u"needs %1 high, has %2"_s.arg(need).arg(label->height()) : QString();
        }
        const int need = label->fontMetrics().horizontalAdvance(label->text()) + label->contentsMargins().left()
            + label->contentsMargins().right();
        return need > label->width() ? u"needs %1 wide, has %2"_s.arg(need).arg(label->width()) : QString();
    }
    if (const auto *text = qobject_cast<const SelectionText *>(w)) {
        const QStringList lines = text->lines();
        if (lines.join(u' ').simplified() != text->text().simplified())
            return u"shows \""_s + lines.join(u" / "_s) + u"\" of \""_s + text->text() + u'"';
        return {};
    }
    if (qobject_cast<const QLineEdit *>(w))
        return {};
    if (const auto *header = qobject_cast<const SectionHeader *>(w))
        return header->showsWhole() ? QString() : u"elides its title or subtitle at %1 wide"_s.arg(w->width());
    // Drawn widgets ask for their whole text in their size hint.
    if (qobject_cast<const DrawnButton *>(w)) {
        const QSize need = w->sizeHint();
        if (need.width() > w->width() || need.height() > w->height())
            return u"needs %1x%2, has %3x%4"_s.arg(need.width()).arg(need.height()).arg(w->width()).arg(w->height());
    }
    return {};
}

// Every control of `top` shows its whole text, lies inside `top` and overlaps no other.
void checkFits(QWidget *top, const QString &where)
{
    const QList<QWidget *> list = controls(top);
    QVERIFY2(!list.isEmpty(), qPrintable(where));
    QList<QRect> rects;
    for (QWidget *w : list) {
        const QString cut = cutText(w);
        QVERIFY2(cut.isEmpty(), qPrintable(where + u": "_s + describe(w) + u' ' + cut));
        const QRect r(w->mapTo(top, QPoint(0, 0)), w->size());
        QVERIFY2(top->rect().contains(r), qPrintable(where + u": "_s + describe(w) + u" leaves its page"_s));
        rects << r;
    }
    for (qsizetype i = 0; i < list.size(); ++i)
        for (qsizetype j = i + 1; j < list.size(); ++j)
            QVERIFY2(!rects[i].intersects(rects[j]),
                     qPrintable(where + u": "_s + describe(list[i]) + u" overlaps "_s + describe(list[j])));
}

void render(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TIDRA_RENDER_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(600);   // the background's change of theme blends in
    QVERIFY(w->grab().save(dir + u'/' + name + u".png"_s, "PNG"));
}

QString shotName(const QString &what, const QString &lang, const QSize &size)
{
    return u"%1-%2-%3x%4"_s.arg(what, lang).arg(size.width()).arg(size.height());
}

void addLanguages()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("ms") << u"ms"_s;
    QTest::newRow("en") << u"en"_s;
}

// The smallest window first, then the default: one window, resized.
const QSize kSizes[] = {MainWindow::minimumContent, MainWindow::defaultSize};

}

class WindowFitTest : public QObject
{
    Q_OBJECT
private slots:
    void overview_data() { addLanguages(); }
    void overview();
    void categoryPage_data() { addLanguages(); }
    void categoryPage();
    void otherPages_data() { addLanguages(); }
    void otherPages();
    void sidebarShowsThatItScrolls_data() { addLanguages(); }
    void sidebarShowsThatItScrolls();
    void cleanSheet_data() { addLanguages(); }
    void cleanSheet();
    void afterMixedCleanUp_data() { addLanguages(); }
    void afterMixedCleanUp();
    void scanPillAndCleaningOverlay_data() { addLanguages(); }
    void scanPillAndCleaningOverlay();
    void pickedDayAndListFocus_data() { addLanguages(); }
    void pickedDayAndListFocus();
};

void WindowFitTest::overview()
{
    QFETCH(QString, lang);
    Fixture f(lang);
    for (const QSize size : kSizes) {
        f.show(size);
        QVERIFY(qobject_cast<OverviewPage *>(f.window->page()));
        render(f.window.get(), shotName(u"overview"_s, lang, size));
        checkFits(f.window->page(), u"overview"_s);
        checkFits(f.window->sidebar(), u"sidebar"_s);
        if (QTest::currentTestFailed())
            return;
    }
}

void WindowFitTest::categoryPage()
{
    QFETCH(QString, lang);
    Fixture f(lang);
    for (const QSize size : kSizes) {
        f.show(size);
        f.select(Selection::category(kDownloads));
        auto *page = qobject_cast<CategoryPage *>(f.window->page());
        QVERIFY(page);
        render(f.window.get(), shotName(u"downloads"_s, lang, size));
        checkFits(page, u"downloads"_s);
        if (QTest::currentTestFailed())
            return;

        // The longest texts the bars have: a filter that hides 7 000 of the 8 000 selected items,
        // the longest sort and age labels, and the reset button.
        ItemFilter videos;
        videos.kind = u"Video"_s;
        videos.sort = ItemSort::Used;
        videos.idleDays = 180;
        page->setFilter(videos);
        QTRY_COMPARE(page->visibleItems().size(), 1000);
        f.settle();
        auto *selection = page->findChild<SelectionText *>(u"selectionText"_s);
        QCOMPARE(selection->text(), lang == u"en"_s ? u"8000 selected (7000 hidden by filters)"_s
                                                    : u"8000 dipilih (7000 tersembunyi oleh tapisan)"_s);
        render(f.window.get(), shotName(u"downloads-filtered"_s, lang, size));
        checkFits(page, u"downloads, filtered"_s);
        checkFits(f.window->sidebar(), u"sidebar"_s);
        if (QTest::currentTestFailed())
            return;

        // Clicks that change the selection text and the Clean pill's title, long to short and
        // back: the bar keeps its height, the pills their places (the Clean pill its right edge).
        auto *bar = page->findChild<QWidget *>(u"bottomBar"_s);
        const auto places = [&] {
            QList<QRect> rects{bar->geometry()};
            for (const QString &name : {u"selectSafe"_s, u"selectAll"_s, u"selectNone"_s})
                rects << QRect(bar->findChild<QWidget *>(name)->mapTo(bar, QPoint(0, 0)), bar->findChild<QWidget *>(name)->size());
            auto *clean = bar->findChild<QWidget *>(u"cleanButton"_s);
            rects << QRect(clean->mapTo(bar, QPoint(clean->width(), 0)), QSize(1, clean->height()));
            return rects;
        };
        const QList<QRect> before = places();
        for (const QString &pill : {u"selectAll"_s, u"selectNone"_s, u"selectSafe"_s}) {
            QTest::mouseClick(bar->findChild<QWidget *>(pill), Qt::LeftButton);
            f.settle();
            QVERIFY2(places() == before, qPrintable(pill + u": "_s + selection->text()));
            checkFits(page, u"downloads, filtered, after "_s + pill);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(!selection->text().contains(u'('));   // the last click left nothing hidden
        f.state.select(kDownloads, [](const CleanItem &item) { return item.kind != u"Audio"_s && item.kind != u"Kod dan data"_s; });

        // The page of every other category, scanned or not.
        for (const CleanCategory &c : f.state.categories()) {
            if (c.id == kDownloads)
                continue;
            f.select(Selection::category(c.id));
            render(f.window.get(), shotName(c.id, lang, size));
            checkFits(f.window->page(), c.id);
            if (QTest::currentTestFailed())
                return;
        }
    }
}

// The hub's pages, the history and the settings, each with what the fixture's home holds.
void WindowFitTest::otherPages()
{
    QFETCH(QString, lang);
    Fixture f(lang);
    for (const QSize size : kSizes) {
        f.show(size);
        for (const Section &section : Sections::all()) {
            if (section.kind == Selection::Category || section.kind == Selection::Overview)
                continue;
            f.select(Selection{section.kind, {}});
            const QString name = section.name.toString();
            render(f.window.get(), shotName(name, lang, size));
            checkFits(f.window->page(), name);
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void WindowFitTest::sidebarShowsThatItScrolls()
{
    QFETCH(QString, lang);
    Fixture f(lang);
    for (const QSize size : kSizes) {
        f.show(size);
        auto *sidebar = qobject_cast<Sidebar *>(f.window->sidebar());
        auto *list = sidebar->findChild<QScrollArea *>(u"sidebarList"_s);
        QVERIFY(list);
        QScrollBar *bar = list->verticalScrollBar();
        if (size == MainWindow::minimumContent)
            QVERIFY(bar->maximum() > 0);   // the smallest window does not hold the whole list

        // From the top to the end of the list and back: a row cut by an edge always has that
        // edge faded, and an edge with nothing more behind it never fades.
        for (int at : {0, bar->maximum() / 2, bar->maximum(), 0}) {
            bar->setValue(at);
            Fixture::settle();
            const Qt::Edges fades = sidebar->fadedEdges();
            QCOMPARE(fades.testFlag(Qt::TopEdge), bar->value() > bar->minimum());
            QCOMPARE(fades.testFlag(Qt::BottomEdge), bar->value() < bar->maximum());
            const QRect view = list->viewport()->rect();
            for (QWidget *row : list->widget()->findChildren<QWidget *>()) {
                if (!shownIn(row, list->widget()))
                    continue;
                const QRect r(row->mapTo(list->viewport(), QPoint(0, 0)), row->size());
                if (!r.intersects(view) || view.contains(r))
                    continue;
                const Qt::Edge edge = r.top() < view.top() ? Qt::TopEdge : Qt::BottomEdge;
                QVERIFY2(fades.testFlag(edge), qPrintable(describe(row) + u" is cut with no sign of more"_s));
            }
            if (at == bar->maximum() / 2 && bar->maximum() > 0)
                render(f.window.get(), shotName(u"sidebar-scrolled"_s, lang, size));
        }
        // The fade covers most of a row.
        QVERIFY(Sidebar::fadeHeight() >= 24);
    }
}

void WindowFitTest::cleanSheet()
{
    QFETCH(QString, lang);
    Fixture f(lang);
    for (const QSize size : kSizes) {
        f.show(size);
        f.state.requestClean(std::nullopt);
        QTRY_VERIFY(f.window->cleanSheet() && f.window->cleanSheet()->isVisible());
        Fixture::settle();
        QDialog *sheet = f.window->cleanSheet();
        render(sheet, shotName(u"sheet"_s, lang, size));
        checkFits(sheet, u"clean sheet"_s);
        if (QTest::currentTestFailed())
            return;
        sheet->reject();
        QTRY_VERIFY(!f.window->cleanSheet());
    }
}

// With the switch on, the Trash emptied for good and a download moved to the Trash: the sheet's
// button and then the overview say each figure whole, at both sizes.
void WindowFitTest::afterMixedCleanUp()
{
    QFETCH(QString, lang);
    Fixture f(lang);
    f.home.allocate(u"old.bin"_s, MB);
    QCOMPARE(Removal::moveToTrash(f.home(u"old.bin"_s)), std::nullopt);
    f.home.allocate(u"Downloads/setup.dmg"_s, 512'000);
    ScanSnapshot snap;
    snap.date = QDateTime::currentDateTimeUtc();
    for (const QString &id : Catalog::ids())
        snap.items.insert(id, {});
    CleanItem trash;
    trash.name = u"Trash"_s;
    trash.path = Removal::userTrash();
    trash.size = 42 * MB;
    trash.safety = Safety::Safe;
    trash.selected = true;
    trash.action = CleanAction::deleteContents();
    CleanItem download = fileItem(f.home, u"Downloads/setup.dmg"_s, 512'000, true);
    download.action = CleanAction::del();
    snap.items.insert(u"system"_s, {fileItem(f.home, u"Library/Caches/com.apple.Safari"_s, 2 * GB, false), trash});
    snap.items.insert(kDownloads, {download});
    snap.save();
    f.state.loadCache();
    Prefs::set(Prefs::trashFirst, true);

    for (const QSize size : kSizes) {
        f.show(size);
        f.state.requestClean(std::nullopt);
        QTRY_VERIFY(f.window->cleanSheet() && f.window->cleanSheet()->isVisible());
        Fixture::settle();
        auto *sheet = qobject_cast<CleanSheet *>(f.window->cleanSheet());
        QVERIFY(sheet->toTrash());
        QCOMPARE(sheet->findChild<PillButton *>(u"confirmButton"_s)->title(), u"Clean 42 MB, alih 512 KB"_s);
        render(sheet, shotName(u"sheet-mixed"_s, lang, size));
        checkFits(sheet, u"clean sheet"_s);
        if (QTest::currentTestFailed())
            return;
        if (size == kSizes[0]) {
            sheet->reject();
            QTRY_VERIFY(!f.window->cleanSheet());
        } else {
            sheet->confirm();
            QTRY_VERIFY_WITH_TIMEOUT(!f.state.cleaning(), 30000);
        }
    }
    QVERIFY(f.state.errors().isEmpty());
    QCOMPARE(f.state.lastTrashed(), std::optional<qint64>(512'000));
    for (const QSize size : {kSizes[1], kSizes[0]}) {
        f.show(size);
        auto *overview = qobject_cast<OverviewPage *>(f.window->page());
        QVERIFY(overview);
        QCOMPARE(overview->subline(), u"512 KB lagi dialih ke Trash. Kosongkan Trash untuk bebaskan ruang sebenar."_s);
        render(f.window.get(), shotName(u"overview-mixed"_s, lang, size));
        checkFits(overview, u"overview"_s);
        if (QTest::currentTestFailed())
            return;
    }
    // The history's entry: what was freed as its figure, what went to the Trash beside its count.
    f.select(Selection{Selection::History, {}});
    for (const QSize size : kSizes) {
        f.show(size);
        render(f.window.get(), shotName(u"history-mixed"_s, lang, size));
        checkFits(f.window->page(), u"history"_s);
    }
}

void WindowFitTest::scanPillAndCleaningOverlay()
{
    QFETCH(QString, lang);
    Fixture f(lang);
    const QString gate = f.home(u"gate"_s);
    gateMeasurements(gate, 3 * MB);
    Removal::setFailHook([gate](const QString &) -> std::optional<QString> {
        waitAtGate(gate);
        return u"kept"_s;
    });
    for (const QSize size : kSizes) {
        f.show(size);
        f.select(Selection::category(kDownloads));
        // A clean-up of a few videos, held on its first item.
        f.home.write(u"gate"_s, {});
        int chosen = 0;
        f.state.select(kDownloads, [&](const CleanItem &item) { return item.kind == u"Video"_s && chosen++ < 3; });
        f.state.requestClean(kDownloads);
        f.state.confirmClean(true);
        auto *overlay = f.window->findChild<CleaningOverlay *>(u"cleaningOverlay"_s);
        QTRY_VERIFY(overlay->isVisible());
        Fixture::settle();
        render(f.window.get(), shotName(u"cleaning"_s, lang, size));
        QVERIFY(overlay->rect().contains(overlay->card().toAlignedRect()));
        QFile::remove(gate);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.cleaning(), 60000);
        f.state.setShowErrors(false);   // the items were kept: close the alert
    }
    for (const QSize size : kSizes) {
        // A scan held until the gate goes, seen from a category page.
        f.show(size);
        f.select(Selection::category(u"system"_s));
        f.home.write(u"gate"_s, {});
        f.state.scan(false);
        auto *pill = f.window->findChild<ScanPill *>(u"scanPill"_s);
        QTRY_VERIFY(pill->isVisible());
        Fixture::settle();
        render(f.window.get(), shotName(u"scanpill"_s, lang, size));
        checkFits(pill, u"scan pill"_s);
        if (QTest::currentTestFailed())
            return;
        // The pill floats over the header's top padding, clear of the title and the total.
        auto *header = f.window->page()->findChild<SectionHeader *>();
        const QRect pillRect(pill->mapTo(f.window.get(), QPoint(0, 0)), pill->size());
        QVERIFY(pillRect.bottom() < header->mapTo(f.window.get(), QPoint(0, 52)).y());
        QFile::remove(gate);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.scanning(), 60000);
    }
}

// The history with a day picked (the "Semua tarikh" pill beside the date field, both in the
// interface language) and the item list focused from the keyboard (its ring on the first row).
void WindowFitTest::pickedDayAndListFocus()
{
    QFETCH(QString, lang);
    Fixture f(lang);
    for (const QSize size : kSizes) {
        f.show(size);
        f.select(Selection{Selection::History, {}});
        auto *picker = f.window->page()->findChild<QDateEdit *>(u"dayPicker"_s);
        QVERIFY(picker);
        QTRY_VERIFY(picker->isVisible());
        picker->setDate(QDate::currentDate().addDays(-40));
        Fixture::settle();
        render(f.window.get(), shotName(u"history-picked"_s, lang, size));
        checkFits(f.window->page(), u"history, a day picked"_s);

        f.select(Selection::category(kDownloads));
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        auto *list = f.window->page()->findChild<ItemList *>(u"itemList"_s);
        QVERIFY(list);
        list->setFocus(Qt::TabFocusReason);
        QCOMPARE(list->focusedRow(), 0);
        Fixture::settle();
        render(f.window.get(), shotName(u"downloads-focus"_s, lang, size));
        if (QTest::currentTestFailed())
            return;
    }
}

TIDRA_TEST_MAIN(WindowFitTest)
#include "windowfittest.moc"
