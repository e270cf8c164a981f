/*
 * Tests PathGuard, which decides whether a path or clean item may be removed. refusal returns the
 * reason text, or nothing when the path is allowed, and allowed keeps only the items that pass.
 * Path rows reach the scratch home through a link, so the home has two spellings, and add links
 * leading out of it. Worktree rows use git repositories with worktrees inside and outside the
 * home. Further tests require every catalogue scan's items to pass, allow a linked catalogue
 * folder only for what this run's scan found, and let a scratch folder open its contents but not
 * itself.
 */
#include "MeasureHooks.h"
#include "TempHome.h"
#include "TestMain.h"

#include "engine/Catalog.h"
#include "engine/Cleaner.h"
#include "engine/PathGuard.h"
#include "engine/Scanner.h"
#include "engine/SizeCache.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qint64 MiB = 1048576;

// The expected refusal texts, compared whole. The rows show which case gives each one.
// s_notAbsolute is for empty or relative paths. s_notPlain is for empty, ".", ".." or NUL-cut
// components. s_root is "/" and s_home is the home in either spelling. s_outside is anything
// beyond the home. The last three are only for worktree items.
const QString s_notAbsolute = u"laluan bukan laluan penuh (mesti bermula dengan /), tiada apa disentuh"_s;
const QString s_notPlain = u"laluan ada bahagian kosong, \".\" atau \"..\", tiada apa disentuh"_s;
const QString s_root = u"akar sistem fail tak boleh dibuang atau dikosongkan"_s;
const QString s_home = u"folder home sendiri tak boleh dibuang atau dikosongkan"_s;
const QString s_outside = u"laluan di luar folder home, tiada apa disentuh"_s;
const QString s_badRepo = u"repo worktree ini bukan laluan penuh di dalam folder home, tiada apa disentuh"_s;
const QString s_repoItself = u"ini folder repo sendiri, bukan worktree, tiada apa disentuh"_s;
const QString s_notListed = u"git tak senaraikan laluan ini sebagai worktree repo ini, tiada apa disentuh"_s;

void git(const QString &cwd, const QStringList &args)
{
    QString out;
    // The default branch is fixed so that new repositories do not depend on the user's git config.
    // A failing command fails the check with its arguments and output.
    const int status = runTool(u"/usr/bin/git"_s, QStringList{u"-c"_s, u"init.defaultBranch=main"_s} + args, cwd, &out);
    QVERIFY2(status == 0, qPrintable(args.join(u' ') + u": "_s + out));
}

/// A repository with one commit at `repo`.
void newRepo(const QString &repo)
{
    QVERIFY(QDir().mkpath(repo));
    git(repo, {u"init"_s, u"-q"_s});
    // The empty commit gives the repository a HEAD, which the later "worktree add -b" calls need
    // in order to branch from it.
    git(repo, {u"commit"_s, u"-q"_s, u"--allow-empty"_s, u"-m"_s, u"first"_s});
}

// Builds an item whose action removes a worktree of `repo`. Other fields keep their defaults.
CleanItem worktreeItem(const QString &path, const QString &repo)
{
    CleanItem item;
    item.name = u"wt"_s;
    item.path = path;
    item.action = CleanAction::worktree(repo);
    return item;
}

/// Sets HOME to a link to the scratch home, so the home has two spellings, as on a Mac where
/// git reports the resolved one. TempHome puts HOME back when it goes.
QString homeThroughLink(const TempHome &home, const QTemporaryDir &outer)
{
    // The link sits inside `outer`, so the folder "around" the link spelling is `outer`. An empty
    // return tells callers the link could not be made.
    const QString link = outer.path() + u"/h"_s;
    if (!QFile::link(home.path(), link))
        return {};
    qputenv("HOME", link.toUtf8());
    return link;
}
}

class PathGuardTest : public QObject
{
    Q_OBJECT
    // The repositories of the worktree rows, made once: the rows only read them.
    std::unique_ptr<TempHome> m_repos;
    std::unique_ptr<QTemporaryDir> m_outside;

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Clears the size cache before every test, so sizes put by one test, such as
    // everyScannedItemPasses, do not reach the next.
    void init() { SizeCache::reset(); }
    void paths_data();
    void paths();
    void worktrees_data();
    void worktrees();
    void everyScannedItemPasses();
    void foundThroughALinkedFolderStillCleans_data();
    void foundThroughALinkedFolderStillCleans();
    void scratchFolder();
};

