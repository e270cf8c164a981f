/*
 * Tests Scanner::homeFolders, which offers large entries of the home folder, and certain
 * subfolders of two hidden tool folders, as clean-up items. Each test builds a tree in a TempHome.
 * Most feed sizes through SizeCache, so thresholds are met to the byte without measuring the disk.
 * The backups test allocates real files and leaves the measuring to the scanner. The checks cover
 * which entries are offered, and with what name, detail text, Safety, initial selection and
 * CleanAction. The detail text is in the default language unless Lang switches it for the run.
 */
#include "TempHome.h"
#include "TestMain.h"

#include "engine/Lang.h"
#include "engine/Removal.h"
#include "engine/Scanner.h"
#include "engine/SizeCache.h"

#include <QDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// One mebibyte in bytes; every threshold below is expressed in it.
constexpr qint64 MiB = 1048576;
// A fixed modification time, touched onto entries so the dates in detail texts are known in
// advance.
const QDateTime s_when(QDate(2024, 3, 7), QTime(12, 0), Qt::UTC);

QString dateIn(const QString &locale, const QDateTime &when)
{
    // Formats the date as the detail text should show it: in local time with the given locale's
    // month name, so the expectations follow the machine's zone.
    return QLocale(locale).toString(when.toLocalTime(), u"d MMM yyyy"_s);
}
}

class HomeScannerTest : public QObject
{
    Q_OBJECT

    std::optional<CleanItem> find(const QList<CleanItem> &items, const QString &path)
    {
        // Matches on the full path and returns std::nullopt when the entry is not offered, so
        // callers can check for absence.
        for (const CleanItem &item : items) {
            if (item.path == path)
                return item;
        }
        return std::nullopt;
    }

    // Sizes given by the size cache, so thresholds can be met to the byte without du.
    void sized(const TempHome &h, const QHash<QString, qint64> &bytes)
    {
        SizeMap map;
        // Keys are made absolute with h(), matching the paths the scanner looks up.
        for (auto it = bytes.cbegin(); it != bytes.cend(); ++it)
            map.insert(h(it.key()), it.value());
        SizeCache::put(map);
    }

private slots:

    void thresholdsAndSkippedNames()
    {
        TempHome h({u"below"_s, u"atlimit"_s, u"Library/"_s, u".cache/"_s, u".claude/"_s, u".codex/"_s,
                    u".DS_Store"_s, u"checkout/"_s});
        h.write(u"checkout/.git"_s, "gitdir: /elsewhere\n");   // its own .git is a file: never listed
        h.touch(u"atlimit"_s, s_when);
        // Only atlimit is offered: 100 MiB is just enough and one byte less is not. The 900 MiB
        // entries are left out whatever their size, because of their names or, for checkout, its
        // .git file.
        sized(h, {{u"below"_s, 100 * MiB - 1}, {u"atlimit"_s, 100 * MiB}, {u"Library"_s, 900 * MiB},
                  {u".cache"_s, 900 * MiB}, {u".claude"_s, 900 * MiB}, {u".codex"_s, 900 * MiB},
                  {u".DS_Store"_s, 900 * MiB}, {u"checkout"_s, 900 * MiB}});

        const QList<CleanItem> items = Scanner::homeFolders();
        QCOMPARE(items.size(), 1);
        const CleanItem &item = items.first();
        QCOMPARE(item.path, h(u"atlimit"_s));
        QCOMPARE(item.name, u"atlimit"_s);
        QCOMPARE(item.size, 100 * MiB);
        // The detail text gives the entry type, the modification date taken from s_when, and the
        // fact that removal moves it to the Trash.
        QCOMPARE(item.detail, u"Fail · diubah "_s + dateIn(u"ms_MY"_s, s_when) + u" · dialih ke Trash"_s);
        QCOMPARE(item.safety, Safety::Review);
        QCOMPARE(item.action.kind, CleanAction::Trash);
        QVERIFY(!item.selected);
        // Plain home entries carry no kind and no dates.
        QVERIFY(!item.kind && !item.added && !item.lastUsed);
    }

    void settingsDataAndTrashNeverOffered_data()
    {
        QTest::addColumn<QString>("folder");   // a home-level folder that is never offered
        QTest::addColumn<QString>("xdgVar");   // points inside it, when set
        // Trashing the Trash's holder would move the Trash into itself, and offering it would
        // hide the system category's Trash item.
        QTest::newRow("holder of the Trash") << QString() << QString();
        // Every application's settings (Tidra's own and its never-touch list among them) and data.
        QTest::newRow(".config") << u".config"_s << QString();
        QTest::newRow(".local") << u".local"_s << QString();
        QTest::newRow("settings kept elsewhere") << u"dotfiles"_s << u"XDG_CONFIG_HOME"_s;
        QTest::newRow("data kept elsewhere") << u"stuff"_s << u"XDG_DATA_HOME"_s;
    }

