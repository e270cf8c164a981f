/*
 * Tests Cleaner::perform and Cleaner::attempt on scratch homes built by TempHome. Each test lays
 * out files, links, git worktrees or mounts, runs one cleaning action, then checks four things:
 * what is gone and what survived, what the Trash holds, the message returned, and which SizeCache
 * entries remain. Removal::setFailHook lets a test fail chosen removals, stop anything that
 * reaches past the fixture, or act at the moment a removal starts. init and cleanup reset the size
 * cache and the hook around every row, so no row inherits another's. checksum fingerprints a whole
 * tree, so a refusal can be shown to have touched nothing.
 */
#include "GitFixture.h"
#include "TempHome.h"
#include "TestMain.h"
#include "TestMount.h"
#include "UnsureWorktree.h"

#include "engine/AppSupport.h"
#include "engine/Cleaner.h"
#include "engine/Exclusions.h"
#include "engine/Git.h"
#include "engine/Paths.h"
#include "engine/MountTable.h"
#include "engine/Removal.h"
#include "engine/RemovalNotice.h"
#include "engine/Shell.h"
#include "engine/SizeCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <filesystem>
#include <latch>
#include <memory>
#include <thread>

#include <sys/stat.h>
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

// The mounts the tests make stay in this program. Before main, while no other thread runs.
[[maybe_unused]] const bool s_ownMounts = TestMount::enterOwnNamespace();

/// Exists, also as a broken link.
bool present(const QString &path) { return QFileInfo(path).exists() || QFileInfo(path).isSymLink(); }

