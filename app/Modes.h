#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

/// One terminal mode: the option that selects it and what it runs. `run` gets the process's
/// arguments (program path first) and returns the exit status.
struct Mode {
    const char *flag;
    int (*run)(const QStringList &args);
};

/// The process entry: picks a terminal mode from the command line or starts the window.
namespace Modes {

/// The first mode of `table`, in table order, whose option is one of `args` (whole text only).
const Mode *pick(std::span<const Mode> table, const QStringList &args);

/// The language asked for by the first "--lang": the next argument when it is "ms" or "en".
std::optional<QString> langOption(const QStringList &args);

/// Starts the window application; gets argc/argv for its QApplication (and applies
/// `langOption` once that exists) and returns the exit status.
using StartApp = int (*)(int &argc, char **argv);

/// Runs the process. A terminal mode runs on a QCoreApplication (no GUI, so it works without a
/// display); without one, `startApp` runs.
int main(int argc, char **argv, std::span<const Mode> table, StartApp startApp);

/// --check-update [version]: one update check, one line; always status 0.
int checkUpdate(const QStringList &args);

}
