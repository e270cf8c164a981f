#include "GitFixture.h"
#include "TempHome.h"
#include "TestMain.h"

#include "engine/GitIndex.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList describe(const QList<GitIndex::Entry> &entries)
{
    QStringList out;
    for (const GitIndex::Entry &e : entries)
        out.append(QString::fromUtf8(e.path) + (e.assumeUnchanged ? u" assume"_s : QString()) + (e.skipWorktree ? u" skip"_s : QString()));
    return out;
}

}

class GitIndexTest : public QObject
{
    Q_OBJECT
private slots:
    void marksOfEveryVersion_data();
    void marksOfEveryVersion();
    void damagedIndexReadsAsNothing();
};

void GitIndexTest::marksOfEveryVersion_data()
{
    QTest::addColumn<QString>("version");   // empty: as git writes it by default
    QTest::addColumn<QStringList>("marked");
    const QStringList both{u"a long/path/name.txt assume"_s, u"b.txt skip"_s};
    QTest::newRow("default") << QString() << both;
    QTest::newRow("version 2, assume-unchanged only") << u"2"_s << QStringList{u"a long/path/name.txt assume"_s};
    QTest::newRow("version 3") << u"3"_s << both;
    QTest::newRow("version 4") << u"4"_s << both;
}

// Indexes as git writes them: the marks come back with their paths, whatever the version (2 has
// no room for skip-worktree, so git writes 3 as soon as one is set).
void GitIndexTest::marksOfEveryVersion()
{
    QFETCH(QString, version);
    QFETCH(QStringList, marked);
    TempHome home;
    GitFixture git(home);
    git.init(u"r"_s);
    for (const QString &file : {u"a long/path/name.txt"_s, u"b.txt"_s, u"c.txt"_s, u"d/e.txt"_s})
        git.commit(u"r"_s, file);
    git(u"r"_s, {u"update-index"_s, u"--assume-unchanged"_s, u"a long/path/name.txt"_s});
    if (version != u"2"_s)
        git(u"r"_s, {u"update-index"_s, u"--skip-worktree"_s, u"b.txt"_s});
    if (!version.isEmpty())
        git(u"r"_s, {u"update-index"_s, u"--index-version"_s, version});
    QVERIFY(git.ok());
    const QByteArray index = readAll(home(u"r/.git/index"_s));
    if (!version.isEmpty())
        QCOMPARE(int(index.at(7)), version.toInt());
    const std::optional<QList<GitIndex::Entry>> entries = GitIndex::flagged(index);
    QVERIFY(entries);
    QCOMPARE(describe(*entries), marked);
}

// The index comes from a repository anyone may have made: cut short anywhere, or with a length
// that lies, it reads as nothing (and the caller asks git), never as an index without marks.
void GitIndexTest::damagedIndexReadsAsNothing()
{
    TempHome home;
    GitFixture git(home);
    git.init(u"r"_s);
    for (const QString &file : {u"a.txt"_s, u"b.txt"_s})
        git.commit(u"r"_s, file);
    git(u"r"_s, {u"update-index"_s, u"--assume-unchanged"_s, u"b.txt"_s});
    QVERIFY(git.ok());
    const QByteArray whole = readAll(home(u"r/.git/index"_s));
    QVERIFY(GitIndex::flagged(whole));
    for (qsizetype size = 0; size < whole.size(); ++size)
        QVERIFY2(!GitIndex::flagged(whole.left(size)), qPrintable(QString::number(size)));
    // The same damage behind a checksum that fits it, as a made-up file would have.
    auto sealed = [](const QByteArray &body) -> QByteArray {
        return body + QCryptographicHash::hash(body, QCryptographicHash::Sha1);
    };
    const QByteArray body = whole.left(whole.size() - 20);
    QVERIFY(GitIndex::flagged(sealed(body)));
    QByteArray longName = body;
    longName[12 + 40 + 20 + 1] = char(0x09);   // the first name's stored length, one too many
    QVERIFY(!GitIndex::flagged(sealed(longName)));
    QVERIFY(!GitIndex::flagged(sealed(body.left(body.size() - 3))));
    // Extensions it does not know are passed over; a split index's entries live in another file.
    auto withExtension = [&](const QByteArray &signature) -> QByteArray {
        return sealed(body + signature + QByteArray(4, '\0'));
    };
    QVERIFY(GitIndex::flagged(withExtension("ABCD")));
    QVERIFY(!GitIndex::flagged(withExtension("link")));
    QVERIFY(!GitIndex::flagged(QByteArray("DIRC") + QByteArray(3, '\0') + char(5) + QByteArray(28, '\0')));
}

TIDRA_TEST_GUILESS_MAIN(GitIndexTest)
#include "gitindextest.moc"
