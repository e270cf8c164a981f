/*
 * Builds throwaway home folders, scans them with HubScan::apps() and checks which apps are listed
 * and what is read about each. findsProjects turns each row's "path=content" specs into files and
 * folders. It points git at a missing binary, then compares the lines line() flattens, in result
 * order. The git-backed tests create real repositories through GitFixture, and readsGitFacts
 * builds its repository once in m_gitHome and only rewrites the origin URL for each row. Further
 * tests cover unreadable manifests, linked worktrees, submodules, nested clones and a detached
 * head.
 */
#include "GitFixture.h"
#include "TempHome.h"
#include "TestMain.h"

#include "engine/Shell.h"
#include "hub/HubScan.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// "kind|name|dir|version|iosBuild|androidCode|bundleId", dir relative to home, "-" for absent.
QString line(const TempHome &home, const BuildApp &a)
{
    // Absent optional values print as "-", so "Expo|A|r|-|-|-|p.a" means no version, build or
    // code.
    const auto text = [](const std::optional<QString> &v) { return v.value_or(u"-"_s); };
    // mid(size + 1) drops the home path and its slash, so "/t/r/mobile" under home "/t" prints as
    // "r/mobile".
    return QStringList{a.kind, a.name, a.dir.mid(home.path().size() + 1), text(a.version), text(a.iosBuild),
                       text(a.androidCode), text(a.bundleId)}
        .join(u'|');
}

// Mixes ids ending in widget, Tests and Extension with the quoted main id, and repeats both
// version keys. From this the native row expects version 1.1, build 12 and id com.acme.app.
const char *const s_pbxproj =
    "PRODUCT_BUNDLE_IDENTIFIER = com.acme.app.widget;\n"
    "PRODUCT_BUNDLE_IDENTIFIER = \"com.acme.app\";\n"
    "PRODUCT_BUNDLE_IDENTIFIER = com.acme.appTests;\n"
    "PRODUCT_BUNDLE_IDENTIFIER = x.Tests;\n"
    "PRODUCT_BUNDLE_IDENTIFIER = a.Extension;\n"
    "CURRENT_PROJECT_VERSION = 7;\nCURRENT_PROJECT_VERSION = 12;\n"
    "CURRENT_PROJECT_VERSION = 9;\nCURRENT_PROJECT_VERSION = \"$(BUILD)\";\n"
    "MARKETING_VERSION = 1.0;\nMARKETING_VERSION = 1.1;\nMARKETING_VERSION = \"1.1\";\n";

// A JavaScript config with single- and double-quoted strings and a bare numeric versionCode. Rows
// using it expect 3.1.0, 12, 7 and my.kira.
const char *const s_expoConfig =
    "export default {\n"
    "  name: 'Kira',\n"
    "  version: \"3.1.0\",\n"
    "  ios: { bundleIdentifier: 'my.kira', buildNumber: '12' },\n"
    "  android: { package: 'my.kira.droid', versionCode: 7 },\n"
    "};\n";

// Its "flutter:" section is what sets it apart from the plain Dart pubspec in the "dart package is
// no app" row. The version goes in unchanged, so build suffixes such as "+17" reach the parser.
QString pubspec(const char *version)
{
    return u"name: kira\nversion: "_s + QLatin1StringView(version) + u"\nflutter:\n  uses-material-design: true\n"_s;
}

}

class AppsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_gitHome;

