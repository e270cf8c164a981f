#include "engine/Git.h"

#include "engine/GitIndex.h"
#include "engine/Paths.h"
#include "engine/SmallFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

#include <cctype>
#include <cerrno>
#include <filesystem>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace Git {

namespace {

// `path` as git resolved it, written through `folder`'s own spelling when it lies in (or is) the
// folder that `folder` resolves to; unchanged otherwise.
QString spelledAs(const QString &path, const QString &folder)
{
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    if (resolved.isEmpty() || resolved == folder)
        return path;
    if (path == resolved)
        return folder;
    if (Paths::isInside(path, resolved))
        return folder + path.mid(resolved.size());
    return path;
}

// What git strips from the end of one of its records before it takes the rest as a path: the
// ".git" file's line loses its CR and LF, "commondir" only its LFs, the listing's "gitdir" every
// white space. Reading more off than git does would name another folder than the one git opens
// (a "commondir" of "../.. " is a folder of its own, with a configuration of its own).
enum class LineEnd { GitFile, CommonDir, GitDirRecord };

// A path as git writes it in its records; a relative one counts from `base`.
QString recordedPath(const QByteArray &bytes, const QString &base, LineEnd end)
{
    QByteArray text = bytes;
    auto strips = [end](char c) {
        switch (end) {
        case LineEnd::GitFile:
            return c == '\n' || c == '\r';
        case LineEnd::CommonDir:
            return c == '\n';
        case LineEnd::GitDirRecord:
            return bool(std::isspace(static_cast<unsigned char>(c)));
        }
        return false;
    };
    while (!text.isEmpty() && strips(text.back()))
        text.chop(1);
    if (text.isEmpty())
        return {};
    const QString path = QFile::decodeName(text);
    return path.startsWith(u'/') ? path : base + u'/' + path;
}

// The records hold one path each; a path is at most a few KB on any system.
constexpr qint64 recordLimit = 64 * 1024;

}

