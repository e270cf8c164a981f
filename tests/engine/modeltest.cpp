/*
 * Checks the data model: JSON encoding and decoding of CleanAction and CleanItem, category totals
 * that skip Locked items and stop at the qint64 limit, the Saturating helpers, action labels, the
 * blank Catalog with its themes, and formatBytes. An action is written as an object with one case
 * key. An item leaves out its id and any unset date, and decoding refuses wrong types, an
 * out-of-range safety, fractional sizes or seconds, and negative sizes. Each test builds values in
 * memory or from literal JSON and checks one or both directions.
 */
#include "TempHome.h"
#include "TestMain.h"

#include "engine/ByteFormat.h"
#include "engine/Catalog.h"
#include "engine/CleanItem.h"
#include "engine/Removal.h"
#include "engine/Saturating.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <limits>

using namespace Qt::Literals::StringLiterals;

// Lets CleanAction serve as a QTest data column and as a QFETCH type.
Q_DECLARE_METATYPE(CleanAction)

class ModelTest : public QObject
{
    Q_OBJECT
private slots:
    void actionRoundTrip_data();
    void actionRoundTrip();
    void actionDecodeFails_data();
    void actionDecodeFails();
    void itemRoundTrip();
    void itemWrittenByHand();
    void itemDecodeFails_data();
    void itemDecodeFails();
    void totalsSkipLocked();
    void totalsStopAtTheEdge();
    void scanCacheRefusesNegativeSizesKeepsTheLargest();
    void actionLabels_data();
    void actionLabels();
    void catalogue();
    void themes();
    void byteText_data();
    void byteText();
};

// Each action writes one key named after its case, holding an object with only that case's fields;
// QJsonObject keeps keys sorted, which is why the compact bytes can be compared exactly.
void ModelTest::actionRoundTrip_data()
{
    QTest::addColumn<CleanAction>("action");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("delete") << CleanAction::del() << QByteArray(R"({"delete":{}})");
    QTest::newRow("deleteContents") << CleanAction::deleteContents() << QByteArray(R"({"deleteContents":{}})");
    QTest::newRow("trash") << CleanAction::trash() << QByteArray(R"({"trash":{}})");
    // A path list is written as an array under _0.
    QTest::newRow("trashList") << CleanAction::trashList({u"/a b"_s, u"/c"_s}) << QByteArray(R"({"trashList":{"_0":["/a b","/c"]}})");
    QTest::newRow("worktree") << CleanAction::worktree(u"/r"_s) << QByteArray(R"({"worktree":{"repo":"/r"}})");
    // detached is written only when true, so the plain worktree row holds repo alone.
    QTest::newRow("detached worktree") << CleanAction::worktree(u"/r"_s, true)
                                       << QByteArray(R"({"worktree":{"detached":true,"repo":"/r"}})");
    QTest::newRow("simulatorErase") << CleanAction::simulatorErase() << QByteArray(R"({"simulatorErase":{}})");
}

void ModelTest::actionRoundTrip()
{
    QFETCH(CleanAction, action);
    QFETCH(QByteArray, json);
    // Encoding must equal the literal bytes, and decoding must give back each field, compared one
    // by one.
    QCOMPARE(QJsonDocument(actionToJson(action)).toJson(QJsonDocument::Compact), json);
    const std::optional<CleanAction> back = actionFromJson(QJsonDocument::fromJson(json).object());
    QVERIFY(back);
    QCOMPARE(back->kind, action.kind);
    QCOMPARE(back->paths, action.paths);
    QCOMPARE(back->repo, action.repo);
    QCOMPARE(back->detached, action.detached);
}

void ModelTest::actionDecodeFails_data()
{
    // Rows with an error text also check the message; the others only need decoding to fail.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    const QString keys = u"Invalid number of keys found, expected one."_s;
    // Two case keys and a single unknown key give the same message, since neither leaves exactly
    // one known case.
    QTest::newRow("two cases") << QByteArray(R"({"delete":{},"trash":{}})") << keys;
    QTest::newRow("no case") << QByteArray(R"({"remove":{}})") << keys;
    // Field types are checked too: a non-object payload, a missing _0, a numeric repo and a text
    // detached each fail.
    QTest::newRow("payload not object") << QByteArray(R"({"delete":1})") << QString();
    QTest::newRow("trashList without _0") << QByteArray(R"({"trashList":{}})") << QString();
    QTest::newRow("worktree repo number") << QByteArray(R"({"worktree":{"repo":3}})") << QString();
    QTest::newRow("worktree detached text") << QByteArray(R"({"worktree":{"repo":"/r","detached":"yes"}})") << QString();
}

