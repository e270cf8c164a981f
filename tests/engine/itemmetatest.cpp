/*
 * Checks how ItemMeta::enrich fills each CleanItem's kind, added and lastUsed fields from the disk
 * and from a replaceable Spotlight date lookup. Each test builds items with itemAt under a
 * TempHome, may install a lookup through setSpotlightSource, and compares the enriched list field
 * by field. cleanup empties the lookup after every test, because the lambdas capture test locals
 * by reference. The kinds rows pin the extension-to-kind table, spotlightFirst pins which date
 * source wins, and orderKept checks that output order follows input order even when some lookups
 * are slow.
 */
#include "TempHome.h"
#include "TestMain.h"

#include "engine/ItemMeta.h"

#include <QFileInfo>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// Builds a bare item whose name is the last path component, so each test sets only the fields it
// checks on top of CleanItem's defaults.
CleanItem itemAt(const QString &path)
{
    CleanItem i;
    i.path = path;
    i.name = QFileInfo(path).fileName();
    return i;
}
// Constant, distinct UTC instants, so a comparison shows which source a date came from: one of the
// two Spotlight values, or the file time that touch sets.
const QDateTime spotAdded = QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5), Qt::UTC);
const QDateTime spotUsed = QDateTime(QDate(2023, 6, 7), QTime(8, 9, 10), Qt::UTC);
const QDateTime touched = QDateTime(QDate(2022, 2, 2), QTime(2, 2, 2), Qt::UTC);
}

class ItemMetaTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test function; emptying the source drops a lambda that captured that test's
    // locals by reference, which would dangle once the test returns.
    void cleanup() { ItemMeta::setSpotlightSource({}); }

    void kinds_data();
    void kinds();
    void spotlightFirst_data();
    void spotlightFirst();
    void missingPathAndReplacedFields();
    void orderKept();
};

void ItemMetaTest::kinds_data()
{
    QTest::addColumn<QString>("tree");   // made in the temporary home; the item's path
    QTest::addColumn<QString>("repo");   // worktree action when set
    QTest::addColumn<QString>("kind");
    // Kinds are the Malay labels enrich writes. The extension match ignores case and uses only the
    // last suffix, as the upper-case and .tar.gz rows show.
    QTest::newRow("installer") << u"a.dmg"_s << QString() << u"Pemasang"_s;
    QTest::newRow("upper-case extension") << u"b.ZIP"_s << QString() << u"Arkib"_s;
    QTest::newRow("video") << u"c.mov"_s << QString() << u"Video"_s;
    QTest::newRow("document") << u"d.pdf"_s << QString() << u"Dokumen"_s;
    QTest::newRow("picture") << u"photo.heic"_s << QString() << u"Gambar"_s;
    QTest::newRow("audio") << u"song.flac"_s << QString() << u"Audio"_s;
    QTest::newRow("code") << u"data.json"_s << QString() << u"Kod dan data"_s;
    QTest::newRow("last extension counts") << u"backup.tar.gz"_s << QString() << u"Arkib"_s;
    QTest::newRow("no extension") << u"notes"_s << QString() << u"Lain"_s;
    QTest::newRow("unknown extension") << u"report.xyz"_s << QString() << u"Lain"_s;
    // This row expects Folder despite the .zip name, so a directory's kind does not come from its
    // extension.
    QTest::newRow("folder named like an archive") << u"x.zip/"_s << QString() << u"Folder"_s;
    // With a worktree action the kind is the last component of the repo path, here shop, not
    // Folder.
    QTest::newRow("worktree") << u"wt/"_s << u"/Users/u/shop"_s << u"shop"_s;
    // A leading ! means the file is never made, yet the kind still comes from the extension of the
    // missing path.
    QTest::newRow("gone, kind from extension") << u"!gone.mp3"_s << QString() << u"Audio"_s;
}

void ItemMetaTest::kinds()
{
    QFETCH(QString, tree);
    QFETCH(QString, repo);
    QFETCH(QString, kind);
    TempHome home;
    // The ! marker is stripped before the path is built, so the item points at a name that does
    // not exist in the home.
    const bool gone = tree.startsWith(u'!');
    if (!gone)
        home.make({tree});
    CleanItem item = itemAt(home(gone ? tree.mid(1) : tree));
    if (!repo.isEmpty())
        item.action = CleanAction::worktree(repo);
    // One item in must give exactly one out.
    const QList<CleanItem> out = ItemMeta::enrich({item});
    QCOMPARE(out.size(), 1);
    QCOMPARE(out[0].kind, kind);
}