namespace {

std::atomic<double> s_timeLimit{30};

// What a repository's own configuration (an unpacked archive brings its .git/config along) could
// make these reads run, set aside for every run: git's answers come from the repository's data,
// never from a program it names. The fsmonitor hook runs at every status (git's built-in monitor
// goes too: it is one more process to start); showSignature hands a signed commit to gpg.program
// at every `log`; hooks would run on an index write, which --no-optional-locks already leaves out.
// quotePath: paths come back quoted in ASCII whatever the user's own setting, so a file named in
// Latin-1 cannot make the output undecodable (and a status look empty). ignoreCase: a repository
// made on a case-insensitive disk carries it, and on a case-sensitive one its status passes over
// an untracked "README.md" beside a tracked "readme.md". Off, git compares names exactly: on a
// case-insensitive disk that can only show a file whose case differs from the index as
// untracked, never hide one.
const QStringList s_guards{u"-c"_s, u"core.fsmonitor=false"_s, u"-c"_s, u"core.hooksPath=/dev/null"_s,
                           u"-c"_s, u"log.showSignature=false"_s, u"-c"_s, u"core.quotePath=true"_s,
                           u"-c"_s, u"core.ignoreCase=false"_s};

// Set for every git run, on top of an environment without git's own variables (Shell leaves them
// out). A partial clone fetches a missing object from its promisor remote on demand, through the
// transport its configuration chooses (core.sshCommand, remote.<name>.uploadpack, a remote
// helper): an empty list of allowed protocols refuses every transport, and the environment wins
// over any protocol.*.allow a repository sets. Newer gits also take GIT_NO_LAZY_FETCH.
const QStringList s_environment{u"GIT_ALLOW_PROTOCOL="_s, u"GIT_NO_LAZY_FETCH=1"_s};

Shell::Result git(const QStringList &args, const std::atomic<bool> *stop)
{
    // --no-optional-locks: a read neither rewrites the index nor holds its lock while the user's
    // own git commands run (git hands it on to the git processes it starts).
    Shell::Result r = Shell::probe(u"/usr/bin/git"_s, QStringList{u"--no-optional-locks"_s} + s_guards + args, false,
                                   std::nullopt, s_timeLimit.load(), stop, s_environment);
    if (r.garbled) {
        r.status = undecodable;
        r.exited = false;
    }
    return r;
}

// The folder that holds `folder`'s own records (its index, its HEAD): its ".git" folder, or the
// one its ".git" file names, read as git reads it. Nothing when there is no ".git" of either form
// right in `folder`, or the file cannot be read.
std::optional<QString> gitDirOf(const QString &folder)
{
    const QString dotGit = folder + u"/.git"_s;
    const QFileInfo info(dotGit);
    if (info.isDir())
        return dotGit;
    if (!info.isFile())
        return std::nullopt;
    const std::optional<QByteArray> file = SmallFile::read(dotGit, recordLimit);
    if (!file || !file->startsWith("gitdir: "))
        return std::nullopt;
    const QString gitDir = recordedPath(file->mid(8), folder, LineEnd::GitFile);
    return gitDir.isEmpty() ? std::nullopt : std::optional<QString>(gitDir);
}

// The folder of the records a worktree shares with its repository (objects, branches, the
// repository's configuration): the one its "commondir" names, or `gitDir` itself. Nothing when
// that record cannot be read.
std::optional<QString> commonDirOf(const QString &gitDir)
{
    const QString record = gitDir + u"/commondir"_s;
    if (!QFileInfo::exists(record) && !QFileInfo(record).isSymLink())
        return gitDir;
    const std::optional<QByteArray> common = SmallFile::read(record, recordLimit);
    if (!common)
        return std::nullopt;
    return recordedPath(*common, gitDir, LineEnd::CommonDir);
}

// Whether the configuration files of the repository that `folder` is the working folder of could
// name a filter driver: a driver needs a "filter" section, and another file comes in only through
// an "include" (section names have no escapes, so the words stand as written, in any case). Most
// repositories have neither, and asking git costs one more process per status. Anything not
// recognised (no ".git" right in `folder`, a file that cannot be read) leaves the question to git.
bool configMayNameFilters(const QString &folder)
{
    const std::optional<QString> gitDir = gitDirOf(folder);
    if (!gitDir)
        return true;
    const std::optional<QString> commonDir = commonDirOf(*gitDir);
    if (!commonDir || commonDir->isEmpty())
        return true;
    for (const QString &dir : {*gitDir, *commonDir}) {
        for (const QString &name : {u"/config"_s, u"/config.worktree"_s}) {
            const QString path = dir + name;
            if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
                continue;
            const std::optional<QByteArray> text = SmallFile::read(path, SmallFile::manifestLimit);
            if (!text)
                return true;
            const QByteArray lower = text->toLower();
            if (lower.contains("filter") || lower.contains("include"))
                return true;
        }
    }
    return false;
}

// `-c` settings that empty the filter drivers the repository's own configuration (or its
// worktree's) defines: a status hands a changed file to its driver's `clean` or `process`
// command. Drivers of the user's own (global, system) configuration, such as Git LFS, stay.
// Nothing when git could not tell, or a driver's name cannot be written as a `-c` key.
std::optional<QStringList> filterGuards(const QString &folder, const std::atomic<bool> *stop)
{
    if (!configMayNameFilters(folder))
        return QStringList();
    const Shell::Result r = git({u"-C"_s, folder, u"config"_s, u"--show-scope"_s, u"--null"_s, u"--name-only"_s,
                                 u"--get-regexp"_s, u"^filter\\."_s}, stop);
    // Only git's own "nothing found" means no driver: a git ended by a signal has that signal's
    // number for its status, SIGHUP's being 1, and has printed nothing either.
    if (r.exited && r.status == 1 && r.out.isEmpty())
        return QStringList();
    if (!r.exited || r.status != 0)
        return std::nullopt;
    // "scope\0name\0" for each setting.
    const QStringList fields = r.out.split(QChar(0));
    QSet<QString> drivers;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        const QString &scope = fields.at(i), &name = fields.at(i + 1);
        if (scope == u"global"_s || scope == u"system"_s)
            continue;
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot <= 7)
            continue;   // "filter.x" without a driver: names no command
        const QString driver = name.mid(7, dot - 7);
        if (driver.contains(u'='))
            return std::nullopt;
        drivers.insert(driver);
    }
    QStringList guards;
    for (const QString &driver : std::as_const(drivers))
        for (const QString &key : {u"clean"_s, u"smudge"_s, u"process"_s})
            guards << u"-c"_s << u"filter."_s + driver + u'.' + key + u'=';
    for (const QString &driver : std::as_const(drivers))
        guards << u"-c"_s << u"filter."_s + driver + u".required=false"_s;
    return guards;
}

}

