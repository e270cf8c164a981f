/*
 * Tests the scanners for the system, "xcode" and "dev" categories against a scratch home. The
 * checks cover size limits, skipped names, row names and paths, detail texts, safety, default
 * selection, cleaning action and result order. Sizes are built with allocate and folderOf so that
 * measured totals land exactly on a limit or one 4 KiB block under it. The size cache is checked
 * too: system rows are never cached, while "xcode" rows are, so a repeat scan within the allowed
 * age measures nothing, as counted by countMeasurements.
 */
#include "MeasureHooks.h"
#include "TempHome.h"
#include "TestMain.h"

#include "engine/Cleaner.h"
#include "engine/Removal.h"
#include "engine/Scanner.h"
#include "engine/SizeCache.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// Binary units. Every limit in the data rows, and every block-under offset, is a multiple of
// these.
constexpr qint64 KiB = 1024, MiB = 1024 * KiB;

// A folder's own blocks count too (as du counts them); measured once so folder thresholds can be hit exactly.
qint64 folderBlock(const TempHome &home)
{
    // The probe folder is measured rather than assumed, because a folder's own block size depends
    // on the file system. It is removed again so it cannot show up in a later scan.
    QDir().mkpath(home(u"empty-probe"_s));
    const qint64 size = Scanner::size(home(u"empty-probe"_s));
    QDir(home(u"empty-probe"_s)).removeRecursively();
    return size;
}

// A folder whose measured total is exactly `bytes`.
void folderOf(const TempHome &home, const QString &relative, qint64 bytes)
{
    QDir().mkpath(home(relative));
    // The content file gets the rest of the total. For example, with 5 MiB wanted and a 4 KiB
    // folder block, allocate writes 5 MiB − 4 KiB, and the folder then measures exactly 5 MiB.
    home.allocate(relative + u"/content"_s, bytes - folderBlock(home));
}

QStringList names(const QList<CleanItem> &items)
{
    QStringList out;
    for (const CleanItem &i : items)
        out.append(i.name);
    return out;
}

// Returns the first match or nullptr. The pointer points into items, so it is only valid while
// that list lives unchanged.
const CleanItem *byName(const QList<CleanItem> &items, const QString &name)
{
    for (const CleanItem &i : items) {
        if (i.name == name)
            return &i;
    }
    return nullptr;
}

// The user's Trash as the cleaner fills it, relative to the scratch home.
QString trashFolder(const TempHome &home)
{
    // userTrash() is absolute; cutting off the home path and its slash gives the relative form
    // that the TempHome helpers take. This assumes the Trash lies under the home.
    return Removal::userTrash().mid(home.path().size() + 1);
}
}

class SystemScannersTest : public QObject
{
    Q_OBJECT
private slots:

    void systemThresholds_data();
    void systemThresholds();
    void systemItems();
    void trashIsWhereCleanUpsGo();
    void equalSizesKeepListingOrder();
    void xcodeMissingDeveloperFolder();
    void xcodeRows();
    void devRows();
};

void SystemScannersTest::systemThresholds_data()
{
    QTest::addColumn<QStringList>("caches");   // files directly in ~/Library/Caches: "name=bytes"
    QTest::addColumn<qint64>("logs");          // measured total of ~/Library/Logs, 0 for none
    QTest::addColumn<qint64>("trash");         // measured total of the user's Trash, 0 for none
    QTest::addColumn<QStringList>("found");

    const QString big = QString::number(30 * MiB);
    // The cache limit is inclusive: exactly 20 MiB is listed, while 20 MiB less one 4 KiB block is
    // not.
    QTest::newRow("cache at limit") << QStringList{u"Exact="_s + QString::number(20 * MiB)} << qint64(0) << qint64(0)
                                    << QStringList{u"Exact"_s};
    QTest::newRow("cache one block under") << QStringList{u"Under="_s + QString::number(20 * MiB - 4 * KiB)} << qint64(0)
                                       << qint64(0) << QStringList{};
    // The first four names are skipped. The last two differ from two of them only in letter case
    // and are listed, so the name match is case-sensitive.
    QTest::newRow("skipped names") << QStringList{u"com.apple.Safari="_s + big, u".hidden="_s + big,
                                                  u"familycircled="_s + big, u"CloudKit="_s + big,
                                                  u"Familycircled="_s + big, u"cloudkit="_s + big}
                                   << qint64(0) << qint64(0) << QStringList{u"Familycircled"_s, u"cloudkit"_s};
    // The logs limit is 5 MiB and the Trash limit 1 MiB, both inclusive; one block under either
    // lists nothing.
    QTest::newRow("logs and trash at limit") << QStringList{} << 5 * MiB << MiB << QStringList{u"Log aplikasi"_s, u"Trash"_s};
    QTest::newRow("logs and trash just under") << QStringList{} << 5 * MiB - 4 * KiB << MiB - 4 * KiB << QStringList{};
}

