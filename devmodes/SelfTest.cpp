/*
 * Builds a small folder tree and a git repository with linked worktrees in a scratch folder, runs
 * Cleaner::perform on them and records each outcome through Checks. The folder part checks that
 * emptying keeps the folder but leaves no entries, and that deleting then takes the folder away.
 * The worktree part checks that a clean worktree is removed while its branch stays, and that one
 * holding an untracked file is refused and left in place. The scratch is finished inside its own
 * block, before the verdict is printed.
 */
#include "devmodes/SelfTest.h"

#include "devmodes/SelfCheck.h"
#include "engine/Cleaner.h"
#include "engine/Removal.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;
using namespace SelfCheck;

namespace SelfTest {

// The arguments are not used.
int run(const QStringList &)
{
    Checks checks;
    {
        // The inner block ends the Scratch before the verdict, so its restoring and removal happen
        // first.
        Scratch scratch(u"tidra-selftest-"_s);
        const QString a = scratch(u"a"_s);

        QDir().mkpath(a + u"/sub"_s);
        // Two files of 4096 zero bytes, one nested in a subfolder, give emptying something at each
        // depth to take away.
        writeFile(a + u"/sub/f.bin"_s, QByteArray(4096, '\0'));
        writeFile(a + u"/g.bin"_s, QByteArray(4096, '\0'));

        // perform gives no message on success, so the negation turns it into a pass; false asks
        // for deletion instead of the Trash.
        checks.check(u"deleteContents tiada ralat"_s, !Cleaner::perform(item(u"a"_s, a, CleanAction::deleteContents()), false));
        checks.check(u"deleteContents kekalkan folder"_s, exists(a));
        // A folder that cannot be listed counts as empty.
        checks.check(u"deleteContents kosongkan isi"_s, Removal::list(a).value_or(QStringList()).isEmpty());
        // The same folder, now empty, is deleted as a whole.
        checks.check(u"delete tiada ralat"_s, !Cleaner::perform(item(u"a"_s, a, CleanAction::del()), false));
        checks.check(u"delete buang folder"_s, !exists(a));

        // The git fixture: what its commands answer shows only in the checks that follow.
        const QString repo = scratch(u"repo"_s);
        const QString w1 = repo + u"/.claude/worktrees/w1"_s, w2 = repo + u"/.claude/worktrees/w2"_s;
        newRepo(repo);
        // Creates the branch "feat" checked out in w1, inside the repository's own folder.
        git({u"-C"_s, repo, u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"feat"_s, w1});

        checks.check(u"worktree dicipta"_s, exists(w1));
        checks.check(u"worktree remove tiada ralat"_s,
                     !Cleaner::perform(item(u"w1"_s, w1, CleanAction::worktree(repo)), false));
        checks.check(u"worktree dibuang"_s, !exists(w1));
        // rev-parse exits 0 only when "feat" still resolves after its worktree is gone.
        checks.check(u"branch kekal"_s, git({u"-C"_s, repo, u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, u"feat"_s}) == 0);

        git({u"-C"_s, repo, u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"feat2"_s, w2});
        writeFile(w2 + u"/new.txt"_s, "n");
        // git refuses a worktree with untracked files, since the cleaner never forces removal.
        const bool refused = Cleaner::perform(item(u"w2"_s, w2, CleanAction::worktree(repo)), false).has_value();
        checks.check(u"worktree kotor ditolak"_s, refused && exists(w2));

        // Puts settings, environment and overrides back and removes the folder while the checks
        // stay readable.
        scratch.finish();
    }
    return checks.verdict();
}

}