void setTimeLimit(double seconds)
{
    s_timeLimit.store(seconds > 0 ? seconds : 30);
}

Shell::Result run(const QString &folder, const QStringList &args, const std::atomic<bool> *stop)
{
    const auto command = std::find_if(args.cbegin(), args.cend(), [](const QString &a) { return !a.startsWith(u'-'); });
    if (command == args.cend() || *command != u"status"_s)
        return git(QStringList{u"-C"_s, folder} + args, stop);
    // Only a status reads the working files, so only it can reach a filter driver. It stays out
    // of submodules, whose own configuration the guards here do not cover: the commits they are
    // at still count, the files changed inside them do not (git refuses to remove a worktree
    // holding submodules anyway).
    const std::optional<QStringList> filters = filterGuards(folder, stop);
    if (!filters)
        return {};
    QStringList rest = args;
    // Untracked files count whatever status.showUntrackedFiles says: a worktree holding some is
    // not clean.
    rest.insert(command - args.cbegin() + 1, u"--ignore-submodules=dirty"_s);
    rest.insert(command - args.cbegin() + 2, u"--untracked-files=normal"_s);
    return git(*filters + QStringList{u"-C"_s, folder} + rest, stop);
}

namespace {

// Whether `name` names a commit in `repo`: git answers 0 or 1, anything else (cut short, ended by
// a signal, a repository it cannot read) is no answer.
std::optional<bool> namesCommit(const QString &repo, const QString &name, const std::atomic<bool> *stop)
{
    const Shell::Result r = run(repo, {u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, name}, stop);
    if (!r.exited || (r.status != 0 && r.status != 1))
        return std::nullopt;
    return r.status == 0;
}

}

DefaultBranch defaultBranch(const QString &repo, const std::atomic<bool> *stop)
{
    for (const QString &candidate : {u"main"_s, u"master"_s}) {
        const std::optional<bool> exists = namesCommit(repo, candidate, stop);
        // "main" unanswered must not make "master" the default: what is merged depends on it.
        if (!exists)
            return {std::nullopt, false};
        if (*exists)
            return {candidate, true};
    }
    return {std::nullopt, true};
}

QList<LinkedWorktree> worktreeRecords(const QString &repo, const std::atomic<bool> *stop)
{
    // -z: a path may hold a line feed, which would cut a line-by-line listing into a path that
    // names some other folder. Each field ends with a NUL, each worktree with an empty field,
    // and nothing is quoted.
    const Shell::Result r = run(repo, {u"worktree"_s, u"list"_s, u"--porcelain"_s, u"-z"_s}, stop);
    // Nothing is quoted with -z, so one field that is not UTF-8 (a lock reason typed in Latin-1)
    // garbles the whole output: the fields are then taken one by one. A path must decode, since
    // it has to name the folder exactly; a reason is only shown.
    const QByteArray bytes = r.status == undecodable ? r.bytes : r.out.toUtf8();
    QList<LinkedWorktree> listed;
    int block = -1;        // the worktree whose fields these are; the first is the repository's own
    bool first = true;     // the next field begins a block
    bool taken = false;    // the block is a linked worktree whose path decoded
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype end = bytes.indexOf('\0', at);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView field = QByteArrayView(bytes).sliced(at, end - at);
        at = end + 1;
        if (field.isEmpty()) {
            first = true;
            continue;
        }
        if (first) {
            ++block;
            taken = false;
            if (block > 0 && field.startsWith("worktree ")) {
                QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                const QString path = decoder.decode(field.sliced(9));
                taken = !decoder.hasError();
                if (taken)
                    listed.append({path, std::nullopt});
            }
        } else if (taken && field == "locked") {
            listed.last().locked = QString();
        } else if (taken && field.startsWith("locked ")) {
            listed.last().locked = QString::fromUtf8(field.sliced(7)).simplified();   // shown on one line
        }
        first = false;
    }
    const QString home = Paths::home();
    QList<LinkedWorktree> worktrees;
    for (LinkedWorktree wt : std::as_const(listed)) {
        // The repository's own spelling first: it may itself be a link inside the home folder.
        const QString path = spelledAs(wt.path, repo);
        wt.path = path != wt.path ? path : spelledAs(wt.path, home);
        // A worktree whose folder was deleted stays listed until pruned.
        if (!QFileInfo(wt.path).isDir())
            continue;
        wt.valid = isLinkedWorktree(repo, wt.path);
        worktrees.append(std::move(wt));
    }
    return worktrees;
}

