// The --scan mode run as a child process on a fixture home, its report compared line by line.
#include "TempHome.h"
#include "TestMain.h"

#include "app/TerminalScan.h"
#include "engine/ByteFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 MiB = 1048576;

#ifdef Q_OS_MACOS
const QString s_trash = u".Trash"_s;
#else
// The child process runs outside Qt's test mode: its Trash is the freedesktop one in XDG_DATA_HOME.
const QString s_trash = u".local/share/Trash"_s;
#endif

/// What one report line under a category header stands for.
struct Row {
    QString path;   // relative to the home folder; sized with du unless `bytes` is set
    QString safety;
    QString name;
    QString detail;
    qint64 bytes = -1;
};

}

class TerminalScanTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void report_data();
    void report();
    void checkLine_data();
    void checkLine();
    void unreadableSettingsSaid_data();
    void unreadableSettingsSaid();

private:
    qint64 du(const QString &relative) const;
    qint64 bytes(const Row &row) const { return row.bytes >= 0 ? row.bytes : du(row.path); }
    QString line(const Row &row) const
    {
        return u"   "_s + formatBytes(bytes(row)) + u'\t' + row.safety + u'\t' + row.name + u'\t' + row.detail;
    }

    std::unique_ptr<TempHome> m_home;
    QDateTime m_projDate, m_pdfDate;
};

qint64 TerminalScanTest::du(const QString &relative) const
{
    QString out;
    runTool(u"/usr/bin/du"_s, {u"-sk"_s, (*m_home)(relative)}, {}, &out);
    return out.section(u'\t', 0, 0).toLongLong() * 1024;
}

void TerminalScanTest::initTestCase()
{
    m_home = std::make_unique<TempHome>(QStringList{
        // system: one big application cache, one skipped, and a Trash.
        u"Library/Caches/Yarn/pkg=26214400"_s,
        u"Library/Caches/com.apple.Safari/db=31457280"_s,
        s_trash + u"/files/old.bin=2097152"_s,
        // dev: five ~/.cache entries; the Yarn cache is found here too.
        u".cache/pip/wheels=27262976"_s,
        u".cache/huggingface/model=25165824"_s,
        u".cache/go-build/x=24117248"_s,
        u".cache/ms-playwright/y=23068672"_s,
        u".cache/bazel.log=22020096"_s,
        u".cache/.hidden=31457280"_s,
        // node: one project on its own, one inside a home folder offered for removal.
        u"app/node_modules/lib=57671680"_s,
        u"proj/node_modules/lib=62914560"_s,
        u"proj/data.bin=47185920"_s,
        // home: every application's settings, large enough to be offered were they not settings.
        u".config/app/state.bin=115343360"_s,
        // downloads: an installer and an old document.
        u"Downloads/setup.dmg=204800"_s,
        u"Downloads/report.pdf=6291456"_s,
        u"Downloads/.hidden.iso=1048576"_s,
        // big: exactly the threshold.
        u"Movies/clip.mov=314572800"_s,
    });
    TempHome &home = *m_home;

    // worktree: a repository with one linked worktree and a stray folder where agents keep theirs.
    const QStringList id{u"-c"_s, u"user.name=t"_s, u"-c"_s, u"user.email=t@example.test"_s};
    QCOMPARE(runTool(u"/usr/bin/git"_s, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s, home(u"repo"_s)}), 0);
    QCOMPARE(runTool(u"/usr/bin/git"_s, id + QStringList{u"-C"_s, home(u"repo"_s), u"commit"_s, u"-q"_s, u"--allow-empty"_s, u"-m"_s, u"init"_s}), 0);
    QCOMPARE(runTool(u"/usr/bin/git"_s, {u"-C"_s, home(u"repo"_s), u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"feature"_s, home(u"repo-wt"_s)}), 0);
    home.make({u"repo/.claude/worktrees/stale/"_s});
    home.write(u"repo/.claude/worktrees/stale/notes.txt"_s, "left behind\n");
    // A merged worktree that git has locked, and a detached one holding a commit no branch reaches;
    // their files give each locked row a size of its own, so the report's order is fixed.
    home.write(u"repo/kept.bin"_s, QByteArray(20000, 'k'));
    QCOMPARE(runTool(u"/usr/bin/git"_s, id + QStringList{u"-C"_s, home(u"repo"_s), u"add"_s, u"kept.bin"_s}), 0);
    QCOMPARE(runTool(u"/usr/bin/git"_s, id + QStringList{u"-C"_s, home(u"repo"_s), u"commit"_s, u"-q"_s, u"-m"_s, u"kept"_s}), 0);
    QCOMPARE(runTool(u"/usr/bin/git"_s, {u"-C"_s, home(u"repo"_s), u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"kept"_s, home(u"repo-kept"_s)}), 0);
    QCOMPARE(runTool(u"/usr/bin/git"_s, {u"-C"_s, home(u"repo"_s), u"worktree"_s, u"lock"_s, u"--reason"_s, u"on the backup disk"_s, home(u"repo-kept"_s)}), 0);
    QCOMPARE(runTool(u"/usr/bin/git"_s, {u"-C"_s, home(u"repo"_s), u"worktree"_s, u"add"_s, u"-q"_s, u"--detach"_s, home(u"repo-lost"_s)}), 0);
    home.write(u"repo-lost/agent.bin"_s, QByteArray(60000, 'a'));
    QCOMPARE(runTool(u"/usr/bin/git"_s, id + QStringList{u"-C"_s, home(u"repo-lost"_s), u"add"_s, u"agent.bin"_s}), 0);
    QCOMPARE(runTool(u"/usr/bin/git"_s, id + QStringList{u"-C"_s, home(u"repo-lost"_s), u"commit"_s, u"-q"_s, u"-m"_s, u"agent"_s}), 0);

    m_projDate = QDateTime(QDate(2023, 3, 14), QTime(12, 0));
    m_pdfDate = QDateTime(QDate(2020, 8, 5), QTime(12, 0));
    home.touch(u"proj"_s, m_projDate);
    home.touch(u"Downloads/report.pdf"_s, m_pdfDate);
}

