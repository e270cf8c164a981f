/*
 * Tests the confirmation sheet for a pending clean-up, driving it through an AppState loaded from
 * a saved scan snapshot of three Downloads files, two of them selected. Each test saves the
 * fixture, starts the state, opens a sheet with openSheet and then presses its parts, which are
 * found by object name. The checks read back the sheet's result, the state's pending and cleaning
 * flags, the files on disk, the History entries and the stored trash-first setting. Clean-ups
 * finish after the confirming call returns, so their results are polled with QTRY.
 */
#include "TempHome.h"
#include "TestMain.h"

#include "app/AppState.h"
#include "engine/Catalog.h"
#include "engine/Clock.h"
#include "engine/History.h"
#include "engine/Lang.h"
#include "engine/Prefs.h"
#include "engine/Removal.h"
#include "engine/ScanSnapshot.h"
#include "ui/cleaner/CleanSheet.h"
#include "ui/kit/PillButton.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Category id under which the fixture stores its items and for which openSheet requests the
// clean-up.
const QString kCategory = u"downloads"_s;
// Settings key read straight from the temporary home; after a cancelled or dropped sheet it must
// be absent, not merely false.
const QString kTrashFirst = u"tidra.trashFirst"_s;

// Three files in Downloads: a and b selected, c not.
void saveFixture(const TempHome &home)
{
    // The tests save this snapshot before AppState::start and expect its items in the state
    // afterwards.
    ScanSnapshot snap;
    snap.date = Clock::now();
    QList<CleanItem> items;
    // The two selected files add up to 100 + 200 = 300 bytes, which is the figure the sheet texts
    // and the freed total are checked against; c.pdf's 300 bytes must never be counted.
    for (const auto &[name, size, selected] : {std::tuple{u"a.zip"_s, 100, true}, {u"b.dmg"_s, 200, true}, {u"c.pdf"_s, 300, false}}) {
        // Real files of the listed size, so that removal can be checked by whether the path still
        // exists.
        home.write(u"Downloads/"_s + name, QByteArray(size, 'x'));
        CleanItem item;
        item.name = name;
        item.path = home(u"Downloads/"_s + name);
        item.size = size;
        item.safety = Safety::Safe;
        item.action = CleanAction::del();
        item.selected = selected;
        items.append(item);
    }
    snap.items.insert(kCategory, items);
    snap.save();
}

// What the window does: a sheet for the pending clean-up, its switch from the stored choice.
std::unique_ptr<CleanSheet> openSheet(AppState &state)
{
    // The sheet needs a pending clean-up; if the request leaves none, callers get null and fail on
    // QVERIFY.
    state.requestClean(kCategory);
    if (!state.pending())
        return nullptr;
    // The switch starts from the stored preference, as the third argument; the sheet is given the
    // pending clean-up by reference.
    auto sheet = std::make_unique<CleanSheet>(state, *state.pending(), Prefs::get(Prefs::trashFirst));
    sheet->open();
    return sheet;
}

// Finds a sheet child by its object name, cast to T; the result is null when no child of that name
// and type exists.
template <typename T = QWidget>
T *part(QWidget *sheet, const QString &name)
{
    return sheet->findChild<T *>(name);
}

// Fails instead of clicking when the widget is missing or hidden, so a hidden button cannot pass
// by taking a synthetic click.
void click(QWidget *w)
{
    QVERIFY(w && w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// True while the fixture file still exists under Downloads.
bool inDownloads(const TempHome &home, const QString &name)
{
    return QFileInfo::exists(home(u"Downloads/"_s + name));
}

}

class CleanSheetTest : public QObject
{
    Q_OBJECT
private slots:
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void trashSwitchSurvivesOnlyAConfirmedCleanup();
    void cleansExactlyWhatItShowed();
    void textsFollowTheSwitchAndLanguage();
    void confirmSaysWhereBytesGo_data();
    void confirmSaysWhereBytesGo();
    void scanBlocksConfirmAndSaysWhy();
    void closesWhenTheCleanupIsDropped();
};

// Every way of dismissing the sheet must be a plain cancel.
void CleanSheetTest::cancelChangesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel button") << u"button"_s;
    QTest::newRow("escape") << u"escape"_s;
    QTest::newRow("window closed") << u"close"_s;
}

