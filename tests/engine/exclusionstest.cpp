/*
 * Checks Exclusions against the settings store of a fresh temporary home. add records a path once
 * under the Prefs::exclusions key, remove drops every copy of it, and list reads the stored list
 * back. Judging by the table in isExcluded_data, a path counts as excluded when it is an excluded
 * path, lies below one, or holds one. filter drops excluded items and keeps the rest in their
 * order.
 */
#include "TempHome.h"
#include "TestMain.h"

#include "engine/Exclusions.h"
#include "engine/Prefs.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class ExclusionsTest : public QObject
{
    Q_OBJECT
private slots:
    void isExcluded_data();
    void isExcluded();
    void addAndRemove();
    void storedValueOfAnotherType_data();
    void storedValueOfAnotherType();
    void filter();
};

void ExclusionsTest::isExcluded_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("excluded");
    QTest::newRow("the folder") << u"/u/p/app"_s << true;
    QTest::newRow("inside it") << u"/u/p/app/node_modules"_s << true;
    QTest::newRow("deep inside") << u"/u/p/app/a/b/c"_s << true;
    // /u/p is excluded only because it holds /u/p/app; /u/q plays no part in this row.
    QTest::newRow("folder holding it") << u"/u/p"_s << true;
    // Matching goes by whole components, so a longer name that shares the beginning does not
    // match.
    QTest::newRow("same beginning, longer name") << u"/u/p/apps"_s << false;
    QTest::newRow("shorter name, no slash") << u"/u/p/ap"_s << false;
    QTest::newRow("sibling") << u"/u/p/other"_s << false;
    QTest::newRow("trailing slash is another text") << u"/u/p/app/"_s << true;
    QTest::newRow("case matters") << u"/u/p/App"_s << false;
    // A leading ~ is compared as plain text and never expanded to the home folder.
    QTest::newRow("tilde not expanded") << u"~/p/app"_s << false;
}

void ExclusionsTest::isExcluded()
{
    QFETCH(QString, path);
    QFETCH(bool, excluded);
    TempHome home;
    // A second, unrelated entry makes sure a match is looked for across the whole list.
    Exclusions::add(u"/u/q"_s);
    Exclusions::add(u"/u/p/app"_s);
    QCOMPARE(Exclusions::isExcluded(path), excluded);
}

void ExclusionsTest::addAndRemove()
{
    TempHome home;
    const QString key = Prefs::exclusions.key();
    Exclusions::add(u"/a"_s);
    Exclusions::add(u"/b"_s);
    // Adding a path already present leaves the list and its stored copy unchanged.
    Exclusions::add(u"/a"_s);
    QCOMPARE(Exclusions::list(), (QStringList{u"/a"_s, u"/b"_s}));
    QCOMPARE(home.settings().stringListValue(key), (QStringList{u"/a"_s, u"/b"_s}));

    // Duplicates planted from outside all go with one remove.
    home.settings().setStringList(key, {u"/a"_s, u"/b"_s, u"/a"_s});
    // The store holds /a twice here, and one remove drops both copies.
    Exclusions::remove(u"/a"_s);
    QCOMPARE(Exclusions::list(), QStringList{u"/b"_s});
    // Removing a path that is not listed writes nothing new; the stored list stays as it was.
    Exclusions::remove(u"/not/listed"_s);
    QCOMPARE(home.settings().stringListValue(key), QStringList{u"/b"_s});
    QVERIFY(!Exclusions::isExcluded(u"/a"_s));
}

void ExclusionsTest::storedValueOfAnotherType_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::newRow("text") << QJsonValue(u"/a"_s);
    QTest::newRow("number") << QJsonValue(3);
    QTest::newRow("list with a number") << QJsonValue(QJsonArray{u"/a"_s, 1});
    QTest::newRow("object") << QJsonValue(QJsonObject{{u"/a"_s, true}});
}

void ExclusionsTest::storedValueOfAnotherType()
{
    QFETCH(QJsonValue, stored);
    TempHome home;
    const QString key = Prefs::exclusions.key();
    // A value of another type reads as an empty list as a whole. Even the list holding "/a" is not
    // partly kept, and the next add replaces it with a one-item list.
    home.settings().setRaw(key, stored);
    QVERIFY(Exclusions::list().isEmpty());
    QVERIFY(!Exclusions::isExcluded(u"/a"_s));
    Exclusions::add(u"/z"_s);
    QCOMPARE(home.settings().stringListValue(key), QStringList{u"/z"_s});
}

void ExclusionsTest::filter()
{
    TempHome home;
    QList<CleanItem> items;
    // /u holds the excluded /u/x and /u/x/in lies below it, so only the two keep paths survive.
    for (const QString &p : {u"/u/x"_s, u"/u/keep1"_s, u"/u/x/in"_s, u"/u/keep2"_s, u"/u"_s}) {
        CleanItem item;
        item.path = p;
        items.append(item);
    }

    // With nothing excluded, every item comes back in order, checked by id.
    const QList<CleanItem> same = Exclusions::filter(items);
    QCOMPARE(same.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        QCOMPARE(same[i].id, items[i].id);

    Exclusions::add(u"/u/x"_s);
    QStringList kept;
    for (const CleanItem &item : Exclusions::filter(items))
        kept.append(item.path);
    QCOMPARE(kept, (QStringList{u"/u/keep1"_s, u"/u/keep2"_s}));
}

TIDRA_TEST_GUILESS_MAIN(ExclusionsTest)
#include "exclusionstest.moc"