// Every name in the freedesktop Trash's files folder, hidden and system entries included, sorted
// so it compares with an expected list whatever order the directory gives.
QStringList trashed()
{
    QStringList names = QDir(Removal::userTrash() + u"/files"_s)
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Takes the list by value, so the caller's data-table list stays as written; the sorted copy is
// what gets compared with trashed().
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Only name, path and action are set. The name prefixes every message the Cleaner returns: "Item"
// yields "Item: ..." and "Logs" yields "Logs: ...".
CleanItem item(const QString &name, const QString &path, CleanAction action)
{
    CleanItem i;
    i.name = name;
    i.path = path;
    // The action is taken by value, so it is moved rather than copied into the item.
    i.action = std::move(action);
    return i;
}

/// Fails the removal of every path whose file name is listed.
void failNames(const QStringList &names)
{
    // The hook gets a path a removal is about to act on: a message fails that one path with that
    // text, nullopt lets it go ahead. The names are captured by value, so the hook outlives the
    // caller's list.
    Removal::setFailHook([names](const QString &path) -> std::optional<QString> {
        // Only the last component is matched, so a name fails at any depth. Failing "d" stops
        // "Logs/c/d", and "Logs/c" then cannot go either because it is not empty.
        if (names.contains(QFileInfo(path).fileName()))
            return u"Operation not permitted"_s;
        return std::nullopt;
    });
}

/// One fingerprint of everything in `root`: names, kinds, link targets and contents, links never
/// followed.
QByteArray checksum(const QString &root)
{
    namespace fs = std::filesystem;
    // One line per entry, sorted and hashed at the end, so equal trees give equal bytes whatever
    // order the walk takes.
    QStringList lines;
    std::error_code ec;
    // The error_code overloads end the loop at the first error instead of throwing. Without the
    // follow_directory_symlink option, links to folders are listed but never entered, so a link
    // out of the fixture cannot pull outside files into the fingerprint.
    for (fs::recursive_directory_iterator it(QFile::encodeName(root).toStdString(), ec), end; !ec && it != end;
         it.increment(ec)) {
        // Taken as the native bytes and decoded with Qt's file-name codec, so non-UTF-8 names
        // still produce a line.
        const QString path = QFile::decodeName(QByteArray::fromStdString(it->path().native()));
        const QFileInfo info(path);
        // Relative to root, so the fingerprint depends on the tree and not on where it sits.
        // Callers compare two fingerprints of the same root.
        QString line = path.mid(root.size());
        // The link test comes first because QFileInfo::isDir follows links; a link to a folder
        // must be recorded by its target text, not as a folder.
        if (info.isSymLink())
            line += u" -> "_s + info.symLinkTarget();
        else if (info.isDir())
            line += u"/"_s;
        else if (QFile f(path); f.open(QIODevice::ReadOnly))
            line += u" "_s + QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
        // A file that cannot be opened still adds its name, without a hash, so its disappearance
        // still changes the fingerprint.
        lines.append(line);
    }
    // Sorting removes the dependence on the walk's order, which the standard leaves unspecified.
    lines.sort();
    return QCryptographicHash::hash(lines.join(u'\n').toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

class CleanerTest : public QObject
{
    Q_OBJECT
private slots:
    // Without the reset, entries left by one row could make another row's SizeCache::any
    // comparison pass or fail.
    void init() { SizeCache::reset(); }
    // Runs after every row, also one a failed check ended early, so a failing hook never carries
    // into the next test.
    void cleanup() { Removal::setFailHook({}); }
    // Each X_data slot fills the rows that the QTest framework feeds to X, one run per row.
    void actions_data();
    void actions();
    void failures_data();
    void failures();
    void emptiesFreedesktopTrash_data();
    void emptiesFreedesktopTrash();
    void emptiesOnlyWhatTheTrashHeld_data();
    void emptiesOnlyWhatTheTrashHeld();
    void worktree_data();
    void worktree();
    void simulatorErase_data();
    void simulatorErase();
    void refusesForbiddenPaths_data();
    void refusesForbiddenPaths();
    void refusesForbiddenWorktrees_data();
    void refusesForbiddenWorktrees();
    void checkedAgainWhenRemoved_data();
    void checkedAgainWhenRemoved();
    void removalRunsNoCommandOfTheRepository();
    void oneRemovalOfAWorktreeAtATime();
    void refusedWhereGitCannotTell_data();
    void refusedWhereGitCannotTell();
    void refusesWhatHoldsAMount_data();
    void refusesWhatHoldsAMount();
    void refusedWhenMountsCannotBeRead();
    void mountsMadeAfterTheTableWasRead();
    void refusesAWorktreeHoldingAMount_data();
    void refusesAWorktreeHoldingAMount();
    void leavesAMountMadeWhileRemoving_data();
    void leavesAMountMadeWhileRemoving();
    void emptiesTrashEntriesChangedSinceListed_data();
    void emptiesTrashEntriesChangedSinceListed();
    void saysWhatItLeavesInTheTrash_data();
    void saysWhatItLeavesInTheTrash();
    void trashThatCannotBeRead_data();
    void trashThatCannotBeRead();
    void gitsRefusalInTidrasWords_data();
    void gitsRefusalInTidrasWords();
};

// The tree column is TempHome's own notation, and each row's expectations are relative to that
// home.
void CleanerTest::actions_data()
{
    QTest::addColumn<QStringList>("tree");        // "a/b" a file, "a/" a folder, "l -> t" a link
    QTest::addColumn<int>("kind");                // CleanAction::Kind
    QTest::addColumn<QString>("path");            // the item's path, relative to home
    QTest::addColumn<QStringList>("list");        // TrashList paths, relative to home
    QTest::addColumn<bool>("toTrash");
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<QStringList>("survivors");
    QTest::addColumn<QStringList>("inTrash");     // names in the Trash afterwards
    QTest::addColumn<QString>("message");

    // Two files, one nested, under "c". Delete removes c whole; to the Trash it appears as a
    // single entry "c".
    const QStringList folder{u"c/a"_s, u"c/b/x"_s};
    QTest::newRow("delete folder") << folder << int(CleanAction::Delete) << u"c"_s << QStringList{}
                                   << false << QStringList{u"c"_s} << QStringList{} << QStringList{} << QString();
    QTest::newRow("delete folder to Trash") << folder << int(CleanAction::Delete) << u"c"_s << QStringList{}
                                            << true << QStringList{u"c"_s} << QStringList{} << QStringList{u"c"_s}
                                            << QString();

    // The link is relative ("../keep"). Removing or trashing "c" must take the link itself and
    // never follow it, so "keep/x" survives both times.
    const QStringList linkOut{u"keep/x"_s, u"c/f"_s, u"c/l -> ../keep"_s};
    QTest::newRow("link inside removed, target stays")
        << linkOut << int(CleanAction::Delete) << u"c"_s << QStringList{} << false << QStringList{u"c"_s}
        << QStringList{u"keep/x"_s} << QStringList{} << QString();
    QTest::newRow("link inside trashed, target stays")
        << linkOut << int(CleanAction::Delete) << u"c"_s << QStringList{} << true << QStringList{u"c"_s}
        << QStringList{u"keep/x"_s} << QStringList{u"c"_s} << QString();
    // The item itself is a link. It goes, and the folder it points to keeps its file.
    QTest::newRow("item is a link") << QStringList{u"keep/x"_s, u"l -> keep"_s} << int(CleanAction::Delete) << u"l"_s
                                    << QStringList{} << false << QStringList{u"l"_s} << QStringList{u"keep/x"_s}
                                    << QStringList{} << QString();
    // DeleteContents removes c's entries, the link among them, and keeps c; keep/x is untouched
    // because the link was not followed.
    QTest::newRow("emptied folder holds a link")
        << linkOut << int(CleanAction::DeleteContents) << u"c"_s << QStringList{} << false
        << QStringList{u"c/f"_s, u"c/l"_s} << QStringList{u"c/"_s, u"keep/x"_s} << QStringList{} << QString();

    // An emulator folder "a/Pixel.avd" is removed together with the sibling "a/Pixel.ini" of the
    // same stem. "a/Other.ini" has another stem and stays. To the Trash, both names arrive as
    // separate entries.
    const QStringList avd{u"a/Pixel.avd/config.ini"_s, u"a/Pixel.ini"_s, u"a/Other.ini"_s};
    QTest::newRow("avd with its ini") << avd << int(CleanAction::Delete) << u"a/Pixel.avd"_s << QStringList{} << false
                                      << QStringList{u"a/Pixel.avd"_s, u"a/Pixel.ini"_s}
                                      << QStringList{u"a/Other.ini"_s} << QStringList{} << QString();
    QTest::newRow("avd with its ini to Trash")
        << avd << int(CleanAction::Delete) << u"a/Pixel.avd"_s << QStringList{} << true
        << QStringList{u"a/Pixel.avd"_s, u"a/Pixel.ini"_s} << QStringList{u"a/Other.ini"_s}
        << QStringList{u"Pixel.avd"_s, u"Pixel.ini"_s} << QString();
    // With no sibling ini, only the .avd folder goes and its parent "a" stays.
    QTest::newRow("avd without ini") << QStringList{u"a/Pixel.avd/config.ini"_s} << int(CleanAction::Delete)
                                     << u"a/Pixel.avd"_s << QStringList{} << false << QStringList{u"a/Pixel.avd"_s}
                                     << QStringList{u"a/"_s} << QStringList{} << QString();
    // A missing path is no failure of the filesystem: nothing is touched and the message only says
    // it was already gone.
    QTest::newRow("delete missing") << QStringList{} << int(CleanAction::Delete) << u"gone"_s << QStringList{} << false
                                    << QStringList{} << QStringList{} << QStringList{}
                                    << u"gone: sudah tiada"_s;   // already gone: nothing left to remove

    // Three entries sit at the top of Logs, one of them hidden and one a folder. DeleteContents
    // acts on those three, so "sub" goes whole and Logs itself stays.
    const QStringList logs{u"Library/Logs/a.log"_s, u"Library/Logs/.hidden"_s, u"Library/Logs/sub/b.log"_s};
    const QStringList logEntries{u"Library/Logs/a.log"_s, u"Library/Logs/.hidden"_s, u"Library/Logs/sub"_s};
    QTest::newRow("empty Logs") << logs << int(CleanAction::DeleteContents) << u"Library/Logs"_s << QStringList{}
                                << false << logEntries << QStringList{u"Library/Logs/"_s} << QStringList{}
                                << QString();
    // To the Trash, the three top-level names arrive as three entries, "sub" with its contents
    // inside.
    QTest::newRow("empty Logs to Trash") << logs << int(CleanAction::DeleteContents) << u"Library/Logs"_s
                                         << QStringList{} << true << logEntries << QStringList{u"Library/Logs/"_s}
                                         << QStringList{u".hidden"_s, u"a.log"_s, u"sub"_s} << QString();
    // An empty folder gives nothing to remove and no message; the folder stays.
    QTest::newRow("empty an empty folder") << QStringList{u"e/"_s} << int(CleanAction::DeleteContents) << u"e"_s
                                           << QStringList{} << false << QStringList{} << QStringList{u"e/"_s}
                                           << QStringList{} << QString();
    // DeleteContents on a missing folder reports the same already-gone line as Delete.
    QTest::newRow("empty a missing folder") << QStringList{} << int(CleanAction::DeleteContents) << u"Logs"_s
                                            << QStringList{} << false << QStringList{} << QStringList{}
                                            << QStringList{} << u"Logs: sudah tiada"_s;
    // A link to a folder is not emptied through. The action fails with the system's "Not a
    // directory" text, and both the link and keep/x remain.
    QTest::newRow("empty a link to a folder")
        << QStringList{u"keep/x"_s, u"Logs -> keep"_s} << int(CleanAction::DeleteContents) << u"Logs"_s
        << QStringList{} << false << QStringList{} << QStringList{u"keep/x"_s, u"Logs"_s} << QStringList{}
        << u"Logs: Not a directory"_s;
    // ~/.Trash is emptied permanently even with toTrash set. Its entries go, it stays, and the
    // freedesktop Trash receives nothing.
    QTest::newRow("user Trash always permanent")
        << QStringList{u".Trash/old.txt"_s, u".Trash/dir/f"_s} << int(CleanAction::DeleteContents) << u".Trash"_s
        << QStringList{} << true << QStringList{u".Trash/old.txt"_s, u".Trash/dir"_s} << QStringList{u".Trash/"_s}
        << QStringList{} << QString();

    // The Trash kind moves to the Trash although toTrash is false, so the choice of permanent
    // removal does not override it.
    QTest::newRow("trash although permanent chosen")
        << QStringList{u"d/f.dmg"_s} << int(CleanAction::Trash) << u"d/f.dmg"_s << QStringList{} << false
        << QStringList{u"d/f.dmg"_s} << QStringList{u"d/"_s} << QStringList{u"f.dmg"_s} << QString();
    // TrashList moves only the listed paths. d/c was not listed, so it stays next to the emptied
    // list.
    QTest::newRow("trash list although permanent chosen")
        << QStringList{u"d/a.zip"_s, u"d/b.zip"_s, u"d/c"_s} << int(CleanAction::TrashList) << u"d"_s
        << QStringList{u"d/a.zip"_s, u"d/b.zip"_s} << false << QStringList{u"d/a.zip"_s, u"d/b.zip"_s}
        << QStringList{u"d/c"_s} << QStringList{u"a.zip"_s, u"b.zip"_s} << QString();
    // One listed path is missing: the other still moves, and the message counts the one that could
    // not.
    QTest::newRow("trash list, one missing")
        << QStringList{u"d/a.zip"_s} << int(CleanAction::TrashList) << u"d"_s
        << QStringList{u"d/a.zip"_s, u"d/gone.zip"_s} << true << QStringList{u"d/a.zip"_s} << QStringList{}
        << QStringList{u"a.zip"_s} << u"Item: 1 fail tak dapat dialih"_s;
    // An empty list moves nothing and reports nothing.
    QTest::newRow("empty trash list") << QStringList{u"d/"_s} << int(CleanAction::TrashList) << u"d"_s
                                      << QStringList{} << true << QStringList{} << QStringList{u"d/"_s}
                                      << QStringList{} << QString();
}

void CleanerTest::actions()
{
    QFETCH(QStringList, tree);
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(QStringList, list);
    QFETCH(bool, toTrash);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, survivors);
    QFETCH(QStringList, inTrash);
    QFETCH(QString, message);

    // The home is built from the row's tree; every later path is resolved against it.
    TempHome home(tree);
    // Without the home data folder, Qt would move into ./files of the working folder.
    QVERIFY(!QFileInfo::exists(QFileInfo(Removal::userTrash()).path()));
    const QString cwd = QDir::currentPath();
    // With the working folder set to the home, a stray relative move would land in home/files,
    // which a later check requires to be absent. The call only holds together with the check on
    // the home data folder before it.
    QDir::setCurrent(home.path());

    CleanAction action;
    action.kind = CleanAction::Kind(kind);
    // The listed paths are made absolute, as the Cleaner is given them in real use.
    for (const QString &p : list)
        action.paths.append(home(p));
    // Entries of the item, inside it, around it and of the listed paths go; others stay.
    SizeMap sizes{{home(path), 3}, {home(path) + u"/x"_s, 2}, {home.path(), 9}, {home(u"other"_s), 1}};
    // Listed paths get cache entries too, so the final check also proves that trashing them drops
    // their sizes.
    for (const QString &p : action.paths)
        sizes.insert(p, 1);
    SizeCache::put(sizes);
    // Items at "d" are called "Item", which gives the trash-list row its "Item: 1 ..." message.
    // Other rows use the last component, for example "gone" or "Logs".
    const QString name = QFileInfo(path).fileName() == u"d"_s ? u"Item"_s : QFileInfo(path).fileName();
    // perform returns nullopt when the action went through, else the message for that item.
    const std::optional<QString> result = Cleaner::perform(item(name, home(path), action), toTrash);
    // The working folder is restored before any check can return early, so a failed row does not
    // leave it inside a home that is about to be deleted.
    QDir::setCurrent(cwd);

    // value_or maps success to an empty string, so rows expecting no message write QString().
    QCOMPARE(result.value_or(QString()), message);
    for (const QString &p : gone)
        QVERIFY2(!present(home(p)), qPrintable(p));
    for (const QString &p : survivors)
        QVERIFY2(present(home(p)), qPrintable(p));
    QCOMPARE(trashed(), sorted(inTrash));
    // Each trashed name must have its .trashinfo record under info, as the freedesktop Trash keeps
    // them in pairs.
    for (const QString &n : inTrash)
        QVERIFY(QFileInfo::exists(Removal::userTrash() + u"/info/"_s + n + u".trashinfo"_s));
    QVERIFY(!present(home(u"files"_s)));
    // Of the seeded entries, the item (3), its child x (2), the home above it (9) and every listed
    // path are dropped; "other" (1) lies beside the item and stays.
    QCOMPARE(SizeCache::any(sizes.keys()), (SizeMap{{home(u"other"_s), 1}}));
}

void CleanerTest::failures_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("toTrash");
    QTest::addColumn<QStringList>("failing");     // file names whose removal fails
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<QStringList>("survivors");
    QTest::addColumn<QString>("message");

    const QStringList logs{u"Logs/a"_s, u"Logs/b"_s, u"Logs/c/d"_s};
    // Failing "a" and "d": a stays, c stays because d inside it could not go, and b goes. The
    // message counts the two top-level entries left.
    QTest::newRow("two entries stay") << logs << int(CleanAction::DeleteContents) << false
                                      << QStringList{u"a"_s, u"d"_s} << QStringList{u"Logs/b"_s}
                                      << QStringList{u"Logs/a"_s, u"Logs/c/d"_s}
                                      << u"Logs: 2 item tak dapat dipadam"_s;
    // To the Trash, each top-level entry is moved whole, so the hook must fail "c" itself rather
    // than "d" to keep it.
    QTest::newRow("two entries stay, to Trash") << logs << int(CleanAction::DeleteContents) << true
                                                << QStringList{u"a"_s, u"c"_s} << QStringList{u"Logs/b"_s}
                                                << QStringList{u"Logs/a"_s, u"Logs/c/d"_s}
                                                << u"Logs: 2 item tak dapat dipadam"_s;
    // A permanent Delete that meets a failure carries the hook's own text. Everything except the
    // failed file and the folders holding it is gone.
    QTest::newRow("folder partly deleted") << logs << int(CleanAction::Delete) << false << QStringList{u"d"_s}
                                           << QStringList{u"Logs/a"_s, u"Logs/b"_s} << QStringList{u"Logs/c/d"_s}
                                           << u"Logs: Operation not permitted"_s;
    // Moving Logs to the Trash fails at Logs itself, so the whole tree stays where it was.
    QTest::newRow("trash refused") << logs << int(CleanAction::Delete) << true << QStringList{u"Logs"_s}
                                   << QStringList{} << logs << u"Logs: Operation not permitted"_s;
}

void CleanerTest::failures()
{
    QFETCH(QStringList, tree);
    QFETCH(int, kind);
    QFETCH(bool, toTrash);
    QFETCH(QStringList, failing);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, survivors);
    QFETCH(QString, message);

    TempHome home(tree);
    // The home, Logs and Logs/c surround or are the item; Other lies beside it.
    SizeCache::put({{home.path(), 100}, {home(u"Logs"_s), 90}, {home(u"Logs/c"_s), 10}, {home(u"Other"_s), 5}});
    failNames(failing);
    CleanAction action;
    action.kind = CleanAction::Kind(kind);
    // The item is always Logs; the row's action kind and toTrash choose how it goes.
    QCOMPARE(Cleaner::perform(item(u"Logs"_s, home(u"Logs"_s), action), toTrash).value_or(QString()), message);

    for (const QString &p : gone)
        QVERIFY2(!present(home(p)), qPrintable(p));
    for (const QString &p : survivors)
        QVERIFY2(present(home(p)), qPrintable(p));
    // Some of it may be gone, so the sizes around it are stale.
    const SizeMap left = SizeCache::any({home.path(), home(u"Logs"_s), home(u"Logs/c"_s), home(u"Other"_s)});
    // Sizes around the item are dropped even when part of it stayed, because they no longer match;
    // only the unrelated Other (5) survives.
    QCOMPARE(left, (SizeMap{{home(u"Other"_s), 5}}));
}