void PathGuardTest::initTestCase()
{
    // Ignoring the system config and fixing author and committer lets commits succeed without any
    // user git setup.
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("GIT_AUTHOR_NAME", "Tidra Test");
    qputenv("GIT_AUTHOR_EMAIL", "test@example.invalid");
    qputenv("GIT_COMMITTER_NAME", "Tidra Test");
    qputenv("GIT_COMMITTER_EMAIL", "test@example.invalid");
}

void PathGuardTest::cleanupTestCase()
{
    m_outside.reset();
    m_repos.reset();
}

void PathGuardTest::paths_data()
{
    // "~" the home as spelled (a link), "=" the home resolved, "@" a folder beside the link.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");   // empty: allowed

    QTest::newRow("inside") << u"~/proj/node_modules"_s << QString();
    QTest::newRow("inside, resolved spelling") << u"=/proj/node_modules"_s << QString();
    // Spaces, a newline and names that start with dots, other than exactly "." and "..", still
    // count as plain components.
    QTest::newRow("odd but plain names") << u"~/- a\nb/.x/..y/.../ z"_s << QString();
    QTest::newRow("empty") << u""_s << s_notAbsolute;
    QTest::newRow("relative") << u"proj"_s << s_notAbsolute;
    // paths() strips the backslash, so "~/proj" reaches the guard literally, with no expansion,
    // and is not absolute.
    QTest::newRow("tilde is not expanded") << u"\\~/proj"_s << s_notAbsolute;
    QTest::newRow("root") << u"/"_s << s_root;
    // "//" is refused as not plain, not as root. Its empty component is reported before the root
    // case.
    QTest::newRow("double slash root") << u"//"_s << s_notPlain;
    QTest::newRow("home") << u"~"_s << s_home;
    QTest::newRow("home resolved") << u"="_s << s_home;
    QTest::newRow("home with a slash") << u"~/"_s << s_notPlain;
    QTest::newRow("parent of a project") << u"~/proj/node_modules/.."_s << s_notPlain;
    QTest::newRow("up and out") << u"~/../etc"_s << s_notPlain;
    QTest::newRow("dot") << u"~/proj/./src"_s << s_notPlain;
    QTest::newRow("empty component") << u"~/proj//src"_s << s_notPlain;
    QTest::newRow("trailing slash") << u"~/proj/"_s << s_notPlain;
    QTest::newRow("NUL cuts it short") << u"~/proj\u0000/x"_s << s_notPlain;
    QTest::newRow("outside") << u"/etc"_s << s_outside;
    QTest::newRow("around the home") << u"@"_s << s_outside;
    // "~x" shares the home's text as a prefix but is a different folder, so the match must be by
    // whole component.
    QTest::newRow("twin prefix of the home") << u"~x/proj"_s << s_outside;

    // Through linked folders: "outlink" leads to the folder beside the home's link, "rootlink"
    // to "/", "sub/inner" out from a real folder; "{home}" is the home resolved, "{around}" the
    // folder that holds it.
    QTest::newRow("a link out, itself") << u"~/outlink"_s << QString();
    // The link itself sits inside the home and may go. Anything reached through it lands in
    // `outer` and is refused.
    QTest::newRow("through a link out") << u"~/outlink/data"_s << s_outside;
    QTest::newRow("through a link out, resolved home") << u"=/outlink/data"_s << s_outside;
    QTest::newRow("through a link out, missing below it") << u"~/outlink/no/such/file"_s << s_outside;
    QTest::newRow("through a link in a real folder") << u"~/sub/inner/data"_s << s_outside;
    QTest::newRow("through a link to the root") << u"~/rootlink/etc/passwd"_s << s_outside;
    QTest::newRow("through a link to the root, a system folder") << u"~/rootlink/etc"_s << s_outside;
    // rootlink leads to "/", so appending the resolved home reaches the home itself. The home is
    // refused, while its "proj" is allowed again.
    QTest::newRow("through a link to the root, the home") << u"~/rootlink{home}"_s << s_home;
    QTest::newRow("through a link to the root, around the home") << u"~/rootlink{around}"_s << s_outside;
    QTest::newRow("through a link to the root, back inside") << u"~/rootlink{home}/proj"_s << QString();
    // "h" inside `outer` is the home's link spelling, so this path leads out and back into the
    // home.
    QTest::newRow("through a link out, back inside") << u"~/outlink/h/proj"_s << QString();
}