QList<LinkedWorktree> worktreeList(const QString &repo, const std::atomic<bool> *stop)
{
    QList<LinkedWorktree> worktrees = worktreeRecords(repo, stop);
    worktrees.removeIf([](const LinkedWorktree &wt) { return !wt.valid; });
    return worktrees;
}

bool isLinkedWorktree(const QString &repo, const QString &folder)
{
    const QFileInfo records(repo + u"/.git/worktrees"_s);
    const QString recordsFolder = records.canonicalFilePath();
    if (recordsFolder.isEmpty() || !records.isDir())
        return false;
    const std::optional<QByteArray> gitFile = SmallFile::read(folder + u"/.git"_s, recordLimit);
    if (!gitFile || !gitFile->startsWith("gitdir: "))
        return false;
    const QFileInfo record(QFileInfo(recordedPath(gitFile->mid(8), folder, LineEnd::GitFile)).canonicalFilePath());
    if (record.filePath().isEmpty() || !record.isDir() || record.path() != recordsFolder)
        return false;
    const std::optional<QByteArray> named = SmallFile::read(record.filePath() + u"/gitdir"_s, recordLimit);
    if (!named)
        return false;
    const QString dotGit = QFileInfo(folder + u"/.git"_s).canonicalFilePath();
    return !dotGit.isEmpty() && QFileInfo(recordedPath(*named, record.filePath(), LineEnd::GitDirRecord)).canonicalFilePath() == dotGit;
}

QStringList linkedWorktrees(const QString &repo, const std::atomic<bool> *stop)
{
    QStringList paths;
    for (const LinkedWorktree &wt : worktreeList(repo, stop))
        paths.append(wt.path);
    return paths;
}

bool Status::answered() const
{
    return exited && status == 0;
}

bool Status::hasCommit() const
{
    return answered() && !oid.isEmpty() && oid != u"(initial)"_s;
}

std::optional<qint64> Status::unpushed() const
{
    if (!answered())
        return std::nullopt;
    // Without an upstream git can reach, `rev-list @{u}..HEAD` counts nothing: the branch keeps
    // its commits when the worktree goes.
    if (!upstream || !counted)
        return 0;
    return ahead;
}

Status status(const QString &worktree, const std::atomic<bool> *stop)
{
    // --ahead-behind: the count is what rev-list would give, whatever status.aheadBehind says.
    const Shell::Result r = run(worktree, {u"status"_s, u"--porcelain=v2"_s, u"--branch"_s, u"--ahead-behind"_s}, stop);
    Status s;
    s.status = r.status;
    s.exited = r.exited;
    for (const QStringView line : QStringView(r.out).split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(u"# "_s)) {
            ++s.changed;
        } else if (line.startsWith(u"# branch.oid "_s)) {
            s.oid = line.mid(13).toString();
        } else if (line.startsWith(u"# branch.head "_s)) {
            s.head = line.mid(14).toString();
        } else if (line.startsWith(u"# branch.upstream "_s)) {
            s.upstream = true;
        } else if (line.startsWith(u"# branch.ab "_s)) {
            // "+A -B"; "+? -?" when git did not count, which leaves the count unknown.
            s.counted = true;
            bool ok = false;
            const qint64 ahead = line.mid(12).split(u' ').first().mid(1).toLongLong(&ok);
            if (ok && line.mid(12).startsWith(u'+'))
                s.ahead = ahead;
        }
    }
    return s;
}

QHash<QString, QString> branchNames(const QString &repo, const std::atomic<bool> *stop)
{
    // refname:short shortens as rev-parse --abbrev-ref does, ambiguous names included.
    const Shell::Result r = run(repo, {u"for-each-ref"_s, u"--format=%(refname)%09%(refname:short)"_s, u"refs/heads/"_s}, stop);
    QHash<QString, QString> names;
    if (!r.exited || r.status != 0)
        return names;
    for (const QStringView line : QStringView(r.out).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab > 0)
            names.insert(line.left(tab).toString(), line.mid(tab + 1).toString());
    }
    return names;
}