private slots:
    void findsProjects_data()
    {
        QTest::addColumn<QStringList>("files");       // "path=content"; "path/" a folder
        QTest::addColumn<QStringList>("expected");    // lines as line() writes them, in result order

        // A full manifest under an "expo" key, with every value the line can show.
        const QString kedai = uR"({"expo":{"name":"Kedai","version":"1.2.0","ios":{"buildNumber":"17","bundleIdentifier":"my.kedai"},"android":{"versionCode":42,"package":"my.kedai.android"}}})"_s;
        // A manifest at the repository root claims the whole repository, so neither the ios
        // project nor the pubspec in sub is listed.
        QTest::newRow("expo manifest claims the repository")
            << QStringList{u"r/.git/"_s, u"r/app.json="_s + kedai, u"r/ios/Kedai.xcodeproj/project.pbxproj=x"_s,
                           u"r/sub/pubspec.yaml="_s + pubspec("1.0.0")}
            << QStringList{u"Expo|Kedai|r|1.2.0|17|42|my.kedai"_s};
        // The versionCode is given as text, so the Android code prints as "-", while the Android
        // package still fills the bundle id.
        QTest::newRow("version code as text, package as bundle id")
            << QStringList{u"r/.git/"_s, uR"(r/app.json={"name":"A","android":{"versionCode":"42","package":"p.a"}})"_s}
            << QStringList{u"Expo|A|r|-|-|-|p.a"_s};
        // "expo" is a number here, so top-level members are read instead. With no name, the folder
        // name "mobile" is used.
        QTest::newRow("manifest without expo key or name")
            << QStringList{u"r/.git/"_s, uR"(r/mobile/app.json={"ios":{"bundleIdentifier":"b.c"},"version":"2","expo":5})"_s}
            << QStringList{u"Expo|mobile|r/mobile|2|-|-|b.c"_s};
        // A manifest holding only "slug" yields no app. The pubspec's "1.4.0+17" then splits into
        // version 1.4.0 with 17 as both the iOS build and the Android code.
        QTest::newRow("manifest that is no app lets pubspec in")
            << QStringList{u"r/.git/"_s, uR"(r/app.json={"slug":"x"})"_s, u"r/pubspec.yaml="_s + pubspec("1.4.0+17")}
            << QStringList{u"Flutter|kira|r|1.4.0|17|17|-"_s};
        // "{" does not parse, so the next manifest of the folder, app.config.js, is tried.
        QTest::newRow("broken manifest lets app.config.js in")
            << QStringList{u"r/.git/"_s, u"r/app.json={"_s, u"r/app.config.js="_s + QLatin1StringView(s_expoConfig)}
            << QStringList{u"Expo|Kira|r|3.1.0|12|7|my.kira"_s};
        QTest::newRow("app.config.ts before pubspec")
            << QStringList{u"r/.git/"_s, u"r/app.config.ts="_s + QLatin1StringView(s_expoConfig), u"r/pubspec.yaml="_s + pubspec("9.9.9")}
            << QStringList{u"Expo|Kira|r|3.1.0|12|7|my.kira"_s};
        QTest::newRow("config without values")
            << QStringList{u"r/.git/"_s, u"r/app/app.config.ts=export default {\n  android: { package: \"p.q\" },\n}\n"_s}
            << QStringList{u"Expo|app|r/app|-|-|-|p.q"_s};
        QTest::newRow("pubspec without build")
            << QStringList{u"r/.git/"_s, u"r/pubspec.yaml="_s + pubspec("1.4.0")}
            << QStringList{u"Flutter|kira|r|1.4.0|-|-|-"_s};
        // "1.0.0+1+2" splits only at the first plus: version 1.0.0 and build "1+2".
        QTest::newRow("pubspec build split at the first plus")
            << QStringList{u"r/.git/"_s, u"r/pubspec.yaml="_s + pubspec("1.0.0+1+2")}
            << QStringList{u"Flutter|kira|r|1.0.0|1+2|1+2|-"_s};
        // No name key here, so the folder name "f" is used.
        QTest::newRow("flutter only as an sdk dependency")
            << QStringList{u"r/.git/"_s, u"r/f/pubspec.yaml=dependencies:\n  flutter:\n    sdk: flutter\n"_s}
            << QStringList{u"Flutter|f|r/f|-|-|-|-"_s};
        QTest::newRow("dart package is no app")
            << QStringList{u"r/.git/"_s, u"r/pubspec.yaml=name: dartlib\nversion: 1.0.0\n"_s}
            << QStringList{};
        // The Android applicationId from Gradle becomes the bundle id.
        QTest::newRow("gradle application id")
            << QStringList{u"r/.git/"_s, u"r/pubspec.yaml="_s + pubspec("1.0.0"), u"r/android/app/build.gradle=applicationId \"my.g\"\n"_s}
            << QStringList{u"Flutter|kira|r|1.0.0|-|-|my.g"_s};
        // A readable Kotlin script without an id is used in place of the Groovy file, so no bundle
        // id is found.
        QTest::newRow("kotlin script without id hides the groovy one")
            << QStringList{u"r/.git/"_s, u"r/pubspec.yaml="_s + pubspec("1.0.0"), u"r/android/app/build.gradle.kts=android {}\n"_s,
                           u"r/android/app/build.gradle=applicationId \"my.g\"\n"_s}
            << QStringList{u"Flutter|kira|r|1.0.0|-|-|-"_s};
        // The app name comes from the project folder "Shop", and the app's dir is the folder
        // holding that project.
        QTest::newRow("native project in the ios folder")
            << QStringList{u"r/.git/"_s, u"r/ios/Shop.xcodeproj/project.pbxproj="_s + QLatin1StringView(s_pbxproj)}
            << QStringList{u"iOS asli|Shop|r/ios|1.1|12|-|com.acme.app"_s};
        // Pods.xcodeproj is passed over and Real is listed. Once a project is found in r, its
        // subfolders are not searched for more.
        QTest::newRow("pods project passed over, siblings not entered")
            << QStringList{u"r/.git/"_s, u"r/Pods.xcodeproj/project.pbxproj=x"_s, u"r/Real.xcodeproj/project.pbxproj=x"_s,
                           u"r/sub/Other.xcodeproj/project.pbxproj=x"_s}
            << QStringList{u"iOS asli|Real|r|-|-|-|-"_s};
        // A project folder without project.pbxproj yields no app but still ends the search below
        // r.
        QTest::newRow("unreadable project still stops the search")
            << QStringList{u"r/.git/"_s, u"r/Empty.xcodeproj/"_s, u"r/sub/Other.xcodeproj/project.pbxproj=x"_s}
            << QStringList{};
        // r/a/b/c is three levels below the repository and is found. r/w/x/y/z and r/n/a/b/c are
        // four levels down and are not.
        QTest::newRow("three levels deep, not four")
            << QStringList{u"r/.git/"_s, u"r/a/b/c/app.json={\"name\":\"Deep\"}"_s, u"r/w/x/y/z/app.json={\"name\":\"Deeper\"}"_s,
                           u"r/n/a/b/c/N.xcodeproj/project.pbxproj=x"_s}
            << QStringList{u"Expo|Deep|r/a/b/c|-|-|-|-"_s};
        // node_modules, build and the hidden folder yield nothing. vendor is passed over by the
        // manifest search only, so its Xcode project is still listed.
        QTest::newRow("skipped folders")
            << QStringList{u"r/.git/"_s, u"r/node_modules/m/app.json={\"name\":\"M\"}"_s, u"r/build/app.json={\"name\":\"B\"}"_s,
                           u"r/.hidden/app.json={\"name\":\"H\"}"_s, u"r/vendor/pubspec.yaml="_s + pubspec("1.0.0"),
                           u"r/node_modules/N.xcodeproj/project.pbxproj=x"_s, u"r/vendor/V.xcodeproj/project.pbxproj=x"_s}
            << QStringList{u"iOS asli|V|r/vendor|-|-|-|-"_s};
        // The Expo app claims r/mobile, so its ios project is not listed, while the one in
        // r/other/ios is.
        QTest::newRow("claimed app folders keep the native search out")
            << QStringList{u"r/.git/"_s, u"r/mobile/app.json={\"name\":\"M\"}"_s, u"r/mobile/ios/M.xcodeproj/project.pbxproj=x"_s,
                           u"r/other/ios/O.xcodeproj/project.pbxproj=x"_s}
            << QStringList{u"Expo|M|r/mobile|-|-|-|-"_s, u"iOS asli|O|r/other/ios|-|-|-|-"_s};
        // A folder with a ".git" of its own below the repository (a submodule, a nested clone) is
        // searched like any other: only the repository's own linked worktrees are left out.
        QTest::newRow("submodule checkout entered")
            << QStringList{u"r/.git/"_s, u"r/kit/.git=gitdir: ../.git/modules/kit\n"_s, u"r/kit/app.json={\"name\":\"K\"}"_s,
                           u"r/kit/K.xcodeproj/project.pbxproj=x"_s, u"r/tools/N.xcodeproj/project.pbxproj=x"_s}
            << QStringList{u"Expo|K|r/kit|-|-|-|-"_s, u"iOS asli|N|r/tools|-|-|-|-"_s};
        // The Flutter app claims r/lib, so the ios project inside it is not listed.
        QTest::newRow("nested clone entered")
            << QStringList{u"r/.git/"_s, u"r/lib/.git/"_s, u"r/lib/pubspec.yaml="_s + pubspec("2.0.0+3"),
                           u"r/lib/ios/L.xcodeproj/project.pbxproj=x"_s}
            << QStringList{u"Flutter|kira|r/lib|2.0.0|3|3|-"_s};
        // Repositories come in name order (a before b), and within one repository Expo and Flutter
        // come before native. Documents, the hidden .x and c, whose .git points nowhere, are not
        // listed.
        QTest::newRow("repositories by name, expo and flutter before native")
            << QStringList{u"b/.git/"_s, u"b/app.json={\"name\":\"B\"}"_s, u"a/.git/"_s, u"a/A.xcodeproj/project.pbxproj=x"_s,
                           u"a/mobile/app.json={\"name\":\"AM\"}"_s, u"Documents/.git/"_s, u"Documents/app.json={\"name\":\"D\"}"_s,
                           u".x/.git/"_s, u".x/app.json={\"name\":\"X\"}"_s, u"c/.git=gitdir: /nowhere\n"_s,
                           u"c/app.json={\"name\":\"C\"}"_s}
            << QStringList{u"Expo|AM|a/mobile|-|-|-|-"_s, u"iOS asli|A|a|-|-|-|-"_s, u"Expo|B|b|-|-|-|-"_s};
    }

    void findsProjects()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        TempHome home;
        for (const QString &file : files) {
            // A trailing slash makes a folder. Otherwise only the first '=' splits path from
            // content, so the content may itself hold '='.
            if (file.endsWith(u'/'))
                home.make({file});
            else
                home.write(file.section(u'=', 0, 0), file.section(u'=', 1).toUtf8());
        }
        // No git here: the apps are still listed, without git facts.
        Shell::setOverride(u"/usr/bin/git"_s, home(u"missing/git"_s));
        QStringList found;
        for (const BuildApp &app : HubScan::apps()) {
            found.append(line(home, app));
            // Every repository in these rows has a one-letter name, so the home path plus a slash
            // plus two characters' worth of left() gives the repository path: home "/t" and dir
            // "/t/r/mobile" give "/t/r".
            QCOMPARE(app.repoPath, app.dir.left(home.path().size() + 2));
            // The repository name is that single letter, e.g. "r".
            QCOMPARE(app.repoName, app.repoPath.mid(home.path().size() + 1));
            QCOMPARE(app.branch, QString());
            QCOMPARE(app.lastCommit, std::nullopt);
            QCOMPARE(app.remoteURL, std::nullopt);
            QCOMPARE(app.ci, std::nullopt);
        }
        QCOMPARE(found, expected);
    }

    // What a stranger's clone can hold under a manifest's name: a link to a device that never
    // ends, a FIFO nobody writes to, a file far larger than any manifest (sparse: it costs no
    // disk). Each is unreadable, so the next manifest of its folder is tried and the search goes
    // on below it. Before, the first read without end and the FIFO waited for good (ctest's
    // limit ends such a run).
    void manifestsThatAreNoFiles()
    {
        // Entries written with "->" are links, here to /dev/zero, which never ends when read.
        TempHome home({u"r/.git/"_s, u"r/zero/app.json -> /dev/zero"_s, u"r/fifo/"_s, u"r/huge/"_s,
                       u"r/flutter/android/app/build.gradle.kts -> /dev/zero"_s});
        home.write(u"r/zero/sub/app.json"_s, "{\"name\":\"Sub\"}");
        home.write(u"r/huge/pubspec.yaml"_s, pubspec("1.0.0").toUtf8());
        home.write(u"r/flutter/pubspec.yaml"_s, pubspec("2.0.0").toUtf8());
        home.write(u"r/flutter/android/app/build.gradle"_s, "applicationId \"my.g\"\n");
        // A FIFO with nobody writing to it, under the name the manifest search looks for.
        QCOMPARE(::mkfifo(QFile::encodeName(home(u"r/fifo/pubspec.yaml"_s)).constData(), 0600), 0);
        QFile huge(home(u"r/huge/app.json"_s));
        // 300 << 20 is 300 MiB. resize() grows the file past its short JSON text without writing
        // the data out.
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.write("{\"name\":\"Huge\"}") > 0 && huge.resize(300 << 20));
        huge.close();
        Shell::setOverride(u"/usr/bin/git"_s, home(u"missing/git"_s));

        QStringList found;
        for (const BuildApp &app : HubScan::apps())
            found.append(line(home, app));
        // Sorted because only the set of apps is checked here, not their order.
        found.sort();
        QCOMPARE(found, (QStringList{u"Expo|Sub|r/zero/sub|-|-|-|-"_s, u"Flutter|kira|r/flutter|2.0.0|-|-|my.g"_s,
                                     u"Flutter|kira|r/huge|1.0.0|-|-|-"_s}));
    }

    void readsGitFacts_data()
    {
        QTest::addColumn<QString>("remote");      // empty: no origin
        QTest::addColumn<QString>("web");         // empty: no address

        QTest::newRow("github ssh") << u"git@github.com:team/app.git"_s << u"https://github.com/team/app"_s;
        QTest::newRow("https with ending") << u"https://github.com/team/app.git"_s << u"https://github.com/team/app"_s;
        QTest::newRow("other host ssh") << u"git@gitlab.com:team/app.git"_s << QString();
        QTest::newRow("ssh address form") << u"ssh://git@github.com/team/app.git"_s << QString();
        QTest::newRow("local path") << u"/srv/git/app.git"_s << QString();
        QTest::newRow("no origin") << QString() << QString();
    }

    void readsGitFacts()
    {
        QFETCH(QString, remote);
        QFETCH(QString, web);
        // The repository is built once and shared by all rows. Each app's folder gets its own
        // commit time (1700000000 and 1700000500), so each last commit can be told apart.
        if (!m_gitHome) {
            m_gitHome = std::make_unique<TempHome>();
            GitFixture git(*m_gitHome);
            git.init(u"shop"_s);
            m_gitHome->write(u"shop/mobile/app.json"_s, "{\"name\":\"Shop\"}");
            git.commit(u"shop"_s, u"mobile/app.json"_s, 1700000000);
            m_gitHome->write(u"shop/ios/Shop.xcodeproj/project.pbxproj"_s, "MARKETING_VERSION = 2.0;");
            git.commit(u"shop"_s, u"ios/Shop.xcodeproj/project.pbxproj"_s, 1700000500);
            QVERIFY(git.ok());
        }
        TempHome &home = *m_gitHome;
        // HubScan::apps() takes no folder, so HOME is pointed back at the shared tree on every
        // row.
        qputenv("HOME", home.path().toUtf8());
        // Clears any origin left by an earlier row. The status is not checked, since the unset
        // fails when no origin is set.
        runTool(u"/usr/bin/git"_s, {u"-C"_s, home(u"shop"_s), u"config"_s, u"--unset"_s, u"remote.origin.url"_s});
        if (!remote.isEmpty())
            QCOMPARE(runTool(u"/usr/bin/git"_s, {u"-C"_s, home(u"shop"_s), u"config"_s, u"remote.origin.url"_s, remote}), 0);

        // The Expo app in mobile is expected first, before the native project in ios.
        const QList<BuildApp> apps = HubScan::apps();
        QCOMPARE(apps.size(), 2);
        QCOMPARE(apps.at(0).dir, home(u"shop/mobile"_s));
        QCOMPARE(apps.at(1).dir, home(u"shop/ios"_s));
        // The last commit is the one that touched the app's own folder.
        QCOMPARE(apps.at(0).lastCommit, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        QCOMPARE(apps.at(1).lastCommit, QDateTime::fromSecsSinceEpoch(1700000500, Qt::UTC));
        for (const BuildApp &app : apps) {
            QCOMPARE(app.branch, u"main"_s);
            QCOMPARE(app.remoteURL.value_or(QString()), web);
        }
    }

    void worktreeInsideTheRepositoryIsNoSecondApp()
    {
        TempHome home;
        GitFixture git(home);
        git.init(u"shop"_s);
        home.write(u"shop/mobile/app.json"_s, "{\"name\":\"Shop\"}");
        git.commit(u"shop"_s, u"mobile/app.json"_s);
        // The linked worktree sits inside the repository and holds its own copy of
        // mobile/app.json.
        git(u"shop"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"feature"_s, home(u"shop/worktrees/feature"_s)});
        QVERIFY(git.ok());
        QVERIFY(QFileInfo::exists(home(u"shop/worktrees/feature/mobile/app.json"_s)));

        const QList<BuildApp> apps = HubScan::apps();
        // Only the main checkout's app is listed; the worktree copy is not.
        QCOMPARE(apps.size(), 1);
        QCOMPARE(apps.first().dir, home(u"shop/mobile"_s));
        QCOMPARE(apps.first().branch, u"main"_s);
    }

    // Apps in a submodule and in a nested clone are found; a linked worktree placed inside the
    // repository is a second checkout of the same app and is not listed again.
    void appsInSubmodulesAndNestedClones()
    {
        TempHome home;
        GitFixture git(home);
        // Sources kept in a hidden home folder, which is never searched itself.
        git.init(u".src/kit"_s);
        home.write(u".src/kit/app.json"_s, "{\"name\":\"Kit\"}");
        git.commit(u".src/kit"_s, u"app.json"_s);
        git.init(u".src/flutty"_s);
        home.write(u".src/flutty/pubspec.yaml"_s, pubspec("1.0.0").toUtf8());
        git.commit(u".src/flutty"_s, u"pubspec.yaml"_s);

        git.init(u"shop"_s);
        home.write(u"shop/mobile/app.json"_s, "{\"name\":\"Shop\"}");
        git.commit(u"shop"_s, u"mobile/app.json"_s);
        // protocol.file.allow=always lets git add a submodule from a local path.
        git(u"shop"_s, {u"-c"_s, u"protocol.file.allow=always"_s, u"submodule"_s, u"add"_s, u"-q"_s,
                        home(u".src/kit"_s), u"kit"_s});
        git(u"shop"_s, {u"commit"_s, u"-q"_s, u"-m"_s, u"kit"_s});
        // A full clone placed inside shop, with its own .git folder.
        git(u"shop"_s, {u"clone"_s, u"-q"_s, home(u".src/flutty"_s), home(u"shop/apps/flutty"_s)});
        git(u"shop"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"feature"_s, home(u"shop/worktrees/feature"_s)});
        QVERIFY(git.ok());
        // These checks make sure the fixture really made a .git file for the submodule and a .git
        // folder for the clone.
        QVERIFY(QFileInfo(home(u"shop/kit/.git"_s)).isFile());
        QVERIFY(QFileInfo(home(u"shop/apps/flutty/.git"_s)).isDir());
        QVERIFY(QFileInfo::exists(home(u"shop/worktrees/feature/mobile/app.json"_s)));

        QStringList found;
        for (const BuildApp &app : HubScan::apps()) {
            found.append(line(home, app));
            // Apps in the submodule and in the nested clone still report shop as their repository.
            QCOMPARE(app.repoPath, home(u"shop"_s));
        }
        found.sort();
        // Three apps are expected. The worktree copy of Shop is absent, and the Flutter app takes
        // its name "kira" from the pubspec.
        QCOMPARE(found, (QStringList{u"Expo|Kit|shop/kit|-|-|-|-"_s, u"Expo|Shop|shop/mobile|-|-|-|-"_s,
                                     u"Flutter|kira|shop/apps/flutty|1.0.0|-|-|-"_s}));
    }

    void detachedHeadStaysHead()
    {
        TempHome home;
        GitFixture git(home);
        git.init(u"r"_s);
        home.write(u"r/pubspec.yaml"_s, pubspec("1.0.0").toUtf8());
        git.commit(u"r"_s, u"pubspec.yaml"_s);
        // With a detached head, the branch reads as the literal "HEAD".
        git(u"r"_s, {u"checkout"_s, u"-q"_s, u"--detach"_s});
        QVERIFY(git.ok());
        const QList<BuildApp> apps = HubScan::apps();
        QCOMPARE(apps.size(), 1);
        QCOMPARE(apps.first().branch, u"HEAD"_s);
    }
};

TIDRA_TEST_GUILESS_MAIN(AppsTest)
#include "appstest.moc"
