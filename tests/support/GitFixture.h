#pragma once

#include "TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

// Real git repositories in a scratch home, with a fixed identity and no system or user config.
class GitFixture
{
public:
    explicit GitFixture(TempHome &home) : m_home(home)
    {
        using namespace Qt::Literals::StringLiterals;
        qputenv("GIT_CONFIG_NOSYSTEM", "1");
        qputenv("GIT_AUTHOR_NAME", "Tester");
        qputenv("GIT_AUTHOR_EMAIL", "tester@example.com");
        qputenv("GIT_COMMITTER_NAME", "Tester");
        qputenv("GIT_COMMITTER_EMAIL", "tester@example.com");
        // Keep git from finding a repository above the scratch home.
        qputenv("GIT_CEILING_DIRECTORIES", QFileInfo(home.path()).path().toUtf8());
    }

    /// Runs git in `dir` (relative to home); a failure marks the fixture as broken.
    QString operator()(const QString &dir, const QStringList &args)
    {
        using namespace Qt::Literals::StringLiterals;
        QString out;
        if (runTool(u"/usr/bin/git"_s, QStringList{u"-C"_s, m_home(dir)} + args, {}, &out) != 0) {
            qWarning("git %s failed: %s", qPrintable(args.join(u' ')), qPrintable(out));
            m_ok = false;
        }
        return out.trimmed();
    }

    /// A new repository with `branch` checked out; `bare` for an upstream.
    void init(const QString &dir, const QString &branch = QStringLiteral("main"), bool bare = false)
    {
        using namespace Qt::Literals::StringLiterals;
        QDir().mkpath(m_home(dir));
        QStringList args{u"-c"_s, u"init.defaultBranch="_s + branch, u"init"_s, u"-q"_s};
        if (bare)
            args.append(u"--bare"_s);
        (*this)(dir, args);
    }

    /// Commits a file at `when` (seconds since 1970), writing it first when it does not exist;
    /// gives the commit id.
    QString commit(const QString &dir, const QString &file, qint64 when = 1700000000)
    {
        using namespace Qt::Literals::StringLiterals;
        if (!QFileInfo::exists(m_home(dir + u'/' + file)))
            m_home.write(dir + u'/' + file, file.toUtf8() + QByteArray::number(when));
        const QByteArray date = "@" + QByteArray::number(when) + " +0000";
        qputenv("GIT_AUTHOR_DATE", date);
        qputenv("GIT_COMMITTER_DATE", date);
        (*this)(dir, {u"add"_s, u"--"_s, file});
        (*this)(dir, {u"commit"_s, u"-q"_s, u"-m"_s, file});
        return (*this)(dir, {u"rev-parse"_s, u"HEAD"_s});
    }

    bool ok() const { return m_ok; }

    /// Writes a record of a linked worktree into `repo`'s ".git/worktrees/<id>" by hand, as an
    /// unpacked archive could bring it: git lists `folder` as a worktree of `repo`, whatever it is.
    static void forgeRecord(const TempHome &home, const QString &repo, const QString &id, const QString &folder)
    {
        using namespace Qt::Literals::StringLiterals;
        const QString record = repo + u"/.git/worktrees/"_s + id;
        home.write(record + u"/gitdir"_s, (folder + u"/.git\n"_s).toUtf8());
        home.write(record + u"/HEAD"_s, "ref: refs/heads/main\n");
    }

private:
    TempHome &m_home;
    bool m_ok = true;
};