// Turning the switch on first shows that cancelling throws away a changed choice, not just an
// untouched default.
void CleanSheetTest::cancelChangesNothing()
{
    QFETCH(QString, how);
    TempHome home;
    saveFixture(home);
    AppState state;
    state.start();
    std::unique_ptr<CleanSheet> sheet = openSheet(state);
    QVERIFY(sheet);
    click(part(sheet.get(), u"trashSwitch"_s));
    QVERIFY(sheet->toTrash());

    if (how == u"button")
        click(part(sheet.get(), u"cancelButton"_s));
    else if (how == u"escape")
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
    else
        sheet->close();

    // Each dismissal ends as Rejected and drops the pending clean-up without starting one.
    QVERIFY(!sheet->isVisible());
    QCOMPARE(sheet->result(), int(QDialog::Rejected));
    QVERIFY(!state.pending());
    QVERIFY(!state.cleaning());
    for (const QString &name : {u"a.zip"_s, u"b.dmg"_s, u"c.pdf"_s})
        QVERIFY(inDownloads(home, name));
    // No file moved and no history written means nothing was cleaned.
    QVERIFY(History::all().isEmpty());
    QVERIFY(!home.settings().contains(kTrashFirst));
    // The selection in the state is untouched: a.zip and b.dmg stay selected.
    QCOMPARE(state.category(kCategory)->selectedItems().size(), 2);
}

// The switch is stored only by a confirmed clean-up; a cancel leaves the stored value as it was.
void CleanSheetTest::trashSwitchSurvivesOnlyAConfirmedCleanup()
{
    TempHome home;
    saveFixture(home);
    AppState state;
    state.start();

    // Switched on, then cancelled: the next sheet starts off again.
    std::unique_ptr<CleanSheet> first = openSheet(state);
    click(part(first.get(), u"trashSwitch"_s));
    click(part(first.get(), u"cancelButton"_s));
    std::unique_ptr<CleanSheet> second = openSheet(state);
    // The cancelled first sheet stored nothing, so the second starts from the default.
    QVERIFY(!second->toTrash());

    // Switched on and confirmed with Return, even with the focus on "Batal".
    click(part(second.get(), u"trashSwitch"_s));
    // Return must confirm even when the cancel button has the focus.
    part(second.get(), u"cancelButton"_s)->setFocus();
    QTest::keyClick(second.get(), Qt::Key_Return);
    QCOMPARE(second->result(), int(QDialog::Accepted));
    QVERIFY(!second->isVisible());
    // boolValue yields an optional, so this proves the key was written and holds true.
    QCOMPARE(home.settings().boolValue(kTrashFirst), std::optional<bool>(true));
    QTRY_COMPARE(History::all().size(), 1);
    // A clean-up sent to the Trash carries a note that differs from the plain "Cleaner" one.
    QCOMPARE(History::all().first().note, u"Cleaner (ke Trash)"_s);

    // The next clean-up starts with the Trash chosen; confirming it unchanged stores it again.
    state.select(kCategory, [](const CleanItem &) { return true; });
    std::unique_ptr<CleanSheet> third = openSheet(state);
    QVERIFY(third->toTrash());
    // Removing the key before confirming shows that confirming writes it again even when the
    // switch was not touched.
    home.settings().remove(kTrashFirst);
    click(part(third.get(), u"confirmButton"_s));
    QCOMPARE(home.settings().boolValue(kTrashFirst), std::optional<bool>(true));
    QTRY_COMPARE(History::all().size(), 2);
}

