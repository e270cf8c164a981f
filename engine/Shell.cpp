#include "engine/Shell.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcessEnvironment>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace Shell {

namespace {
QMutex s_lock;
QHash<QString, QString> s_overrides;
std::atomic<double> s_defaultTimeout{0};

// The file exec would run for `program`, found as QProcess finds it: a bare name on PATH,
// anything else as written, relative to the folder the tool starts in. Empty when there is no
// executable file there.
QString executable(const QString &program, const std::optional<QString> &cwd)
{
    if (!program.contains(u'/'))
        return QStandardPaths::findExecutable(program);
    const QFileInfo file(QDir(cwd ? *cwd : QDir::currentPath()).absoluteFilePath(program));
    return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
}
}

void setDefaultTimeout(double seconds)
{
    s_defaultTimeout.store(seconds > 0 ? seconds : 0);
}

QString resolve(const QString &tool)
{
    {
        QMutexLocker locker(&s_lock);
        auto it = s_overrides.constFind(tool);
        if (it != s_overrides.constEnd())
            return *it;
    }
    const QString dir = qEnvironmentVariable("TIDRA_TOOL_DIR");
    if (!dir.isEmpty()) {
        const QFileInfo candidate(dir + u'/' + QFileInfo(tool).fileName());
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return tool;
}

bool exists(const QString &tool)
{
    return QFileInfo(resolve(tool)).isFile();
}

void setOverride(const QString &tool, const QString &path)
{
    QMutexLocker locker(&s_lock);
    if (path.isEmpty())
        s_overrides.remove(tool);
    else
        s_overrides.insert(tool, path);
}

void clearOverrides()
{
    QMutexLocker locker(&s_lock);
    s_overrides.clear();
}

namespace {

std::atomic<bool> s_probesEnded{false};

// Sends `signal` to the tool's process group, or to the tool alone when it has none of its own.
void signalGroup(pid_t pid, int signal)
{
    if (::kill(-pid, signal) != 0)
        ::kill(pid, signal);
}

QProcessEnvironment environmentFor(const QStringList &extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : env.keys())
        if (isGitVariable(name))
            env.remove(name);
    for (const QString &entry : extra) {
        const qsizetype eq = entry.indexOf(u'=');
        if (eq > 0)
            env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    return env;
}

Result execute(const QString &tool, const QStringList &args, bool mergeErr, const std::optional<QString> &cwd,
               double timeout, const std::atomic<bool> *stop, bool probe, const QStringList &environment)
{
    if (probe && s_probesEnded.load())
        return {};
    // Qt 6.4's QProcess keeps one end of a pipe open after a start that fails (a missing tool,
    // a missing folder): refuse those before any process exists, or a probe repeated every few
    // seconds runs the application out of descriptors.
    const QString program = executable(resolve(tool), cwd);
    if (program.isEmpty() || (cwd && !QFileInfo(*cwd).isDir()))
        return {};

    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.setProcessEnvironment(environmentFor(environment));
    if (cwd)
        process.setWorkingDirectory(*cwd);
    if (mergeErr)
        process.setProcessChannelMode(QProcess::MergedChannels);
    else
        process.setStandardErrorFile(QProcess::nullDevice());
    // A group of its own, so that ending the tool ends what it started too (a wrapper's `sleep`,
    // a simulator tool's helpers). Only async-signal-safe calls: this runs between fork and exec.
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
#ifdef Q_OS_LINUX
        // Out of our group, a terminal's Ctrl-C no longer reaches the tool: it goes with us.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    });

    process.start(QIODevice::ReadOnly);
    // A folder gone since the check above: QProcess may fall back to our own folder, and the tool
    // must not run there.
    if ((cwd && !QFileInfo(*cwd).isDir()) || !process.waitForStarted(-1)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    process.closeWriteChannel();
    const pid_t pid = pid_t(process.processId());

    // The output in pieces of a MiB or more, joined once at the end: growing one array would copy
    // it over and over, and pieces the size of a pipe's load make 64 MiB a thousand allocations,
    // each freed on its own, which takes seconds in a process with many threads.
    constexpr qint64 piece = qint64(1) << 20;
    QByteArrayList parts;
    QByteArray last;
    qint64 kept = 0;
    bool overflow = false;
    auto drain = [&] {
        for (qint64 n = process.bytesAvailable(); n > 0; n = process.bytesAvailable()) {
            if (overflow || kept + n > outputLimit) {
                // A tool that writes without end would take all the memory there is.
                if (!overflow) {
                    parts = QByteArrayList();
                    last = QByteArray();
                }
                overflow = true;
                process.skip(n);
                continue;
            }
            if (last.capacity() - last.size() < n) {
                if (!last.isEmpty())
                    parts.append(std::move(last));
                last = QByteArray();
                last.reserve(std::max(piece, n));
            }
            const qsizetype at = last.size();
            last.resize(at + n);
            const qint64 got = std::max<qint64>(process.read(last.data() + at, n), 0);
            last.resize(at + got);
            kept += got;
            if (got == 0)
                break;
        }
    };
    if (timeout <= 0)
        timeout = s_defaultTimeout.load();
    QDeadlineTimer deadline = timeout > 0 ? QDeadlineTimer(qint64(timeout * 1000)) : QDeadlineTimer(QDeadlineTimer::Forever);
    bool terminated = false, killed = false;
    // Read as we go so a tool that writes more than a pipe holds never blocks on us.
    const int slice = stop || probe ? 100 : 1000;
    QDeadlineTimer killAfter(QDeadlineTimer::Forever);
    while (process.state() != QProcess::NotRunning) {
        const int wait = deadline.isForever() ? slice : int(std::clamp<qint64>(deadline.remainingTime(), 1, slice));
        process.waitForReadyRead(wait);
        drain();
        if (!killed && probe && s_probesEnded.load()) {
            // Quitting: a probe's answer is no longer wanted, and a tool that ignores the polite
            // signal must not hold the quit for a moment.
            signalGroup(pid, SIGKILL);
            killed = true;
        }
        const bool stopped = overflow || (stop && stop->load());
        if (!terminated && (stopped || (!deadline.isForever() && deadline.hasExpired()))) {
            signalGroup(pid, SIGTERM);
            terminated = true;
            // A tool that ignores the polite signal must not hold a quitting application, nor
            // outlast its limit for long.
            killAfter.setRemainingTime(stopped ? 300 : 3000);
        }
        if (terminated && !killed && killAfter.hasExpired()) {
            signalGroup(pid, SIGKILL);
            killed = true;
        }
    }
    process.waitForFinished(-1);
    // What the tool started may have outlived it, having ignored the polite signal.
    if (terminated || killed)
        ::kill(-pid, SIGKILL);
    drain();
    if (!last.isEmpty())
        parts.append(std::move(last));

    Result result;
    if (overflow) {
        result.status = tooMuchOutput;
        return result;
    }
    if (process.exitStatus() == QProcess::CrashExit)
        result.status = process.exitCode() != 0 ? process.exitCode() : (terminated ? 15 : 9);
    else
        result.status = process.exitCode();
    // A tool that catches the polite signal may still exit with a code of its own: cut short all
    // the same.
    result.exited = process.exitStatus() == QProcess::NormalExit && !terminated && !killed;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(parts.join());
    result.garbled = decoder.hasError();
    result.out = result.garbled ? QString() : text;
    return result;
}

}

Result run(const QString &tool, const QStringList &args, bool mergeErr, const std::optional<QString> &cwd, double timeout,
           const std::atomic<bool> *stop, const QStringList &environment)
{
    return execute(tool, args, mergeErr, cwd, timeout, stop, false, environment);
}

Result probe(const QString &tool, const QStringList &args, bool mergeErr, const std::optional<QString> &cwd,
             double timeout, const std::atomic<bool> *stop, const QStringList &environment)
{
    return execute(tool, args, mergeErr, cwd, timeout, stop, true, environment);
}

bool isGitVariable(const QString &name)
{
    return name.startsWith(u"GIT_"_s);
}

void endProbes()
{
    s_probesEnded.store(true);
}

bool probesEnded()
{
    return s_probesEnded.load();
}

void resumeProbes()
{
    s_probesEnded.store(false);
}

}