Merged mergedBranches(const QString &repo, const std::atomic<bool> *stop)
{
    for (const QString &candidate : {u"main"_s, u"master"_s}) {
        // It fails when the name is no commit, and when git cannot walk the history (an object
        // missing): rev-parse then tells a name that is no branch at all from one that exists.
        // Where for-each-ref failed on an existing default, each worktree is asked on its own.
        const Shell::Result r = run(repo, {u"for-each-ref"_s, u"--merged="_s + candidate, u"--format=%(refname)"_s, u"refs/heads/"_s}, stop);
        Merged merged;
        if (r.exited && r.status == 0) {
            merged.base = candidate;
            for (const QStringView line : QStringView(r.out).split(u'\n', Qt::SkipEmptyParts))
                merged.branches.insert(line.toString());
            return merged;
        }
        const std::optional<bool> exists = namesCommit(repo, candidate, stop);
        if (exists && !*exists)
            continue;
        if (exists)
            merged.base = candidate;
        merged.answered = false;
        return merged;
    }
    return {};
}

std::optional<bool> isAncestor(const QString &worktree, const QString &base, const std::atomic<bool> *stop)
{
    const Shell::Result r = run(worktree, {u"merge-base"_s, u"--is-ancestor"_s, u"HEAD"_s, base}, stop);
    if (!r.exited || (r.status != 0 && r.status != 1))
        return std::nullopt;
    return r.status == 0;
}

std::optional<qint64> commitsOnlyHere(const QString &worktree, bool head, bool ownRefs, const std::atomic<bool> *stop)
{
    QStringList args{u"rev-list"_s, u"--count"_s};
    if (head)
        args << u"HEAD"_s;
    // A glob without a wildcard takes every ref below it, at any depth. Run in the worktree, git
    // reads these from the worktree's own records.
    if (ownRefs)
        args << u"--glob=refs/worktree"_s << u"--glob=refs/bisect"_s << u"--glob=refs/rewritten"_s;
    args << u"--not"_s << u"--branches"_s << u"--remotes"_s;
    const Shell::Result r = run(worktree, args, stop);
    if (!r.exited || r.status != 0)
        return std::nullopt;
    bool ok = false;
    const qint64 count = r.out.trimmed().toLongLong(&ok);
    if (!ok || count < 0)
        return std::nullopt;
    return count;
}

std::optional<qint64> detachedCommits(const QString &worktree, const std::atomic<bool> *stop)
{
    return commitsOnlyHere(worktree, true, false, stop);
}