void CleanerTest::emptiesFreedesktopTrash_data()
{
    QTest::addColumn<QStringList>("failing");
    QTest::addColumn<bool>("viaFiles");   // the item names Trash/files rather than the Trash
    QTest::addColumn<QString>("message");
    QTest::newRow("all go") << QStringList{} << false << QString();
    QTest::newRow("named by its files folder") << QStringList{} << true << QString();
    // A failure on "b" keeps both the folder and its record, and the message counts one item.
    QTest::newRow("one file stays with its record") << QStringList{u"b"_s} << false
                                                    << u"Trash: 1 item tak dapat dipadam"_s;
}

void CleanerTest::emptiesFreedesktopTrash()
{
    QFETCH(QStringList, failing);
    QFETCH(bool, viaFiles);
    QFETCH(QString, message);

    TempHome home({u"a"_s, u"b/x"_s, u"keep/x"_s, u"l -> keep"_s});
    // moveToTrash writes both the entry under files and its record under info, for a file, a
    // folder and a link alike.
    for (const QString &n : {u"a"_s, u"b"_s, u"l"_s})
        QCOMPARE(Removal::moveToTrash(home(n)), std::nullopt);
    const QString trash = Removal::userTrash();
    // A record with no file, and the cache of folder sizes kept beside files and info. Emptying
    // must remove both.
    home.write(trash.mid(home.path().size() + 1) + u"/info/orphan.trashinfo"_s, "[Trash Info]\n");
    home.write(trash.mid(home.path().size() + 1) + u"/directorysizes"_s, "1 2 b\n");

    failNames(failing);
    CleanAction action = CleanAction::deleteContents();
    // The Trash may be named by itself or by its files folder; both rows expect the same outcome.
    const QString path = viaFiles ? trash + u"/files"_s : trash;
    QCOMPARE(Cleaner::perform(item(u"Trash"_s, path, action), true).value_or(QString()), message);

    // Only what failed is left, and each survivor keeps exactly its own record; the orphan record
    // is gone too.
    QCOMPARE(trashed(), failing);
    QStringList records = QDir(trash + u"/info"_s).entryList(QDir::Files | QDir::Hidden);
    QStringList expected;
    for (const QString &n : failing)
        expected.append(n + u".trashinfo"_s);
    QCOMPARE(records, expected);
    // The files folder itself stays, ready for the next entry.
    QVERIFY(QFileInfo(trash + u"/files"_s).isDir());
    // The trashed link "l" went without its target folder being touched.
    QVERIFY(QFileInfo::exists(home(u"keep/x"_s)));
    QVERIFY(!QFileInfo::exists(trash + u"/directorysizes"_s));
}

void CleanerTest::emptiesOnlyWhatTheTrashHeld_data()
{
    QTest::addColumn<bool>("freedesktop");   // else ~/.Trash, which keeps its entries in itself
    QTest::newRow("freedesktop Trash") << true;
    QTest::newRow("~/.Trash") << false;
}

// What the Trash held when it was looked at goes, and only that: what came after, also under a
// name that was freed in between, stays with its record; the bytes counted are those that went.
void CleanerTest::emptiesOnlyWhatTheTrashHeld()
{
    QFETCH(bool, freedesktop);
    constexpr qint64 MiB = 1048576;
    // The end of the test expects about one MiB freed, and that has to come from "old" alone.
    TempHome home({u"old=%1"_s.arg(MiB), u"dir/x"_s, u"c"_s, u"later"_s, u"c2"_s});
    const QString trash = freedesktop ? Removal::userTrash() : home(u".Trash"_s);
    const QString files = freedesktop ? trash + u"/files"_s : trash;
    const QString info = trash + u"/info"_s;
    // Into the Trash: by the Trash's own rule, or by hand for ~/.Trash.
    auto toTrash = [&](const QString &from, const QString &name) {
        if (freedesktop)
            QCOMPARE(Removal::moveToTrash(home(from)), std::nullopt);
        else
            QVERIFY(QDir().mkpath(files) && QFile::rename(home(from), files + u'/' + name));
    };
    // Three entries make up the snapshot to be emptied.
    for (const QString &n : {u"old"_s, u"dir"_s, u"c"_s})
        toTrash(n, n);
    if (freedesktop)
        home.write(info.mid(home.path().size() + 1) + u"/orphan.trashinfo"_s, "[Trash Info]\n");

    // The snapshot that attempt receives later; only entries matching it may go.
    const Removal::TrashContents held = Removal::trashContents(trash);
    QVERIFY(!held.listError);
    QCOMPARE(held.files.size(), 3);

    // After that: a new entry, and "c" restored by hand with another "c" trashed in its place.
    toTrash(u"later"_s, u"later"_s);
    // The original "c" leaves the Trash, and in the freedesktop case its record leaves with it.
    QVERIFY(QFile::rename(files + u"/c"_s, home(u"c-restored"_s)));
    if (freedesktop)
        QVERIFY(QFile::remove(info + u"/c.trashinfo"_s));
    // A different file is trashed under the freed name "c". It must not be mistaken for the listed
    // "c".
    QVERIFY(QFile::rename(home(u"c2"_s), home(u"c"_s)));
    toTrash(u"c"_s, u"c"_s);
    if (freedesktop)
        home.write(info.mid(home.path().size() + 1) + u"/late.trashinfo"_s, "[Trash Info]\n");

    // The snapshot pointer limits the emptying to what was listed, whatever the Trash holds now.
    const Cleaner::Outcome outcome = Cleaner::attempt(item(u"Trash"_s, trash, CleanAction::deleteContents()), true, &held);
    QCOMPARE(outcome.kind, Cleaner::Outcome::Done);
    QVERIFY(outcome.freed);
    // The lower bound is old's one MiB. The 64 KiB margin covers the small entries that also went
    // and block rounding, and stays far below what counting "later" or the new "c" would add on
    // top of them.
    QVERIFY2(*outcome.freed >= MiB && *outcome.freed < MiB + 64 * 1024, qPrintable(QString::number(*outcome.freed)));

    QStringList left = QDir(files).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    // Only the entries that arrived after the snapshot remain.
    QCOMPARE(left, (QStringList{u"c"_s, u"later"_s}));
    QVERIFY(QFileInfo::exists(home(u"c-restored"_s)));
    if (freedesktop) {
        QStringList records = QDir(info).entryList(QDir::Files | QDir::Hidden);
        records.sort();
        // The records of the entries that came later stay, along with late.trashinfo written after
        // the snapshot. The orphan record existed before it and went.
        QCOMPARE(records, (QStringList{u"c.trashinfo"_s, u"late.trashinfo"_s, u"later.trashinfo"_s}));
    }
}

void CleanerTest::worktree_data()
{
    QTest::addColumn<bool>("dirty");
    QTest::newRow("clean worktree removed") << false;
    QTest::newRow("uncommitted files refused") << true;
}

void CleanerTest::worktree()
{
    QFETCH(bool, dirty);
    TempHome home;
    const QString repo = home(u"repo"_s), wt = home(u"wt"_s);
    QDir().mkpath(repo);
    // An identity passed on the command line, so commits work on a machine with no git user
    // configured.
    const QStringList id{u"-c"_s, u"user.name=t"_s, u"-c"_s, u"user.email=t@t"_s};
    QCOMPARE(runTool(u"git"_s, {u"init"_s, u"-q"_s, repo}), 0);
    // An empty commit gives the repository a HEAD to branch the worktree from.
    QCOMPARE(runTool(u"git"_s, id + QStringList{u"-C"_s, repo, u"commit"_s, u"-q"_s, u"--allow-empty"_s, u"-m"_s, u"i"_s}), 0);
    // The worktree lives at "wt" on a new branch "topic", which the end of the test checks still
    // exists.
    QCOMPARE(runTool(u"git"_s, {u"-C"_s, repo, u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"topic"_s, wt}), 0);
    if (dirty)
        home.write(u"wt/new.txt"_s, "draft");

    // toTrash is set, yet a worktree is removed through git; nothing lands in the Trash in either
    // row.
    const std::optional<QString> result = Cleaner::perform(item(u"repo/wt"_s, wt, CleanAction::worktree(repo)), true);
    if (dirty) {
        // git's refusal, in Tidra's words: nothing was touched, and no advice to force it.
        QCOMPARE(result, u"repo/wt: ada fail berubah atau belum commit, git tak buang, tiada apa disentuh"_s);
        QVERIFY(QFileInfo::exists(home(u"wt/new.txt"_s)));
    } else {
        QCOMPARE(result, std::nullopt);
        QVERIFY(!QFileInfo::exists(wt));
    }
    // The branch survives the worktree's removal, clean or refused.
    QCOMPARE(runTool(u"git"_s, {u"-C"_s, repo, u"rev-parse"_s, u"--verify"_s, u"-q"_s, u"topic"_s}) , 0);
    QVERIFY(trashed().isEmpty());
}

void CleanerTest::simulatorErase_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("message");
    QTest::newRow("erased") << QByteArray("exit 0\n") << QString();
    // The script fails only when its second argument is "erase", that is on "simctl erase". Its
    // text has leading spaces and a blank line, and the message keeps only the trimmed words.
    QTest::newRow("erase fails") << QByteArray("[ \"$2\" = erase ] && { printf '  Unable to erase\\n\\n' >&2; exit 1; }\nexit 0\n")
                                 << u"Simulator: Unable to erase"_s;
    // No script means no tool at all: the call cannot start, and the message is the item's prefix
    // with nothing after it.
    QTest::newRow("tool missing") << QByteArray() << u"Simulator: "_s;
}

void CleanerTest::simulatorErase()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, message);
    TempHome home;
    // The override points the simulator tool at a path that does not exist.
    if (script.isEmpty())
        Shell::setOverride(u"/usr/bin/xcrun"_s, home(u"bin/none"_s));
    else
        fakeTool(home(u"bin"_s), u"/usr/bin/xcrun"_s, "echo \"$@\" >> \"$HOME/calls\"\n" + script);
    const QString sims = home(u"Library/Developer/CoreSimulator"_s);
    SizeCache::put({{sims + u"/Devices"_s, 7}, {home(u"Library"_s), 9}, {home(u"Music"_s), 1}});

    const std::optional<QString> result =
        Cleaner::perform(item(u"Simulator"_s, sims + u"/Devices"_s, CleanAction::simulatorErase()), true);
    QCOMPARE(result.value_or(QString()), message);
    if (!script.isEmpty()) {
        QFile calls(home(u"calls"_s));
        QVERIFY(calls.open(QIODevice::ReadOnly));
        // Shutdown runs before erase, and both run even in the row where erase fails.
        QCOMPARE(calls.readAll(), QByteArray("simctl shutdown all\nsimctl erase all\n"));
    }
    // The entries of Devices and of Library around it are dropped in every row, also when erasing
    // failed or the tool was missing; Music is unrelated and stays.
    QCOMPARE(SizeCache::any({sims + u"/Devices"_s, home(u"Library"_s), home(u"Music"_s)}),
             (SizeMap{{home(u"Music"_s), 1}}));
}

namespace {
// Refusal reasons, each checked after the item's "Item: " prefix.
const QString s_notAbsolute = u"laluan bukan laluan penuh (mesti bermula dengan /), tiada apa disentuh"_s;
const QString s_notPlain = u"laluan ada bahagian kosong, \".\" atau \"..\", tiada apa disentuh"_s;
const QString s_root = u"akar sistem fail tak boleh dibuang atau dikosongkan"_s;
const QString s_home = u"folder home sendiri tak boleh dibuang atau dikosongkan"_s;
const QString s_outside = u"laluan di luar folder home, tiada apa disentuh"_s;
}

