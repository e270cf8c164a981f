/*
 * Checks how HubSnapshot is written to JSON, stored and read back. sample() builds a snapshot in
 * which some records have every optional member and some have none. changed() edits one member of
 * its JSON tree, so each row of decodesAllOrNothing can check whether a single change still loads
 * or makes the whole file unreadable. Further tests cover the save/load round trip through the
 * store file, dates outside years 1 to 9999 being dropped on save, and null optional members
 * reading as absent.
 */
#include "TempHome.h"
#include "TestMain.h"

#include "engine/Store.h"
#include "hub/HubSnapshot.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QDateTime utc(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}

// The first worktree has every optional member and the second has none. full has all app members
// and a CI result, bare has a CI with no title or time, and noCi has no CI at all.
HubSnapshot sample()
{
    HubSnapshot s;
    s.date = utc(1767322800);
    s.worktrees = {
        {u"app"_s, u"/h/app"_s, u"/h/app-fix"_s, u"app-fix"_s, u"fix"_s, true, 2, 1, false, utc(1767000000), 4096,
         u"on the backup disk"_s, 3},
        {u"app"_s, u"/h/app"_s, u"/h/app-old"_s, u"app-old"_s, u"detached"_s, false, 0, 0, true, std::nullopt, std::nullopt,
         std::nullopt},
    };
    BuildApp full{u"Kedai"_s, u"/h/app/mobile"_s, u"app"_s, u"/h/app"_s, u"Expo"_s, u"1.2.0"_s, u"17"_s, u"42"_s,
                  u"my.kedai"_s, u"main"_s, utc(1766000000), u"https://github.com/team/app"_s,
                  CIStatus{u"failure"_s, u"Fix login"_s, utc(1766500000)}};
    BuildApp bare{u"Tool"_s, u"/h/tool"_s, u"tool"_s, u"/h/tool"_s, u"iOS asli"_s, {}, {}, {}, {}, u"HEAD"_s,
                  {}, {}, CIStatus{u"queued"_s, QString(), std::nullopt}};
    BuildApp noCi{u"Kira"_s, u"/h/kira"_s, u"kira"_s, u"/h/kira"_s, u"Flutter"_s, u"1.0.0"_s, {}, {}, {}, QString(), {}, {}, {}};
    s.apps = {full, bare, noCi};
    return s;
}

// Replaces (or with no value removes) the member at `path` ("apps/0/ci/title") of a JSON tree.
QJsonValue changed(const QJsonValue &node, QStringList path, const std::optional<QJsonValue> &value)
{
    // Each call takes the first path part. A numeric part indexes an array, as "0" in
    // "apps/0/ci/title".
    const QString key = path.takeFirst();
    if (node.isArray()) {
        QJsonArray array = node.toArray();
        const int i = key.toInt();
        if (path.isEmpty())
            value ? array.replace(i, *value) : array.removeAt(i);
        else
            array.replace(i, changed(array.at(i), path, value));
        return array;
    }
    QJsonObject object = node.toObject();
    if (path.isEmpty())
        value ? void(object.insert(key, *value)) : object.remove(key);
    else
        object.insert(key, changed(object.value(key), path, value));
    return object;
}

}

class HubRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void writesOnlyPresentMembers()
    {
        const QJsonObject o = sample().toJson().object();
        const QJsonObject bareTree = o.value(u"worktrees"_s).toArray().at(1).toObject();
        QVERIFY(!bareTree.contains(u"lastCommit"_s));
        QVERIFY(!bareTree.contains(u"size"_s));
        QVERIFY(!bareTree.contains(u"locked"_s));
        QCOMPARE(o.value(u"worktrees"_s).toArray().at(0).toObject().value(u"locked"_s).toString(), u"on the backup disk"_s);
        // utc(1767000000) is written as whole seconds in UTC with a Z suffix.
        QCOMPARE(o.value(u"worktrees"_s).toArray().at(0).toObject().value(u"lastCommit"_s).toString(),
                 u"2025-12-29T09:20:00Z"_s);

        const QJsonArray apps = o.value(u"apps"_s).toArray();
        // Digits-only versions and codes stay strings.
        QCOMPARE(apps.at(0).toObject().value(u"androidCode"_s), QJsonValue(u"42"_s));
        QCOMPARE(apps.at(0).toObject().value(u"iosBuild"_s), QJsonValue(u"17"_s));
        const QJsonObject bare = apps.at(1).toObject();
        QCOMPARE(bare.value(u"kind"_s).toString(), u"iOS asli"_s);
        for (const QString &key : {u"version"_s, u"iosBuild"_s, u"androidCode"_s, u"bundleId"_s, u"lastCommit"_s, u"remoteURL"_s})
            QVERIFY2(!bare.contains(key), qPrintable(key));
        // bare's CI has no time, so the "when" member is left out.
        QVERIFY(!bare.value(u"ci"_s).toObject().contains(u"when"_s));
        // noCi has no CI, so there is no "ci" member at all.
        QVERIFY(!apps.at(2).toObject().contains(u"ci"_s));
    }

    void savesAndLoadsThroughTheStore()
    {
        TempHome home;
        const HubSnapshot s = sample();
        s.save();
        // Store::path resolves the cache name, and the test expects the file to exist under the
        // temporary home.
        QVERIFY(QFile::exists(Store::path(u"hub-cache.json"_s)));
        const std::optional<HubSnapshot> back = HubSnapshot::load();
        QVERIFY(back);
        QCOMPARE(*back, s);

        // Overwrites the same cache file, relative to home, with cut-off JSON, which load() must
        // reject.
        home.write(Store::path(u"hub-cache.json"_s).mid(home.path().size() + 1), "{\"date\":");
        QVERIFY(!HubSnapshot::load());
    }

    void decodesAllOrNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");     // JSON text; empty removes the member
        QTest::addColumn<bool>("readable");

        QTest::newRow("unchanged") << u"date"_s << u"\"2026-01-02T03:00:00Z\""_s << true;
        QTest::newRow("unknown top key") << u"extra"_s << u"[1]"_s << true;
        QTest::newRow("unknown worktree key") << u"worktrees/0/colour"_s << u"\"red\""_s << true;
        QTest::newRow("unknown ci key") << u"apps/0/ci/url"_s << u"\"x\""_s << true;
        QTest::newRow("null size") << u"worktrees/0/size"_s << u"null"_s << true;
        // An empty reason still reads as locked. A true flag in the next row is rejected.
        QTest::newRow("locked without a reason") << u"worktrees/1/locked"_s << u"\"\""_s << true;
        QTest::newRow("locked as a flag") << u"worktrees/0/locked"_s << u"true"_s << false;
        QTest::newRow("null ci when") << u"apps/0/ci/when"_s << u"null"_s << true;
        QTest::newRow("null ci") << u"apps/0/ci"_s << u"null"_s << true;
        QTest::newRow("no date") << u"date"_s << QString() << false;
        QTest::newRow("no apps") << u"apps"_s << QString() << false;
        QTest::newRow("no worktrees") << u"worktrees"_s << QString() << false;
        QTest::newRow("app without branch") << u"apps/2/branch"_s << QString() << false;
        QTest::newRow("worktree without merged") << u"worktrees/1/merged"_s << QString() << false;
        QTest::newRow("ci without title") << u"apps/1/ci/title"_s << QString() << false;
        // Dates must be whole seconds in UTC, so fractions and offsets make the file unreadable.
        QTest::newRow("date with fraction") << u"date"_s << u"\"2026-01-02T03:00:00.5Z\""_s << false;
        QTest::newRow("commit date with offset") << u"worktrees/0/lastCommit"_s << u"\"2026-01-02T11:00:00+08:00\""_s << false;
        QTest::newRow("ci date unreadable") << u"apps/0/ci/when"_s << u"\"yesterday\""_s << false;
        QTest::newRow("dirty as text") << u"worktrees/0/dirty"_s << u"\"2\""_s << false;
        QTest::newRow("size with fraction") << u"worktrees/0/size"_s << u"1.5"_s << false;
        QTest::newRow("negative size") << u"worktrees/0/size"_s << u"-4096"_s << false;
        // The largest 64-bit size loads, while fractions and negative sizes do not.
        QTest::newRow("largest size") << u"worktrees/0/size"_s << u"9223372036854775807"_s << true;
        QTest::newRow("valid as number") << u"worktrees/0/valid"_s << u"1"_s << false;
        // Android codes must be strings even when they are all digits.
        QTest::newRow("android code as number") << u"apps/0/androidCode"_s << u"42"_s << false;
        QTest::newRow("ci as text") << u"apps/0/ci"_s << u"\"success\""_s << false;
        QTest::newRow("worktree not an object") << u"worktrees/1"_s << u"5"_s << false;
        QTest::newRow("apps not a list") << u"apps"_s << u"{}"_s << false;
    }

    void decodesAllOrNothing()
    {
        QFETCH(QString, path);
        QFETCH(QString, value);
        QFETCH(bool, readable);
        std::optional<QJsonValue> replacement;
        if (!value.isEmpty())
            replacement = QJsonDocument::fromJson((u"[" + value + u"]").toUtf8()).array().at(0);
        const QJsonValue root = changed(sample().toJson().object(), path.split(u'/'), replacement);
        // A single bad member makes the whole decode fail, never just that record.
        QCOMPARE(bool(HubSnapshot::fromJson(QJsonDocument(root.toObject()))), readable);
    }

    // Commit and CI dates the stored form cannot hold are left out, so the file loads again.
    void extremeDatesRoundTrip_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<bool>("kept");
        QTest::newRow("past 9999") << QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC) << false;
        // 1e14 seconds, which lands far past year 9999.
        QTest::newRow("far future") << QDateTime::fromMSecsSinceEpoch(qint64(1e14) * 1000, Qt::UTC) << false;
        // In its own zone this is year 9999, but in UTC it is already year 10000.
        QTest::newRow("9999 in another zone, 10000 in UTC")
            << QDateTime::fromString(u"9999-12-31T23:00:00-05:00"_s, Qt::ISODate) << false;
        QTest::newRow("before year 1") << QDateTime(QDate(-1, 12, 31), QTime(23, 0), Qt::UTC) << false;
        // Both ends of years 1 to 9999 must survive.
        QTest::newRow("last second of 9999") << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC) << true;
        QTest::newRow("first day of year 1") << QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC) << true;
    }

    void extremeDatesRoundTrip()
    {
        QFETCH(QDateTime, date);
        QFETCH(bool, kept);
        // Guards that each date was built at all, so a row cannot pass on an invalid date.
        QVERIFY(date.isValid());
        TempHome home;
        HubSnapshot s = sample();
        s.worktrees[0].lastCommit = date;
        s.apps[0].lastCommit = date;
        // apps[0] of the sample has a CI, so writing through ci-> is valid.
        s.apps[0].ci->when = date;
        s.save();
        const std::optional<HubSnapshot> back = HubSnapshot::load();
        QVERIFY(back);
        const std::optional<QDateTime> expected = kept ? std::optional(date) : std::nullopt;
        QCOMPARE(back->worktrees.at(0).lastCommit, expected);
        QCOMPARE(back->apps.at(0).lastCommit, expected);
        QCOMPARE(back->apps.at(0).ci->when, expected);
        // The worktree with no dates must come back unchanged.
        QCOMPARE(back->worktrees.at(1), s.worktrees.at(1));
    }

    void nullOptionalReadsAsAbsent()
    {
        // QJsonValue() is JSON null. For an optional member, null loads as absent while the other
        // members are kept.
        const QJsonValue root = changed(sample().toJson().object(), {u"apps"_s, u"0"_s, u"version"_s}, QJsonValue());
        const std::optional<HubSnapshot> s = HubSnapshot::fromJson(QJsonDocument(root.toObject()));
        QVERIFY(s);
        QCOMPARE(s->apps.at(0).version, std::nullopt);
        QCOMPARE(s->apps.at(0).bundleId, u"my.kedai"_s);
    }
};

TIDRA_TEST_GUILESS_MAIN(HubRecordsTest)
#include "hubrecordstest.moc"
