// Builds a large fake home folder laid out where the categories look (caches, build data,
// simulators, node_modules of projects, git repositories with linked worktrees, Downloads, one
// large video), with a chosen number of small files (one 4 KiB block each on ext4/APFS).
//
//   tidra_makehome <new-folder> [files]      (files: default 100000)

#include <QByteArray>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdio>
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

// A git repository with one commit and linked worktrees beside it, as the worktree category finds
// them; the generated files stay untracked, so the repository counts as changed.
bool makeRepo(const QString &home, const QString &name, int worktrees)
{
    const QString repo = home + u'/' + name;
    auto git = [&](const QStringList &args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(u"git"_s, QStringList{u"-C"_s, repo, u"-c"_s, u"user.name=bench"_s, u"-c"_s,
                                      u"user.email=bench@example.invalid"_s} + args);
        p.waitForFinished(-1);
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    if (!QDir().mkpath(repo) || !writeFile(repo + u"/README.md"_s, 300) || !git({u"init"_s, u"-q"_s, u"-b"_s, u"main"_s})
        || !git({u"add"_s, u"README.md"_s}) || !git({u"commit"_s, u"-q"_s, u"-m"_s, u"start"_s}))
        return false;
    for (int i = 0; i < worktrees; ++i) {
        const QString branch = u"feature-%1"_s.arg(i);
        if (!git({u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, branch, home + u'/' + name + u'-' + branch}))
            return false;
    }
    return true;
}

}

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <new-folder> [files]\n", argv[0]);
        return 2;
    }
    const QString home = QDir(QFile::decodeName(argv[1])).absolutePath();
    const qint64 files = argc > 2 ? QByteArray(argv[2]).toLongLong() : 100000;
    if (files <= 0) {
        std::fprintf(stderr, "files must be a positive number\n");
        return 2;
    }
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
    // Few large files: a video for the large-file category, an installer in Downloads.
    QDir().mkpath(home + u"/Documents"_s);
    QDir().mkpath(home + u"/Downloads"_s);
    if (!allocate(home + u"/Documents/talk.mov"_s, 400LL << 20) || !allocate(home + u"/Downloads/installer.dmg"_s, 80LL << 20))
        return 1;
    std::printf("%lld small files, 3 git worktrees and 6 large files under %s\n", static_cast<long long>(made),
                qPrintable(home));
    return 0;
}