void PathGuardTest::paths()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    TempHome home;
    QTemporaryDir outer;
    const QString spelled = homeThroughLink(home, outer);
    QVERIFY(!spelled.isEmpty());
    const QString real = QFileInfo(home.path()).canonicalFilePath();
    // Links are made inside the real home folder, so they exist under both spellings.
    QVERIFY(QFile::link(outer.path(), home(u"outlink"_s)));
    QVERIFY(QFile::link(u"/"_s, home(u"rootlink"_s)));
    QVERIFY(QDir().mkpath(home(u"sub"_s)) && QFile::link(outer.path(), home(u"sub/inner"_s)));
    // The placeholders expand before the prefix marker, because they stand for absolute paths that
    // follow "~/rootlink".
    path.replace(u"{home}"_s, real).replace(u"{around}"_s, QFileInfo(real).path());
    // The marker picks the base: "~" is the link spelling, "=" the canonical home, "@" the folder
    // beside the link, and "\\" is only dropped.
    if (path.startsWith(u'~'))
        path = spelled + path.mid(1);
    else if (path.startsWith(u'='))
        path = QFileInfo(home.path()).canonicalFilePath() + path.mid(1);
    else if (path.startsWith(u'@'))
        path = outer.path() + path.mid(1);
    else if (path.startsWith(u'\\'))
        path = path.mid(1);
    QCOMPARE(PathGuard::refusal(path).value_or(QString()), reason);
}

void PathGuardTest::worktrees_data()
{
    // Paths relative to the home ("~"), to a folder outside it ("@") or absolute.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("repo");
    QTest::addColumn<QString>("reason");

    QTest::newRow("linked inside") << u"~/proj-wt"_s << u"~/proj"_s << QString();
    QTest::newRow("linked outside, listed") << u"@/proj-out"_s << u"~/proj"_s << QString();
    // other-out is a worktree, but of the repository outside the home, so proj's own list does not
    // include it.
    QTest::newRow("outside, listed by another repository") << u"@/other-out"_s << u"~/proj"_s << s_notListed;
    QTest::newRow("outside, a plain folder") << u"@/plain"_s << u"~/proj"_s << s_notListed;
    QTest::newRow("the repository itself") << u"~/proj"_s << u"~/proj"_s << s_repoItself;
    // proj-link resolves to the repository folder, and that folder is refused as a worktree.
    QTest::newRow("the repository through a link") << u"~/proj-link"_s << u"~/proj"_s << s_repoItself;
    QTest::newRow("repository outside the home") << u"@/other-out"_s << u"@/other"_s << s_badRepo;
    // The repository path must pass the same plainness rule as worktree paths, or the item is
    // refused with s_badRepo.
    QTest::newRow("repository not plain") << u"~/proj-wt"_s << u"~/proj/../proj"_s << s_badRepo;
    QTest::newRow("repository is the home") << u"~/proj-wt"_s << u"~"_s << s_badRepo;
    QTest::newRow("worktree not plain") << u"~/proj-wt/../proj-wt"_s << u"~/proj"_s << s_notPlain;
    QTest::newRow("the home") << u"~"_s << u"~/proj"_s << s_home;
    QTest::newRow("root") << u"/"_s << u"~/proj"_s << s_root;
    QTest::newRow("relative") << u"proj-wt"_s << u"~/proj"_s << s_notAbsolute;
    // "outlink" in the home leads to the folder outside it.
    QTest::newRow("through a link out, a plain folder") << u"~/outlink/plain"_s << u"~/proj"_s << s_notListed;
    QTest::newRow("through a link out, listed") << u"~/outlink/proj-out"_s << u"~/proj"_s << QString();
    QTest::newRow("through a link out, listed by another repository") << u"~/outlink/other-out"_s << u"~/proj"_s
                                                                      << s_notListed;
}

