// Builds a large fake home folder laid out where the categories look (caches, build data,
// simulators, node_modules of projects, git repositories with linked worktrees, Downloads, one
// large video), with a chosen number of small files (one 4 KiB block each on ext4/APFS).
//
//   tidra_makehome <new-folder> [files] [--repos N]      (files: default 100000)
//
// --repos N makes the home worktree-heavy: N more repositories, each with a remote of its own
// (a bare repository under ~/.remotes), a few hundred tracked files and three linked worktrees
// (two beside it, one under its .claude/worktrees) whose states cycle through merged, changed,
// unpushed, without upstream, detached (with and without commits of its own), locked and pushed;
// every working folder holds an ignored node_modules, together a quarter of the files.

#include <QByteArray>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Area {
    const char *path;   // relative to the home folder
    double share;       // part of the files, in per cent (normalised below)
};

// Shares follow a well-used developer machine: build products and simulators first, then package
// caches, with many small application caches and a few that the system category skips.
const Area s_areas[] = {
    {"Library/Developer/Xcode/DerivedData", 22},
    {"Library/Developer/CoreSimulator/Devices", 14},
    {".gradle/caches", 10},
    {".npm/_cacache", 9},
    {"Library/Developer/Xcode/iOS DeviceSupport", 5},
    {".cargo/registry", 4},
    {".cocoapods/repos", 4},
    {"Library/Caches/Yarn", 3},
    {"Library/Developer/Xcode/Archives", 3},
    {".pub-cache", 3},
    {"Library/Developer/CoreSimulator/Caches", 2},
    {".Trash", 2},
    {"Library/Caches/Google", 1.5},
    {"Library/Caches/JetBrains", 1},
    {"Library/Caches/Homebrew", 1},
    {"Library/Caches/com.apple.Safari", 1},
    {"Library/Caches/com.tinyspeck.slackmacgap", 0.8},
    {"Library/Caches/pip", 0.6},
    {"Library/Caches/CloudKit", 0.4},
    {"Library/Caches/familycircled", 0.2},
    {"Library/Logs", 1},
    {".codex/sessions", 1},
    {".cache/go-build", 1.5},
    {".cache/huggingface", 1},
    {".cache/pip", 1},
    {".cache/.fontconfig", 0.2},
    {".android/avd/Pixel_7.avd", 0.4},
    {".android/avd/Pixel_Tablet.avd", 0.4},
    // Projects: measured by the node_modules, home-folder and worktree categories.
    {"code/web-app/node_modules", 7},
    {"code/api-server/node_modules", 4},
    {"code/web-app/src", 1},
    {"app-one/node_modules", 3},
    {"app-one/src", 1},
    {"app-two/src", 0.5},
    {"Downloads/toolkit", 1},
};
constexpr int s_smallCaches = 30;       // tiny caches under every threshold, like most real ones
constexpr double s_smallShare = 0.03;   // per cent each

constexpr int s_perLeaf = 100;   // files per folder
constexpr int s_perMid = 40;     // folders per parent folder

bool writeFile(const QString &path, int bytes)
{
    static const QByteArray fill(8192, 'x');
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, fill.constData(), bytes) == bytes;
    ::close(fd);
    return ok;
}

bool allocate(const QString &path, qint64 bytes)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::posix_fallocate(fd, 0, bytes) == 0;
    ::close(fd);
    return ok;
}

// `count` files under `root`, s_perLeaf to a folder, s_perMid folders to a parent.
bool fill(const QString &root, qint64 count, qint64 &made)
{
    for (qint64 i = 0; i < count; ++i) {
        const qint64 leaf = i / s_perLeaf;
        const QString dir = root + u"/g%1/d%2"_s.arg(leaf / s_perMid, 4, 10, QChar(u'0')).arg(leaf % s_perMid, 3, 10, QChar(u'0'));
        if (i % s_perLeaf == 0 && !QDir().mkpath(dir))
            return false;
        // Mostly one block, now and then a few more, as in real caches.
        const int bytes = (i % 97 == 0) ? 8192 : 100 + int(i % 3000);
        if (!writeFile(dir + u"/f%1.bin"_s.arg(i % s_perLeaf), bytes))
            return false;
        ++made;
    }
    return true;
}


constexpr int s_trackedFiles = 300;   // sources of each worktree-heavy repository
constexpr int s_worktreesPerRepo = 3;