void ModelTest::actionDecodeFails()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QString why;
    QVERIFY(!actionFromJson(QJsonDocument::fromJson(json).object(), &why));
    if (!error.isEmpty())
        QCOMPARE(why, error);
    // A foreign key beside one case name is ignored.
    QVERIFY(actionFromJson(QJsonDocument::fromJson(R"({"delete":{},"other":1})").object()));
}

void ModelTest::itemRoundTrip()
{
    CleanItem item;
    item.name = u"DerivedData"_s;
    item.path = u"/Users/a/Library/Developer/Xcode/DerivedData"_s;
    item.detail = u"Fail build"_s;
    // A size above 2^32 but below 2^53, so it must come back from a JSON number without rounding.
    item.size = 9'000'000'000'123;
    item.safety = Safety::Safe;
    item.action = CleanAction::trashList({u"/x"_s});
    item.selected = true;
    item.kind = u"Folder"_s;
    // Milliseconds are set so the test can show that added is written to whole seconds with a Z
    // suffix.
    item.added = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678), Qt::UTC);

    const QJsonObject o = itemToJson(item);
    // The id and an unset lastUsed are not written at all.
    QVERIFY(!o.contains(u"lastUsed"_s));
    QVERIFY(!o.contains(u"id"_s));
    QCOMPARE(o.value(u"added"_s).toString(), u"2026-01-02T03:04:05Z"_s);
    const std::optional<CleanItem> back = itemFromJson(QJsonDocument::fromJson(QJsonDocument(o).toJson()).object());
    QVERIFY(back);
    // The id is not stored, so decoding makes a new one that differs from the original.
    QVERIFY(back->id != item.id);
    QCOMPARE(back->size, item.size);
    QCOMPARE(back->safety, item.safety);
    QCOMPARE(back->action.paths, item.action.paths);
    QCOMPARE(back->kind, item.kind);
    // The read-back date has lost its milliseconds.
    QCOMPARE(*back->added, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    QVERIFY(!back->lastUsed);
}

void ModelTest::itemWrittenByHand()
{
    // The seven members every writer has always written; "kind", "added" and "lastUsed" came later.
    const QByteArray json = R"({"selected":false,"size":1024,"safety":1,"path":"/p","name":"n","detail":"d",
                                "action":{"worktree":{"repo":"/r"}},"kind":null,"extra":true})";
    const std::optional<CleanItem> item = itemFromJson(QJsonDocument::fromJson(json).object());
    QVERIFY(item);
    QCOMPARE(item->action.kind, CleanAction::Worktree);
    QCOMPARE(item->action.repo, u"/r"_s);
    // safety 1 decodes to Review, an explicit null kind reads as no kind, and the unknown extra
    // key is ignored.
    QCOMPARE(item->safety, Safety::Review);
    QVERIFY(!item->kind);
}

void ModelTest::itemDecodeFails_data()
{
    QTest::addColumn<QByteArray>("json");
    // base holds every required member except size and safety, which each row adds; the
    // missing-name row writes its members in full instead.
    const QByteArray base = R"("name":"n","path":"/p","detail":"d","action":{"delete":{}},"selected":true)";
    // safety 3 is refused, size must be a whole JSON number, dates must be whole-second UTC with
    // Z, and kind must be text.
    QTest::newRow("safety 3") << QByteArray("{" + base + R"(,"size":1,"safety":3})");
    QTest::newRow("size fraction") << QByteArray("{" + base + R"(,"size":1.5,"safety":0})");
    QTest::newRow("size text") << QByteArray("{" + base + R"(,"size":"1","safety":0})");
    QTest::newRow("missing name") << QByteArray(R"({"path":"/p","detail":"d","action":{"delete":{}},"selected":true,"size":1,"safety":0})");
    QTest::newRow("date fraction") << QByteArray("{" + base + R"(,"size":1,"safety":0,"added":"2026-01-02T03:04:05.5Z"})");
    QTest::newRow("date offset") << QByteArray("{" + base + R"(,"size":1,"safety":0,"lastUsed":"2026-01-02T03:04:05+01:00"})");
    QTest::newRow("kind number") << QByteArray("{" + base + R"(,"size":1,"safety":0,"kind":4})");
}