void ItemMetaTest::spotlightFirst_data()
{
    QTest::addColumn<bool>("hasAdded");
    QTest::addColumn<bool>("hasUsed");
    QTest::newRow("both from Spotlight") << true << true;
    QTest::newRow("only added") << true << false;
    QTest::newRow("only used") << false << true;
    QTest::newRow("none") << false << false;
}

// Spotlight wins where it has a value; the file system fills only the gaps, each from its own date.
void ItemMetaTest::spotlightFirst()
{
    QFETCH(bool, hasAdded);
    QFETCH(bool, hasUsed);
    TempHome home({u"f.txt"_s});
    home.touch(u"f.txt"_s, touched);
    const QString path = home(u"f.txt"_s);
    // Answers only for this path and only with the dates the row enables; a default SpotlightDates
    // means the lookup knows nothing.
    ItemMeta::setSpotlightSource([&](const QString &p) {
        ItemMeta::SpotlightDates d;
        if (p == path && hasAdded)
            d.added = spotAdded;
        if (p == path && hasUsed)
            d.used = spotUsed;
        return d;
    });
    const CleanItem out = ItemMeta::enrich({itemAt(path)}).first();
    // Without a Spotlight used date, lastUsed falls back to the file time that touch set.
    QCOMPARE(out.lastUsed, hasUsed ? spotUsed : touched);
    // Not every file system reports a birth time, so the expected added date depends on whether
    // QFileInfo has one.
    const QDateTime born = QFileInfo(path).birthTime();
    if (hasAdded)
        QCOMPARE(out.added, spotAdded);
    else if (born.isValid())
        QCOMPARE(out.added, born.toUTC());
    else
        QVERIFY(!out.added);   // never the access or modification date
}

void ItemMetaTest::missingPathAndReplacedFields()
{
    TempHome home;
    // The file never exists, so enrich must clear the dates it was given and recompute kind from
    // the name instead of keeping the stale Folder.
    CleanItem item = itemAt(home(u"gone.zip"_s));
    item.kind = u"Folder"_s;
    item.added = spotAdded;
    item.lastUsed = spotUsed;
    const CleanItem out = ItemMeta::enrich({item}).first();
    QCOMPARE(out.kind, u"Arkib"_s);
    QVERIFY(!out.added);
    QVERIFY(!out.lastUsed);
    // id and path pass through unchanged; only the derived fields are replaced.
    QCOMPARE(out.id, item.id);
    QCOMPARE(out.path, item.path);
    // An empty input list gives an empty output.
    QVERIFY(ItemMeta::enrich({}).isEmpty());
}

void ItemMetaTest::orderKept()
{
    TempHome home({u"dir/"_s});
    // Slow lookups for the early items so they finish last.
    ItemMeta::setSpotlightSource([&](const QString &p) {
        // Items 0 and 1 sleep 50 ms, so if enrich looks items up concurrently their results arrive
        // last.
        if (p.endsWith(u"-0.png"_s) || p.endsWith(u"-1.txt"_s))
            QThread::msleep(50);
        return ItemMeta::SpotlightDates{};
    });
    QList<CleanItem> items;
    // 64 paths alternate between .png (even i) and .txt (odd i), and the created dir is index 64;
    // none of the files exist, so their kinds come from extensions.
    for (int i = 0; i < 64; ++i)
        items.append(itemAt(home(u"item-"_s + QString::number(i) + (i % 2 ? u".txt"_s : u".png"_s))));
    items.append(itemAt(home(u"dir"_s)));
    const QList<CleanItem> out = ItemMeta::enrich(items);
    QCOMPARE(out.size(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(out[i].id, items[i].id);
        // For example, i = 7 is item-7.txt and must read Dokumen, and i = 64 is the folder.
        QCOMPARE(out[i].kind, i == 64 ? u"Folder"_s : (i % 2 ? u"Dokumen"_s : u"Gambar"_s));
    }
}

TIDRA_TEST_GUILESS_MAIN(ItemMetaTest)
#include "itemmetatest.moc"
