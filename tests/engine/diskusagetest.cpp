// Folder sizes measured in the process, checked against the real `du -sk` on the same fixtures.
#include "TempHome.h"
#include "TestMain.h"

#include "engine/DiskUsage.h"
#include "engine/Scanner.h"
#include "engine/SizeCache.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Makes every missing folder of `relative` below the open folder `at`, one component at a time
// (so trees deeper than PATH_MAX can be built), and returns the open parent of the last component.
int openParent(int at, const QByteArray &relative, QByteArray *last)
{
    const QList<QByteArray> parts = relative.split('/');
    int fd = ::dup(at);
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        ::mkdirat(fd, parts[i].constData(), 0755);
        const int next = ::openat(fd, parts[i].constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        if (next < 0)
            return -1;
        fd = next;
    }
    *last = parts.last();
    return fd;
}

// One entry a line, below `root`: "a/b/" a folder, "a/f=N" a file of N written bytes, "a/s~N" a
// sparse file N bytes long with one byte written at its end, "a/l -> t" a link, "a/h => t" a
// hard link to t (relative to root). Names are bytes: newlines and invalid UTF-8 are fine.
bool build(const QString &root, const QByteArrayList &tree)
{
    const int rootFd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        return false;
    bool ok = true;
    for (const QByteArray &line : tree) {
        QByteArray entry = line, target;
        char kind = 0;
        for (const char *arrow : {" -> ", " => "}) {
            if (const qsizetype at = line.indexOf(arrow); at >= 0) {
                entry = line.left(at);
                target = line.mid(at + 4);
                kind = arrow[1];
            }
        }
        qint64 bytes = -1;
        if (!kind) {
            const qsizetype at = std::max(line.lastIndexOf('='), line.lastIndexOf('~'));
            if (at > line.lastIndexOf('/')) {
                entry = line.left(at);
                bytes = line.mid(at + 1).toLongLong();
                kind = line.at(at);
            }
        }
        const bool folder = entry.endsWith('/');
        if (folder)
            entry.chop(1);
        QByteArray name;
        const int dir = openParent(rootFd, entry, &name);
        if (dir < 0)
            return false;
        if (folder) {
            ok = ok && (::mkdirat(dir, name.constData(), 0755) == 0 || errno == EEXIST);
        } else if (kind == '-') {
            ok = ok && ::symlinkat(target.constData(), dir, name.constData()) == 0;
        } else if (kind == '=' && !target.isEmpty()) {   // " => "
            ok = ok && ::linkat(rootFd, target.constData(), dir, name.constData(), 0) == 0;
        } else {
            const int fd = ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ok = ok && fd >= 0;
            if (fd >= 0 && kind == '=') {
                const QByteArray data(bytes, 'x');
                ok = ok && ::write(fd, data.constData(), size_t(data.size())) == data.size();
            } else if (fd >= 0 && kind == '~') {
                ok = ok && ::pwrite(fd, "x", 1, bytes - 1) == 1;
            }
            if (fd >= 0)
                ::close(fd);
        }
        ::close(dir);
    }
    ::close(rootFd);
    return ok;
}

// What the real `du -sk` prints for `path`, in bytes; nothing when it prints nothing.
std::optional<qint64> du(const QString &path, const QString &cwd, const QStringList &runAs = {})
{
    QProcess p;
    p.setWorkingDirectory(cwd);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const QStringList command = runAs + QStringList{u"/usr/bin/du"_s, u"-sk"_s, u"--"_s, path};
    p.start(command.first(), command.mid(1));
    if (!p.waitForFinished(120000))
        return std::nullopt;
    const QByteArray out = p.readAllStandardOutput();
    const qsizetype tab = out.indexOf('\t');
    if (tab <= 0)
        return std::nullopt;
    return out.left(tab).toLongLong() * 1024;
}

// A path in the fixture is measured as given; one that begins with "-" stays relative, so it is
// measured from the fixture folder as the working folder.
std::optional<qint64> measured(const QString &path)
{
    const SizeMap sizes = DiskUsage::measure({path});
    if (!sizes.contains(path))
        return std::nullopt;
    return sizes.value(path);
}

QByteArrayList deepTree(int levels)
{
    QByteArray chain = "m";
    for (int i = 0; i < levels; ++i)
        chain += "/a-folder-name-of-some-length-" + QByteArray::number(i);
    return {chain + "/bottom=9000", "m/side=3000"};
}

QByteArrayList wideTree()
{
    QByteArrayList tree;
    for (int d = 0; d < 40; ++d) {
        for (int f = 0; f < 25; ++f)
            tree.append("m/p" + QByteArray::number(d) + "/q/f" + QByteArray::number(f) + "=" + QByteArray::number(100 + 997 * f));
    }
    // Hard links spread over folders that different threads list: still one count each.
    for (int d = 1; d < 40; ++d)
        tree.append("m/p" + QByteArray::number(d) + "/link => m/p0/q/f7");
    return tree;
}

class Cwd
{
public:
    explicit Cwd(const QString &to) : m_saved(QDir::currentPath()) { QDir::setCurrent(to); }
    ~Cwd() { QDir::setCurrent(m_saved); }

private:
    QString m_saved;
};

}

