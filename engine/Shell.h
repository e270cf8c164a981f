#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

/// Runs developer tools directly (no shell, no search path) and collects their output.
namespace Shell {

/// The status of a run ended because its output went past `outputLimit`.
constexpr int tooMuchOutput = -2;
/// The most output a run keeps (64 MiB). The largest real outputs are far below it: `git status
/// --porcelain=v2` of a repository with a hundred thousand changed files is about 16 MiB, a full
/// `xcrun simctl list -j` and `gh run list --json` a few MiB at most.
constexpr qint64 outputLimit = qint64(64) << 20;

struct Result {
    int status = -1;   ///< exit code, signal number when killed, -1 when the tool could not start
                       ///< (not an executable file, no such working folder, a probe after
                       ///< endProbes, any run after endAll), `tooMuchOutput` when it wrote more
                       ///< than `outputLimit`
    QString out;       ///< UTF-8 output; empty when it was not valid UTF-8 or went past the limit
    /// The tool ended by itself with an exit code, so `status` is its answer: false when it could
    /// not start, was killed, or was ended by its time limit, a stop, a quit or its output.
    bool exited = false;
    /// The tool wrote bytes that are not UTF-8, so `out` is empty however much it wrote: a caller
    /// that counts lines must not take that for "nothing".
    bool garbled = false;
    /// What a garbled run wrote, byte for byte (empty otherwise), for a caller that can take its
    /// output apart field by field and decode what it can.
    QByteArray bytes;
};

/// Runs `tool` (an absolute path, resolved through the tool seam) with `args` passed one by one;
/// a tool that is not an executable file is refused before any process is started.
/// `mergeErr` sends standard error into the output, otherwise it is discarded. A `timeout`
/// above 0 terminates the tool after that many seconds (killed when it ignores that); so does
/// raising `stop` (looked at a few times a second), for a scan that is being abandoned.
/// The tool runs in a session (and so a process group) of its own, without a controlling terminal:
/// a tool that would ask there fails at once instead of waiting. Output past `outputLimit` ends it
/// too. Whatever ends it early (its limit, `stop`, a quit, its output) ends everything it started
/// that still runs, whatever that did to get away: helpers that moved to a group or session of
/// their own, a daemon that double-forked, the child of a helper the tool killed and reaped itself
/// (on Linux, where the tool is made the subreaper of what it starts; on macOS its group only).
/// A tool that ends by itself leaves what it started to run on. Nothing else is ever signalled:
/// not a program started beside the tool, nor a process that was given the number of one of its
/// tree's.
/// The tool gets this process's environment without git's variables (see `isGitVariable`), and
/// with `environment` ("NAME=value" each) set on top.
Result run(const QString &tool, const QStringList &args, bool mergeErr = false,
           const std::optional<QString> &cwd = std::nullopt, double timeout = 0,
           const std::atomic<bool> *stop = nullptr, const QStringList &environment = {});

/// As `run`, for a tool that only reads (git's answers, Docker's and the simulators' status, the
/// process list): ended at once, helpers and all, when the application quits (`endProbes`), and
/// refused after that. Runs that change something (a worktree removed, a simulator erased) use
/// `run`, which a quit never cuts short.
Result probe(const QString &tool, const QStringList &args, bool mergeErr = false,
             const std::optional<QString> &cwd = std::nullopt, double timeout = 0,
             const std::atomic<bool> *stop = nullptr, const QStringList &environment = {});

/// Whether `name` is one of git's own variables ("GIT_DIR", "GIT_WORK_TREE", "GIT_CONFIG_COUNT",
/// ...). None reaches a tool: git sets GIT_DIR for what its hooks run and scripts export it, and
/// a git run (ours, or one a tool starts) would then answer for another repository, or take
/// settings and programs from the shell that started us.
bool isGitVariable(const QString &name);
/// The application is on its way out: running probes are killed, new ones refused. From any thread.
void endProbes();
bool probesEnded();
/// A forced quit: every running tool is killed now with everything it started, as an early end
/// takes it, and no run starts after this. Returns once they have ended, or after `waitMs`. From
/// any thread, though not from a signal handler.
void endAll(int waitMs);
/// Lets probes run again, and every run after `endAll` (tests, and processes that go on after a
/// quit of their own).
void resumeProbes();

/// The tool seam: where `tool` (a default absolute path such as "/usr/bin/git") really lives.
/// An in-process override wins; then, when TIDRA_TOOL_DIR is set and holds an executable of the
/// tool's file name, that one; otherwise the path itself.
QString resolve(const QString &tool);
/// True when the resolved tool is an existing file.
bool exists(const QString &tool);
/// A limit in seconds for every run that sets none (0, the start value: no limit). The
/// self-checks set one so that a tool that never answers cannot hold them.
void setDefaultTimeout(double seconds);

/// Points `tool` at `path` for this process; an empty `path` removes the override.
void setOverride(const QString &tool, const QString &path);
void clearOverrides();

}