// The repositories are built on the first row and kept in members, so later rows reuse them and
// git setup runs once.
void PathGuardTest::worktrees()
{
    QFETCH(QString, path);
    QFETCH(QString, repo);
    QFETCH(QString, reason);
    if (!m_repos) {
        m_repos = std::make_unique<TempHome>();
        m_outside = std::make_unique<QTemporaryDir>();
        const TempHome &home = *m_repos;
        const QString outside = m_outside->path();
        newRepo(home(u"proj"_s));
        newRepo(outside + u"/other"_s);
        // Three worktrees: one of proj inside the home, one of proj outside it, and one belonging
        // to the other repository.
        git(home(u"proj"_s), {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"in"_s, home(u"proj-wt"_s)});
        git(home(u"proj"_s), {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"out"_s, outside + u"/proj-out"_s});
        git(outside + u"/other"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"o"_s, outside + u"/other-out"_s});
        QVERIFY(QDir().mkpath(outside + u"/plain"_s));
        QVERIFY(QFile::link(home(u"proj"_s), home(u"proj-link"_s)));
        QVERIFY(QFile::link(outside, home(u"outlink"_s)));
    }
    const TempHome &home = *m_repos;
    const QTemporaryDir &outside = *m_outside;

    // Same markers as paths(), but no home link is made here, so "~" is the home as TempHome made
    // it.
    auto resolve = [&](const QString &p) -> QString {
        if (p.startsWith(u'~'))
            return home.path() + p.mid(1);
        if (p.startsWith(u'@'))
            return outside.path() + p.mid(1);
        return p;
    };
    const CleanItem item = worktreeItem(resolve(path), resolve(repo));
    QCOMPARE(PathGuard::refusal(item).value_or(QString()), reason);
    // allowed must keep the item exactly when refusal passes it.
    QCOMPARE(PathGuard::allowed({item}).size(), reason.isEmpty() ? 1 : 0);
}

// Every category scanned over one small home holding something of each kind: every item found
// must stay removable, with the home reached through a link and a worktree outside it.
void PathGuardTest::everyScannedItemPasses()
{
    TempHome home({
        u"Library/Caches/com.example.app/x="_s + QString::number(21 * MiB), u"Library/Logs/a.log="_s + QString::number(6 * MiB),
        u".Trash/old="_s + QString::number(2 * MiB),
        u"Library/Developer/Xcode/DerivedData/App/x"_s, u"Library/Developer/Xcode/iOS DeviceSupport/17.0/x"_s,
        u"Library/Developer/Xcode/Archives/a/x"_s, u"Library/Developer/CoreSimulator/Caches/x"_s,
        u"Library/Developer/CoreSimulator/Devices/UDID/x"_s,
        u".gradle/caches/x"_s, u".npm/_cacache/x"_s, u".cache/pip/x"_s, u".android/avd/Pixel.avd/x"_s,
        u".android/avd/Pixel.ini"_s,
        u"app/node_modules/x"_s,
        u"bigfolder/x"_s, u".claude/todos/x"_s, u"my backups/1"_s, u"my backups/2"_s, u"my backups/3"_s,
        u"my backups/4"_s, u"my backups/5"_s, u"my backups/6"_s, u"my backups/7"_s, u"my backups/8"_s,
        u"Downloads/setup.dmg="_s + QString::number(200 * 1024),
        u"Movies/huge.mov="_s + QString::number(300 * MiB),
    });
    QTemporaryDir outer;
    // The repositories and worktrees are created before HOME changes, so git records real paths
    // while the guard sees the home through its link.
    newRepo(home(u"proj"_s));
    git(home(u"proj"_s), {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"in"_s, home(u"proj-wt"_s)});
    git(home(u"proj"_s), {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"out"_s, outer.path() + u"/proj-out"_s});
    const QString h = homeThroughLink(home, outer);
    QVERIFY(!h.isEmpty());
    // The folders the scanners take from the size cache are past every threshold there.
    SizeMap sizes;
    for (const QString &folder : {u"Library/Developer/Xcode/DerivedData"_s, u"Library/Developer/Xcode/iOS DeviceSupport"_s,
                                  u"Library/Developer/Xcode/Archives"_s, u"Library/Developer/CoreSimulator/Caches"_s,
                                  u"Library/Developer/CoreSimulator/Devices"_s, u".gradle/caches"_s, u".npm/_cacache"_s,
                                  u".cache/pip"_s, u".android/avd/Pixel.avd"_s, u"app/node_modules"_s, u"bigfolder"_s,
                                  u"my backups"_s, u".claude/todos"_s})
        sizes.insert(h + u'/' + folder, 400 * MiB);
    SizeCache::put(sizes);

    QList<CleanItem> all;
    QSet<CleanAction::Kind> kinds;
    bool outsideWorktree = false;
    // Each category must find something, and every item found must pass the guard, with the
    // failing reason printed if one does not.
    for (const CleanCategory &category : Catalog::blank()) {
        const QList<CleanItem> items = ScanRun().scan(category.id);
        QVERIFY2(!items.isEmpty(), qPrintable(category.id));
        for (const CleanItem &item : items) {
            QVERIFY2(!PathGuard::refusal(item), qPrintable(category.id + u": "_s + item.path + u": "_s
                                                           + PathGuard::refusal(item).value_or(QString())));
            kinds.insert(item.action.kind);
            // Marks that the worktree outside the home was found and passed the guard, not just
            // those inside.
            outsideWorktree |= item.path == outer.path() + u"/proj-out"_s;
        }
        all += items;
    }
    QCOMPARE(kinds.size(), 6);   // every clean action
    QVERIFY(outsideWorktree);
    // The same items checked as a list must all be kept.
    QCOMPARE(PathGuard::allowed(all).size(), all.size());
}

