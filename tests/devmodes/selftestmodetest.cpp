// "--selftest" run as the built program in a scratch home: its lines, its status and what it
// leaves behind.
#include "ModeHome.h"
#include "TestMain.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList lines(const QString &marks)
{
    // One mark per check, in order: P passed, F failed.
    static const QStringList names{
        u"deleteContents tiada ralat"_s, u"deleteContents kekalkan folder"_s, u"deleteContents kosongkan isi"_s,
        u"delete tiada ralat"_s,         u"delete buang folder"_s,            u"worktree dicipta"_s,
        u"worktree remove tiada ralat"_s, u"worktree dibuang"_s,              u"branch kekal"_s,
        u"worktree kotor ditolak"_s,
    };
    QStringList out;
    for (qsizetype i = 0; i < names.size(); ++i)
        out << (marks.at(i) == u'P' ? u"PASS "_s : u"FAIL "_s) + names.at(i);
    out << (marks.contains(u'F') ? u"ADA YANG GAGAL"_s : u"SEMUA LULUS"_s);
    return out;
}

}

class SelfTestModeTest : public QObject
{
    Q_OBJECT
private slots:
    void linesAndStatus_data()
    {
        QTest::addColumn<bool>("withGit");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("status");
        QTest::newRow("git installed") << true << lines(u"PPPPPPPPPP"_s) << 0;
        // The folder actions need no git; the worktree that never existed is "removed".
        QTest::newRow("git missing") << false << lines(u"PPPPPFFPFF"_s) << 1;
    }

    void linesAndStatus()
    {
        QFETCH(bool, withGit);
        ModeHome home;
        home.plantUserFiles();
        if (!withGit)
            home.unstartable(u"git"_s);
        const QMap<QString, QByteArray> before = home.userFiles();

        const ModeOutput out = home.run({u"--selftest"_s});
        QVERIFY(out.finished);
        QTEST(out.lines, "expected");
        QTEST(out.status, "status");
        VERIFY_LEFT_ALONE(home, before);
    }

    void twoRunsAtOnce()
    {
        ModeHome home;
        home.plantUserFiles();
        // git notes the folder every call names (after -C) and takes its time, so the two runs
        // overlap.
        const QString log = home(u"git.log"_s);
        ModeHome::script(home.tools(), u"git"_s,
                         "prev=\nfor a in \"$@\"; do [ \"$prev\" = -C ] && printf '%s\\n' \"$a\" >> '" + log.toUtf8()
                             + "'; prev=$a; done\n/bin/sleep 0.2\nexec /usr/bin/git \"$@\"\n");
        const QMap<QString, QByteArray> before = home.userFiles();

        std::unique_ptr<QProcess> first = home.start({u"--selftest"_s});
        std::unique_ptr<QProcess> second = home.start({u"--selftest"_s});
        const ModeOutput a = ModeHome::finish(*first), b = ModeHome::finish(*second);
        QCOMPARE(a.lines, lines(u"PPPPPPPPPP"_s));
        QCOMPARE(b.lines, lines(u"PPPPPPPPPP"_s));
        QCOMPARE(a.status, 0);
        QCOMPARE(b.status, 0);
        VERIFY_LEFT_ALONE(home, before);

        // Two scratch folders, each its own, used at the same time.
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList roots;
        // The folder each git call names lies in its run's scratch folder (the repository, or a
        // worktree the cleaner checks before it goes).
        for (const QString &folder : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            QString root = QFileInfo(folder).path();
            while (!QFileInfo(root).fileName().startsWith(u"tidra-selftest-"_s) && root.count(u'/') > 1)
                root = QFileInfo(root).path();
            roots << root;
        }
        QStringList distinct = roots;
        distinct.removeDuplicates();
        QCOMPARE(distinct.size(), 2);
        for (const QString &root : distinct)
            QVERIFY2(QFileInfo(root).fileName().startsWith(u"tidra-selftest-"_s), qPrintable(root));
        QVERIFY(roots.indexOf(distinct.at(1)) < roots.lastIndexOf(distinct.at(0)));
    }
};

TIDRA_TEST_GUILESS_MAIN(SelfTestModeTest)
#include "selftestmodetest.moc"
