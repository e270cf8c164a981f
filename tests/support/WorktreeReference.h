#pragma once

#include "engine/Git.h"

#include <QFileInfo>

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
    bool unread = (!head.exited && head.status != -1) || (valid && (!status.exited || status.status != 0));
    // Files git is told not to look at, as `ls-files -v` marks them: a lower-case tag is
    // assume-unchanged, "S" skip-worktree (hidden only while its file is there).
    qsizetype hidden = 0;
    if (valid && !unread) {
        const Shell::Result files = Git::run(worktree, {u"ls-files"_s, u"-v"_s, u"-z"_s});
        unread = !files.exited || files.status != 0;
        for (const QString &field : files.out.split(QChar(0), Qt::SkipEmptyParts))
            if (field.at(0).isLower() || (field.at(0) == u'S' && QFileInfo(worktree + u'/' + field.mid(2)).exists()))
                ++hidden;
    }
    bool merged = false;
    qint64 unpushed = 0;
    const Shell::Result ancestor = valid && !unread && base
        ? Git::run(worktree, {u"merge-base"_s, u"--is-ancestor"_s, u"HEAD"_s, *base}) : Shell::Result();
    if (valid && !unread && base && (!ancestor.exited || ancestor.status > 1))
        unread = true;
    else if (valid && !unread && base && ancestor.status == 0)
        merged = true;
    else if (valid && !unread) {
        const bool detached = branch == u"HEAD"_s;
        const Shell::Result count = Git::run(worktree, detached
            ? QStringList{u"rev-list"_s, u"--count"_s, u"HEAD"_s, u"--not"_s, u"--branches"_s, u"--remotes"_s}
            : QStringList{u"rev-list"_s, u"--count"_s, u"@{u}..HEAD"_s});
        bool ok = false;
        unpushed = count.out.trimmed().toLongLong(&ok);
        // Without an upstream git can resolve, the branch counts nothing: it keeps its commits.
        const bool noUpstream = !detached && count.exited && count.status != 0
            && Git::run(worktree, {u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, u"@{u}"_s}).status != 0;
        if (noUpstream)
            unpushed = 0;
        else if (!count.exited || count.status != 0 || !ok)
            unread = true;
    }
    const QString text = unread ? u"Status git tak dapat dibaca"_s
        : !valid                ? u"Bukan worktree git yang sah"_s
        : changed > 0           ? QString::number(changed) + u" fail belum commit"_s
        : hidden > 0            ? QString::number(hidden) + u" fail disorok daripada git"_s
        : unpushed > 0          ? QString::number(unpushed) + u" commit belum push"_s
        : locked                ? (locked->isEmpty() ? u"Dikunci oleh git"_s : u"Dikunci oleh git: "_s + *locked)
        : merged                ? u"Dah merge, bersih"_s
                                : u"Belum merge, bersih"_s;
    return repo.section(u'/', -1) + dot + (branch == u"HEAD"_s ? u"detached"_s : branch) + dot + text;
}
