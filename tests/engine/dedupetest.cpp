/*
 * Runs Dedupe::apply over categories built from one-line item specs and checks which items
 * survive, how many were removed, and how locked items change. build fills the categories from
 * Catalog::blank() in catalog order, and describe flattens them back into "category path safety"
 * lines in that same order. The data rows and apply cover exact duplicates, nesting, whole-segment
 * prefixes, list and simulator items, locked items and worktree holders. Each row also checks that
 * a second pass changes nothing. holderOfWorktreeLocked checks the fields of a locked holder.
 */
#include "TestMain.h"

#include "engine/Catalog.h"
#include "engine/Dedupe.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// An item is written "category path action safety"; action is one of delete, contents, trash,
// list, worktree, sim; safety one of safe, review, locked. Safe items start selected.
CleanAction actionOf(const QString &word)
{
    if (word == u"contents"_s)
        return CleanAction::deleteContents();
    if (word == u"trash"_s)
        return CleanAction::trash();
    if (word == u"list"_s)
        return CleanAction::trashList({u"/h/Downloads/a.dmg"_s});
    if (word == u"worktree"_s)
        return CleanAction::worktree(u"/h/repo"_s);
    if (word == u"sim"_s)
        return CleanAction::simulatorErase();
    // Any word not matched above, "delete" included, falls through to a plain delete.
    return CleanAction::del();
}

Safety safetyOf(const QString &word)
{
    // Any word other than "safe" or "locked" maps to Review.
    return word == u"safe"_s ? Safety::Safe : word == u"locked"_s ? Safety::Locked : Safety::Review;
}

QString safetyWord(Safety s)
{
    return s == Safety::Safe ? u"safe"_s : s == Safety::Locked ? u"locked"_s : u"review"_s;
}

QList<CleanCategory> build(const QStringList &items)
{
    // Catalog::blank() fixes both the category order and the count. apply() asserts eight
    // categories with "system" first, and holderOfWorktreeLocked reads "home" at index 5.
    QList<CleanCategory> categories = Catalog::blank();
    for (const QString &line : items) {
        const QStringList w = line.split(u' ');
        CleanItem item;
        // The name is the last path segment, so "/h/L/Caches/Yarn" becomes "Yarn".
        item.name = w[1].section(u'/', -1);
        item.path = w[1];
        item.detail = u"d"_s;
        // Every item gets the same size, so a category total is 1000 times its counted items.
        item.size = 1000;
        item.safety = safetyOf(w[3]);
        item.action = actionOf(w[2]);
        item.selected = item.safety == Safety::Safe;
        // An item whose category id matches no catalog entry is dropped without notice.
        for (CleanCategory &c : categories) {
            if (c.id == w[0])
                c.items.append(item);
        }
    }
    return categories;
}

QStringList describe(const QList<CleanCategory> &categories)
{
    QStringList out;
    for (const CleanCategory &c : categories) {
        for (const CleanItem &item : c.items)
            out.append(c.id + u' ' + item.path + u' ' + safetyWord(item.safety));
    }
    return out;
}
}

class DedupeTest : public QObject
{
    Q_OBJECT
private slots:
    void apply_data();
    void apply();
    void holderOfWorktreeLocked();
};