class DiskUsageTest : public QObject
{
    Q_OBJECT
private slots:

    void likeDu_data();
    void likeDu();
    void manyPathsInOneCall();
    void unreadableFolder_data();
    void unreadableFolder();
    void crossesFileSystems();
    void stopBeforeWalking();
    void stopWhileWalking();
    void everyCallerMeasuresHere();
};

void DiskUsageTest::likeDu_data()
{
    QTest::addColumn<QByteArrayList>("tree");   // see build()
    QTest::addColumn<QString>("path");          // measured, relative to the fixture folder

    QTest::newRow("nested folders") << QByteArrayList{"m/a/b/c/", "m/a/f=5000", "m/a/b/g=20000", "m/a/b/c/h=1", "m/top=0"}
                                    << u"m"_s;
    QTest::newRow("link to a folder outside") << QByteArrayList{"out/big=300000", "m/l -> ../out", "m/f=10"} << u"m"_s;
    QTest::newRow("link to a file") << QByteArrayList{"out/big=300000", "m/lf -> ../out/big", "m/f=10"} << u"m"_s;
    QTest::newRow("long link target")
        << QByteArrayList{"m/l -> " + QByteArray(300, 'x') + "/" + QByteArray(200, 'y'), "m/f=10"} << u"m"_s;
    QTest::newRow("hard links inside") << QByteArrayList{"m/x=100000", "m/y => m/x", "m/sub/z => m/x"} << u"m"_s;
    QTest::newRow("hard link whose other name is outside") << QByteArrayList{"out/big=200000", "m/h => out/big"} << u"m"_s;
    QTest::newRow("sparse file") << QByteArrayList{"m/sparse~50000000", "m/f=5000"} << u"m"_s;
    QTest::newRow("empty folder") << QByteArrayList{"m/"} << u"m"_s;
    QTest::newRow("odd names") << QByteArrayList{"m/new\nline/f=3000", "m/\xff\xfe/g=9000", "m/-x=10", "m/\xc3(/",
                                                 "m/tab\there=4097", "m/ lead and trail /"}
                               << u"m"_s;
    QTest::newRow("path beginning with -") << QByteArrayList{"-dash/a=7000", "-dash/b/c=1"} << u"-dash"_s;
    QTest::newRow("deeper than PATH_MAX") << deepTree(160) << u"m"_s;
    QTest::newRow("wide, with links across folders") << wideTree() << u"m"_s;
    QTest::newRow("measured path is a link to a folder") << QByteArrayList{"out/big=300000", "ml -> out"} << u"ml"_s;
    QTest::newRow("measured path is a file") << QByteArrayList{"f=12345"} << u"f"_s;
    QTest::newRow("measured path is a hard link") << QByteArrayList{"a=9000", "b => a"} << u"b"_s;
    QTest::newRow("measured path is a broken link") << QByteArrayList{"bl -> nowhere"} << u"bl"_s;
    QTest::newRow("missing path") << QByteArrayList{"m/"} << u"missing"_s;
    QTest::newRow("missing below a file") << QByteArrayList{"f=10"} << u"f/x"_s;
}

void DiskUsageTest::likeDu()
{
    QFETCH(QByteArrayList, tree);
    QFETCH(QString, path);
    TempHome home;
    QVERIFY(build(home.path(), tree));
    const Cwd cwd(home.path());
    const QString given = path.startsWith(u'-') ? path : home(path);
    const std::optional<qint64> expected = du(given, home.path());
    QCOMPARE(measured(given), expected);
    if (path.startsWith(u"missing"_s) || path.endsWith(u"/x"_s))
        QVERIFY(!expected);
    else
        QVERIFY(expected);
}

// Every fixture above at once, plus repeats: each path still counts as its own du run does
// (a hard link seen under one path does not hide it under another).
void DiskUsageTest::manyPathsInOneCall()
{
    TempHome home;
    QVERIFY(build(home.path(), wideTree() + QByteArrayList{"n/a=70000", "n/h => m/p0/q/f7", "f=5000", "l -> n"}));
    const QStringList paths{home(u"m"_s), home(u"n"_s), home(u"f"_s), home(u"l"_s), home(u"m/p3"_s), home(u"gone"_s),
                            home(u"n"_s)};
    const SizeMap sizes = DiskUsage::measure(paths);
    QCOMPARE(sizes.size(), 5);
    for (const QString &p : paths)
        QCOMPARE(sizes.contains(p) ? std::optional<qint64>(sizes.value(p)) : std::nullopt, du(p, home.path()));
    QVERIFY(DiskUsage::measure({}).isEmpty());
}

void DiskUsageTest::unreadableFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("unreadable folder inside") << u"m"_s;
    QTest::newRow("measured folder unreadable") << u"m/locked"_s;
}

