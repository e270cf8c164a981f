#include "GitFixture.h"
#include "TempHome.h"
#include "TestMain.h"

#include "engine/Git.h"
#include "engine/GitIndex.h"
#include "engine/Shell.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtEndian>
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
        out.append(QString::fromUtf8(e.path) + (e.assumeUnchanged ? u" assume"_s : QString()) + (e.skipWorktree ? u" skip"_s : QString())
                   + (e.gitlink ? u" gitlink"_s : QString()));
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
    void namesBuiltWithinBounds();
    void recordsReadWithoutGit_data();
    void recordsReadWithoutGit();
};

void GitIndexTest::marksOfEveryVersion_data()
{
    QTest::addColumn<QString>("version");   // empty: as git writes it by default
    QTest::addColumn<QString>("objectFormat");
    QTest::addColumn<QStringList>("marked");
    const QStringList both{u"a long/path/name.txt assume"_s, u"b.txt skip"_s, u"d/sub gitlink"_s};
    QTest::newRow("default") << QString() << u"sha1"_s << both;
    QTest::newRow("version 2, assume-unchanged only") << u"2"_s << u"sha1"_s
                                                      << QStringList{u"a long/path/name.txt assume"_s, u"d/sub gitlink"_s};
    QTest::newRow("version 3") << u"3"_s << u"sha1"_s << both;
    QTest::newRow("version 4") << u"4"_s << u"sha1"_s << both;
    QTest::newRow("SHA-256") << QString() << u"sha256"_s << both;
    QTest::newRow("SHA-256, version 4") << u"4"_s << u"sha256"_s << both;
}

// Indexes as git writes them: the marks come back with their paths, whatever the version (2 has
// no room for skip-worktree, so git writes 3 as soon as one is set).
void GitIndexTest::marksOfEveryVersion()
{
    QFETCH(QString, version);
    QFETCH(QString, objectFormat);
    QFETCH(QStringList, marked);
    TempHome home;
    GitFixture git(home);
    QDir().mkpath(home(u"r"_s));
    git(u"r"_s, {u"init"_s, u"-q"_s, u"--object-format="_s + objectFormat});
    for (const QString &file : {u"a long/path/name.txt"_s, u"b.txt"_s, u"c.txt"_s, u"d/e.txt"_s})
        git.commit(u"r"_s, file);
    // A submodule's commit, as `git submodule add` leaves it.
    git(u"r"_s, {u"update-index"_s, u"--add"_s, u"--cacheinfo"_s, u"160000,"_s + git(u"r"_s, {u"rev-parse"_s, u"HEAD"_s}) + u",d/sub"_s});
    git(u"r"_s, {u"update-index"_s, u"--assume-unchanged"_s, u"a long/path/name.txt"_s});
    if (version != u"2"_s)
        git(u"r"_s, {u"update-index"_s, u"--skip-worktree"_s, u"b.txt"_s});
    if (!version.isEmpty())
        git(u"r"_s, {u"update-index"_s, u"--index-version"_s, version});
    QVERIFY(git.ok());
    const QByteArray index = readAll(home(u"r/.git/index"_s));
    if (!version.isEmpty())
        QCOMPARE(int(index.at(7)), version.toInt());
    const qsizetype hashSize = objectFormat == u"sha256"_s ? 32 : 20;
    const std::optional<QList<GitIndex::Entry>> entries = GitIndex::flagged(index, hashSize);
    QVERIFY(entries);
    QCOMPARE(describe(*entries), marked);
    // The repository says which hash its names have; read with the other, the file is no index.
    QVERIFY(!GitIndex::flagged(index, 52 - hashSize));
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
    QVERIFY(GitIndex::flagged(whole, 20));
    for (qsizetype size = 0; size < whole.size(); ++size)
        QVERIFY2(!GitIndex::flagged(whole.left(size), 20), qPrintable(QString::number(size)));
    // The same damage behind a checksum that fits it, as a made-up file would have.
    auto sealed = [](const QByteArray &body) -> QByteArray {
        return body + QCryptographicHash::hash(body, QCryptographicHash::Sha1);
    };
    const QByteArray body = whole.left(whole.size() - 20);
    QVERIFY(GitIndex::flagged(sealed(body), 20));
    QByteArray longName = body;
    longName[12 + 40 + 20 + 1] = char(0x09);   // the first name's stored length, one too many
    QVERIFY(!GitIndex::flagged(sealed(longName), 20));
    QVERIFY(!GitIndex::flagged(sealed(body.left(body.size() - 3)), 20));
    // Extensions it does not know are passed over; a split index's entries live in another file.
    auto withExtension = [&](const QByteArray &signature) -> QByteArray {
        return sealed(body + signature + QByteArray(4, '\0'));
    };
    QVERIFY(GitIndex::flagged(withExtension("ABCD"), 20));
    QVERIFY(!GitIndex::flagged(withExtension("link"), 20));
    QVERIFY(!GitIndex::flagged(QByteArray("DIRC") + QByteArray(3, '\0') + char(5) + QByteArray(28, '\0'), 20));
}