namespace {

// The index is read whole; one of 100 000 files is about 10 MB. A larger one is left to git.
constexpr qint64 indexLimit = 64 * 1024 * 1024;

// What lstat tells of a path: there, not there, or nothing it can say (a folder on the way that
// cannot be searched, an I/O error), which is never taken as "not there".
enum class Presence { There, Absent, Unknown };

Presence presence(const QByteArray &path, struct stat *st = nullptr)
{
    struct stat own;
    if (::lstat(path.constData(), st ? st : &own) == 0)
        return Presence::There;
    return errno == ENOENT || errno == ENOTDIR ? Presence::Absent : Presence::Unknown;
}

// `relative` in the worktree, byte for byte as the index holds it.
QByteArray inWorktree(const QString &worktree, const QByteArray &relative)
{
    QByteArray path = QFile::encodeName(worktree) + '/' + relative;
    if (path.endsWith('/'))
        path.chop(1);   // a sparse index's folder entry
    return path;
}

// The object names' size the repository whose records `gitDir` holds declares, read from its own
// configuration file as git reads it for this (extensions.objectFormat, no included file): 20
// bytes for SHA-1, the default, 32 for SHA-256. Nothing when the file cannot be read or the
// setting is written in a way this reading does not follow; git is asked then.
std::optional<qsizetype> hashSizeOf(const QString &gitDir)
{
    const std::optional<QString> commonDir = commonDirOf(gitDir);
    if (!commonDir || commonDir->isEmpty())
        return std::nullopt;
    const QString config = *commonDir + u"/config"_s;
    if (!QFileInfo::exists(config) && !QFileInfo(config).isSymLink())
        return 20;
    const std::optional<QByteArray> text = SmallFile::read(config, SmallFile::manifestLimit);
    if (!text)
        return std::nullopt;
    // Key names have no escapes: a file that does not hold the word sets nothing.
    if (!text->toLower().contains("objectformat"))
        return 20;
    std::optional<qsizetype> size;
    QByteArray section;
    for (QByteArray line : text->split('\n')) {
        line = line.trimmed();
        const QByteArray lower = line.toLower();
        if (line.startsWith('[')) {
            // Only "[extensions]" on a line of its own is followed.
            section = lower;
            if (lower.contains("objectformat"))
                return std::nullopt;
            continue;
        }
        if (!lower.contains("objectformat"))
            continue;
        const qsizetype eq = lower.indexOf('=');
        if (section != "[extensions]" || eq < 0 || lower.left(eq).trimmed() != "objectformat")
            return std::nullopt;
        const QByteArray value = lower.mid(eq + 1).trimmed();
        const std::optional<qsizetype> named = value == "sha1" ? std::optional<qsizetype>(20)
                                             : value == "sha256" ? std::optional<qsizetype>(32)
                                                                 : std::nullopt;
        // Another form (quoted, a comment after it), or a second value that differs.
        if (!named || (size && *size != *named))
            return std::nullopt;
        size = named;
    }
    return size;
}

// What `git ls-files -v -s` tells: a lower-case tag is assume-unchanged, "S" skip-worktree; the
// mode 160000 a gitlink.
std::optional<QList<GitIndex::Entry>> flaggedByGit(const QString &worktree, const std::atomic<bool> *stop)
{
    const Shell::Result r = run(worktree, {u"ls-files"_s, u"-v"_s, u"-s"_s, u"-z"_s}, stop);
    if (!r.exited || r.status != 0)
        return std::nullopt;
    QList<GitIndex::Entry> entries;
    // "<tag> <mode> <object> <stage>\t<path>" for each entry.
    for (const QStringView field : QStringView(r.out).split(QChar(0), Qt::SkipEmptyParts)) {
        const qsizetype tab = field.indexOf(u'\t');
        if (field.size() < 3 || field.at(1) != u' ' || tab < 0 || tab + 1 >= field.size())
            return std::nullopt;
        const QChar tag = field.at(0);
        const bool assume = tag.isLower();
        const bool skip = tag.toUpper() == u'S';
        const bool gitlink = field.mid(2).startsWith(u"160000 "_s);
        if (assume || skip || gitlink)
            entries.append({QFile::encodeName(field.mid(tab + 1).toString()), assume, skip, gitlink});
    }
    return entries;
}

// Files (anything but a folder) in `folder` and below it, links not followed. Nothing when a
// part of it cannot be read.
std::optional<qint64> filesIn(const QByteArray &folder, const std::atomic<bool> *stop)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    qint64 files = 0;
    fs::recursive_directory_iterator it(folder.toStdString(), fs::directory_options::none, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (stop && *stop)
            return std::nullopt;
        const fs::file_status st = it->symlink_status(ec);
        if (ec)
            return std::nullopt;
        if (st.type() != fs::file_type::directory)
            ++files;
    }
    if (ec)
        return std::nullopt;
    return files;
}

// Whether the worktree's own records (`gitDir`) may hold refs of its own. In the files backend
// they are loose files under its "refs" folder, never packed; another backend keeps them
// elsewhere ("reftable"), so that one, like a folder that cannot be read, leaves it to git.
bool mayHoldOwnRefs(const QString &gitDir)
{
    namespace fs = std::filesystem;
    const QByteArray base = QFile::encodeName(gitDir);
    if (presence(base + "/reftable") != Presence::Absent)
        return true;
    struct stat st;
    const Presence refs = presence(base + "/refs", &st);
    if (refs == Presence::Absent)
        return false;
    if (refs == Presence::Unknown || !S_ISDIR(st.st_mode))
        return true;
    std::error_code ec;
    fs::recursive_directory_iterator it(QByteArray(base + "/refs").toStdString(), fs::directory_options::none, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::file_status entry = it->symlink_status(ec);
        if (ec || entry.type() != fs::file_type::directory)
            return true;
    }
    return bool(ec);
}

}