void CleanerTest::refusesForbiddenPaths_data()
{
    // "~" the home as spelled (a link to the real folder), "=" the home resolved, "@" a folder
    // outside the home, beside the link and named like it ("~x").
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");

    // Rows rely on the placeholder letters described above, which the test maps to real paths.
    QTest::newRow("root") << u"/"_s << s_root;
    QTest::newRow("home") << u"~"_s << s_home;
    QTest::newRow("home resolved") << u"="_s << s_home;
    // An empty path counts as not absolute, not as the root or the home.
    QTest::newRow("empty") << QString() << s_notAbsolute;
    QTest::newRow("relative") << u"proj/node_modules"_s << s_notAbsolute;
    QTest::newRow("through ..") << u"~/proj/node_modules/.."_s << s_notPlain;
    QTest::newRow("up and out") << u"~/../hx/data"_s << s_notPlain;
    QTest::newRow("through .") << u"~/proj/./src"_s << s_notPlain;
    QTest::newRow("empty component") << u"~/proj//src"_s << s_notPlain;
    // A trailing slash counts as an empty last component.
    QTest::newRow("trailing slash") << u"~/proj/"_s << s_notPlain;
    QTest::newRow("outside") << u"@/data"_s << s_outside;
    // The home's link is outer/h, so "~x/data" becomes outer/hx/data, inside the outside folder. A
    // plain string prefix test would have taken it for a path in the home.
    QTest::newRow("outside, home's twin prefix") << u"~x/data"_s << s_outside;

    // Plain paths inside the home as spelled, whose linked folders lead out of it: "outlink" and
    // "chain1" (through "chain2") to the folder outside, "sub/inner" from a real folder,
    // "rootlink" to "/". "{outer}" is the folder holding both, "{home}" the home resolved,
    // "{around}" the folder holding that.
    QTest::newRow("through a link out") << u"~/outlink/data"_s << s_outside;
    QTest::newRow("deep through a link out") << u"~/outlink/data/deep/file"_s << s_outside;
    QTest::newRow("resolved home, through a link out") << u"=/outlink/data"_s << s_outside;
    QTest::newRow("through a link in a real folder") << u"~/sub/inner/data"_s << s_outside;
    QTest::newRow("through a chain of links") << u"~/chain1/data"_s << s_outside;
    // rootlink leads to "/", and the outer folder's absolute path after it reaches outer/hx/data.
    QTest::newRow("through a link to the root") << u"~/rootlink{outer}/hx/data"_s << s_outside;
    // The root link followed by the home's resolved path arrives at the home itself, so the reason
    // is the home's and not "outside".
    QTest::newRow("through a link to the root, the home") << u"~/rootlink{home}"_s << s_home;
    // The folder holding the home, reached the same way, is outside it.
    QTest::newRow("through a link to the root, around the home") << u"~/rootlink{around}"_s << s_outside;
}

// Every action, permanent and to the Trash, refuses the path before touching anything: the
// home (Trash included) and the folder outside it are exactly as they were, and the message
// says why. Anything that still got through to a removal outside the fixture is stopped by the
// hook (and fails the test), so a broken check cannot harm the machine running it.
void CleanerTest::refusesForbiddenPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);

    TempHome home({u"proj/src/main.c"_s, u"proj/node_modules/x/index.js"_s, u"proj/.hidden"_s, u"keep/x"_s});
    QTemporaryDir outer;
    // The home is spelled through outer/h, a link to the real temporary folder; hx beside it holds
    // the outside files.
    const QString link = outer.path() + u"/h"_s, outside = outer.path() + u"/hx"_s;
    QVERIFY(QFile::link(home.path(), link));
    QVERIFY(QDir().mkpath(outside + u"/data/deep"_s));
    QFile f(outside + u"/data/deep/file"_s);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("precious") == 8);
    f.close();
    // From here on the code under test sees the home as spelled through the link.
    qputenv("HOME", link.toUtf8());
    // The Trash folders exist, so a to-Trash attempt would have somewhere to go, and the
    // fingerprint covers them.
    QVERIFY(QDir().mkpath(Removal::userTrash() + u"/files"_s));
    QVERIFY(QDir().mkpath(Removal::userTrash() + u"/info"_s));
    // Any run of the fake simulator tool leaves outer/bin/xcrun.calls, which the last check
    // requires to be absent.
    fakeTool(outer.path() + u"/bin"_s, u"/usr/bin/xcrun"_s, "echo called >> \"$0.calls\"\n");
    QVERIFY(QFile::link(outside, home(u"outlink"_s)));
    // chain1 is a relative link to chain2, which leads outside, so the check must resolve more
    // than one link.
    QVERIFY(QFile::link(outside, home(u"chain2"_s)) && QFile::link(u"chain2"_s, home(u"chain1"_s)));
    QVERIFY(QDir().mkpath(home(u"sub"_s)) && QFile::link(outside, home(u"sub/inner"_s)));
    QVERIFY(QFile::link(u"/"_s, home(u"rootlink"_s)));
    // The resolved home, used for the "{home}" and "{around}" placeholders; the temporary folder
    // may itself lie under a link.
    const QString real = QFileInfo(home.path()).canonicalFilePath();
    path.replace(u"{outer}"_s, outer.path()).replace(u"{home}"_s, real).replace(u"{around}"_s, QFileInfo(real).path());

    // The row's first letter selects the base: "~" the linked spelling, "=" the home's own path,
    // "@" the outside folder.
    if (path.startsWith(u'~'))
        path = link + path.mid(1);
    else if (path.startsWith(u'='))
        path = home.path() + path.mid(1);
    else if (path.startsWith(u'@'))
        path = outside + path.mid(1);

    QStringList reached;
    Removal::setFailHook([&](const QString &p) -> std::optional<QString> {
        // Removals inside the fixture are let through, so the fixture's own clean-up works.
        // Anything else is recorded and failed, so the test cannot harm the machine even if the
        // Cleaner's check lets a path pass.
        if (Paths::isInside(p, home.path()) || Paths::isInside(p, outer.path()))
            return std::nullopt;
        reached.append(p);
        return u"stopped by the test"_s;
    });
    // Fingerprints taken before any action; all ten attempts below must leave both unchanged.
    const QByteArray homeBefore = checksum(home.path()), outsideBefore = checksum(outer.path());

    // Five actions, each permanent and to the Trash: ten attempts, every one expecting the same
    // reason.
    const QList<CleanAction> actions{CleanAction::del(), CleanAction::deleteContents(), CleanAction::trash(),
                                     CleanAction::trashList({home(u"keep/x"_s), path}),
                                     CleanAction::simulatorErase()};
    for (const CleanAction &action : actions) {
        for (const bool toTrash : {false, true}) {
            const QString context = QString::number(action.kind) + (toTrash ? u" trash"_s : u" delete"_s);
            // For TrashList the item is the keep folder and the forbidden path appears only in its
            // list.
            CleanItem i = item(u"Item"_s, action.kind == CleanAction::TrashList ? home(u"keep"_s) : path, action);
            QCOMPARE(Cleaner::perform(i, toTrash).value_or(QString()), u"Item: "_s + reason);
            QVERIFY2(reached.isEmpty(), qPrintable(context + u": "_s + reached.join(u", "_s)));
            QVERIFY2(checksum(home.path()) == homeBefore, qPrintable(context));
            QVERIFY2(checksum(outer.path()) == outsideBefore, qPrintable(context));
        }
    }
    QVERIFY(!QFileInfo::exists(outer.path() + u"/bin/xcrun.calls"_s));
}

void CleanerTest::refusesForbiddenWorktrees_data()
{
    QTest::addColumn<QString>("path");   // "~" the home, "@" outside it
    QTest::addColumn<QString>("repo");
    QTest::addColumn<QString>("reason");

    // "@/plain" is an ordinary folder that git does not list as a worktree of the repository.
    QTest::newRow("outside, not listed by git") << u"@/plain"_s << u"~/repo"_s
                                                << u"git tak senaraikan laluan ini sebagai worktree repo ini, tiada apa disentuh"_s;
    QTest::newRow("the repository itself") << u"~/repo"_s << u"~/repo"_s
                                           << u"ini folder repo sendiri, bukan worktree, tiada apa disentuh"_s;
    // The worktree path is listed by nothing, and the named repository, "@/plain", lies outside
    // the home, so the refusal is about the repository.
    QTest::newRow("repository outside the home") << u"@/wt-out"_s << u"@/plain"_s
                                                 << u"repo worktree ini bukan laluan penuh di dalam folder home, tiada apa disentuh"_s;
    // The ".." is refused as a path before git is asked anything.
    QTest::newRow("through ..") << u"~/wt/../wt"_s << u"~/repo"_s << s_notPlain;
    // A worktree outside the home is removed when git lists it for a repository inside the home.
    QTest::newRow("outside, listed: removed") << u"@/wt-out"_s << u"~/repo"_s << QString();
    QTest::newRow("inside: removed") << u"~/wt"_s << u"~/repo"_s << QString();
}

void CleanerTest::refusesForbiddenWorktrees()
{
    QFETCH(QString, path);
    QFETCH(QString, repo);
    QFETCH(QString, reason);
    TempHome home;
    QTemporaryDir outside;
    const QStringList id{u"-c"_s, u"user.name=t"_s, u"-c"_s, u"user.email=t@t"_s};
    QCOMPARE(runTool(u"git"_s, {u"init"_s, u"-q"_s, home(u"repo"_s)}), 0);
    QCOMPARE(runTool(u"git"_s, id + QStringList{u"-C"_s, home(u"repo"_s), u"commit"_s, u"-q"_s, u"--allow-empty"_s, u"-m"_s, u"i"_s}), 0);
    // Two worktrees of one repository: "wt" inside the home and "wt-out" in the outside folder.
    QCOMPARE(runTool(u"git"_s, {u"-C"_s, home(u"repo"_s), u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"a"_s, home(u"wt"_s)}), 0);
    QCOMPARE(runTool(u"git"_s, {u"-C"_s, home(u"repo"_s), u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"b"_s,
                                outside.path() + u"/wt-out"_s}), 0);
    // Gives "@/plain" contents whose fingerprint must not change.
    QVERIFY(QDir().mkpath(outside.path() + u"/plain/sub"_s));

    // "~" maps to the home and any other prefix to the outside folder.
    auto resolve = [&](const QString &p) -> QString {
        return p.startsWith(u'~') ? home.path() + p.mid(1) : outside.path() + p.mid(1);
    };
    const QByteArray homeBefore = checksum(home.path()), outsideBefore = checksum(outside.path());
    const std::optional<QString> result =
        Cleaner::perform(item(u"wt"_s, resolve(path), CleanAction::worktree(resolve(repo))), false);
    // A row with no reason expects the worktree gone and ends here.
    if (reason.isEmpty()) {
        QCOMPARE(result, std::nullopt);
        QVERIFY(!QFileInfo::exists(resolve(path)));
        return;
    }
    QCOMPARE(result.value_or(QString()), u"wt: "_s + reason);
    // Refused rows leave both trees exactly as they were.
    QVERIFY(checksum(home.path()) == homeBefore);
    QVERIFY(checksum(outside.path()) == outsideBefore);
}