void PathGuardTest::foundThroughALinkedFolderStillCleans_data()
{
    // `link` in the home leads to `target` on the other disk, which holds `files`; the scan of
    // `category` finds `item` (relative to the home) there, and the clean-up takes `gone`.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<QStringList>("stays");

    // Each row names the link, its target, the files under it, the category scanned, the item
    // expected and what goes and stays. In this row, only pip goes and other/y stays.
    QTest::newRow("~/.cache elsewhere") << u".cache"_s << u"cache"_s << QStringList{u"pip/x"_s, u"other/y"_s}
                                       << u"dev"_s << u".cache/pip"_s << QStringList{u"pip"_s}
                                       << QStringList{u"other/y"_s};
    // The system category empties Library/Logs: its files and subfolder go, but the Logs folder
    // stays.
    QTest::newRow("~/Library elsewhere, its logs emptied")
        << u"Library"_s << u"Library"_s << QStringList{u"Logs/a.log"_s, u"Logs/sub/b.log"_s} << u"system"_s
        << u"Library/Logs"_s << QStringList{u"Logs/a.log"_s, u"Logs/sub"_s} << QStringList{u"Logs/"_s};
    QTest::newRow("~/Documents elsewhere") << u"Documents"_s << u"Documents"_s
                                           << QStringList{u"film.mov="_s + QString::number(300 * MiB), u"note.txt"_s}
                                           << u"big"_s << u"Documents/film.mov"_s << QStringList{u"film.mov"_s}
                                           << QStringList{u"note.txt"_s};
}