std::optional<Unseen> unseen(const QString &worktree, const std::atomic<bool> *stop)
{
    const std::optional<QString> gitDir = gitDirOf(worktree);
    if (!gitDir)
        return std::nullopt;
    const QString indexPath = *gitDir + u"/index"_s;
    std::optional<QList<GitIndex::Entry>> flagged;
    if (!QFileInfo::exists(indexPath) && !QFileInfo(indexPath).isSymLink()) {
        flagged.emplace();   // nothing checked out yet: nothing marked
    } else if (const std::optional<qsizetype> hashSize = hashSizeOf(*gitDir)) {
        if (const std::optional<QByteArray> index = SmallFile::read(indexPath, indexLimit))
            flagged = GitIndex::flagged(*index, *hashSize);
    }
    if (!flagged)
        flagged = flaggedByGit(worktree, stop);
    if (!flagged)
        return std::nullopt;

    Unseen u;
    // git refuses to remove a worktree whose records hold a submodule's repository, whatever
    // the worktree holds now.
    u.submodule = QFileInfo(*gitDir + u"/modules"_s).isDir();
    for (const GitIndex::Entry &entry : std::as_const(*flagged)) {
        if (entry.assumeUnchanged && !entry.gitlink) {
            ++u.marked;
            continue;
        }
        const QByteArray path = inWorktree(worktree, entry.path);
        struct stat st;
        const Presence there = presence(path, &st);
        if (there == Presence::Unknown)
            return std::nullopt;
        if (entry.assumeUnchanged || (entry.skipWorktree && there == Presence::There))
            ++u.marked;
        // A submodule's folder. Checked out (its ".git" there, in whatever state), git refuses to
        // remove the worktree; not checked out, neither git's status nor its check before a
        // removal looks into it, and what was put there would go with the folder. Something else
        // in its place, or a link on the way to it, is a change the status shows, and what lies
        // beyond a link is not the worktree's to count.
        if (!entry.gitlink || there == Presence::Absent || !S_ISDIR(st.st_mode)
            || !Paths::resolvesInside(QFile::decodeName(path), worktree))
            continue;
        const Presence dotGit = presence(path + "/.git");
        if (dotGit == Presence::Unknown)
            return std::nullopt;
        if (dotGit == Presence::There) {
            u.submodule = true;
            continue;
        }
        const std::optional<qint64> files = filesIn(path, stop);
        if (!files)
            return std::nullopt;
        u.inSubmoduleFolders += *files;
    }
    u.ownRefs = mayHoldOwnRefs(*gitDir);
    return u;
}

std::optional<qint64> commitsAtRisk(const QString &worktree, const Status &status, const Unseen &unseen, bool merged,
                                    bool detached, const std::atomic<bool> *stop)
{
    qint64 count = 0;
    if (!merged && !detached) {
        const std::optional<qint64> ahead = status.unpushed();
        if (!ahead)
            return std::nullopt;
        count = *ahead;
    }
    const bool head = detached && !merged;
    if (!head && !unseen.ownRefs)
        return count;
    const std::optional<qint64> own = commitsOnlyHere(worktree, head, unseen.ownRefs, stop);
    if (!own)
        return std::nullopt;
    return count + *own;
}

bool folderIsLink(const QString &worktree)
{
    struct stat st;
    return ::lstat(QFile::encodeName(worktree).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

Shell::Result removeWorktree(const QString &repo, const QString &worktree)
{
    // git checks that the worktree is clean with a status of its own, run in it: the same guards
    // as a read (`-c` reaches the git processes git starts), and untracked files shown whatever
    // status.showUntrackedFiles says, or they would go with the folder unseen.
    const std::optional<QStringList> filters = filterGuards(worktree, nullptr);
    if (!filters)
        return {};
    // --no-optional-locks: that status need not rewrite the index of a worktree about to go, nor
    // of one git keeps. LC_ALL=C: git refuses in its own words, which the cleaner reads.
    return Shell::run(u"/usr/bin/git"_s,
                      QStringList{u"--no-optional-locks"_s} + s_guards + *filters
                          + QStringList{u"-c"_s, u"status.showUntrackedFiles=normal"_s, u"-C"_s, repo, u"worktree"_s,
                                        u"remove"_s, worktree},
                      true, std::nullopt, 0, nullptr, s_environment + QStringList{u"LC_ALL=C"_s});
}

}
