#pragma once

#include "engine/Git.h"

#include <optional>

// A worktree's detail as the worktree category's rules read it from git, one command at a time:
// the reference against which the category's fewer runs are checked, by its test and by the scan
// benchmark on large homes. `base` is the repository's default branch.
inline QString worktreeDetailAskedOneByOne(const QString &repo, const QString &worktree, const std::optional<QString> &base)
{
    using namespace Qt::Literals::StringLiterals;
    const QString dot = u" \u00B7 "_s;
    // A record that fails git's own test: git is not asked what the folder holds.
    for (const Git::LinkedWorktree &wt : Git::worktreeRecords(repo))
        if (wt.path == worktree && !wt.valid)
            return repo.section(u'/', -1) + dot + dot + u"Bukan worktree git yang sah"_s;
    const Shell::Result head = Git::run(worktree, {u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s});
    std::optional<QString> locked;
    bool linked = false;   // listed by git, and passing its own test
    for (const Git::LinkedWorktree &wt : Git::worktreeList(repo)) {
        if (wt.path == worktree) {
            linked = true;
            locked = wt.locked;
        }
    }
    const bool valid = linked && head.status == 0;
    const QString branch = head.out.trimmed();
    const Shell::Result status = Git::run(worktree, {u"status"_s, u"--porcelain"_s});
    const qsizetype changed = status.out.split(u'\n', Qt::SkipEmptyParts).size();
    bool unread = (!head.exited && head.status != -1) || (valid && status.status != 0);
    bool merged = false;
    qint64 unpushed = 0;
    if (valid && !unread && base && Git::run(worktree, {u"merge-base"_s, u"--is-ancestor"_s, u"HEAD"_s, *base}).status == 0)
        merged = true;
    else if (valid && !unread) {
        const std::optional<qint64> count = Git::unpushedCount(worktree, branch == u"HEAD"_s);
        unread = !count;
        unpushed = count.value_or(0);
    }
    const QString text = unread ? u"Status git tak dapat dibaca"_s
        : !valid                ? u"Bukan worktree git yang sah"_s
        : changed > 0           ? QString::number(changed) + u" fail belum commit"_s
        : unpushed > 0          ? QString::number(unpushed) + u" commit belum push"_s
        : locked                ? (locked->isEmpty() ? u"Dikunci oleh git"_s : u"Dikunci oleh git: "_s + *locked)
        : merged                ? u"Dah merge, bersih"_s
                                : u"Belum merge, bersih"_s;
    return repo.section(u'/', -1) + dot + (branch == u"HEAD"_s ? u"detached"_s : branch) + dot + text;
}