// A catalogue folder kept on another disk through a link: what this run's own scan found there
// still cleans, while the same path from anywhere else (the scan cache, a caller) is refused, and
// so is the found path once the link leads somewhere else.
void PathGuardTest::foundThroughALinkedFolderStillCleans()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(QStringList, files);
    QFETCH(QString, category);
    QFETCH(QString, item);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, stays);

    TempHome home;
    QTemporaryDir disk, other;
    // Both disks get identical files, so after relinking the other disk offers the same names the
    // scan saw.
    for (const QTemporaryDir *d : {&disk, &other}) {
        for (const QString &f : files) {
            const QString path = d->path() + u'/' + target + u'/' + f.section(u'=', 0, 0);
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            // The part after "=" is the size handed to fallocate. Entries without "=" get a 1-byte
            // file.
            QCOMPARE(runTool(u"fallocate"_s, {u"-l"_s, f.contains(u'=') ? f.section(u'=', 1) : u"1"_s, path}), 0);
        }
    }
    const QString real = disk.path() + u'/' + target, elsewhere = other.path() + u'/' + target;
    QVERIFY(QFile::link(real, home(link)));
    countMeasurements(400 * MiB);

    // Not found by a scan of this run: refused, nothing touched.
    CleanItem named;
    named.name = u"x"_s;
    named.path = home(item);
    // The action matches what each category uses: trash for big files, emptying for system,
    // deletion otherwise.
    named.action = category == u"big"_s ? CleanAction::trash()
                   : category == u"system"_s ? CleanAction::deleteContents() : CleanAction::del();
    // The refusal is prefixed with the item's name.
    QCOMPARE(Cleaner::perform(named, false).value_or(QString()), u"x: "_s + s_outside);

    const QList<CleanItem> found = ScanRun().scan(category);
    const auto it = std::find_if(found.cbegin(), found.cend(), [&](const CleanItem &i) { return i.path == home(item); });
    QVERIFY(it != found.cend());

    // The link now leads to another folder holding the same names: not what the scan found.
    QVERIFY(QFile::remove(home(link)) && QFile::link(elsewhere, home(link)));
    // The found item is now refused, because its path leads somewhere other than where the scan
    // found it.
    QCOMPARE(Cleaner::perform(*it, false).value_or(QString()), it->name + u": "_s + s_outside);
    QVERIFY(QFile::remove(home(link)) && QFile::link(real, home(link)));

    // No message means the clean succeeded once the link leads back to the scanned folder.
    QCOMPARE(Cleaner::perform(*it, false), std::nullopt);
    for (const QString &f : gone)
        QVERIFY2(!QFileInfo::exists(real + u'/' + f), qPrintable(f));
    for (const QString &f : stays)
        QVERIFY2(QFileInfo::exists(real + u'/' + f), qPrintable(f));
    // Only the contents are removed. The link in the home stays a link.
    QVERIFY(QFileInfo(home(link)).isSymLink());
    // Nothing on the other disk was touched by any clean.
    for (const QString &f : files)
        QVERIFY2(QFileInfo::exists(elsewhere + u'/' + f.section(u'=', 0, 0)), qPrintable(f));
}

// A self-check's own folder in the temporary folder: what is inside it may go, the folder itself
// and everything else outside the home still may not.
void PathGuardTest::scratchFolder()
{
    TempHome home;
    QTemporaryDir scratch;
    const QString inside = scratch.path() + u"/a/b"_s;
    const CleanItem worktree = worktreeItem(scratch.path() + u"/wt"_s, scratch.path() + u"/repo"_s);
    // Before a scratch folder is set, its contents are outside the home and refused.
    QCOMPARE(PathGuard::refusal(inside).value_or(QString()), s_outside);

    PathGuard::setScratchFolder(scratch.path());
    QCOMPARE(PathGuard::refusal(inside), std::nullopt);
    // A worktree inside the scratch folder passes without git being asked.
    QCOMPARE(PathGuard::refusal(worktree), std::nullopt);   // no git asked
    // The scratch folder itself and its siblings stay refused.
    QCOMPARE(PathGuard::refusal(scratch.path()).value_or(QString()), s_outside);
    QCOMPARE(PathGuard::refusal(QFileInfo(scratch.path()).path() + u"/other"_s).value_or(QString()), s_outside);

    // A folder around the home would open everything beside it: not taken.
    const QString around = QFileInfo(home.path()).path();
    // A folder that holds the home is not taken as a scratch folder, so its other contents stay
    // refused.
    PathGuard::setScratchFolder(around);
    QCOMPARE(PathGuard::refusal(around + u"/other"_s).value_or(QString()), s_outside);

    // nullopt clears the scratch folder, and its contents are refused again.
    PathGuard::setScratchFolder(std::nullopt);
    QCOMPARE(PathGuard::refusal(inside).value_or(QString()), s_outside);
}

TIDRA_TEST_GUILESS_MAIN(PathGuardTest)
#include "pathguardtest.moc"