// Version 4 writes each name as a change of the one before, so a small file can name paths that
// add up to gigabytes: each entry here keeps the name before it whole and adds 100 bytes. What
// the reader builds is bounded; a name longer than any the system opens is refused.
void GitIndexTest::namesBuiltWithinBounds()
{
    auto index = [](int entries, int added) -> QByteArray {
        QByteArray body("DIRC");
        for (const quint32 n : {quint32(4), quint32(entries)}) {
            char be[4];
            qToBigEndian(n, be);
            body.append(be, 4);
        }
        qsizetype length = 0;
        for (int i = 0; i < entries; ++i) {
            QByteArray entry(40 + 20, '\0');
            qToBigEndian(quint32(0100644), entry.data() + 24);
            length += added;
            char flags[2];
            qToBigEndian(quint16(std::min<qsizetype>(length, 0x0FFF)), flags);
            entry.append(flags, 2);
            entry.append('\0');                          // nothing of the name before is dropped
            entry.append(QByteArray(added, char('a' + i % 26)));
            entry.append('\0');
            body.append(entry);
        }
        return body + QCryptographicHash::hash(body, QCryptographicHash::Sha1);
    };
    // 3000 entries, 260 KB: their names would add up to 450 MB.
    QVERIFY(!GitIndex::flagged(index(3000, 100), 20));
    // Names up to the bound read.
    const std::optional<QList<GitIndex::Entry>> entries = GitIndex::flagged(index(40, 100), 20);
    QVERIFY(entries);
    QVERIFY(entries->isEmpty());
}

void GitIndexTest::recordsReadWithoutGit_data()
{
    QTest::addColumn<QString>("objectFormat");   // as the repository's configuration writes it
    QTest::addColumn<bool>("loop");              // a skip-worktree file's folder is a link to itself
    QTest::addColumn<int>("marked");             // -1: nothing can be told
    QTest::newRow("SHA-1") << QString() << false << 1;
    QTest::newRow("SHA-256") << u"sha256"_s << false << 1;
    // git takes the quoted form too; what this reading does not follow is left to git.
    QTest::newRow("object format quoted") << u"\"sha256\""_s << false << -1;
    // The file may be there: a folder that cannot be searched says nothing of it.
    QTest::newRow("skip-worktree file lstat cannot reach") << QString() << true << -1;
}

// What the worktree's records tell is read from them (git missing here), taking the hash from the
// repository's configuration; whatever they cannot tell is not taken as nothing.
void GitIndexTest::recordsReadWithoutGit()
{
    QFETCH(QString, objectFormat);
    QFETCH(bool, loop);
    QFETCH(int, marked);
    TempHome home;
    GitFixture git(home);
    QDir().mkpath(home(u"r"_s));
    git(u"r"_s, {u"init"_s, u"-q"_s, u"--object-format="_s + (objectFormat.isEmpty() ? u"sha1"_s : u"sha256"_s)});
    for (const QString &file : {u"a.txt"_s, u"deep/x.txt"_s})
        git.commit(u"r"_s, file);
    git(u"r"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"w"_s, home(u"wt"_s)});
    git(u"wt"_s, {u"update-index"_s, u"--assume-unchanged"_s, u"a.txt"_s});
    if (loop) {
        git(u"wt"_s, {u"update-index"_s, u"--skip-worktree"_s, u"deep/x.txt"_s});
        QVERIFY(QDir(home(u"wt/deep"_s)).removeRecursively());
        QVERIFY(QFile::link(u"deep"_s, home(u"wt/deep"_s)));
    }
    QVERIFY(git.ok());
    if (objectFormat.startsWith(u'"')) {
        QByteArray config = readAll(home(u"r/.git/config"_s));
        QVERIFY(config.contains("objectformat = sha256"));
        home.write(u"r/.git/config"_s, config.replace("objectformat = sha256", QByteArray("objectformat = " + objectFormat.toUtf8())));
        QCOMPARE(git(u"wt"_s, {u"rev-parse"_s, u"--show-object-format"_s}), u"sha256"_s);
    }
    Shell::setOverride(u"/usr/bin/git"_s, home(u"no-such-git"_s));
    const std::optional<Git::Unseen> unseen = Git::unseen(home(u"wt"_s));
    QCOMPARE(unseen ? int(unseen->marked) : -1, marked);
}

TIDRA_TEST_GUILESS_MAIN(GitIndexTest)
#include "gitindextest.moc"