void TerminalScanTest::cleanupTestCase()
{
    m_home.reset();
}

void TerminalScanTest::report_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("plain") << QStringList{};
    QTest::newRow("big") << QStringList{u"--big"_s};
    QTest::newRow("big and all") << QStringList{u"--all"_s, u"--big"_s};
    QTest::newRow("english dates") << QStringList{u"--lang"_s, u"en"_s};
}

void TerminalScanTest::report()
{
    QFETCH(QStringList, options);
    const bool big = options.contains(u"--big"_s), all = options.contains(u"--all"_s);
    const QLocale locale(options.contains(u"en"_s) ? u"en_MY"_s : u"ms_MY"_s);
    const QString day = u"d MMM yyyy"_s;
    const QString toTrash = u" · dialih ke Trash"_s;

    // What each category keeps after de-duplication, in report order.
    const QList<QPair<QString, QList<Row>>> kept = {
        {u"system"_s, {{u"Library/Caches/Yarn"_s, u"safe"_s, u"Yarn"_s, u"Cache aplikasi, dibina semula bila perlu"_s},
                       {s_trash, u"safe"_s, u"Trash"_s, u"Kosongkan terus"_s}}},
        {u"xcode"_s, {}},
        {u"dev"_s, {{u".cache/pip"_s, u"safe"_s, u"pip"_s, u"Cache dalam ~/.cache"_s},
                    {u".cache/huggingface"_s, u"safe"_s, u"huggingface"_s, u"Cache dalam ~/.cache"_s},
                    {u".cache/go-build"_s, u"safe"_s, u"go-build"_s, u"Cache dalam ~/.cache"_s},
                    {u".cache/ms-playwright"_s, u"safe"_s, u"ms-playwright"_s, u"Cache dalam ~/.cache"_s},
                    {u".cache/bazel.log"_s, u"safe"_s, u"bazel.log"_s, u"Cache dalam ~/.cache"_s}}},
        {u"node"_s, {{u"app/node_modules"_s, u"review"_s, u"~/app"_s, u"Jalankan npm install untuk pasang semula"_s}}},
        {u"worktree"_s, {{u"repo-wt"_s, u"safe"_s, u"repo-wt"_s, u"repo · feature · Dah merge, bersih"_s},
                         {u"repo-lost"_s, u"locked"_s, u"repo-lost"_s, u"repo · detached · 1 commit belum push"_s},
                         {u"repo-kept"_s, u"locked"_s, u"repo-kept"_s, u"repo · kept · Dikunci oleh git: on the backup disk"_s},
                         {u"repo/.claude/worktrees/stale"_s, u"locked"_s, u"stale"_s, u"repo · main · Bukan worktree git yang sah"_s}}},
        {u"home"_s, {{u"proj"_s, u"review"_s, u"proj"_s, u"Folder · diubah "_s + locale.toString(m_projDate, day) + toTrash}}},
        {u"downloads"_s, {{u"Downloads/setup.dmg"_s, u"safe"_s, u"setup.dmg"_s, u"Fail pemasang, tak perlu selepas dipasang"_s + toTrash, 204800},
                          {u"Downloads/report.pdf"_s, u"review"_s, u"report.pdf"_s,
                           u"PDF · diubah "_s + locale.toString(m_pdfDate, day) + u" · lama tak disentuh"_s + toTrash, 6 * MiB}}},
        {u"big"_s, big ? QList<Row>{{u"Movies/clip.mov"_s, u"review"_s, u"clip.mov"_s, u"~/Movies"_s + toTrash}} : QList<Row>{}},
    };
    // Found twice: the Yarn cache by the developer caches as well, and the node_modules inside ~/proj.
    const qint64 dropped = du(u"Library/Caches/Yarn"_s) + du(u"proj/node_modules"_s);

    QProcess tidra;
    tidra.start(qEnvironmentVariable("TIDRA_BINARY"), QStringList{u"--scan"_s} + options);
    QVERIFY(tidra.waitForFinished(300000));
    QCOMPARE(tidra.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tidra.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(tidra.readAllStandardOutput()).split(u'\n');

    int at = 0;
    for (const auto &[id, rows] : kept) {
        if (id == u"big"_s && !big)
            continue;
        QVERIFY2(QRegularExpression(u"^   masa "_s + id + u": \\d+\\.\\d saat$"_s).match(lines.value(at)).hasMatch(),
                 qPrintable(lines.value(at)));
        ++at;
    }
    qint64 after = 0;
    for (const auto &[id, rows] : kept) {
        qint64 total = 0;
        for (const Row &row : rows)
            total += row.safety == u"locked"_s ? 0 : bytes(row);
        after += total;
        QCOMPARE(lines.value(at++), u"== "_s + id + u": "_s + QString::number(rows.size()) + u" item, "_s + formatBytes(total)
                                        + u" boleh dibuang"_s);
        for (const Row &row : rows.first(all ? rows.size() : std::min<qsizetype>(4, rows.size())))
            QCOMPARE(lines.value(at++), line(row));
    }
    QCOMPARE(lines.value(at++), u"Jumlah sebelum nyah-pendua: "_s + formatBytes(after + dropped) + u", selepas: "_s
                                    + formatBytes(after) + u", 2 item dibuang daripada senarai"_s);
    QCOMPARE(lines.value(at++), u"Semakan: tiada laluan pendua, 0 item bertindih"_s);
    QCOMPARE(lines.mid(at), QStringList{QString()});   // every line ends with a newline, nothing follows
}

void TerminalScanTest::unreadableSettingsSaid_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("line");   // {1}: the settings file
    QTest::newRow("malay") << QStringList{} << u"Tetapan dalam {1} tak dapat dibaca: senarai Jangan sentuh tak digunakan dalam imbasan ini."_s;
    QTest::newRow("english") << QStringList{u"--lang"_s, u"en"_s}
                             << u"The settings in {1} could not be read: the Do not touch list is not applied in this scan."_s;
}