void SystemScannersTest::systemThresholds()
{
    QFETCH(QStringList, caches);
    QFETCH(qint64, logs);
    QFETCH(qint64, trash);
    QFETCH(QStringList, found);
    TempHome home;
    for (const QString &c : caches)
        home.make({u"Library/Caches/"_s + c});
    // Zero means the folder is not created at all, rather than created empty.
    if (logs)
        folderOf(home, u"Library/Logs"_s, logs);
    if (trash)
        folderOf(home, trashFolder(home), trash);
    // Sorted because this test checks only which rows appear; systemItems checks the order.
    QStringList got = names(Scanner::system());
    got.sort();
    QCOMPARE(got, found);
}

void SystemScannersTest::systemItems()
{
    TempHome home;
    home.allocate(u"Library/Caches/Tool/blob"_s, 25 * MiB);
    folderOf(home, u"Library/Logs"_s, 6 * MiB);
    folderOf(home, trashFolder(home), 40 * MiB);
    const QList<CleanItem> items = ScanRun().scan(u"system"_s);
    // Listed largest first: Trash 40 MiB, then the 25 MiB cache, then the 6 MiB logs.
    QCOMPARE(names(items), (QStringList{u"Trash"_s, u"Tool"_s, u"Log aplikasi"_s}));   // largest first

    const CleanItem &trash = items[0], &tool = items[1], &logs = items[2];
    QCOMPARE(trash.path, Removal::userTrash());
    QCOMPARE(trash.detail, u"Kosongkan terus"_s);
    QCOMPARE(trash.size, 40 * MiB);
    // Trash and logs are emptied in place (DeleteContents), so their folders stay; the cache
    // folder is deleted whole.
    QCOMPARE(trash.action.kind, CleanAction::DeleteContents);
    QCOMPARE(tool.path, home(u"Library/Caches/Tool"_s));
    QCOMPARE(tool.detail, u"Cache aplikasi, dibina semula bila perlu"_s);
    QCOMPARE(tool.action.kind, CleanAction::Delete);
    QCOMPARE(logs.path, home(u"Library/Logs"_s));
    QCOMPARE(logs.detail, u"~/Library/Logs"_s);
    QCOMPARE(logs.action.kind, CleanAction::DeleteContents);
    for (const CleanItem &i : items) {
        QCOMPARE(i.safety, Safety::Safe);
        QVERIFY(i.selected);
        QCOMPARE(i.kind, u"Folder"_s);
        QVERIFY(i.lastUsed);
    }
    // Never served from the size cache.
    QVERIFY(SizeCache::any({trash.path, tool.path, logs.path}).isEmpty());
}

