/*
 * Tests ItemFilter, which narrows a list of CleanItems by query text, kind, safety and idle days,
 * then orders it by an ItemSort. It also tests the label helpers for the sort choices. Items are
 * built with make() and judged against a fixed s_now passed to apply, so idle-day checks never
 * depend on the real time. Name sorting follows the language set through Lang, and the sort test
 * puts Malay back when it ends.
 */
#include "TestMain.h"

#include "engine/ItemFilter.h"
#include "engine/Lang.h"

#include <QLocale>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Lets std::optional values serve as QTest data columns.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<Safety>)

namespace {

const QDateTime s_now = QDateTime::fromString(u"2026-06-01T12:00:00Z"_s, Qt::ISODate);

// Whole 86400-second days counted back from s_now.
QDateTime daysAgo(qint64 days) { return s_now.addSecs(-days * 86400); }

// By default an item has no detail, no kind, no dates and Safe safety.
CleanItem make(const QString &name, qint64 size, const QString &detail = {}, std::optional<QString> kind = {},
               Safety safety = Safety::Safe, std::optional<QDateTime> added = {},
               std::optional<QDateTime> lastUsed = {})
{
    CleanItem i;
    i.name = name;
    i.size = size;
    i.detail = detail;
    i.kind = std::move(kind);
    i.safety = safety;
    i.added = std::move(added);
    i.lastUsed = std::move(lastUsed);
    return i;
}

QStringList names(const QList<CleanItem> &items)
{
    QStringList out;
    for (const CleanItem &i : items)
        out.append(i.name);
    return out;
}

} // namespace

class ItemFilterTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }   // as in CI
    void filter_data();
    void filter();
    void sort_data();
    void sort();
    void sortLabels();
};

void ItemFilterTest::filter_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<std::optional<QString>>("kind");
    QTest::addColumn<std::optional<Safety>>("safety");
    QTest::addColumn<qint64>("idleDays");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QStringList>("expected");

    const std::optional<QString> anyKind;
    const std::optional<Safety> anySafety;
    // A default filter is inactive and keeps every item, ordered by size from the largest: 500,
    // 400, 300, 200, 100.
    QTest::newRow("new filter") << QString() << anyKind << anySafety << qint64(0) << false
                                << QStringList{u"Alpha cache"_s, u"beta logs"_s, u"Delta"_s, u"Epsilon"_s, u"Zeta"_s};
    // Negative idle days behave like zero: the filter stays inactive and nothing is dropped.
    QTest::newRow("negative days") << QString() << anyKind << anySafety << qint64(-3) << false
                                   << QStringList{u"Alpha cache"_s, u"beta logs"_s, u"Delta"_s, u"Epsilon"_s, u"Zeta"_s};
    // The query is matched without regard to case.
    QTest::newRow("upper-case query") << u"BETA"_s << anyKind << anySafety << qint64(0) << true
                                      << QStringList{u"beta logs"_s};
    // The detail is searched too: "projek" appears only in Delta's detail.
    QTest::newRow("query in detail only") << u"projek"_s << anyKind << anySafety << qint64(0) << true
                                          << QStringList{u"Delta"_s};
    // The leading space is kept, so " beta" does not match "beta logs", where the word opens the
    // name.
    QTest::newRow("query not trimmed") << u" beta"_s << anyKind << anySafety << qint64(0) << true << QStringList{};
    // Only an exact kind match passes, so Delta, which has no kind, is dropped as well.
    QTest::newRow("kind Lain drops kindless") << QString() << std::optional(u"Lain"_s) << anySafety << qint64(0)
                                              << true << QStringList{u"beta logs"_s};
    QTest::newRow("kind Folder") << QString() << std::optional(u"Folder"_s) << anySafety << qint64(0) << true
                                 << QStringList{u"Alpha cache"_s, u"Zeta"_s};
    QTest::newRow("safety review") << QString() << anyKind << std::optional(Safety::Review) << qint64(0) << true
                                   << QStringList{u"beta logs"_s, u"Zeta"_s};
    // 91 days: kept; 89: dropped; exactly 90: dropped; no use but added 100 days ago: kept; no dates: dropped.
    QTest::newRow("idle 90 days") << QString() << anyKind << anySafety << qint64(90) << true
                                  << QStringList{u"Alpha cache"_s, u"Delta"_s};
    // The criteria combine: of the Safe items, Alpha cache and Delta, both contain "a".
    QTest::newRow("query and safety") << u"a"_s << anyKind << std::optional(Safety::Safe) << qint64(0) << true
                                      << QStringList{u"Alpha cache"_s, u"Delta"_s};
}

