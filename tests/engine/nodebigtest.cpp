/*
 * Checks the scanner's two home-wide searches: the node_modules finder and the big-file finder.
 * Each data-driven test builds a scratch home from a list of tree entries with TempHome, runs
 * Scanner::nodeModules or Scanner::bigFiles, and compares the found paths, made relative to the
 * home, with the expected list. Folder sizes for node_modules rows come from a DiskUsage test
 * hook, so the size threshold can be reached without writing real data. Only measuredForReal
 * allocates real bytes and lets the scanner measure them.
 */
#include "MeasureHooks.h"
#include "TempHome.h"
#include "TestMain.h"

#include "engine/DiskUsage.h"
#include "engine/Scanner.h"
#include "engine/SizeCache.h"

#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// Bytes in one MiB, 1024 × 1024.
constexpr qint64 MiB = 1048576;

// Cuts the home path and the slash after it from each item's path. For example, home "/tmp/h" and
// path "/tmp/h/a/b/c/node_modules" give "a/b/c/node_modules". The scanner's order is kept, so
// callers sort the result only when order is not under test.
QStringList relativePaths(const QList<CleanItem> &items, const TempHome &home)
{
    QStringList out;
    for (const CleanItem &item : items)
        out.append(item.path.mid(home.path().size() + 1));
    return out;
}

// Every folder measures 60 MiB, or the KiB written in the folder's ".kib" file.
void fakeSizes()
{
    // The hook answers for every folder path, so no folder is walked for its size. A ".kib" file
    // holding "51200" gives 51200 × 1024 = 52428800 bytes, exactly 50 MiB. The fallback of 61440
    // KiB is 60 MiB, enough for any folder without a ".kib" file to be listed.
    DiskUsage::setTestHooks({.before = [](const QString &path) -> std::optional<qint64> {
                                 QFile kib(path + u"/.kib"_s);
                                 if (kib.open(QIODevice::ReadOnly))
                                     return kib.readAll().trimmed().toLongLong() * 1024;
                                 return 61440 * 1024;
                             },
                             .openFails = {}});
}
}

class NodeBigTest : public QObject
{
    Q_OBJECT
private slots:
    void walk_data();
    void walk();
    void nodeItemAndThreshold_data();
    void nodeItemAndThreshold();
    void measuredForReal();
    void bigFiles_data();
    void bigFiles();
    void bigFileItem();
};

// In a "tree" entry, a trailing slash makes a folder, "a -> b" makes a link, and anything else
// makes a file. "found" lists the expected paths after sorting.
void NodeBigTest::walk_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("directly in home") << QStringList{u"node_modules/"_s} << QStringList{u"node_modules"_s};
    // Sets the depth bound: a node_modules three folders below the home is found, and one four
    // folders below is not.
    QTest::newRow("three levels down, not four")
        << QStringList{u"a/b/c/node_modules/"_s, u"a/b/c/d/node_modules/"_s} << QStringList{u"a/b/c/node_modules"_s};
    // The skipped top-level names match case-sensitively and only directly under the home.
    // "documents" and "p/Documents" are still searched.
    QTest::newRow("top-level names skipped at the top only")
        << QStringList{u"Documents/app/node_modules/"_s, u"Library/x/node_modules/"_s, u"documents/app/node_modules/"_s,
                       u"p/Documents/node_modules/"_s}
        << QStringList{u"documents/app/node_modules"_s, u"p/Documents/node_modules"_s};
    QTest::newRow("hidden folders at any depth")
        << QStringList{u".config/x/node_modules/"_s, u"p/.cache/node_modules/"_s, u"p/.node_modules/"_s} << QStringList{};
    QTest::newRow("link to a project not entered")
        << QStringList{u"a/b/c/d/node_modules/"_s, u"p -> a/b/c/d"_s} << QStringList{};
    // A node_modules that has been found is not descended into, so anything nested inside it never
    // shows up.
    QTest::newRow("never entered, so nested ones stay out")
        << QStringList{u"w/node_modules/x/node_modules/"_s, u"w/node_modules/.bin/"_s} << QStringList{u"w/node_modules"_s};
    QTest::newRow("a file named node_modules")
        << QStringList{u"f/node_modules"_s} << QStringList{};
    QTest::newRow("broken links and files in the way")
        << QStringList{u"gone -> nowhere"_s, u"README"_s, u"q/node_modules/"_s} << QStringList{u"q/node_modules"_s};
}

