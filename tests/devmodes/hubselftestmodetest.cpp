// "--selftest-hub" run as the built program in a scratch home holding two app repositories: its
// lines, its status, tools that are missing or never answer, and what it leaves behind.
#include "ModeHome.h"
#include "TestMain.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList s_checklists{u"PASS senarai semak disimpan"_s, u"PASS senarai semak boleh dinyahtanda"_s,
                               u"PASS senarai semak set semula"_s, u"PASS status: bersih dan merge boleh dibuang"_s,
                               u"PASS status: ada fail belum commit dikunci"_s};
const QStringList s_apps{u"PASS scan app: jumpa app"_s, u"PASS scan app: lumo ada nombor build iOS"_s,
                         u"PASS scan app: pradel (iOS asli) ada versi"_s};

void git(ModeHome &home, const QString &repo, const QStringList &args)
{
    QString out;
    const int status = runTool(u"/usr/bin/git"_s, QStringList{u"-C"_s, home(repo)} + args, {}, &out);
    QVERIFY2(status == 0, qPrintable(out));
}

/// The user's projects the app scan must find: an Expo app with an iOS build number and a
/// native iOS project with a version, each in a git repository of its own; one Android device.
void appRepositories(ModeHome &home)
{
    home.home().write(u"lumo/app.json"_s,
                      R"({"expo":{"name":"Lumo","version":"1.0.0","ios":{"bundleIdentifier":"my.lumo.app","buildNumber":"7"}}})");
    home.home().write(u"pradel/Pradel.xcodeproj/project.pbxproj"_s,
                      "PRODUCT_BUNDLE_IDENTIFIER = my.pradel.app;\nMARKETING_VERSION = 2.3;\n");
    for (const QString &repo : {u"lumo"_s, u"pradel"_s}) {
        git(home, repo, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
        git(home, repo, {u"add"_s, u"."_s});
        git(home, repo, {u"-c"_s, u"user.name=t"_s, u"-c"_s, u"user.email=t@t.t"_s, u"commit"_s, u"-q"_s, u"-m"_s, u"init"_s});
    }
    home.home().make({u".android/avd/Pixel.avd/"_s});
}

}

class HubSelfTestModeTest : public QObject
{
    Q_OBJECT
private slots:
    void allToolsPresent()
    {
        ModeHome home;
        appRepositories(home);
        home.plantUserFiles();
        const QString opened = home(u"terminal.log"_s);
        ModeHome::script(home.bin(), u"code"_s, "exit 0\n");
        ModeHome::script(home.bin(), u"x-terminal-emulator"_s, "printf 'opened\\n' >> '" + opened.toUtf8() + "'\n");
        ModeHome::script(home.tools(), u"docker"_s, "printf 'Up 2 hours\\nExited (0) 3 days ago\\n'\n");
        ModeHome::script(home.tools(), u"xcrun"_s, "printf '    iPhone 16 (AB-CD) (Booted)\\n    iPad (EF) (Booted)\\n'\n");
        const QMap<QString, QByteArray> before = home.userFiles();

        const ModeOutput out = home.run({u"--selftest-hub"_s});
        VERIFY_ALL_PASSED(out);
        const QStringList expected = s_checklists
                                + QStringList{u"PASS butang Buang: worktree bersih dibuang"_s, u"PASS butang Buang: branch kekal"_s,
                                              u"PASS worktree kotor tak disentuh"_s,
                                              u"PASS git sendiri menolak buang worktree kotor"_s}
                                + s_apps
                                + QStringList{u"PASS docker: status dibaca (berjalan)"_s, u"   simulator hidup: 2, AVD: 1"_s,
                                              u"PASS editor dijumpai untuk butang kod"_s,
                                              u"PASS butang Terminal: dibuka tanpa ralat"_s, u"SEMUA LULUS"_s};
        QCOMPARE(out.lines, expected);
        QTRY_VERIFY(QFileInfo::exists(opened));
        // The checklist, the removal's history entry and the hub cache went to the scratch files.
        VERIFY_LEFT_ALONE(home, before);
    }

    void withoutGitEditorOrTerminal()
    {
        ModeHome home;
        appRepositories(home);
        home.plantUserFiles();
        home.unstartable(u"git"_s);
        ModeHome::script(home.tools(), u"docker"_s, "exit 1\n");
        ModeHome::script(home.tools(), u"xcrun"_s, "exit 0\n");
        const QMap<QString, QByteArray> before = home.userFiles();

        // Nothing on PATH: no editor and no terminal.
        const ModeOutput out = home.run({u"--selftest-hub"_s});
        QVERIFY(out.finished);
        // The worktrees were never made: the merged one counts as gone, the dirty one's file is
        // missing and the refusal finds no folder. The apps are found from their files alone.
        const QStringList expected = s_checklists
                                + QStringList{u"PASS butang Buang: worktree bersih dibuang"_s, u"FAIL butang Buang: branch kekal"_s,
                                              u"FAIL worktree kotor tak disentuh"_s,
                                              u"FAIL git sendiri menolak buang worktree kotor"_s}
                                + s_apps
                                + QStringList{u"PASS docker: status dibaca (berhenti)"_s, u"   simulator hidup: 0, AVD: 1"_s,
                                              u"FAIL editor dijumpai untuk butang kod"_s, u"ADA YANG GAGAL"_s};
        QCOMPARE(out.lines, expected);
        QCOMPARE(out.status, 1);
        VERIFY_LEFT_ALONE(home, before);
    }

    void toolsThatNeverAnswer()
    {
        ModeHome home;
        appRepositories(home);
        // Docker and the simulator tool hang; git hangs when the hub removes the merged worktree.
        ModeHome::script(home.tools(), u"docker"_s, "exec /bin/sleep 1000\n");
        ModeHome::script(home.tools(), u"xcrun"_s, "exec /bin/sleep 1000\n");
        ModeHome::script(home.tools(), u"git"_s,
                         "case \"$*\" in *'worktree remove'*wt-merged*) exec /bin/sleep 1000 ;; esac\n"
                         "exec /usr/bin/git \"$@\"\n");
        ModeHome::script(home.bin(), u"code"_s, "exit 0\n");

        // Each wait ends at its limit and the verdict comes: 8 s for the removal, 30 s for a
        // tool run without its own limit, 6 s and 10 s for the probes.
        const ModeOutput out = home.run({u"--selftest-hub"_s}, false, 180'000);
        QVERIFY(out.finished);
        QVERIFY2(out.ms < 120'000, qPrintable(QString::number(out.ms)));
        QCOMPARE(out.starting(u"FAIL "_s), QStringList{u"FAIL butang Buang: worktree bersih dibuang"_s});
        QVERIFY(out.lines.contains(u"PASS docker: status dibaca (berhenti)"_s));
        QVERIFY(out.lines.contains(u"   simulator hidup: 0, AVD: 1"_s));
        QCOMPARE(out.last(), u"ADA YANG GAGAL"_s);
        QCOMPARE(out.status, 1);
        QCOMPARE(home.leftInTmp(), QStringList());
    }
};

TIDRA_TEST_GUILESS_MAIN(HubSelfTestModeTest)
#include "hubselftestmodetest.moc"