// git in `folder` with a fixed author, its output thrown away; false when it failed.
bool git(const QString &folder, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(u"git"_s, QStringList{u"-C"_s, folder, u"-c"_s, u"user.name=bench"_s, u"-c"_s,
                                  u"user.email=bench@example.invalid"_s} + args);
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool commit(const QString &folder, const QString &message)
{
    return git(folder, {u"commit"_s, u"-q"_s, u"--allow-empty"_s, u"-m"_s, message});
}

// A git repository with one commit and linked worktrees beside it, as the worktree category finds
// them; the generated files stay untracked, so the repository counts as changed.
bool makeRepo(const QString &home, const QString &name, int worktrees)
{
    const QString repo = home + u'/' + name;
    if (!QDir().mkpath(repo) || !writeFile(repo + u"/README.md"_s, 300) || !git(repo, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s})
        || !git(repo, {u"add"_s, u"README.md"_s}) || !commit(repo, u"start"_s))
        return false;
    for (int i = 0; i < worktrees; ++i) {
        const QString branch = u"feature-%1"_s.arg(i);
        if (!git(repo, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, branch, home + u'/' + name + u'-' + branch}))
            return false;
    }
    return true;
}

// One linked worktree of `repo` at `path` in the state numbered `state` (of eight, see the top).
bool addWorktree(const QString &repo, const QString &path, int state, int k)
{
    const QString n = QString::number(k);
    auto branchAt = [&](const QString &branch) {
        return git(repo, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, branch, path, u"main"_s});
    };
    auto pushed = [&] { return git(path, {u"push"_s, u"-q"_s, u"-u"_s, u"origin"_s, u"HEAD"_s}); };
    switch (state) {
    case 0:   // merged: nothing of its own
        return branchAt(u"merged-"_s + n);
    case 1:   // changed: a pushed commit, then an edited and a new file
        return branchAt(u"changed-"_s + n) && commit(path, u"work"_s) && pushed()
            && writeFile(path + u"/src/g0000/d000/f0.bin"_s, 700) && writeFile(path + u"/notes.txt"_s, 50);
    case 2:   // two commits its upstream lacks
        return branchAt(u"ahead-"_s + n) && commit(path, u"work"_s) && pushed() && commit(path, u"more"_s)
            && commit(path, u"more"_s);
    case 3:   // a commit of its own, never pushed, no upstream
        return branchAt(u"local-"_s + n) && commit(path, u"work"_s);
    case 4:   // detached, with a commit that no branch holds
        return git(repo, {u"worktree"_s, u"add"_s, u"-q"_s, u"--detach"_s, path, u"main"_s}) && commit(path, u"probe"_s);
    case 5:   // merged but locked
        return branchAt(u"kept-"_s + n)
            && git(repo, {u"worktree"_s, u"lock"_s, u"--reason"_s, u"on a removable disk"_s, path});
    case 6:   // a commit of its own, pushed
        return branchAt(u"synced-"_s + n) && commit(path, u"work"_s) && pushed();
    default:   // detached on the default branch
        return git(repo, {u"worktree"_s, u"add"_s, u"-q"_s, u"--detach"_s, path, u"main"_s});
    }
}

// A repository with its own remote, tracked sources, an ignored node_modules of `nodeFiles` files
// in every working folder, and s_worktreesPerRepo linked worktrees whose states start at `k`.
bool makeWorktreeRepo(const QString &home, const QString &name, int &k, qint64 nodeFiles, qint64 &made)
{
    const QString repo = home + u'/' + name;
    const QString remote = home + u"/.remotes/"_s + name + u".git"_s;
    if (!QDir().mkpath(remote) || !git(remote, {u"init"_s, u"-q"_s, u"--bare"_s, u"-b"_s, u"main"_s}))
        return false;
    if (!QDir().mkpath(repo) || !fill(repo + u"/src"_s, s_trackedFiles, made)
        || !writeFile(repo + u"/.gitignore"_s, 0) || !git(repo, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s}))
        return false;
    QFile ignore(repo + u"/.gitignore"_s);
    if (!ignore.open(QIODevice::WriteOnly) || ignore.write("node_modules/\n.claude/\n") < 0)
        return false;
    ignore.close();
    if (!git(repo, {u"add"_s, u"-A"_s}) || !commit(repo, u"start"_s) || !git(repo, {u"remote"_s, u"add"_s, u"origin"_s, remote})
        || !git(repo, {u"push"_s, u"-q"_s, u"-u"_s, u"origin"_s, u"main"_s}))
        return false;
    QStringList folders{repo};
    for (int j = 0; j < s_worktreesPerRepo; ++j, ++k) {
        const QString path = j == s_worktreesPerRepo - 1 ? repo + u"/.claude/worktrees/agent-"_s + QString::number(j)
                                                         : repo + u"-wt"_s + QString::number(j);
        if (!addWorktree(repo, path, k % 8, k))
            return false;
        made += s_trackedFiles;
        folders.append(path);
    }
    for (const QString &folder : std::as_const(folders)) {
        if (!fill(folder + u"/node_modules"_s, nodeFiles, made))
            return false;
    }
    return true;
}
}

