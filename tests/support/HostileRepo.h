#pragma once

#include "GitFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>

/// A repository as an unpacked archive may bring it, whose configuration names a command for every
/// way git lets a repository's configuration run one during a read: a core.fsmonitor hook, a
/// filter driver's `clean` and one's `process` (its files changed on disk since they were staged,
/// so a status must look at them), a gpg.program for a signed commit that log.showSignature would
/// check, and a submodule, initialised in the linked worktree, whose own configuration names a
/// filter and a hook. Each command leaves a file in the folder this returns, so that folder stays
/// empty while none ran.
///
/// Two more repositories reach for a command in other ways. "lazy" is a partial clone in all but
/// name: its configuration makes "origin" a promisor remote reached through core.sshCommand, and
/// objects of its history are missing (the tree of main's first commit, which an app's `log -- .`
/// walks, and the first of two commits that its detached worktree "lazy-wt" made), so git would
/// fetch them through that command. "twin"'s worktree "twin-wt" has a record whose commondir
/// ends in a blank: git opens the look-alike folder it names, whose configuration has a filter
/// driver that the real one lacks.
///
/// In `home`: the repository "trap" (an Expo app at its root) and its linked worktree "trap-wt" on
/// branch "feat", merged and clean; the submodule's source lies in ".src/lib"; "lazy" (an Expo app)
/// with "lazy-wt", whose history git cannot walk; "twin" with "twin-wt" on branch "feat", merged,
/// a file of the filter's changed since it was staged. Empty when the set-up failed.
inline QString plantHostileRepo(TempHome &home, GitFixture &git)
{
    using namespace Qt::Literals::StringLiterals;
    const QString marks = home(u"marks"_s);
    QDir().mkpath(marks);
    auto command = [&](const QString &name) -> QString {
        // A filter must still hand the content back; the others' output is not read.
        return fakeTool(home(u"bin"_s), u"/trap/"_s + name, "touch '" + (marks + u'/' + name).toUtf8() + "'\ncat\n");
    };

    git.init(u".src/lib"_s);
    home.write(u".src/lib/.gitattributes"_s, "*.txt filter=subclean\n");
    home.write(u".src/lib/s.txt"_s, "s\n");
    git(u".src/lib"_s, {u"add"_s, u"-A"_s});
    git(u".src/lib"_s, {u"commit"_s, u"-q"_s, u"-m"_s, u"lib"_s});

    git.init(u"trap"_s);
    home.write(u"trap/.gitattributes"_s, "*.txt filter=scrub\n*.dat filter=pack\n");
    home.write(u"trap/a.txt"_s, "a\n");
    home.write(u"trap/b.dat"_s, "b\n");
    home.write(u"trap/app.json"_s, R"({"expo": {"name": "Trap", "version": "1.0.0"}})");
    git(u"trap"_s, {u"add"_s, u"-A"_s});
    git(u"trap"_s, {u"commit"_s, u"-q"_s, u"-m"_s, u"first"_s});
    git(u"trap"_s, {u"-c"_s, u"protocol.file.allow=always"_s, u"submodule"_s, u"add"_s, u"-q"_s, home(u".src/lib"_s), u"lib"_s});
    git(u"trap"_s, {u"commit"_s, u"-q"_s, u"-m"_s, u"lib"_s});
    // A commit that carries a signature, on the same tree: checking it would start gpg.program.
    const QString commit = u"tree "_s + git(u"trap"_s, {u"rev-parse"_s, u"HEAD^{tree}"_s}) + u"\nparent "_s
        + git(u"trap"_s, {u"rev-parse"_s, u"HEAD"_s})
        + u"\nauthor T <t@example.test> 1700000000 +0000\ncommitter T <t@example.test> 1700000000 +0000\n"
          u"gpgsig -----BEGIN PGP SIGNATURE-----\n \n -----END PGP SIGNATURE-----\n\nsigned\n"_s;
    home.write(u"signed-commit"_s, commit.toUtf8());
    const QString signedCommit = git(u"trap"_s, {u"hash-object"_s, u"-t"_s, u"commit"_s, u"-w"_s, home(u"signed-commit"_s)});
    git(u"trap"_s, {u"update-ref"_s, u"refs/heads/main"_s, signedCommit});
    git(u"trap"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"feat"_s, home(u"trap-wt"_s)});
    git(u"trap-wt"_s, {u"-c"_s, u"protocol.file.allow=always"_s, u"submodule"_s, u"update"_s, u"--init"_s, u"-q"_s});

    bool written = true;
    auto append = [&](const QString &config, const QByteArray &text) {
        QFile f(home(config));
        written = f.open(QIODevice::Append) && f.write(text) == text.size() && written;
    };
    append(u"trap/.git/config"_s,
           "[core]\n\tfsmonitor = " + command(u"fsmonitor"_s).toUtf8() + "\n\thooksPath = " + home(u"bin"_s).toUtf8()
               + "\n[filter \"scrub\"]\n\tclean = " + command(u"clean-filter"_s).toUtf8() + "\n\trequired = true"
               + "\n[filter \"pack\"]\n\tprocess = " + command(u"process-filter"_s).toUtf8()
               + "\n[log]\n\tshowSignature = true\n[gpg]\n\tprogram = " + command(u"gpg"_s).toUtf8() + "\n");
    append(u"trap/.git/worktrees/trap-wt/modules/lib/config"_s,
           "[core]\n\tfsmonitor = " + command(u"submodule-fsmonitor"_s).toUtf8() + "\n[filter \"subclean\"]\n\tclean = "
               + command(u"submodule-clean"_s).toUtf8() + "\n");
    for (const QString &hook : {u"post-index-change"_s, u"reference-transaction"_s})
        command(hook);   // in the hooks folder named above

    git.init(u"lazy"_s);
    home.write(u"lazy/app.json"_s, R"({"expo": {"name": "Lazy", "version": "1.0.0"}})");
    const QString first = git.commit(u"lazy"_s, u"app.json"_s, 1700000000);
    git.commit(u"lazy"_s, u"b.txt"_s, 1700000050);
    git(u"lazy"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"--detach"_s, home(u"lazy-wt"_s)});
    const QString own = git.commit(u"lazy-wt"_s, u"c.txt"_s, 1700000100);
    git.commit(u"lazy-wt"_s, u"d.txt"_s, 1700000200);
    for (const QString &object : {git(u"lazy"_s, {u"rev-parse"_s, first + u"^{tree}"_s}), own})
        written = QFile::remove(home(u"lazy/.git/objects/"_s + object.left(2) + u'/' + object.mid(2))) && written;
    append(u"lazy/.git/config"_s,
           "[core]\n\trepositoryformatversion = 1\n\tsshCommand = " + command(u"ssh"_s).toUtf8()
               + "\n[extensions]\n\tpartialClone = origin\n[remote \"origin\"]\n\turl = ssh://example.invalid/lazy"
                 "\n\tpromisor = true\n\tpartialclonefilter = blob:none\n");

    git.init(u"twin"_s);
    home.write(u"twin/.gitattributes"_s, "*.txt filter=twin\n");
    git.commit(u"twin"_s, u".gitattributes"_s);
    git.commit(u"twin"_s, u"t.txt"_s);
    git(u"twin"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"feat"_s, home(u"twin-wt"_s)});
    const QString twin = home(u"twin/.git/worktrees/.. "_s);
    const QByteArray filter = "[filter \"twin\"]\n\tclean = " + command(u"twin-clean-filter"_s).toUtf8() + "\n";
    written = QDir().mkpath(twin) && written;
    for (const QString &entry : QDir(home(u"twin/.git"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry == u"worktrees"_s)
            continue;
        // Objects and refs by copy (git reads them there too), the configuration with the filter.
        QProcess cp;
        cp.start(u"cp"_s, {u"-R"_s, home(u"twin/.git/"_s) + entry, twin});
        written = cp.waitForFinished() && cp.exitCode() == 0 && written;
    }
    append(u"twin/.git/worktrees/.. /config"_s, filter);
    home.write(u"twin/.git/worktrees/twin-wt/commondir"_s, "../.. \n");

    // Changed on disk since they were staged, as far as their times tell.
    for (const QString &file : {u"trap-wt/a.txt"_s, u"trap-wt/b.dat"_s, u"trap-wt/lib/s.txt"_s, u"trap/a.txt"_s, u"trap/b.dat"_s,
                                u"twin-wt/t.txt"_s})
        home.touch(file, QDateTime::currentDateTimeUtc().addDays(-1));
    return git.ok() && written ? marks : QString();
}

/// The commands of plantHostileRepo that ran.
inline QStringList commandsRun(const QString &marks)
{
    return QDir(marks).entryList(QDir::Files);
}