void CleanSheetTest::cleansExactlyWhatItShowed()
{
    TempHome home;
    saveFixture(home);
    AppState state;
    state.start();
    std::unique_ptr<CleanSheet> sheet = openSheet(state);
    // The sheet holds the two items selected when it opened.
    QCOMPARE(sheet->pending().count(), 2);

    // Selected after the sheet opened: not part of what the user confirmed.
    state.select(kCategory, [](const CleanItem &) { return true; });
    // The keypad Enter key confirms as Return does.
    QTest::keyClick(sheet.get(), Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(History::all().size(), 1);
    QVERIFY(!state.cleaning());

    const HistoryEntry entry = History::all().first();
    QCOMPARE(entry.count, 2);
    // 100 + 200 bytes from a.zip and b.dmg; 600 would mean c.pdf was cleaned too.
    QCOMPARE(entry.freed, 300);
    QCOMPARE(entry.note, u"Cleaner"_s);
    QVERIFY(!inDownloads(home, u"a.zip"_s));
    QVERIFY(!inDownloads(home, u"b.dmg"_s));
    QVERIFY(inDownloads(home, u"c.pdf"_s));
    // Only c.pdf is left in the category.
    QCOMPARE(state.category(kCategory)->items.size(), 1);
}

void CleanSheetTest::textsFollowTheSwitchAndLanguage()
{
    TempHome home;
    saveFixture(home);
    AppState state;
    state.start();
    std::unique_ptr<CleanSheet> sheet = openSheet(state);
    // The Malay texts use "item" for any count, while the English ones below add a plural.
    QCOMPARE(part<QLabel>(sheet.get(), u"sheetTitle"_s)->text(), u"Clean 2 item?"_s);
    QCOMPARE(part<QLabel>(sheet.get(), u"sheetSubtitle"_s)->text(), u"300 bytes daripada Downloads. Semak senarai dulu."_s);
    QCOMPARE(part<PillButton>(sheet.get(), u"confirmButton"_s)->title(), u"Clean 300 bytes"_s);
    // Setting the switch from code must also check the visible switch and change the button's
    // verb.
    sheet->setToTrash(true);
    QVERIFY(part<QAbstractButton>(sheet.get(), u"trashSwitch"_s)->isChecked());
    QCOMPARE(part<PillButton>(sheet.get(), u"confirmButton"_s)->title(), u"Alih 300 bytes"_s);

    // One group per category with a selection, its header counting the items.
    auto *list = part<QAbstractItemView>(sheet.get(), u"sheetList"_s);
    // Three rows: the Downloads header at row 0 and, by this count, the two selected items.
    QCOMPARE(list->model()->rowCount(), 3);
    QCOMPARE(list->model()->index(0, 0).data().toString(), u"Downloads · 2"_s);

    // The open sheet's texts change with the language without reopening it.
    Lang::shared().setCodeForRun(u"en"_s);
    QCOMPARE(part<QLabel>(sheet.get(), u"sheetTitle"_s)->text(), u"Clean 2 items?"_s);
    QCOMPARE(part<QLabel>(sheet.get(), u"sheetSubtitle"_s)->text(), u"300 bytes from Downloads. Review the list first."_s);
}

void CleanSheetTest::confirmSaysWhereBytesGo_data()
{
    QTest::addColumn<QStringList>("items");   // of "worktree", "trash", "download", "always" (to the Trash)
    QTest::addColumn<bool>("toTrash");
    QTest::addColumn<QString>("malay");
    QTest::addColumn<QString>("english");
    // The worktree goes through git and the Trash is emptied, whatever the switch says.
    QTest::newRow("mixed") << QStringList{u"worktree"_s, u"trash"_s, u"download"_s} << true
                           << u"Clean 5.3 MB, alih 512 KB"_s << u"Clean 5.3 MB, move 512 KB"_s;
    QTest::newRow("Trash alone") << QStringList{u"trash"_s} << true << u"Clean 42 MB"_s << u"Clean 42 MB"_s;
    QTest::newRow("download alone") << QStringList{u"download"_s} << true << u"Alih 512 KB"_s << u"Move 512 KB"_s;
    QTest::newRow("switch off") << QStringList{u"worktree"_s, u"download"_s} << false << u"Clean 5.7 MB"_s
                                << u"Clean 5.7 MB"_s;
    QTest::newRow("switch off, one always to the Trash") << QStringList{u"download"_s, u"always"_s} << false
                                                         << u"Clean 512 KB, alih 1 MB"_s << u"Clean 512 KB, move 1 MB"_s;
}

// The button says what goes to the Trash and what goes for good, as the rows above it do.
void CleanSheetTest::confirmSaysWhereBytesGo()
{
    QFETCH(QStringList, items);
    QFETCH(bool, toTrash);
    TempHome home;
    AppState state;
    // Builds one selected item per kind; only the worktree is given a project path, and none of
    // them exists on disk.
    auto item = [&](const QString &kind) {
        CleanItem i;
        i.name = kind;
        i.safety = Safety::Safe;
        i.selected = true;
        if (kind == u"worktree"_s) {
            i.path = home(u"trees/done"_s);
            // 5,200,000 plus the Trash's 100,000 gives the 5.3 MB of the mixed row; plus a
            // 512,000-byte download instead, it gives the 5.7 MB of the switch-off row.
            i.size = 5'200'000;
            i.action = CleanAction::worktree(home(u"proj"_s));
        } else if (kind == u"trash"_s) {
            i.path = Removal::userTrash();
            // The Trash alone is 42,000,000 bytes so its row shows 42 MB; beside other items it is
            // 100,000.
            i.size = items.size() == 1 ? 42'000'000 : 100'000;
            i.action = CleanAction::deleteContents();
        } else {
            i.path = home(u"Downloads/"_s + kind);
            // The "always" item has a trash action of its own, so its 1,000,000 bytes count as
            // moved even with the switch off.
            i.size = kind == u"always"_s ? 1'000'000 : 512'000;
            i.action = kind == u"always"_s ? CleanAction::trash() : CleanAction::del();
        }
        return i;
    };
    // A pending clean-up built by hand, one group per kind, with no scan or AppState start behind
    // it.
    PendingClean pending;
    pending.title = u"Semua kategori"_s;
    for (const QString &kind : items)
        pending.groups.append({kind, {item(kind)}});
    // The button title is read without opening the sheet.
    CleanSheet sheet(state, pending, toTrash);
    auto *confirm = part<PillButton>(&sheet, u"confirmButton"_s);
    QTEST(confirm->title(), "malay");
    Lang::shared().setCodeForRun(u"en"_s);
    QTEST(Lang::translate(confirm->title()), "english");
}

void CleanSheetTest::scanBlocksConfirmAndSaysWhy()
{
    TempHome home;
    saveFixture(home);
    AppState state;
    state.start();
    std::unique_ptr<CleanSheet> sheet = openSheet(state);
    auto *confirm = part<PillButton>(sheet.get(), u"confirmButton"_s);
    QVERIFY(confirm->isEnabled());
    QVERIFY(!part(sheet.get(), u"confirmBlocked"_s)->isVisible());

    // A scan with every category left out runs without touching the disk.
    const QStringList ids = Catalog::ids();
    // Skipping every catalog id lets the scan run without reading the disk.
    state.setSkipIds(QSet<QString>(ids.begin(), ids.end()));
    state.scan(false);
    QVERIFY(state.scanning());
    // The sheet is refreshed by hand after the scan starts, before its state is checked.
    sheet->refresh();
    QVERIFY(!sheet->canConfirm());
    QVERIFY(!confirm->isEnabled());
    // A blocked confirm button is drawn at half opacity, besides being disabled.
    QCOMPARE(confirm->opacity(), 0.5);
    QVERIFY(part(sheet.get(), u"confirmBlocked"_s)->isVisible());
    QCOMPARE(part<QLabel>(sheet.get(), u"confirmBlocked"_s)->text(), u"Tunggu scan selesai dulu."_s);

    // Return neither confirms nor closes while the scan runs.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    // A blocked Return leaves the sheet open, the clean-up pending and the switch unstored.
    QVERIFY(sheet->isVisible());
    QVERIFY(state.pending());
    QVERIFY(!home.settings().contains(kTrashFirst));

    // Once the scan ends, the button comes back and the reason hides without another refresh from
    // the test.
    QTRY_VERIFY(!state.scanning());
    QTRY_VERIFY(confirm->isEnabled());
    QVERIFY(!part(sheet.get(), u"confirmBlocked"_s)->isVisible());
}

// Dropping the pending clean-up from the state closes an open sheet as a cancel.
void CleanSheetTest::closesWhenTheCleanupIsDropped()
{
    TempHome home;
    saveFixture(home);
    AppState state;
    state.start();
    std::unique_ptr<CleanSheet> sheet = openSheet(state);
    QVERIFY(sheet->isVisible());
    state.clearPending();
    // Polled, since the sheet closes after clearPending returns.
    QTRY_VERIFY(!sheet->isVisible());
    QCOMPARE(sheet->result(), int(QDialog::Rejected));
    QVERIFY(!home.settings().contains(kTrashFirst));
}

TIDRA_TEST_MAIN(CleanSheetTest)
#include "cleansheettest.moc"