// What a removal acts on is looked at again when it runs, whatever the scan saw: git's listing and
// locks, the commits only a detached HEAD holds, and the paths the user marked never to touch.
void CleanerTest::checkedAgainWhenRemoved_data()
{
    QTest::addColumn<QString>("state");      // of "wt", a worktree of "repo"; or a plain folder ("plain...")
    QTest::addColumn<QString>("excluded");   // marked never to be touched, relative to home
    QTest::addColumn<QString>("reason");     // empty: removed
    const QString untouched = u", tiada apa disentuh"_s;
    QTest::newRow("merged clean worktree") << u"branch"_s << QString() << QString();
    QTest::newRow("detached at a commit its branch holds") << u"detached"_s << QString() << QString();
    // A commit made in the worktree after it was added, held only by its detached HEAD. The check
    // at removal counts it although the earlier listing saw none.
    QTest::newRow("detached, committed to since it was listed")
        << u"detached+commit"_s << QString()
        << u"1 commit pada HEAD terlepas tiada pada mana-mana branch atau remote"_s + untouched;
    QTest::newRow("locked by git") << u"locked"_s << QString() << u"dikunci oleh git (on the backup disk)"_s + untouched;
    // No worktree is added: "wt" only becomes a folder with a file in it, which git does not list.
    QTest::newRow("no longer listed by git") << u"unlisted"_s << QString()
                                             << u"git tak senaraikan laluan ini sebagai worktree repo ini"_s + untouched;
    // A user who keeps untracked files out of `git status` must not lose them with the folder:
    // git's own check before the removal reads that setting too.
    QTest::newRow("untracked files the configuration hides")
        << u"branch+hidden-untracked"_s << QString() << u"ada fail berubah atau belum commit, git tak buang"_s + untouched;
    // The same clean worktree as the first row, refused only because the user excluded it.
    QTest::newRow("excluded worktree") << u"branch"_s << u"wt"_s << u"ditanda jangan sentuh"_s + untouched;
    QTest::newRow("plain folder") << u"plain"_s << QString() << QString();
    QTest::newRow("excluded folder") << u"plain"_s << u"plain"_s << u"ditanda jangan sentuh"_s + untouched;
    // The item "plain/keep" lies inside the excluded "plain".
    QTest::newRow("inside an excluded folder") << u"plain/keep"_s << u"plain"_s << u"ditanda jangan sentuh"_s + untouched;
    // The excluded path is deep inside the item, so removing the item would take it too.
    QTest::newRow("folder holding an excluded path") << u"plain"_s << u"plain/keep/x"_s << u"ditanda jangan sentuh"_s + untouched;
    // Another worktree's lock reason, written in Latin-1, garbles git's whole listing: this one is
    // still found listed.
    QTest::newRow("beside a lock reason in Latin-1") << u"branch+latin-1 lock beside"_s << QString() << QString();
}

void CleanerTest::checkedAgainWhenRemoved()
{
    QFETCH(QString, state);
    QFETCH(QString, excluded);
    QFETCH(QString, reason);
    // plain/keep/x gives the plain-folder rows something to remove or keep.
    TempHome home({u"plain/keep/x"_s});
    GitFixture git(home);
    git.init(u"repo"_s);
    git.commit(u"repo"_s, u"a.txt"_s);
    const QString wt = home(u"wt"_s);
    // Branch states and the locked one get a worktree on "topic"; the lock is added further down.
    if (state.startsWith(u"branch"_s) || state == u"locked"_s)
        git(u"repo"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"topic"_s, wt});
    // With untracked files hidden from status, notes.txt is never committed; the check before
    // removal must still find it.
    if (state == u"branch+hidden-untracked"_s) {
        git(u"repo"_s, {u"config"_s, u"status.showUntrackedFiles"_s, u"no"_s});
        home.write(u"wt/notes.txt"_s, "not yet added");
    }
    // Both detached rows start with a worktree at the repository's commit, with no branch of its
    // own.
    if (state.startsWith(u"detached"_s))
        git(u"repo"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"--detach"_s, wt});
    if (state == u"locked"_s)
        git(u"repo"_s, {u"worktree"_s, u"lock"_s, u"--reason"_s, u"on the backup disk"_s, wt});
    // A second worktree "held" whose lock file gets raw bytes written straight into git's folder
    // for it, beside the worktree being removed.
    if (state == u"branch+latin-1 lock beside"_s) {
        git(u"repo"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"held"_s, home(u"held"_s)});
        home.write(u"repo/.git/worktrees/held/locked"_s, "\xe9t\xe9");
    }
    // A commit made after the scan listed the worktree as clean and at a commit main holds.
    const QString own = state == u"detached+commit"_s ? git.commit(u"wt"_s, u"b.txt"_s, 1700000100) : QString();
    if (state == u"unlisted"_s)
        home.write(u"wt/a.txt"_s, "a");
    // All fixture git commands must have succeeded before the Cleaner runs.
    QVERIFY(git.ok());
    if (!excluded.isEmpty())
        Exclusions::add(home(excluded));

    // Plain rows use their state as the path, for example "plain/keep", and a Delete; worktree
    // rows pass the repository and whether HEAD is detached.
    const bool isWorktree = !state.startsWith(u"plain"_s);
    const QString path = isWorktree ? wt : home(state);
    const CleanItem target = item(u"wt"_s, path, isWorktree ? CleanAction::worktree(home(u"repo"_s), state.startsWith(u"detached"_s))
                                                            : CleanAction::del());
    AppSupport::dir();   // the program's own folder, where a removal that ran drops size-cache entries
    // Taken after the program's folder was made, so a refused row can require the home to be byte
    // for byte unchanged.
    const QByteArray before = checksum(home.path());
    const Cleaner::Outcome outcome = Cleaner::attempt(target, false);
    if (reason.isEmpty()) {
        QCOMPARE(outcome.kind, Cleaner::Outcome::Done);
        QVERIFY(!present(path));
        return;
    }
    QCOMPARE(outcome.kind, Cleaner::Outcome::Failed);
    // A reason may name the worktree as "{wt}", filled with its full path.
    QCOMPARE(outcome.message, u"wt: "_s + QString(reason).replace(u"{wt}"_s, wt));
    QVERIFY(checksum(home.path()) == before);
    // The commit only HEAD holds is still HEAD of the worktree left in place.
    if (!own.isEmpty())
        QCOMPARE(git(u"wt"_s, {u"rev-parse"_s, u"HEAD"_s}), own);   // still there, still reachable
}

// git checks a worktree with a status of its own before removing it: a repository's configuration
// (an unpacked archive's) still runs nothing of its choosing there.
void CleanerTest::removalRunsNoCommandOfTheRepository()
{
    TempHome home;
    GitFixture git(home);
    const QString marks = home(u"marks"_s);
    QVERIFY(QDir().mkpath(marks));
    // Each trap command touches its own mark and then copies input to output, so a filter it
    // replaces still hands back the content. Any run of it leaves a file in "marks".
    auto command = [&](const QString &name) {
        return fakeTool(home(u"bin"_s), u"/trap/"_s + name, "touch '" + (marks + u'/' + name).toUtf8() + "'\ncat\n");
    };
    git.init(u"repo"_s);
    // Every .txt file goes through the "scrub" filter, whose clean command is set further down.
    home.write(u"repo/.gitattributes"_s, "*.txt filter=scrub\n");
    git.commit(u"repo"_s, u".gitattributes"_s);
    git.commit(u"repo"_s, u"a.txt"_s);
    git(u"repo"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"topic"_s, home(u"wt"_s)});
    // A monitor hook git would start for status.
    git(u"repo"_s, {u"config"_s, u"core.fsmonitor"_s, command(u"fsmonitor"_s)});
    // The filter comes in through a file the configuration includes.
    git(u"repo"_s, {u"config"_s, u"include.path"_s, u"more.config"_s});
    // The filter's command is set in a file reached only through include.path, so reading the
    // configuration fully reaches it.
    git(u"repo"_s, {u"config"_s, u"--file"_s, home(u"repo/.git/more.config"_s), u"filter.scrub.clean"_s, command(u"clean-filter"_s)});
    QVERIFY(git.ok());
    // The older time makes a.txt look changed, so a status that honoured the configuration would
    // run the clean filter to compare its content.
    home.touch(u"wt/a.txt"_s, QDateTime::currentDateTimeUtc().addDays(-1));   // changed, as far as its time tells

    const Cleaner::Outcome outcome = Cleaner::attempt(item(u"wt"_s, home(u"wt"_s), CleanAction::worktree(home(u"repo"_s))), false);
    // No trap ran, and the clean worktree is still removed.
    QCOMPARE(QDir(marks).entryList(QDir::Files), QStringList());
    QCOMPARE(outcome.kind, Cleaner::Outcome::Done);
}

// Two removals of one worktree started at the same moment from two threads (the worktree page's
// and a clean-up's): exactly one removes it, the other finds it gone, every time.
void CleanerTest::oneRemovalOfAWorktreeAtATime()
{
    TempHome home;
    GitFixture git(home);
    git.init(u"repo"_s);
    git.commit(u"repo"_s, u"a.txt"_s);
    // Twenty fresh worktrees make a lucky ordering of the two threads unlikely to hide a race.
    for (int round = 0; round < 20; ++round) {
        const QString name = u"wt"_s + QString::number(round);
        git(u"repo"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, name, home(name)});
        QVERIFY(git.ok());
        const CleanItem target = item(name, home(name), CleanAction::worktree(home(u"repo"_s)));
        // Both threads wait at the latch and call attempt as close to the same moment as the
        // scheduler allows.
        std::latch start(2);
        Cleaner::Outcome first, second;
        std::thread a([&] { start.arrive_and_wait(); first = Cleaner::attempt(target, false); });
        std::thread b([&] { start.arrive_and_wait(); second = Cleaner::attempt(target, false); });
        a.join();
        b.join();
        QList<Cleaner::Outcome::Kind> kinds{first.kind, second.kind};
        // Sorted, so which thread won does not matter; the expected list is written in the sorted
        // order of the two kinds.
        std::sort(kinds.begin(), kinds.end());
        QCOMPARE(kinds, (QList<Cleaner::Outcome::Kind>{Cleaner::Outcome::Done, Cleaner::Outcome::Gone}));
        // The thread that lost reports the worktree already gone, not a failure.
        QCOMPARE((first.kind == Cleaner::Outcome::Gone ? first : second).message, name + u": sudah tiada"_s);
        QVERIFY(!present(home(name)));
        // The branch of the removed worktree remains.
        QCOMPARE(git(u"repo"_s, {u"rev-parse"_s, u"--verify"_s, u"-q"_s, name}).isEmpty(), false);   // the branch stays
    }
}