void DedupeTest::apply_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<int>("removed");

    QTest::newRow("nothing") << QStringList{} << QStringList{} << 0;
    QTest::newRow("same folder in two categories: the earlier stays")
        << QStringList{u"system /h/L/Caches/Yarn delete safe"_s, u"dev /h/L/Caches/Yarn delete safe"_s}
        << QStringList{u"system /h/L/Caches/Yarn safe"_s} << 1;
    QTest::newRow("inside a later category's folder")
        << QStringList{u"node /h/proj/node_modules delete review"_s, u"home /h/proj delete review"_s}
        << QStringList{u"home /h/proj review"_s} << 1;
    // An item with the contents action still covers paths beneath it, so "/h/L/Logs/big" is
    // removed.
    QTest::newRow("inside an emptied folder")
        << QStringList{u"system /h/L/Logs contents safe"_s, u"home /h/L/Logs/big delete review"_s}
        << QStringList{u"system /h/L/Logs safe"_s} << 1;
    // Nesting is decided by whole path segments: "/h/projX" shares the text "/h/proj" but is not
    // inside it.
    QTest::newRow("same beginning, longer name")
        << QStringList{u"home /h/proj delete review"_s, u"home /h/projX delete review"_s}
        << QStringList{u"home /h/proj review"_s, u"home /h/projX review"_s} << 0;
    QTest::newRow("list at a removable folder's path stays")
        << QStringList{u"downloads /h/Downloads list review"_s, u"home /h/Downloads delete review"_s}
        << QStringList{u"home /h/Downloads review"_s, u"downloads /h/Downloads review"_s} << 0;
    // The sim item at "/h/Sim" does not claim that path. The first home "/h/Sim" therefore stays
    // and only the second is removed, giving 1.
    QTest::newRow("list and simulator items never count as seen")
        << QStringList{u"xcode /h/Sim sim review"_s, u"home /h/Sim delete review"_s, u"home /h/Sim delete review"_s}
        << QStringList{u"xcode /h/Sim review"_s, u"home /h/Sim review"_s} << 1;
    QTest::newRow("inside a list or simulator item stays")
        << QStringList{u"xcode /h/Sim sim review"_s, u"home /h/Sim/x delete review"_s}
        << QStringList{u"xcode /h/Sim review"_s, u"home /h/Sim/x review"_s} << 0;
    QTest::newRow("locked duplicate of an earlier folder goes")
        << QStringList{u"dev /h/a delete safe"_s, u"home /h/a delete locked"_s}
        << QStringList{u"dev /h/a safe"_s} << 1;
    QTest::newRow("locked folder is no prefix")
        << QStringList{u"home /h/a delete locked"_s, u"home /h/a/b delete review"_s}
        << QStringList{u"home /h/a locked"_s, u"home /h/a/b review"_s} << 0;
    QTest::newRow("locked item inside a removable folder goes")
        << QStringList{u"home /h/a delete review"_s, u"home /h/a/b delete locked"_s}
        << QStringList{u"home /h/a review"_s} << 1;
    QTest::newRow("worktree inside another worktree item")
        << QStringList{u"worktree /h/r/wt worktree review"_s, u"worktree /h/r/wt/inner worktree safe"_s}
        << QStringList{u"worktree /h/r/wt review"_s} << 1;
    // The holder of a worktree is relocked rather than removed. A locked folder covers nothing, so
    // node_modules beneath it also stays and nothing is removed.
    QTest::newRow("worktree holder locked, its contents stay")
        << QStringList{u"node /h/repo/node_modules delete review"_s, u"worktree /h/repo/wt worktree safe"_s,
                       u"home /h/repo delete review"_s}
        << QStringList{u"node /h/repo/node_modules review"_s, u"worktree /h/repo/wt safe"_s,
                       u"home /h/repo locked"_s}
        << 0;
    // The holder becomes locked even when it is marked safe with a trash action.
    QTest::newRow("a locked worktree still locks its holder")
        << QStringList{u"worktree /h/repo/wt worktree locked"_s, u"home /h/repo trash safe"_s}
        << QStringList{u"worktree /h/repo/wt locked"_s, u"home /h/repo locked"_s} << 0;
}

void DedupeTest::apply()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, kept);
    QFETCH(int, removed);

    QList<CleanCategory> categories = build(items);
    QCOMPARE(Dedupe::apply(categories), removed);
    QCOMPARE(describe(categories), kept);
    // Dedupe may empty items from a category but must keep every category and their order.
    QCOMPARE(categories.size(), 8);
    QCOMPARE(categories.first().id, u"system"_s);

    // A second run over its own result changes nothing.
    QCOMPARE(Dedupe::apply(categories), 0);
    QCOMPARE(describe(categories), kept);
}

void DedupeTest::holderOfWorktreeLocked()
{
    QList<CleanCategory> categories = build({u"worktree /h/repo/.claude/worktrees/a worktree review"_s,
                                             u"home /h/repo delete safe"_s, u"home /h/other delete safe"_s});
    QCOMPARE(Dedupe::apply(categories), 0);
    // Index 5 is "home" in the catalog order, which the next line asserts.
    const CleanCategory &home = categories[5];
    QCOMPARE(home.id, u"home"_s);
    const CleanItem &holder = home.items[0];
    QCOMPARE(holder.safety, Safety::Locked);
    QVERIFY(!holder.selected);
    // Locking swaps in a fixed detail message, while name, size and action stay as build set them.
    QCOMPARE(holder.detail, u"Mengandungi git worktree. Buang melalui kategori Worktree git."_s);
    QCOMPARE(holder.name, u"repo"_s);
    QCOMPARE(holder.size, 1000);
    QCOMPARE(holder.action.kind, CleanAction::Delete);
    // Both home items have size 1000 but the total is 1000, so a locked item does not count toward
    // the category total.
    QCOMPARE(home.total(), 1000);   // only the other folder counts
    // Only "/h/other" stays selected, because locking also deselected the holder.
    QCOMPARE(home.selectedItems().size(), 1);
    QVERIFY(home.items[1].selected);
}

TIDRA_TEST_GUILESS_MAIN(DedupeTest)
#include "dedupetest.moc"