void NodeBigTest::walk()
{
    QFETCH(QStringList, tree);
    QFETCH(QStringList, found);
    TempHome home(tree);
    fakeSizes();
    // The result is sorted because search order is not what these rows test.
    QStringList got = relativePaths(Scanner::nodeModules(), home);
    got.sort();
    QCOMPARE(got, found);
}

void NodeBigTest::nodeItemAndThreshold_data()
{
    QTest::addColumn<QByteArray>("kib");
    QTest::addColumn<bool>("found");
    // 51200 KiB × 1024 = 52428800 bytes, exactly 50 MiB, so the limit is inclusive. 51199 KiB is
    // one KiB short and gives no item.
    QTest::newRow("exactly 50 MiB") << QByteArray("51200") << true;
    QTest::newRow("1 KiB less") << QByteArray("51199") << false;
}

void NodeBigTest::nodeItemAndThreshold()
{
    QFETCH(QByteArray, kib);
    QFETCH(bool, found);
    TempHome home({u"web/site/node_modules/"_s});
    home.write(u"web/site/node_modules/.kib"_s, kib);
    fakeSizes();
    const QList<CleanItem> items = Scanner::nodeModules();
    QCOMPARE(items.size(), found ? 1 : 0);
    if (!found)
        return;
    const CleanItem &item = items.first();
    // The name is the project folder holding node_modules, written from "~".
    QCOMPARE(item.name, u"~/web/site"_s);
    QCOMPARE(item.path, home(u"web/site/node_modules"_s));
    QCOMPARE(item.detail, u"Jalankan npm install untuk pasang semula"_s);
    // 52428800 bytes is the 51200 KiB from the ".kib" file.
    QCOMPARE(item.size, 52428800);
    QCOMPARE(item.safety, Safety::Review);
    QCOMPARE(item.action.kind, CleanAction::Delete);
    QVERIFY(!item.selected);
    QVERIFY(!item.kind && !item.added && !item.lastUsed);
}

// No fake sizes are installed here. A 60 MiB node_modules directly in the home passes the limit
// and is named "~". A 10 MiB one does not pass. Allocation can add blocks, so the size is checked
// with ">=".
void NodeBigTest::measuredForReal()
{
    TempHome home;
    home.allocate(u"node_modules/pkg/blob"_s, 60 * MiB);
    home.allocate(u"small/node_modules/blob"_s, 10 * MiB);
    const QList<CleanItem> items = Scanner::nodeModules();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().name, u"~"_s);
    QVERIFY(items.first().size >= 60 * MiB);
    // Both were measured and cached, the small one too.
    QCOMPARE(SizeCache::any({home(u"node_modules"_s), home(u"small/node_modules"_s)}).size(), 2);
}

