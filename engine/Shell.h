#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

/// Runs developer tools directly (no shell, no search path) and collects their output.
namespace Shell {

struct Result {
    int status = -1;   ///< exit code, signal number when killed, -1 when the tool could not start
                       ///< (not an executable file, no such working folder)
    QString out;       ///< UTF-8 output; empty when it was not valid UTF-8
};

/// Runs `tool` (an absolute path, resolved through the tool seam) with `args` passed one by one;
/// a tool that is not an executable file is refused before any process is started.
/// `mergeErr` sends standard error into the output, otherwise it is discarded. A `timeout`
/// above 0 terminates the tool after that many seconds (killed when it ignores that); so does
/// raising `stop` (looked at a few times a second), for a scan that is being abandoned.
Result run(const QString &tool, const QStringList &args, bool mergeErr = false,
           const std::optional<QString> &cwd = std::nullopt, double timeout = 0,
           const std::atomic<bool> *stop = nullptr);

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