void ItemFilterTest::filter()
{
    QFETCH(QString, query);
    QFETCH(std::optional<QString>, kind);
    QFETCH(std::optional<Safety>, safety);
    QFETCH(qint64, idleDays);
    QFETCH(bool, active);
    QFETCH(QStringList, expected);

    const QList<CleanItem> items{
        make(u"Zeta"_s, 100, {}, u"Folder"_s, Safety::Review, {}, daysAgo(90)),
        make(u"Alpha cache"_s, 500, u"~/Library/Caches"_s, u"Folder"_s, Safety::Safe, {}, daysAgo(91)),
        make(u"Epsilon"_s, 200, {}, u"Gambar"_s, Safety::Locked),
        make(u"beta logs"_s, 400, u"log lama"_s, u"Lain"_s, Safety::Review, daysAgo(200), daysAgo(89)),
        make(u"Delta"_s, 300, u"projek-x \u00B7 lama"_s, {}, Safety::Safe, daysAgo(100)),
    };
    // The fields in brace order are query, kind, safety, idleDays and sort.
    const ItemFilter filter{query, kind, safety, idleDays, ItemSort::Size};
    QCOMPARE(filter.active(), active);
    const QList<CleanItem> result = filter.apply(items, s_now);
    QCOMPARE(names(result), expected);
    // The very items given, unchanged.
    for (const CleanItem &r : result) {
        // Each result is found in the input by id and compared field by field through its JSON
        // form.
        const auto same = std::find_if(items.cbegin(), items.cend(), [&r](const CleanItem &i) { return i.id == r.id; });
        QVERIFY(same != items.cend());
        QCOMPARE(itemToJson(r), itemToJson(*same));
    }
    // Empty input gives empty output.
    QVERIFY(filter.apply({}, s_now).isEmpty());
}

void ItemFilterTest::sort_data()
{
    QTest::addColumn<ItemSort>("sort");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("expected");

    // Input order: "item 10", "item 2", "Item 1", "apple", "item 3".
    QTest::newRow("size, ties keep input order") << ItemSort::Size << u"ms"_s
                                                 << QStringList{u"Item 1"_s, u"item 10"_s, u"item 2"_s, u"item 3"_s, u"apple"_s};
    // Newest added first: item 10 (1 day), apple (2), Item 1 (3). The undated item 2 and item 3
    // follow in input order.
    QTest::newRow("added, undated last") << ItemSort::Added << u"ms"_s
                                         << QStringList{u"item 10"_s, u"apple"_s, u"Item 1"_s, u"item 2"_s, u"item 3"_s};
    // The undated item 2 and apple come first, then the oldest use: Item 1 (30 days), item 10 (5),
    // item 3 (2).
    QTest::newRow("used, undated first") << ItemSort::Used << u"ms"_s
                                         << QStringList{u"item 2"_s, u"apple"_s, u"Item 1"_s, u"item 10"_s, u"item 3"_s};
    // Names compare without regard to case and numbers by value, so "item 2" precedes "item 10",
    // in both languages.
    QTest::newRow("name, Malay") << ItemSort::Name << u"ms"_s
                                 << QStringList{u"apple"_s, u"Item 1"_s, u"item 2"_s, u"item 3"_s, u"item 10"_s};
    QTest::newRow("name, English") << ItemSort::Name << u"en"_s
                                   << QStringList{u"apple"_s, u"Item 1"_s, u"item 2"_s, u"item 3"_s, u"item 10"_s};
}

void ItemFilterTest::sort()
{
    QFETCH(ItemSort, sort);
    QFETCH(QString, lang);
    QFETCH(QStringList, expected);
    Lang::shared().setCodeForRun(lang);

    const QList<CleanItem> items{
        make(u"item 10"_s, 50, {}, {}, Safety::Safe, daysAgo(1), daysAgo(5)),
        make(u"item 2"_s, 50),
        make(u"Item 1"_s, 70, {}, {}, Safety::Safe, daysAgo(3), daysAgo(30)),
        make(u"apple"_s, 10, {}, {}, Safety::Safe, daysAgo(2)),
        make(u"item 3"_s, 50, {}, {}, Safety::Safe, {}, daysAgo(2)),
    };
    ItemFilter filter;
    filter.sort = sort;
    QCOMPARE(names(filter.apply(items, s_now)), expected);
    // Changing only the sort does not make the filter active.
    QVERIFY(!filter.active());
    // Restores the default language for the tests that follow.
    Lang::shared().setCodeForRun(u"ms"_s);
}

void ItemFilterTest::sortLabels()
{
    QStringList labels;
    // allItemSorts yields the sorts in the order they are offered, and the labels follow it.
    for (ItemSort s : allItemSorts())
        labels.append(itemSortLabel(s));
    QCOMPARE(labels, (QStringList{u"Saiz"_s, u"Tarikh ditambah"_s, u"Terakhir digunakan"_s, u"Nama"_s}));
    QCOMPARE(itemSortFromLabel(u"Terakhir digunakan"_s), std::optional(ItemSort::Used));
    // The label lookup is exact, so a lower-case label finds nothing.
    QCOMPARE(itemSortFromLabel(u"saiz"_s), std::nullopt);
}

TIDRA_TEST_GUILESS_MAIN(ItemFilterTest)
#include "itemfiltertest.moc"