void CleanerTest::refusedWhereGitCannotTell_data()
{
    QTest::addColumn<QString>("how");      // see UnsureWorktree::plant
    QTest::addColumn<QString>("reason");   // empty: removed
    const QString untouched = u", tiada apa disentuh"_s;
    // The count of marked files goes in front, for example "3" for the row where core.ignoreStat
    // hides three edits.
    const QString marked = u" fail ditanda assume-unchanged atau skip-worktree, git tak periksa perubahannya; "
                           u"buang tanda itu dengan git update-index"_s + untouched;
    QTest::newRow("history git cannot walk")
        << u"unwalkable"_s << u"git tak dapat menjawab sama ada commit akan hilang"_s + untouched;
    QTest::newRow("GIT_DIR in our environment")
        << u"git-dir"_s << u"1 commit pada HEAD terlepas tiada pada mana-mana branch atau remote"_s + untouched;
    QTest::newRow("GIT_WORK_TREE in our environment") << u"work-tree"_s << u"ada fail berubah atau belum commit, git tak buang"_s + untouched;
    QTest::newRow("edits hidden by core.ignoreStat") << u"ignore-stat"_s << u"3"_s + marked;
    QTest::newRow("edit hidden by assume-unchanged") << u"assume-unchanged"_s << u"1"_s + marked;
    QTest::newRow("edit hidden by skip-worktree") << u"skip-worktree"_s << u"1"_s + marked;
    // A sparse checkout hides nothing git cares about, so the worktree is removed.
    QTest::newRow("sparse checkout") << u"sparse"_s << QString();
    QTest::newRow("file in a submodule's folder not checked out")
        << u"submodule-folder"_s << u"1 fail dalam folder submodule yang belum di-checkout, git tak nampak"_s + untouched;
    QTest::newRow("submodule with an edit")
        << u"submodule-edited"_s << u"worktree ini ada submodule, git tak buang worktree yang ada submodule"_s + untouched;
    QTest::newRow("case-only twin under core.ignoreCase") << u"ignore-case"_s << u"ada fail berubah atau belum commit, git tak buang"_s + untouched;
    QTest::newRow("commit only its own ref holds")
        << u"own-ref"_s << u"1 commit hanya pada ref worktree ini sendiri, tiada pada mana-mana branch atau remote"_s + untouched;
    QTest::newRow("folder is a link") << u"link"_s << u"folder worktree ini pautan ke tempat lain, Tidra tak ikut pautan"_s + untouched;
}

// The re-check at removal reads git as carefully as the scan: a count git cannot give, our own
// environment, files git is told not to look at.
void CleanerTest::refusedWhereGitCannotTell()
{
    QFETCH(QString, how);
    QFETCH(QString, reason);
    TempHome home;
    GitFixture git(home);
    QVERIFY(UnsureWorktree::plant(home, git, how));
    // HEAD is recorded so a refused row can show it is unchanged.
    const QString head = git(u"wt"_s, {u"rev-parse"_s, u"HEAD"_s});
    AppSupport::dir();
    const QByteArray before = checksum(home.path());
    Cleaner::Outcome outcome;
    {
        // The steering object exists only for the attempt; the block ends before any check runs.
        const std::unique_ptr<UnsureWorktree::Env> env = UnsureWorktree::steer(home, how);
        // Only the GIT_DIR row marks the worktree as detached.
        outcome = Cleaner::attempt(item(u"wt"_s, home(u"wt"_s), CleanAction::worktree(home(u"repo"_s), how == u"git-dir"_s)), false);
    }
    if (reason.isEmpty()) {
        QCOMPARE(outcome.kind, Cleaner::Outcome::Done);
        QVERIFY(!present(home(u"wt"_s)));
        return;
    }
    QCOMPARE(outcome.kind, Cleaner::Outcome::Failed);
    QCOMPARE(outcome.message, u"wt: "_s + QString(reason).replace(u"{wt}"_s, home(u"wt"_s)));
    QVERIFY(checksum(home.path()) == before);
    // A refusal leaves the worktree at the same commit.
    QCOMPARE(git(u"wt"_s, {u"rev-parse"_s, u"HEAD"_s}), head);
}

namespace {
/// "precious" files outside the home, to be mounted into it: a folder "data" and a file
/// "settings.ini".
void fillOutside(const QString &outside)
{
    // Each file holds the 8 bytes "precious"; the fingerprint of this folder must never change.
    QVERIFY(QDir().mkpath(outside + u"/data/deep"_s));
    for (const QString &name : {u"data/deep/set.csv"_s, u"data/readme"_s, u"settings.ini"_s}) {
        QFile f(outside + u'/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("precious") == 8);
    }
}

// The mount point is given resolved, so a mount reached through "lnk" is named by its path under
// "real".
QString mountMessage(const QString &name, const QString &point)
{
    return name + u": sistem fail lain dipasang di "_s + QFileInfo(point).canonicalFilePath() + u", tiada apa disentuh"_s;
}
}

void CleanerTest::refusesWhatHoldsAMount_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");          // the item's, relative to home
    QTest::addColumn<QStringList>("list");      // TrashList paths, relative to home
    QTest::addColumn<bool>("toTrash");
    QTest::addColumn<QString>("mountAt");       // relative to home; a folder ends with "/", else a file
    QTest::addColumn<bool>("refused");          // else removed: the item's path is gone

    // A folder with a file and an empty folder that becomes the mount point.
    const QStringList box{u"Downloads/box/a"_s, u"Downloads/box/mnt/"_s};
    const int del = CleanAction::Delete;
    QTest::newRow("delete a folder holding a mount")
        << box << del << u"Downloads/box"_s << QStringList{} << false << u"Downloads/box/mnt/"_s << true;
    QTest::newRow("delete it to the Trash")
        << box << del << u"Downloads/box"_s << QStringList{} << true << u"Downloads/box/mnt/"_s << true;
    // The item is the mount point itself.
    QTest::newRow("delete a folder that is a mount point")
        << box << del << u"Downloads/box/mnt"_s << QStringList{} << false << u"Downloads/box/mnt/"_s << true;
    QTest::newRow("a mount point named with a blank")
        << QStringList{u"Downloads/box/my data/"_s} << del << u"Downloads/box"_s << QStringList{} << false
        << u"Downloads/box/my data/"_s << true;
    // A single file is mounted over the ini that a .avd removal would also take.
    QTest::newRow("the emulator's settings file is mounted")
        << QStringList{u"a/Pixel.avd/config.ini"_s, u"a/Pixel.ini"_s} << del << u"a/Pixel.avd"_s << QStringList{}
        << false << u"a/Pixel.ini"_s << true;
    // The item is reached through a link, while the mount is named by its real path.
    QTest::newRow("reached through a linked folder")
        << QStringList{u"real/box/mnt/"_s, u"lnk -> real"_s} << del << u"lnk/box"_s << QStringList{} << false
        << u"real/box/mnt/"_s << true;
    QTest::newRow("empty a folder holding a mount deep inside")
        << QStringList{u"Library/Logs/a.log"_s, u"Library/Logs/app/data/"_s} << int(CleanAction::DeleteContents)
        << u"Library/Logs"_s << QStringList{} << false << u"Library/Logs/app/data/"_s << true;
    QTest::newRow("empty it to the Trash")
        << QStringList{u"Library/Logs/a.log"_s, u"Library/Logs/app/data/"_s} << int(CleanAction::DeleteContents)
        << u"Library/Logs"_s << QStringList{} << true << u"Library/Logs/app/data/"_s << true;
    QTest::newRow("move to the Trash") << box << int(CleanAction::Trash) << u"Downloads/box"_s << QStringList{}
                                       << false << u"Downloads/box/mnt/"_s << true;
    QTest::newRow("a list of which one holds a mount")
        << QStringList{u"Downloads/a.zip"_s, u"Downloads/box/mnt/"_s} << int(CleanAction::TrashList) << u"Downloads"_s
        << QStringList{u"Downloads/a.zip"_s, u"Downloads/box"_s} << false << u"Downloads/box/mnt/"_s << true;
    // An entry in the user's Trash holds the mount, so emptying the whole Trash is refused.
    QTest::newRow("the user's Trash holding an entry with a mount")
        << QStringList{u".local/share/Trash/files/old"_s, u".local/share/Trash/info/old.trashinfo"_s,
                       u".local/share/Trash/files/box/mnt/"_s, u".local/share/Trash/info/box.trashinfo"_s}
        << int(CleanAction::DeleteContents) << u".local/share/Trash"_s << QStringList{} << true
        << u".local/share/Trash/files/box/mnt/"_s << true;
    // A record whose file is gone goes too, and this one is a mount point.
    QTest::newRow("the Trash named by its files folder, a mount among its records")
        << QStringList{u".local/share/Trash/files/old"_s, u".local/share/Trash/info/old.trashinfo"_s,
                       u".local/share/Trash/info/gone.trashinfo/"_s}
        << int(CleanAction::DeleteContents) << u".local/share/Trash/files"_s << QStringList{} << false
        << u".local/share/Trash/info/gone.trashinfo/"_s << true;

    // The mount is under another folder, so the item goes and the mount is untouched.
    QTest::newRow("a folder beside a mount is deleted")
        << QStringList{u"Downloads/box/a"_s, u"Downloads/other/mnt/"_s} << del << u"Downloads/box"_s << QStringList{}
        << false << u"Downloads/other/mnt/"_s << false;
    // Removing the link itself never enters the folder it points to, so the mount under that
    // folder does not matter.
    QTest::newRow("a link to a folder holding a mount is removed itself")
        << QStringList{u"real/box/mnt/"_s, u"l -> real/box"_s} << del << u"l"_s << QStringList{} << false
        << u"real/box/mnt/"_s << false;
}

// A folder mounted inside an item (a bind mount, a network or disk-image mount) is never emptied
// with it: the item is refused whole before anything is touched, and the line names the mount.
void CleanerTest::refusesWhatHoldsAMount()
{
    QFETCH(QStringList, tree);
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(QStringList, list);
    QFETCH(bool, toTrash);
    QFETCH(QString, mountAt);
    QFETCH(bool, refused);

    QTemporaryDir outer;
    fillOutside(outer.path());
    TempHome home(tree);
    // A trailing slash marks a folder mount. It is cut off, so the path names the point itself.
    const bool folder = mountAt.endsWith(u'/');
    if (folder)
        mountAt.chop(1);
    // A folder point receives the outside "data" folder and a file point the outside settings.ini.
    const TestMount mount(home(mountAt), outer.path() + (folder ? u"/data"_s : u"/settings.ini"_s));
    // Without the rights to mount, the row is skipped rather than failed.
    if (mount.unavailable())
        QSKIP(qPrintable(*mount.unavailable()));
    const QByteArray outsideBefore = checksum(outer.path()), homeBefore = checksum(home.path());

    CleanAction action;
    action.kind = CleanAction::Kind(kind);
    for (const QString &p : list)
        action.paths.append(home(p));
    // Counts the shared refusal signal, which must fire once, carrying the item's path.
    QSignalSpy refusals(&RemovalNotice::shared(), &RemovalNotice::refused);
    const Cleaner::Outcome outcome = Cleaner::attempt(item(u"Item"_s, home(path), action), toTrash);

    // In every row the mounted files outside stay exactly as they were.
    QVERIFY(checksum(outer.path()) == outsideBefore);
    if (!refused) {
        QCOMPARE(outcome.message, QString());
        QCOMPARE(outcome.kind, Cleaner::Outcome::Done);
        QVERIFY(!present(home(path)));
        // The mounted data is still visible through the mount point after the item next to it
        // went.
        QVERIFY(QFileInfo::exists(home(mountAt) + u"/deep/set.csv"_s));
        return;
    }
    QCOMPARE(outcome.kind, Cleaner::Outcome::Failed);
    QCOMPARE(outcome.message, mountMessage(u"Item"_s, home(mountAt)));
    QVERIFY(checksum(home.path()) == homeBefore);
    QCOMPARE(refusals.size(), 1);
    QCOMPARE(refusals.first().first().toString(), home(path));
}

