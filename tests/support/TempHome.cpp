/*
 * Sets up a scratch home for a test: the constructor saves HOME, the XDG folders, TMPDIR and PATH,
 * points HOME and XDG folders into a temporary directory, opens a settings store there with the
 * test seal and builds the listed tree. The destructor closes the seal, clears Shell overrides and
 * restores every saved variable. write, allocate and touch work on paths relative to the home;
 * runTool runs a program and fakeTool puts a script in place of one.
 */
#include "TempHome.h"

#include "TestSeal.h"

#include "engine/Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// PATH among them, for the tests that point it at a folder of their own (SearchPath.h).
const char *const s_vars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "TMPDIR", "PATH"};
}

TempHome::TempHome(const QStringList &tree)
{
    QStandardPaths::setTestModeEnabled(true);
    for (const char *var : s_vars)
        m_saved.append({var, qgetenv(var)});
    qputenv("HOME", m_dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + u"/.config"_s).toUtf8());
    qputenv("XDG_DATA_HOME", (m_dir.path() + u"/.local/share"_s).toUtf8());
    qputenv("XDG_CACHE_HOME", (m_dir.path() + u"/.cache"_s).toUtf8());
    qputenv("XDG_STATE_HOME", (m_dir.path() + u"/.local/state"_s).toUtf8());
    m_settings = std::make_unique<SettingsStore>(m_dir.path() + u"/.config/Tidra/scratch-settings.json"_s);
    TestSeal::openHome(m_settings.get());
    make(tree);
}

TempHome::~TempHome()
{
    TestSeal::closeHome(m_settings.get());
    Shell::clearOverrides();
    for (const auto &[var, value] : m_saved) {
        if (value.isNull())
            qunsetenv(var.constData());
        else
            qputenv(var.constData(), value);
    }
}

void TempHome::make(const QStringList &tree) const
{
    for (const QString &entry : tree) {
        // The arrow is checked first, so "a=b -> t" is a link; then a trailing slash makes a
        // folder, "big.bin=4096" a file of 4096 allocated bytes, anything else an empty file.
        if (entry.contains(u" -> "_s)) {
            const QString link = entry.section(u" -> "_s, 0, 0), target = entry.section(u" -> "_s, 1);
            QDir().mkpath(QFileInfo((*this)(link)).absolutePath());
            QFile::link(target, (*this)(link));
        } else if (entry.endsWith(u'/')) {
            QDir().mkpath((*this)(entry));
        } else if (entry.contains(u'=')) {
            allocate(entry.section(u'=', 0, 0), entry.section(u'=', 1).toLongLong());
        } else {
            write(entry, {});
        }
    }
}

void TempHome::write(const QString &relative, const QByteArray &text) const
{
    QDir().mkpath(QFileInfo((*this)(relative)).absolutePath());
    QFile f((*this)(relative));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

void TempHome::allocate(const QString &relative, qint64 bytes) const
{
    QDir().mkpath(QFileInfo((*this)(relative)).absolutePath());
    const QByteArray file = QFile::encodeName((*this)(relative));
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    // posix_fallocate reserves real blocks, so the file takes disk space rather than only a size;
    // zero bytes leaves it empty.
    if (bytes > 0)
        QCOMPARE(::posix_fallocate(fd, 0, bytes), 0);
    ::close(fd);
}

void TempHome::touch(const QString &relative, const QDateTime &when) const
{
    const QByteArray file = QFile::encodeName((*this)(relative));
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = when.toSecsSinceEpoch();
    times[0].tv_nsec = times[1].tv_nsec = 0;
    // AT_SYMLINK_NOFOLLOW sets the times of a link itself, not its target; access and modification
    // times both get whole seconds.
    QCOMPARE(::utimensat(AT_FDCWD, file.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

int runTool(const QString &program, const QStringList &args, const QString &cwd, QString *out)
{
    QProcess p;
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Gives -1 when the program fails to start, runs past two minutes or crashes; stderr is merged
    // into the output.
    if (!p.waitForStarted() || !p.waitForFinished(120000))
        return -1;
    if (out)
        *out = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString fakeTool(const QString &dir, const QString &tool, const QByteArray &script)
{
    QDir().mkpath(dir);
    const QString file = dir + u'/' + QFileInfo(tool).fileName();
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write("#!/bin/sh\n" + script);
        f.close();
    }
    // Executable bits are added to the script for owner, group and others, then Shell is told to
    // use it for `tool`.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    Shell::setOverride(tool, file);
    return file;
}