    void settingsDataAndTrashNeverOffered()
    {
        QFETCH(QString, folder);
        QFETCH(QString, xdgVar);
        TempHome h({u".tooldata/"_s});
        const QString trash = Removal::userTrash();
        QVERIFY(trash.startsWith(h.path() + u'/'));
        // An empty folder column means the home-level folder that holds the Trash, taken as the
        // first path component below the home.
        if (folder.isEmpty())
            folder = trash.mid(h.path().size() + 1).section(u'/', 0, 0);
        QVERIFY(QDir().mkpath(h(folder + u"/inner"_s)));
        if (!xdgVar.isEmpty())
            qputenv(xdgVar.toLatin1().constData(), h(folder + u"/inner/"_s).toUtf8());
        // .tooldata has the same size and is offered, which shows the other folder was dropped for
        // what it holds and not for its size.
        sized(h, {{folder, 900 * MiB}, {u".tooldata"_s, 900 * MiB}});

        const QList<CleanItem> items = Scanner::homeFolders();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().path, h(u".tooldata"_s));
    }

    void kinds_data()
    {
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<Safety>("safety");
        QTest::addColumn<bool>("selected");

        // Detail texts shared by several rows.
        const QString git = u"Projek git, tak disentuh. Lihat Worktree git dan node_modules untuk bahagian yang boleh dibuang."_s;
        const QString worktree = u"Mengandungi git worktree. Buang melalui kategori Worktree git."_s;
        const QString python = u"Persekitaran Python, boleh dicipta semula · dialih ke Trash"_s;
        QTest::newRow("git project named backup") << QStringList{u"old-backup/.git/"_s, u"old-backup/a"_s} << u"old-backup"_s
                                                  << git << Safety::Locked << false;
        QTest::newRow("worktree holder") << QStringList{u"holder/repo/.git/"_s, u"holder/wt/"_s} << u"holder"_s << worktree
                                         << Safety::Locked << false;
        // A repository one level down does not make the folder a project, so it is offered as a
        // plain folder.
        QTest::newRow("nested repository only") << QStringList{u"nested/repo/.git/"_s} << u"nested"_s
                                                << u"Folder · diubah "_s + dateIn(u"ms_MY"_s, s_when) + u" · dialih ke Trash"_s
                                                << Safety::Review << false;
        QTest::newRow("dart server in any case") << QStringList{u".DartServer/"_s} << u".DartServer"_s
                                                 << u"Cache penganalisis Dart, dibina semula · dialih ke Trash"_s << Safety::Safe << true;
        QTest::newRow("expo") << QStringList{u".expo/"_s} << u".expo"_s << u"Cache dan settings Expo · dialih ke Trash"_s
                              << Safety::Review << false;
        QTest::newRow(".venv") << QStringList{u".venv/"_s} << u".venv"_s << python << Safety::Review << false;
        QTest::newRow("pyvenv.cfg") << QStringList{u"tools/pyvenv.cfg"_s} << u"tools"_s << python << Safety::Review << false;
        QTest::newRow("actions runner") << QStringList{u"Actions-Runner-2/"_s} << u"Actions-Runner-2"_s
                                        << u"Runner GitHub Actions. Jangan buang kalau CI masih guna · dialih ke Trash"_s
                                        << Safety::Review << false;
        QTest::newRow("hidden tool data") << QStringList{u".rustup/"_s} << u".rustup"_s << u"Data alat .rustup · dialih ke Trash"_s
                                          << Safety::Review << false;
        // Seven backups leave nothing old to trim, so the folder is offered whole, like any other
        // folder.
        QTest::newRow("backups of seven") << QStringList{u"Backups/1"_s, u"Backups/2"_s, u"Backups/3"_s, u"Backups/4"_s,
                                                         u"Backups/5"_s, u"Backups/6"_s, u"Backups/7"_s}
                                          << u"Backups"_s
                                          << u"Folder · diubah "_s + dateIn(u"ms_MY"_s, s_when) + u" · dialih ke Trash"_s
                                          << Safety::Review << false;
    }
    void kinds()
    {
        QFETCH(QStringList, tree);
        QFETCH(QString, entry);
        QFETCH(QString, detail);
        QFETCH(Safety, safety);
        QFETCH(bool, selected);

        TempHome h(tree);
        if (entry == u"holder"_s)
            h.write(u"holder/wt/.git"_s, "gitdir: /elsewhere\n");
        h.touch(entry, s_when);
        // 300 MiB is above the 100 MiB minimum, so every row's entry is offered.
        sized(h, {{entry, 300 * MiB}});

        const std::optional<CleanItem> item = find(Scanner::homeFolders(), h(entry));
        QVERIFY(item);
        QCOMPARE(item->name, entry);
        QCOMPARE(item->detail, detail);
        QCOMPARE(item->safety, safety);
        QCOMPARE(item->selected, selected);
        QCOMPARE(item->size, 300 * MiB);
        QCOMPARE(item->action.kind, CleanAction::Trash);
    }

    void oldBackupsMeasuredWithDu()
    {
        // Ten 15 MiB archives with rising dates, plus a hidden file and a subfolder that must not
        // count as backups. The seven newest archives are kept, and the three oldest, b0 to b2,
        // are offered for 3 × 15 MiB. Even the hidden file, older than all of them, is not listed.
        TempHome h({u"Backups/.hidden=1048576"_s, u"Backups/sub/"_s});
        for (int i = 0; i < 10; ++i) {
            const QString file = u"Backups/b%1.tar"_s.arg(i);
            h.allocate(file, 15 * MiB);
            h.touch(file, s_when.addDays(i));   // b0 is the oldest
        }
        h.touch(u"Backups/.hidden"_s, s_when.addDays(-100));

        const std::optional<CleanItem> item = find(Scanner::homeFolders(), h(u"Backups"_s));
        QVERIFY(item);
        QCOMPARE(item->name, u"Backups: sandaran lama"_s);
        QCOMPARE(item->detail, u"3 fail lama, 7 terbaru dikekalkan · dialih ke Trash"_s);
        QCOMPARE(item->size, 3 * 15 * MiB);
        QCOMPARE(item->safety, Safety::Review);
        QVERIFY(!item->selected);
        QCOMPARE(item->action.kind, CleanAction::TrashList);
        // Paths are listed from the newest of the old archives down: b2, b1, b0.
        QCOMPARE(item->action.paths, (QStringList{h(u"Backups/b2.tar"_s), h(u"Backups/b1.tar"_s), h(u"Backups/b0.tar"_s)}));
    }

    void agentData()
    {
        TempHome h;
        // Builds the project-folder prefix for this home: the home path with its slashes turned
        // into dashes, plus a trailing dash.
        const QString own = h.path().replace(u'/', u'-') + u'-';
        const QString session = u".claude/projects/"_s + own + u"shop--claude-worktrees-fix"_s;
        h.make({session + u'/', u".claude/projects/other--claude-worktrees-x/"_s, u".claude/todos/"_s,
                u".codex/sessions/"_s, u".codex/log/"_s, u".codex/small/"_s});
        sized(h, {{session, 250 * MiB}, {u".claude/projects/other--claude-worktrees-x"_s, 200 * MiB},
                  {u".claude/todos"_s, 400 * MiB}, {u".claude/projects"_s, 900 * MiB}, {u".codex/sessions"_s, 900 * MiB},
                  {u".codex/log"_s, 200 * MiB}, {u".codex/small"_s, 200 * MiB - 1}});

        const QList<CleanItem> items = Scanner::homeFolders();
        QCOMPARE(items.size(), 4);
        // The name is built from the project and worktree parts of the folder name, with the
        // home's own prefix dropped, which gives "shop › fix".
        QCOMPARE(find(items, h(session))->name, u"Sesi Claude: shop › fix"_s);
        QCOMPARE(find(items, h(session))->detail, u"History sesi Claude Code untuk projek ini · dialih ke Trash"_s);
        QCOMPARE(find(items, h(u".claude/projects/other--claude-worktrees-x"_s))->name, u"Sesi Claude: other › x"_s);
        const std::optional<CleanItem> todos = find(items, h(u".claude/todos"_s));
        QCOMPARE(todos->name, u".claude/todos"_s);
        QCOMPARE(todos->detail, u"Data Claude Code · dialih ke Trash"_s);
        QCOMPARE(todos->safety, Safety::Review);
        QVERIFY(!todos->selected);
        QCOMPARE(find(items, h(u".codex/log"_s))->detail, u"Data Codex · dialih ke Trash"_s);
        QVERIFY(!find(items, h(u".claude/projects"_s)) && !find(items, h(u".codex/sessions"_s)));
    }

    void datesFollowTheLanguage()
    {
        TempHome h({u"Projects/"_s});
        const QDateTime september(QDate(2023, 9, 14), QTime(12, 0), Qt::UTC);
        h.touch(u"Projects"_s, september);
        sized(h, {{u"Projects"_s, 120 * MiB}});
        // Switches the language for this run, and the expected date then uses en_MY formatting.
        // The rest of the expected text stays as before.
        Lang::shared().setCodeForRun(u"en"_s);
        QCOMPARE(find(Scanner::homeFolders(), h(u"Projects"_s))->detail,
                 u"Folder · diubah "_s + dateIn(u"en_MY"_s, september) + u" · dialih ke Trash"_s);
    }
};

TIDRA_TEST_GUILESS_MAIN(HomeScannerTest)
#include "homescannertest.moc"