int main(int argc, char **argv)
{
    QList<QByteArray> args;
    int repos = 0;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--repos" && i + 1 < argc)
            repos = QByteArray(argv[++i]).toInt();
        else
            args.append(QByteArray(argv[i]));
    }
    if (args.isEmpty() || args.size() > 2 || repos < 0) {
        std::fprintf(stderr, "usage: %s <new-folder> [files] [--repos N]\n", argv[0]);
        return 2;
    }
    const QString home = QDir(QFile::decodeName(args.at(0))).absolutePath();
    const qint64 allFiles = args.size() > 1 ? args.at(1).toLongLong() : 100000;
    if (allFiles <= 0) {
        std::fprintf(stderr, "files must be a positive number\n");
        return 2;
    }
    // The worktree-heavy home keeps a quarter of the files in its working folders' node_modules.
    const qint64 repoFiles = repos > 0 ? allFiles / 4 : 0;
    const qint64 files = allFiles - repoFiles;
    // Never write into someone's real folder.
    if (QDir(home).exists() && !QDir(home).isEmpty()) {
        std::fprintf(stderr, "%s exists and is not empty\n", qPrintable(home));
        return 1;
    }

    double total = s_smallCaches * s_smallShare;
    for (const Area &a : s_areas)
        total += a.share;

    qint64 made = 0;
    qint64 planned = 0;
    for (int i = 0; i < s_smallCaches; ++i)
        planned += std::max<qint64>(1, std::llround(files * s_smallShare / total));
    for (const Area &a : s_areas)
        planned += std::llround(files * a.share / total);
    for (const Area &a : s_areas) {
        qint64 n = std::llround(files * a.share / total);
        if (&a == &s_areas[0])
            n = std::max<qint64>(0, n + files - planned);   // rounding left-overs go to the largest area
        if (!fill(home + u'/' + QString::fromUtf8(a.path), n, made)) {
            std::fprintf(stderr, "could not write under %s\n", a.path);
            return 1;
        }
    }
    for (int i = 0; i < s_smallCaches; ++i) {
        const qint64 n = std::max<qint64>(1, std::llround(files * s_smallShare / total));
        if (!fill(home + u"/Library/Caches/app.small%1"_s.arg(i), n, made))
            return 1;
    }
    // Emulator disk images are few and large; their ".ini" siblings are no emulators.
    for (const char *avd : {"Pixel_7", "Pixel_Tablet"}) {
        const QString base = home + u"/.android/avd/"_s + QString::fromUtf8(avd);
        if (!allocate(base + u".avd/userdata-qemu.img"_s, 64LL << 20) || !writeFile(base + u".ini"_s, 200))
            return 1;
    }
    for (const auto &[name, worktrees] : {std::pair{"app-one", 2}, std::pair{"app-two", 1}}) {
        if (!makeRepo(home, QString::fromUtf8(name), worktrees)) {
            std::fprintf(stderr, "could not make the git repository %s (is git installed?)\n", name);
            return 1;
        }
    }
    int worktrees = 3;
    for (int i = 0; i < repos; ++i) {
        const QString name = u"repo-%1"_s.arg(i, 2, 10, QChar(u'0'));
        const qint64 nodeFiles = repoFiles / (repos * (1 + s_worktreesPerRepo));
        if (!makeWorktreeRepo(home, name, worktrees, nodeFiles, made)) {
            std::fprintf(stderr, "could not make the git repository %s\n", qPrintable(name));
            return 1;
        }
    }
    // Few large files: a video for the large-file category, an installer in Downloads.
    QDir().mkpath(home + u"/Documents"_s);
    QDir().mkpath(home + u"/Downloads"_s);
    if (!allocate(home + u"/Documents/talk.mov"_s, 400LL << 20) || !allocate(home + u"/Downloads/installer.dmg"_s, 80LL << 20))
        return 1;
    std::printf("%lld small files, %d git repositories with %d linked worktrees and 6 large files under %s\n",
                static_cast<long long>(made), 2 + repos, worktrees, qPrintable(home));
    return 0;
}