void NodeBigTest::bigFiles_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("found");
    const QString big = u"=419430400"_s;   // 400 MiB

    // Depth is counted below each searched folder. Movies/a/b/c/clip.mov is found, and a file one
    // folder deeper is not.
    QTest::newRow("level 4 found, level 5 not")
        << QStringList{u"Movies/a/b/c/clip.mov"_s + big, u"Movies/a/b/c/d/deep.mov"_s + big}
        << QStringList{u"Movies/a/b/c/clip.mov"_s};
    // ext4 may count an extent block or two on top of the data, so "under" stays well under.
    QTest::newRow("threshold inclusive")
        << QStringList{u"Desktop/exact.iso=314572800"_s, u"Desktop/under.iso=313524224"_s}
        << QStringList{u"Desktop/exact.iso"_s};
    QTest::newRow("hidden files and folders")
        << QStringList{u"Desktop/.big"_s + big, u"Desktop/.stash/x.bin"_s + big} << QStringList{};
    // Folders with these package extensions are skipped whatever their case. "notapp" has no such
    // extension and is entered.
    QTest::newRow("packages not entered, any case")
        << QStringList{u"Documents/Tool.app/Contents/x"_s + big, u"Documents/P.xcodeproj/x"_s + big,
                       u"Documents/Old.APP/x"_s + big, u"Documents/notapp/x"_s + big}
        << QStringList{u"Documents/notapp/x"_s};
    QTest::newRow("node_modules skipped")
        << QStringList{u"Documents/web/node_modules/x.bin"_s + big} << QStringList{};
    QTest::newRow("links are neither files nor entered")
        << QStringList{u"Movies/real.mov"_s + big, u"Desktop/alias.mov -> ../Movies/real.mov"_s,
                       u"Desktop/dir -> ../Movies"_s}
        << QStringList{u"Movies/real.mov"_s};
    // Downloads and files at the top of the home are not searched. Results come back grouped by
    // folder in the listed order, not in tree order.
    QTest::newRow("only Desktop, Documents and Movies, in that order")
        << QStringList{u"Movies/m.mov"_s + big, u"Desktop/d.bin"_s + big, u"Documents/o.bin"_s + big,
                       u"Downloads/x.dmg"_s + big, u"top.bin"_s + big}
        << QStringList{u"Desktop/d.bin"_s, u"Documents/o.bin"_s, u"Movies/m.mov"_s};
}

void NodeBigTest::bigFiles()
{
    QFETCH(QStringList, tree);
    QFETCH(QStringList, found);
    TempHome home(tree);
    // No sort here, so the expected order is part of what is checked.
    QCOMPARE(relativePaths(Scanner::bigFiles(), home), found);
}

void NodeBigTest::bigFileItem()
{
    // The sparse file reports a 1 GiB length but allocates almost nothing, so an allocation-based
    // size keeps it under the limit and out of the list.
    TempHome home({u"Movies/a/b/c/clip.mov=419430400"_s});
    // Sparse: long but allocating nothing, so it frees nothing.
    QFile sparse(home(u"Desktop/sparse.img"_s));
    home.make({u"Desktop/"_s});
    QVERIFY(sparse.open(QIODevice::WriteOnly));
    QVERIFY(sparse.resize(1024 * MiB));
    sparse.close();
    // Sizes come from the file system, never from a folder measurement.
    const auto measured = countMeasurements();

    const QList<CleanItem> items = Scanner::bigFiles();
    QCOMPARE(items.size(), 1);
    const CleanItem &item = items.first();
    // The name is the file's own name. The detail holds the parent folder written from "~".
    QCOMPARE(item.name, u"clip.mov"_s);
    QCOMPARE(item.path, home(u"Movies/a/b/c/clip.mov"_s));
    QCOMPARE(item.detail, u"~/Movies/a/b/c \u00B7 dialih ke Trash"_s);
    // Allocated bytes: the data plus whatever blocks the file system keeps for the file's own map.
    QVERIFY(item.size >= 419430400 && item.size < 419430400 + MiB);
    // A size that is a whole number of 512-byte blocks comes from allocation, not from the byte
    // length.
    QCOMPARE(item.size % 512, 0);
    QCOMPARE(item.safety, Safety::Review);
    QCOMPARE(item.action.kind, CleanAction::Trash);
    QVERIFY(!item.selected);
    // Big files leave no entry in the size cache.
    QVERIFY(SizeCache::any({item.path}).isEmpty());
    // No folder measurement happened during the scan.
    QCOMPARE(*measured, 0);
}

TIDRA_TEST_GUILESS_MAIN(NodeBigTest)
#include "nodebigtest.moc"