// A settings file that does not read: the scan goes on without the never-touch list and says so
// in one line on standard error, leaving the file where it is.
void TerminalScanTest::unreadableSettingsSaid()
{
    QFETCH(QStringList, options);
    QFETCH(QString, line);
    TempHome home;
    const QByteArray cut = "{\n    \"tidra.exclusions\": [\n        \"/home/ana/keep\"";
    home.write(u".config/Tidra/settings.json"_s, cut);
    const QString file = home(u".config/Tidra/settings.json"_s);

    QProcess tidra;
    tidra.start(qEnvironmentVariable("TIDRA_BINARY"), QStringList{u"--scan"_s} + options);
    QVERIFY(tidra.waitForFinished(300000));
    QCOMPARE(tidra.exitCode(), 0);
    const QStringList said = QString::fromUtf8(tidra.readAllStandardError()).split(u'\n').filter(file);
    QCOMPARE(said, QStringList{line.replace(u"{1}"_s, file)});
    QVERIFY(!QString::fromUtf8(tidra.readAllStandardOutput()).contains(file));

    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), cut);
    QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files), QStringList{u"settings.json"_s});
}

void TerminalScanTest::checkLine_data()
{
    QTest::addColumn<QStringList>("paths");   // "L" before a path: locked; "*" before it: a list of files
    QTest::addColumn<QString>("line");
    QTest::newRow("nothing") << QStringList{} << u"Semakan: tiada laluan pendua, 0 item bertindih"_s;
    QTest::newRow("twice") << QStringList{u"/h/a"_s, u"/h/b"_s, u"/h/a"_s} << u"Semakan: ADA laluan pendua, 0 item bertindih"_s;
    QTest::newRow("inside, deeper still") << QStringList{u"/h/a/b/c"_s, u"/h/a"_s, u"/h/a/b"_s}
                                          << u"Semakan: tiada laluan pendua, 2 item bertindih"_s;
    QTest::newRow("same beginning is not inside") << QStringList{u"/h/a"_s, u"/h/ab"_s, u"/h/a-b/c"_s}
                                                  << u"Semakan: tiada laluan pendua, 0 item bertindih"_s;
    QTest::newRow("locked and file lists left out") << QStringList{u"/h/a"_s, u"L/h/a"_s, u"L/h/a/b"_s, u"*/h/a/c"_s}
                                                    << u"Semakan: tiada laluan pendua, 0 item bertindih"_s;
}

void TerminalScanTest::checkLine()
{
    QFETCH(QStringList, paths);
    QList<CleanCategory> categories(2);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        CleanItem item;
        item.path = paths.at(i);
        if (item.path.startsWith(u'L')) {
            item.safety = Safety::Locked;
            item.path.remove(0, 1);
        } else if (item.path.startsWith(u'*')) {
            item.action = CleanAction::trashList({item.path.mid(1)});
            item.path.remove(0, 1);
        }
        categories[i % 2].items.append(item);   // spread over two categories: the check spans them
    }
    QTEST(TerminalScan::checkLine(categories), "line");
}

TIDRA_TEST_GUILESS_MAIN(TerminalScanTest)
#include "terminalscantest.moc"