void ModelTest::itemDecodeFails()
{
    QFETCH(QByteArray, json);
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    QVERIFY(doc.isObject());
    QVERIFY(!itemFromJson(doc.object()));
}

void ModelTest::totalsStopAtTheEdge()
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    CleanCategory c;
    CleanItem a, b, locked;
    // (max - 1) + max / 2 would overflow, so the total stops at max, and the Locked item adds
    // nothing.
    a.size = max - 1;
    b.size = max / 2;
    locked.size = max;
    locked.safety = Safety::Locked;
    c.items = {a, b, locked};
    QCOMPARE(c.total(), max);
    c.items = {a};
    QCOMPARE(c.total(), max - 1);
    b.size = -5;   // never read from a cache, but made in memory it still cannot pull a total down
    // Two -5 items beside a still total max - 1, so negative sizes never lower the sum.
    c.items = {b, a, b};
    QCOMPARE(c.total(), max - 1);

    // mul clamps to the qint64 range: 1e9 × 9.3e9 exceeds max, a negative factor times max gives
    // min, and in-range products such as 5e10 are exact.
    QCOMPARE(Saturating::mul(1'000'000'000, 9'300'000'000), max);
    QCOMPARE(Saturating::mul(-86'400, max), std::numeric_limits<qint64>::min());
    QCOMPARE(Saturating::mul(50, 1'000'000'000), 50'000'000'000);
    // add and sub clamp the same way at each end.
    QCOMPARE(Saturating::add(max, 1), max);
    QCOMPARE(Saturating::sub(std::numeric_limits<qint64>::min(), 1), std::numeric_limits<qint64>::min());
}

void ModelTest::scanCacheRefusesNegativeSizesKeepsTheLargest()
{
    const QByteArray base = R"("name":"n","path":"/p","detail":"d","action":{"delete":{}},"selected":true,"safety":0)";
    // A negative size is refused on read, while the largest qint64 is accepted as is.
    QVERIFY(!itemFromJson(QJsonDocument::fromJson("{" + base + R"(,"size":-1})").object()));
    const std::optional<CleanItem> largest =
        itemFromJson(QJsonDocument::fromJson("{" + base + R"(,"size":9223372036854775807})").object());
    QVERIFY(largest);
    QCOMPARE(largest->size, std::numeric_limits<qint64>::max());

    // A file date the stored form cannot hold is left out rather than spoiling the whole cache.
    CleanItem item;
    item.path = u"/p"_s;
    // A year past 9999 cannot be written as a four-digit year, so added is dropped on write while
    // lastUsed survives the round trip.
    item.added = QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC);
    item.lastUsed = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    const std::optional<CleanItem> back = itemFromJson(itemToJson(item));
    QVERIFY(back);
    QVERIFY(!back->added);
    QCOMPARE(back->lastUsed, item.lastUsed);
}

void ModelTest::totalsSkipLocked()
{
    // Locked items count toward neither the total nor selectedItems, even when selected; a
    // category with only a Locked item totals 0.
    CleanCategory c;
    CleanItem a, b;
    a.size = 10; a.selected = true; a.safety = Safety::Review;
    b.size = 5; b.selected = true; b.safety = Safety::Locked;
    c.items = {a, b};
    QCOMPARE(c.total(), 10);
    QCOMPARE(c.selectedItems().size(), 1);
    c.items = {b};
    QCOMPARE(c.total(), 0);
    QVERIFY(c.selectedItems().isEmpty());
}

void ModelTest::actionLabels_data()
{
    // trash says whether a trash is available for the item; "~" is replaced with the temporary
    // home, and the <trash> row uses Removal::userTrash() as the path.
    QTest::addColumn<QString>("path");
    QTest::addColumn<CleanAction>("action");
    QTest::addColumn<bool>("trash");
    QTest::addColumn<QString>("label");
    // Deleting the home .Trash empties it for good, while a .Trash elsewhere gets the plain "Ke
    // Trash" label.
    QTest::newRow("home trash") << u"~/.Trash"_s << CleanAction::del() << true << u"Dikosongkan terus"_s;
    // The Trash the cleaner fills (the freedesktop one on Linux) is emptied for good too.
    QTest::newRow("user trash") << u"<trash>"_s << CleanAction::deleteContents() << true << u"Dikosongkan terus"_s;
    QTest::newRow("other .Trash") << u"~/x/.Trash"_s << CleanAction::del() << true << u"Ke Trash"_s;
    // Without a trash, a delete is final; deleteContents with a trash goes to the Trash.
    QTest::newRow("delete, no trash") << u"~/a"_s << CleanAction::del() << false << u"Dipadam terus"_s;
    QTest::newRow("contents, trash") << u"~/a"_s << CleanAction::deleteContents() << true << u"Ke Trash"_s;
    QTest::newRow("trashList") << u"~/a"_s << CleanAction::trashList({}) << false << u"Ke Trash"_s;
    QTest::newRow("worktree") << u"~/a"_s << CleanAction::worktree(u"/r"_s) << true << u"Worktree dibuang, branch kekal"_s;
    // A detached worktree gets its own label, saying that no branch is left behind.
    QTest::newRow("detached worktree") << u"~/a"_s << CleanAction::worktree(u"/r"_s, true) << false
                                       << u"Worktree dibuang, tiada branch (HEAD terlepas)"_s;
    QTest::newRow("simulators") << u"~/a"_s << CleanAction::simulatorErase() << false << u"Semua simulator di-erase"_s;
}

void ModelTest::actionLabels()
{
    QFETCH(QString, path);
    QFETCH(CleanAction, action);
    QFETCH(bool, trash);
    QFETCH(QString, label);
    TempHome home;
    CleanItem item;
    // replace changes the fetched path in place, and only the <trash> row skips it.
    item.path = path == u"<trash>"_s ? Removal::userTrash() : path.replace(u"~"_s, home.path());
    item.action = action;
    QCOMPARE(actionLabel(item, trash), label);
}

void ModelTest::catalogue()
{
    QList<CleanCategory> a = Catalog::blank();
    const QList<CleanCategory> b = Catalog::blank();
    // Eight categories, each with a theme whose id matches its own, no items, not scanned, and in
    // the order Catalog::ids gives.
    QCOMPARE(a.size(), 8);
    QStringList ids;
    for (const CleanCategory &c : a) {
        ids << c.id;
        QCOMPARE(c.theme.id, c.id);
        QVERIFY(c.items.isEmpty());
        QVERIFY(!c.scanned);
    }
    QCOMPARE(ids, Catalog::ids());
    QCOMPARE(a[2].theme.glow, 0xFF9A3Bu);
    QCOMPARE(a[7].subtitle, u"Fail melebihi 300 MB dalam Desktop, Documents dan Movies."_s);
    // Appending to a's first category leaves b untouched, so each blank() call returns independent
    // lists.
    a[0].items.append(CleanItem{});
    QVERIFY(b[0].items.isEmpty());
}

void ModelTest::themes()
{
    const QList<CleanCategory> cats = Catalog::blank();
    // The two themes compare equal although their a members differ, so == does not compare every
    // member.
    QVERIFY(Theme::dev() == cats[2].theme);
    QVERIFY(Theme::dev().a != cats[2].theme.a);
    QVERIFY(!(Theme::overview() == Theme::sims()));
}

void ModelTest::byteText_data()
{
    // Units step by 1000, and values below 1000 are counted in bytes, with "1 byte" singular and
    // zero written as "Zero KB". 999 600 rounds up into "1 MB" rather than showing 1000 KB, 1 234
    // 000 000 gives "1.23 GB", and whole values such as 3 MB drop any ".0".
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << u"Zero KB"_s;
    QTest::newRow("one") << qint64(1) << u"1 byte"_s;
    QTest::newRow("999") << qint64(999) << u"999 bytes"_s;
    QTest::newRow("1000") << qint64(1000) << u"1 KB"_s;
    QTest::newRow("12 KB") << qint64(12'345) << u"12 KB"_s;
    QTest::newRow("rounds into MB") << qint64(999'600) << u"1 MB"_s;
    QTest::newRow("3.4 MB") << qint64(3'400'000) << u"3.4 MB"_s;
    QTest::newRow("whole MB") << qint64(3'000'000) << u"3 MB"_s;
    QTest::newRow("1.23 GB") << qint64(1'234'000'000) << u"1.23 GB"_s;
    QTest::newRow("1.5 GB") << qint64(1'500'000'000) << u"1.5 GB"_s;
    QTest::newRow("2 TB") << qint64(2'000'000'000'000) << u"2 TB"_s;
}

void ModelTest::byteText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(formatBytes(bytes), text);
}

TIDRA_TEST_GUILESS_MAIN(ModelTest)
#include "modeltest.moc"