// du prints a total after its errors: the folder that cannot be read counts its own blocks, the
// rest is counted in full.
void DiskUsageTest::unreadableFolder()
{
    QFETCH(QString, path);
    TempHome home;
    QVERIFY(build(home.path(), {"m/ok=5000", "m/locked/f=90000", "m/locked/sub/g=1000", "m/after/h=2000"}));
    const QString locked = home(u"m/locked"_s);
    const std::optional<qint64> whole = du(home(path), home.path());
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0) == 0);

    std::optional<qint64> expected;
    if (::geteuid() == 0) {
        // Root reads it anyway: the walker is told that folder fails to open, and du runs as
        // nobody, for whom it really does.
        if (!QFileInfo::exists(u"/usr/bin/setpriv"_s))
            QSKIP("needs setpriv to run du without root");
        // nobody must be able to reach the fixture: every folder above it lets others pass.
        for (QString up = home.path(); up.size() > 1; up = QFileInfo(up).path()) {
            struct stat st;
            QVERIFY(::stat(QFile::encodeName(up).constData(), &st) == 0);
            if (!(st.st_mode & S_IXOTH))
                QVERIFY(::chmod(QFile::encodeName(up).constData(), (st.st_mode & 07777) | S_IXOTH | S_IROTH) == 0);
        }
        DiskUsage::setTestHooks({.before = {}, .openFails = [](const char *name) {
                                     const char *slash = std::strrchr(name, '/');
                                     return std::strcmp(slash ? slash + 1 : name, "locked") == 0;
                                 }});
        expected = du(home(path), home.path(),
                      {u"/usr/bin/setpriv"_s, u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s});
    } else {
        expected = du(home(path), home.path());
    }
    const std::optional<qint64> got = measured(home(path));
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0755) == 0);
    QVERIFY(expected && whole);
    QVERIFY(*expected < *whole);   // the fixture really hides something
    QCOMPARE(got, expected);
}

void DiskUsageTest::crossesFileSystems()
{
    TempHome home;
    QVERIFY(build(home.path(), {"m/a=5000", "m/mnt/"}));
    const QString mnt = home(u"m/mnt"_s);
    if (::geteuid() != 0 || runTool(u"/usr/bin/mount"_s, {u"-t"_s, u"tmpfs"_s, u"none"_s, mnt}) != 0)
        QSKIP("needs to mount a tmpfs (root)");
    QVERIFY(build(mnt, {"inner/f=70000", "g=3000"}));
    const std::optional<qint64> expected = du(home(u"m"_s), home.path());
    const std::optional<qint64> got = measured(home(u"m"_s));
    QCOMPARE(runTool(u"/usr/bin/umount"_s, {mnt}), 0);
    QVERIFY(expected && *expected >= 70000 + 5000);
    QCOMPARE(got, expected);
}

void DiskUsageTest::stopBeforeWalking()
{
    TempHome home;
    QVERIFY(build(home.path(), wideTree() + QByteArrayList{"f=10"}));
    const std::atomic<bool> stop{true};
    QVERIFY(DiskUsage::measure({home(u"m"_s), home(u"f"_s)}, &stop).isEmpty());
    QVERIFY(Scanner::cachedSizes({home(u"m"_s)}, 900, &stop).isEmpty());
    QVERIFY(SizeCache::any({home(u"m"_s)}).isEmpty());   // an unfinished walk is never cached
    const std::atomic<bool> go{false};
    QCOMPARE(DiskUsage::measure({home(u"m"_s)}, &go).value(home(u"m"_s)), *du(home(u"m"_s), home.path()));
}

// Raised by the walk itself when it reaches one folder, so the test knows it is mid-walk: the
// folders still queued are dropped and the path has no size.
void DiskUsageTest::stopWhileWalking()
{
    TempHome home;
    QVERIFY(build(home.path(), wideTree() + QByteArrayList{"m/p17/q/deeper/r/s=10"}));
    auto stop = std::make_shared<std::atomic<bool>>(false);
    DiskUsage::setTestHooks({.before = {}, .openFails = [stop](const char *name) {
                                 if (std::strcmp(name, "deeper") == 0)
                                     stop->store(true);
                                 return false;
                             }});
    QVERIFY(DiskUsage::measure({home(u"m"_s)}, stop.get()).isEmpty());
    QVERIFY(stop->load());
}

// The scanner's three forms are this measurement (a hook sees each path once, a duplicate once).
void DiskUsageTest::everyCallerMeasuresHere()
{
    TempHome home({u"a=1048576"_s});
    auto seen = std::make_shared<QStringList>();
    DiskUsage::setTestHooks({.before = [seen](const QString &p) -> std::optional<qint64> {
        seen->append(p);
        return std::nullopt;
    }, .openFails = {}});
    const QString a = home(u"a"_s);
    QCOMPARE(Scanner::size(a), 1048576);
    QCOMPARE(Scanner::sizes({a, a}), (SizeMap{{a, 1048576}}));
    QCOMPARE(Scanner::cachedSizes({a}, 900), (SizeMap{{a, 1048576}}));
    QCOMPARE(Scanner::cachedSizes({a}, 900), (SizeMap{{a, 1048576}}));   // now from the cache
    QCOMPARE(*seen, QStringList(3, a));
}

TIDRA_TEST_GUILESS_MAIN(DiskUsageTest)
#include "diskusagetest.moc"