// Not knowing what is mounted is no answer that nothing is: a removal is refused, untouched.
void CleanerTest::refusedWhenMountsCannotBeRead()
{
    TempHome home({u"box/a"_s});
    {
        // An empty tmpfs over /proc hides the mount table for this block only.
        const TestMount noProc(u"/proc"_s, QString(), "tmpfs");   // the table lives there
        if (noProc.unavailable())
            QSKIP(qPrintable(*noProc.unavailable()));
        MountTable::forget();   // the table kept open since an earlier read would still answer
        const Cleaner::Outcome outcome = Cleaner::attempt(item(u"Item"_s, home(u"box"_s), CleanAction::del()), false);
        QCOMPARE(outcome.kind, Cleaner::Outcome::Failed);
        QCOMPARE(outcome.message, u"Item: jadual sistem fail yang dipasang tak dapat dibaca, tiada apa disentuh"_s);
    }
    // Checked after the block has taken the tmpfs away from /proc.
    QVERIFY(QFileInfo::exists(home(u"box/a"_s)));
}

// The table is kept between removals and read again when the system says it changed: a mount
// made after one removal is seen by the next, and one taken away no longer refuses anything.
void CleanerTest::mountsMadeAfterTheTableWasRead()
{
    TempHome home({u"a/x"_s, u"b/y"_s, u"c/z"_s});
    // A first removal reads the table and keeps it.
    QCOMPARE(Cleaner::attempt(item(u"a"_s, home(u"a"_s), CleanAction::del()), false).kind, Cleaner::Outcome::Done);
    QTemporaryDir outer;
    fillOutside(outer.path());
    {
        // The mount is made after that read, so only reading the table again can see it.
        const TestMount mount(home(u"b"_s), outer.path());
        if (mount.unavailable())
            QSKIP(qPrintable(*mount.unavailable()));
        const Cleaner::Outcome outcome = Cleaner::attempt(item(u"b"_s, home(u"b"_s), CleanAction::del()), false);
        QCOMPARE(outcome.kind, Cleaner::Outcome::Failed);
        QCOMPARE(outcome.message, mountMessage(u"b"_s, home(u"b"_s)));
    }
    // Once the mount is gone, its files outside are whole.
    QVERIFY(QFileInfo::exists(outer.filePath(u"data/deep/set.csv"_s)));
    // With the mount gone, the same item is no longer refused.
    QCOMPARE(Cleaner::attempt(item(u"b"_s, home(u"b"_s), CleanAction::del()), false).kind, Cleaner::Outcome::Done);
    QVERIFY(!present(home(u"b"_s)));
}

void CleanerTest::refusesAWorktreeHoldingAMount_data()
{
    QTest::addColumn<bool>("mounted");
    QTest::newRow("a mount inside its ignored folder: refused") << true;
    QTest::newRow("without a mount: removed") << false;
}

// git removes a clean worktree with its ignored files, and a file system mounted among them
// would be emptied too: refused before git runs, so the worktree stays listed.
void CleanerTest::refusesAWorktreeHoldingAMount()
{
    QFETCH(bool, mounted);
    QTemporaryDir outer;
    fillOutside(outer.path());
    TempHome home;
    GitFixture git(home);
    git.init(u"repo"_s);
    // The worktree's data folder is ignored, so git would remove it as part of a clean worktree.
    home.write(u"repo/.gitignore"_s, "data/\n");
    git.commit(u"repo"_s, u".gitignore"_s);
    git(u"repo"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"topic"_s, home(u"wt"_s)});
    // An ignored file and an ignored empty folder that becomes the mount point.
    home.make({u"wt/data/local.csv"_s, u"wt/data/sets/"_s});
    QVERIFY(git.ok());
    std::optional<TestMount> mount;
    if (mounted) {
        // Held in an optional, so the mount lasts to the end of the test and only in the mounted
        // row.
        mount.emplace(home(u"wt/data/sets"_s), outer.path() + u"/data"_s);
        if (mount->unavailable())
            QSKIP(qPrintable(*mount->unavailable()));
    }
    const QByteArray outsideBefore = checksum(outer.path());
    // The program's folder is made before the fingerprint, as in the other refusal tests.
    AppSupport::dir();
    const QByteArray homeBefore = checksum(home.path());

    const Cleaner::Outcome outcome = Cleaner::attempt(item(u"wt"_s, home(u"wt"_s), CleanAction::worktree(home(u"repo"_s))), false);
    QVERIFY(checksum(outer.path()) == outsideBefore);
    if (!mounted) {
        QCOMPARE(outcome.kind, Cleaner::Outcome::Done);
        QVERIFY(!present(home(u"wt"_s)));
        return;
    }
    QCOMPARE(outcome.kind, Cleaner::Outcome::Failed);
    QCOMPARE(outcome.message, mountMessage(u"wt"_s, home(u"wt/data/sets"_s)));
    QVERIFY(checksum(home.path()) == homeBefore);
    // git still lists the worktree, proving git was never asked to remove it.
    QCOMPARE(Git::linkedWorktrees(home(u"repo"_s)), QStringList{home(u"wt"_s)});
}

void CleanerTest::leavesAMountMadeWhileRemoving_data()
{
    // A tmpfs has a device of its own; a bind mount of the outside folder shares the device, so a
    // device comparison alone would not find it.
    QTest::addColumn<bool>("bind");   // else a file system of its own, on a device of its own
    QTest::newRow("a new file system") << false;
    QTest::newRow("a bind mount, on the same device") << true;
}

// A mount made after the item was checked, while its folder is being removed: the walk does not
// enter it, leaves it whole and says so.
void CleanerTest::leavesAMountMadeWhileRemoving()
{
    QFETCH(bool, bind);
    QTemporaryDir outer;
    fillOutside(outer.path());
    TempHome home({u"box/a"_s, u"box/sub/b"_s});
    std::unique_ptr<TestMount> mount;
    const QString sub = home(u"box/sub"_s);
    // The hook fires when the removal reaches "box" and mounts on box/sub once, after the item
    // passed its check.
    Removal::setFailHook([&](const QString &p) -> std::optional<QString> {
        if (p == home(u"box"_s) && !mount) {
            // A bind mount shows the outside data; otherwise a fresh tmpfs is mounted.
            mount = std::make_unique<TestMount>(sub, bind ? outer.path() + u"/data"_s : QString(), "tmpfs");
            if (!mount->unavailable() && !bind)
                QFile(sub + u"/kept"_s).open(QIODevice::WriteOnly);
        }
        return std::nullopt;
    });
    const Cleaner::Outcome outcome = Cleaner::attempt(item(u"Item"_s, home(u"box"_s), CleanAction::del()), false);
    // Cleared at once, so nothing later can mount again.
    Removal::setFailHook({});
    QVERIFY(mount);
    if (mount->unavailable())
        QSKIP(qPrintable(*mount->unavailable()));

    QCOMPARE(outcome.kind, Cleaner::Outcome::Failed);
    // The wording differs from a refusal: the mount is reported as left where it is, after the
    // rest was removed.
    QCOMPARE(outcome.message, u"Item: sistem fail lain dipasang di "_s + sub + u", dibiarkan"_s);
    // The rest of the folder went even though the mount stayed.
    QVERIFY(!present(home(u"box/a"_s)));
    QVERIFY(QFileInfo::exists(sub + (bind ? u"/deep/set.csv"_s : u"/kept"_s)));
    if (bind)
        QVERIFY(QFileInfo::exists(outer.path() + u"/data/deep/set.csv"_s));
}