void SystemScannersTest::trashIsWhereCleanUpsGo()
{
    TempHome home;
    home.allocate(u"Downloads/big.iso"_s, 3 * MiB);
    // nullopt here means the move to the Trash succeeded.
    QCOMPARE(Removal::moveToTrash(home(u"Downloads/big.iso"_s)), std::nullopt);
#ifdef Q_OS_MACOS
    QCOMPARE(Removal::userTrash(), home(u".Trash"_s));
#else
    // The freedesktop Trash, where the file went together with its info record.
    QVERIFY(QFileInfo::exists(Removal::userTrash() + u"/info/big.iso.trashinfo"_s));
#endif

    const QList<CleanItem> items = Scanner::system();
    const CleanItem *trash = byName(items, u"Trash"_s);
    QVERIFY(trash);
    QCOMPARE(trash->path, Removal::userTrash());
    // At least 3 MiB, since the info record and folder blocks add to the moved file.
    QVERIFY(trash->size >= 3 * MiB);

    // Emptying it frees what the clean-up put there, records included.
    QCOMPARE(Cleaner::perform(*trash, true), std::nullopt);
    QCOMPARE(QDir(Removal::userTrash() + u"/files"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{});
    QCOMPARE(QDir(Removal::userTrash() + u"/info"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{});
    // Once emptied, the Trash falls under its limit and no Trash row is listed.
    QVERIFY(!byName(Scanner::system(), u"Trash"_s));
}

void SystemScannersTest::equalSizesKeepListingOrder()
{
    TempHome home;
    for (const QString &n : {u"c"_s, u"a"_s, u"e"_s, u"b"_s, u"d"_s})
        home.allocate(u"Library/Caches/"_s + n, 21 * MiB);
    home.allocate(u"Library/Caches/big"_s, 30 * MiB);
    // The scan must keep the directory listing order among equal sizes (a stable sort), with the
    // 30 MiB entry first.
    QStringList listed = Scanner::children(home(u"Library/Caches"_s));
    listed.removeAll(u"big"_s);
    QCOMPARE(names(ScanRun().scan(u"system"_s)), QStringList{u"big"_s} + listed);
}

void SystemScannersTest::xcodeMissingDeveloperFolder()
{
    // Only the caches folder exists. With no developer folder, the scan must return nothing
    // without measuring anything.
    TempHome home({u"Library/Caches/"_s});
    const auto measured = countMeasurements();
    QVERIFY(ScanRun().scan(u"xcode"_s).isEmpty());
    QCOMPARE(*measured, 0);
}

void SystemScannersTest::xcodeRows()
{
    TempHome home;
    const QString d = u"Library/Developer/"_s;
    folderOf(home, d + u"Xcode/DerivedData"_s, 10 * MiB);
    // One block under 10 MiB, so this folder is left out, while DerivedData at exactly 10 MiB is
    // listed.
    folderOf(home, d + u"Xcode/iOS DeviceSupport"_s, 10 * MiB - 4 * KiB);
    folderOf(home, d + u"CoreSimulator/Caches"_s, 12 * MiB);
    folderOf(home, d + u"Xcode/Archives"_s, 14 * MiB);
    folderOf(home, d + u"CoreSimulator/Devices"_s, 16 * MiB);
    const QList<CleanItem> items = ScanRun().scan(u"xcode"_s);
    // Largest first: 16, 14, 12, then 10 MiB.
    QCOMPARE(names(items), (QStringList{u"Data semua simulator"_s, u"Xcode Archives"_s, u"Cache simulator"_s, u"DerivedData"_s}));

    const CleanItem *sims = byName(items, u"Data semua simulator"_s), *archives = byName(items, u"Xcode Archives"_s),
                    *derived = byName(items, u"DerivedData"_s), *simCache = byName(items, u"Cache simulator"_s);
    QCOMPARE(sims->safety, Safety::Review);
    QVERIFY(!sims->selected);
    QCOMPARE(sims->action.kind, CleanAction::SimulatorErase);
    QCOMPARE(sims->detail, u"App dan login dalam simulator hilang. Saiz ialah anggaran."_s);
    QCOMPARE(archives->safety, Safety::Review);
    QVERIFY(!archives->selected);
    QCOMPARE(archives->detail, u"Mengandungi dSYM untuk crash report"_s);
    QCOMPARE(derived->path, home(d + u"Xcode/DerivedData"_s));
    QCOMPARE(derived->detail, u"Cache build, dibina semula pada build seterusnya"_s);
    QCOMPARE(derived->safety, Safety::Safe);
    QVERIFY(derived->selected);
    QCOMPARE(derived->action.kind, CleanAction::DeleteContents);
    QCOMPARE(simCache->detail, u"Cache dyld simulator"_s);

    // Sizes are now cached: a scan within the allowed age measures nothing.
    QCOMPARE(SizeCache::any({derived->path}).value(derived->path), 10 * MiB);
    // Counting starts after the first scan, so only the repeat scan's measurements are counted.
    const auto measured = countMeasurements();
    QCOMPARE(ScanRun().scan(u"xcode"_s).size(), 4);
    QCOMPARE(*measured, 0);
}

void SystemScannersTest::devRows()
{
    TempHome home;
    folderOf(home, u".gradle/caches"_s, 20 * MiB);
    // One block under 20 MiB, so it is left out, while the Gradle folder at exactly 20 MiB is
    // listed.
    folderOf(home, u".npm/_cacache"_s, 20 * MiB - 4 * KiB);
    folderOf(home, u"Library/Caches/Yarn"_s, 25 * MiB);
    folderOf(home, u".pub-cache"_s, 21 * MiB);
    folderOf(home, u".codex/sessions"_s, 22 * MiB);
    home.allocate(u".cache/blob.bin"_s, 30 * MiB);
    // Loose files in ~/.cache become rows of their own named after the file; the dot-named one is
    // skipped.
    home.allocate(u".cache/.hidden"_s, 30 * MiB);
    folderOf(home, u".android/avd/Pixel_7.avd"_s, 23 * MiB);
    // Only the .avd folder becomes an emulator row; the .ini file beside it does not.
    home.allocate(u".android/avd/Pixel_7.ini"_s, 30 * MiB);
    const QList<CleanItem> items = ScanRun().scan(u"dev"_s);
    QStringList got = names(items);
    got.sort();
    QCOMPARE(got, (QStringList{u"Dart pub cache"_s, u"Emulator Pixel_7"_s, u"Gradle cache"_s, u"Sesi Codex"_s,
                               u"Yarn cache"_s, u"blob.bin"_s}));
    // blob.bin at 30 MiB is the largest row and the Gradle cache at 20 MiB the smallest.
    QCOMPARE(items.first().name, u"blob.bin"_s);
    QCOMPARE(items.last().name, u"Gradle cache"_s);

    const CleanItem *blob = byName(items, u"blob.bin"_s), *avd = byName(items, u"Emulator Pixel_7"_s),
                    *pub = byName(items, u"Dart pub cache"_s), *yarn = byName(items, u"Yarn cache"_s);
    QCOMPARE(blob->path, home(u".cache/blob.bin"_s));
    QCOMPARE(blob->detail, u"Cache dalam ~/.cache"_s);
    QCOMPARE(blob->safety, Safety::Safe);
    QVERIFY(blob->selected);
    QCOMPARE(blob->kind, u"Lain"_s);
    QCOMPARE(avd->path, home(u".android/avd/Pixel_7.avd"_s));
    QCOMPARE(avd->detail, u"Emulator Android, perlu dicipta semula"_s);
    QCOMPARE(avd->safety, Safety::Review);
    QVERIFY(!avd->selected);
    QCOMPARE(pub->safety, Safety::Review);
    QCOMPARE(pub->detail, u"Pakej Flutter dan Dart"_s);
    QCOMPARE(yarn->path, home(u"Library/Caches/Yarn"_s));
    for (const CleanItem &i : items)
        QCOMPARE(i.action.kind, CleanAction::Delete);

    // The Yarn cache is also a system cache; the scan-wide de-duplication settles which one stays.
    QVERIFY(byName(ScanRun().scan(u"system"_s), u"Yarn"_s));
}

TIDRA_TEST_GUILESS_MAIN(SystemScannersTest)
#include "systemscannerstest.moc"