namespace {
/// The user's Trash relative to `home`.
QString trashIn(const TempHome &home) { return Removal::userTrash().mid(home.path().size() + 1); }

/// The freedesktop Trash of `home` filled by hand, each entry of `entries` ("name" a file of 64
/// KiB, "name/" a folder holding such a file "name/x") with its record.
void fillTrash(const TempHome &home, const QStringList &entries)
{
    const QString trash = trashIn(home);
    for (QString entry : entries) {
        const bool folder = entry.endsWith(u'/');
        if (folder)
            entry.chop(1);
        // 65536 bytes per entry, which the freed-byte checks count on.
        home.allocate(trash + u"/files/"_s + entry + (folder ? u"/x"_s : QString()), 65536);
        // A minimal record; its bytes matter only where a test replaces it.
        home.write(trash + u"/info/"_s + entry + u".trashinfo"_s, "[Trash Info]\nPath=/x\n");
    }
}

QStringList entriesOf(const QString &folder)
{
    // Every entry including hidden ones, sorted for comparison with an expected list.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}
}

void CleanerTest::emptiesTrashEntriesChangedSinceListed_data()
{
    QTest::addColumn<bool>("freedesktop");   // else ~/.Trash, which keeps its entries in itself
    QTest::newRow("freedesktop Trash") << true;
    QTest::newRow("~/.Trash") << false;
}

// What is done to an entry after the Trash was listed (a mode changed, an indexer's extended
// attribute, a new file in a trashed folder) leaves it the same entry: it is emptied as listed.
void CleanerTest::emptiesTrashEntriesChangedSinceListed()
{
    QFETCH(bool, freedesktop);
    TempHome home;
    const QString trash = freedesktop ? Removal::userTrash() : home(u".Trash"_s);
    const QString files = freedesktop ? trash + u"/files"_s : trash;
    fillTrash(home, {u"moded"_s, u"marked"_s, u"grown/"_s});
    // ~/.Trash is made by renaming the filled files folder, so its entries are the same; ~/.Trash
    // keeps no records.
    if (!freedesktop)
        QVERIFY(QFile::rename(Removal::userTrash() + u"/files"_s, trash));
    // Three entries listed before any of the changes below.
    const Removal::TrashContents held = Removal::trashContents(trash);
    QCOMPARE(held.files.size(), 3);

    // A mode change, on the record too in the freedesktop case.
    QVERIFY(QFile::setPermissions(files + u"/moded"_s, QFileDevice::ReadOwner));
    if (freedesktop)
        QVERIFY(QFile::setPermissions(trash + u"/info/moded.trashinfo"_s, QFileDevice::ReadOwner));
#ifdef Q_OS_LINUX
    // An extended attribute set on the entry itself, never on a link's target.
    QCOMPARE(::lsetxattr(QFile::encodeName(files + u"/marked"_s).constData(), "user.indexed", "1", 1, 0), 0);
#endif
    // A new file inside a trashed folder after the listing.
    QFile grown(files + u"/grown/new"_s);
    QVERIFY(grown.open(QIODevice::WriteOnly) && grown.write("new") == 3);
    grown.close();

    const Cleaner::Outcome outcome = Cleaner::attempt(item(u"Trash"_s, trash, CleanAction::deleteContents()), true, &held);
    QCOMPARE(outcome.message, QString());
    QCOMPARE(outcome.kind, Cleaner::Outcome::Done);
    QCOMPARE(entriesOf(files), QStringList());
    if (freedesktop)
        QCOMPARE(entriesOf(trash + u"/info"_s), QStringList());
    // Three entries of 65536 bytes each give at least 196608 bytes freed.
    QVERIFY(outcome.freed && *outcome.freed >= 3 * 65536);
}

void CleanerTest::saysWhatItLeavesInTheTrash_data()
{
    QTest::addColumn<QString>("change");        // what happens after the listing
    QTest::addColumn<bool>("noBirthTimes");     // the Trash on a file system that keeps none
    QTest::addColumn<QStringList>("failing");   // file names whose removal fails
    QTest::addColumn<QStringList>("files");     // left in the Trash
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("lines");     // of the message

    // Two possible lines: one for an entry that cannot be shown to be the listed one, one for
    // entries that could not be deleted.
    const QString unsure = u"Trash: 1 item tak dapat dipastikan sama dengan yang disenaraikan, dibiarkan dalam Trash"_s;
    const QString failed = u"Trash: 1 item tak dapat dipadam"_s;
    QTest::newRow("a file's record replaced since") << u"replace record"_s << false << QStringList{}
                                                    << QStringList{u"a"_s} << QStringList{u"a.trashinfo"_s}
                                                    << QStringList{unsure};
    QTest::newRow("no birth times, changed since") << u"chmod"_s << true << QStringList{} << QStringList{u"a"_s}
                                                   << QStringList{u"a.trashinfo"_s} << QStringList{unsure};
    QTest::newRow("no birth times, untouched") << QString() << true << QStringList{} << QStringList{}
                                               << QStringList{} << QStringList{};
    QTest::newRow("a file that stays in part keeps its record")
        << QString() << false << QStringList{u"x"_s} << QStringList{u"a"_s} << QStringList{u"a.trashinfo"_s}
        << QStringList{failed};
    QTest::newRow("a record that cannot go is said")
        << QString() << false << QStringList{u"a.trashinfo"_s} << QStringList{} << QStringList{u"a.trashinfo"_s}
        << QStringList{failed};
    QTest::newRow("both, a line each") << u"replace record"_s << false << QStringList{u"x"_s}
                                       << QStringList{u"a"_s, u"c"_s} << QStringList{u"a.trashinfo"_s, u"c.trashinfo"_s}
                                       << QStringList{failed, unsure};
}

// Whatever listed is left is said, with the reason, and a trashed file never goes without its
// record or with another's; what did go is counted all the same.
void CleanerTest::saysWhatItLeavesInTheTrash()
{
    QFETCH(QString, change);
    QFETCH(bool, noBirthTimes);
    QFETCH(QStringList, failing);
    QFETCH(QStringList, files);
    QFETCH(QStringList, records);
    QFETCH(QStringList, lines);

    TempHome home;
    std::optional<TestMount> ramfs;
    if (noBirthTimes) {
        // ramfs over the folder holding the Trash keeps no birth times, so the Cleaner must judge
        // identity by other means.
        const QString data = QFileInfo(Removal::userTrash()).path();
        QVERIFY(QDir().mkpath(data));
        ramfs.emplace(data, QString(), "ramfs");
        if (ramfs->unavailable())
            QSKIP(qPrintable(*ramfs->unavailable()));
    }
    const QString trash = Removal::userTrash();
    // "a" is the one changed, or that fails in part ("a/x"); "b" always goes; "c" fails, in the last row.
    fillTrash(home, {u"a/"_s, u"b"_s});
    // Only the last row adds "c" and renames a/x to a/y. The "x" failure then hits c/x alone, so a
    // is left only because its record was replaced and c only because of the failure: one line
    // each.
    if (failing.contains(u"x"_s) && change == u"replace record"_s) {
        fillTrash(home, {u"c/"_s});
        QVERIFY(QFile::rename(trash + u"/files/a/x"_s, trash + u"/files/a/y"_s));
    }
    // The snapshot is taken before the change, so the change happens after the listing.
    const Removal::TrashContents held = Removal::trashContents(trash);
    QVERIFY(!held.listError);
    if (change == u"replace record"_s) {
        // A new record is renamed over the old one, so the name stays but the file behind it is
        // another.
        home.write(trash.mid(home.path().size() + 1) + u"/info/a.trashinfo.new"_s, "[Trash Info]\nPath=/other\n");
        QVERIFY(::rename(QFile::encodeName(trash + u"/info/a.trashinfo.new"_s).constData(),
                         QFile::encodeName(trash + u"/info/a.trashinfo"_s).constData()) == 0);
    } else if (change == u"chmod"_s) {
        // Change times move by the clock's coarse ticks: change it until its time shows it.
        const QByteArray a = QFile::encodeName(trash + u"/files/a"_s);
        struct stat before, after;
        QCOMPARE(::lstat(a.constData(), &before), 0);
        // At most 200 tries, 2 ms apart, alternating two modes until the change time moves.
        for (int i = 0; i < 200; ++i) {
            QVERIFY(::chmod(a.constData(), i % 2 ? 0500 : 0700) == 0);
            QCOMPARE(::lstat(a.constData(), &after), 0);
            if (after.st_ctim.tv_sec != before.st_ctim.tv_sec || after.st_ctim.tv_nsec != before.st_ctim.tv_nsec)
                break;
            QThread::msleep(2);
        }
        QVERIFY(after.st_ctim.tv_nsec != before.st_ctim.tv_nsec || after.st_ctim.tv_sec != before.st_ctim.tv_sec);
    }
    failNames(failing);

    const Cleaner::Outcome outcome = Cleaner::attempt(item(u"Trash"_s, trash, CleanAction::deleteContents()), true, &held);
    // One reason per line, the deletion failure before the unsure entry.
    QCOMPARE(outcome.message.split(u'\n', Qt::SkipEmptyParts), lines);
    QCOMPARE(outcome.kind, lines.isEmpty() ? Cleaner::Outcome::Done : Cleaner::Outcome::Failed);
    QCOMPARE(entriesOf(trash + u"/files"_s), files);
    QCOMPARE(entriesOf(trash + u"/info"_s), records);
    // "b" is unchanged and never fails, so it goes in every row.
    QVERIFY(!present(trash + u"/files/b"_s));
    if (!noBirthTimes)   // ramfs counts no blocks
        QVERIFY(outcome.freed && *outcome.freed >= 65536);
}

void CleanerTest::trashThatCannotBeRead_data()
{
    QTest::addColumn<QString>("broken");   // a folder of the Trash, made a link to a folder elsewhere
    QTest::newRow("its files folder") << u"files"_s;
    QTest::newRow("its info folder") << u"info"_s;
}

// A Trash that cannot be read is no empty Trash: the emptying fails with a line and touches
// nothing, also what it could read.
void CleanerTest::trashThatCannotBeRead()
{
    QFETCH(QString, broken);
    TempHome home;
    fillTrash(home, {u"a"_s});
    const QString trash = Removal::userTrash();
    // The Trash's folder is moved elsewhere and replaced by a link to it.
    QVERIFY(QFile::rename(trash + u'/' + broken, home(u"elsewhere"_s)));
    QVERIFY(QFile::link(home(u"elsewhere"_s), trash + u'/' + broken));
    AppSupport::dir();
    const QByteArray before = checksum(home.path());

    const Cleaner::Outcome outcome = Cleaner::attempt(item(u"Trash"_s, trash, CleanAction::deleteContents()), true);
    QCOMPARE(outcome.kind, Cleaner::Outcome::Failed);
    // The Trash is not emptied through the link; the message carries the system's text.
    QCOMPARE(outcome.message, u"Trash: Not a directory"_s);
    QVERIFY(checksum(home.path()) == before);
    // Listing the Trash reports the same error, which is why the emptying stopped before touching
    // anything.
    QCOMPARE(Removal::trashContents(trash).listError, u"Not a directory"_s);
}

void CleanerTest::gitsRefusalInTidrasWords_data()
{
    QTest::addColumn<QByteArray>("gitSays");
    QTest::addColumn<QString>("reason");
    const QString untouched = u", tiada apa disentuh"_s;
    QTest::newRow("submodules") << QByteArray("fatal: working trees containing submodules cannot be moved or removed")
                                << u"worktree ini ada submodule, git tak buang worktree yang ada submodule"_s + untouched;
    // A reason spread over two lines becomes one: "on the\nbackup disk" is reported as "on the
    // backup disk", and git's advice to force is left out.
    QTest::newRow("locked, with a reason")
        << QByteArray("fatal: cannot remove a locked working tree, lock reason: on the\nbackup disk\nuse 'remove -f -f' to override or unlock first")
        << u"dikunci oleh git (on the backup disk)"_s + untouched;
    // Without a reason the message has no parentheses.
    QTest::newRow("locked") << QByteArray("fatal: cannot remove a locked working tree;\nuse 'remove -f -f' to override or unlock first")
                            << u"dikunci oleh git"_s + untouched;
    // A refusal not recognised is passed on as git wrote it, without the untouched suffix.
    QTest::newRow("a refusal Tidra does not know")
        << QByteArray("fatal: validation failed, cannot remove working tree: '.git' is not a file")
        << u"fatal: validation failed, cannot remove working tree: '.git' is not a file"_s;
}

// git's refusals that the check before it does not meet (a lock or a submodule since that check),
// in Tidra's own words, without git's advice to force the removal; any other as git says it.
void CleanerTest::gitsRefusalInTidrasWords()
{
    QFETCH(QByteArray, gitSays);
    QFETCH(QString, reason);
    TempHome home;
    GitFixture git(home);
    git.init(u"repo"_s);
    git.commit(u"repo"_s, u"a.txt"_s);
    git(u"repo"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"topic"_s, home(u"wt"_s)});
    QVERIFY(git.ok());
    // The refusal is kept in a file with a newline at the end, as git would end it.
    home.write(u"refusal"_s, QByteArray(gitSays).append('\n'));
    // Any call with a "remove" argument prints the refusal to standard error and exits 128; every
    // other call goes to the real git, so the checks before the removal still pass.
    fakeTool(home(u"bin"_s), u"/usr/bin/git"_s,
             "for a in \"$@\"; do [ \"$a\" = remove ] && { cat '" + home(u"refusal"_s).toUtf8() + "' >&2; exit 128; }; done\n"
             "exec /usr/bin/git \"$@\"\n");
    const Cleaner::Outcome outcome = Cleaner::attempt(item(u"wt"_s, home(u"wt"_s), CleanAction::worktree(home(u"repo"_s))), false);
    QCOMPARE(outcome.kind, Cleaner::Outcome::Failed);
    QCOMPARE(outcome.message, u"wt: "_s + reason);
    // The worktree's committed file is still there after the refusal.
    QVERIFY(present(home(u"wt/a.txt"_s)));
}

// Runs the tests without a GUI application object.
TIDRA_TEST_GUILESS_MAIN(CleanerTest)
#include "cleanertest.moc"
