#pragma once

#include <QStringList>

/// "--selftest-hub": the developer hub's release checklist, its worktree removal, the app scan of
/// the home folder, the Docker, simulator and emulator probes, the editor and the terminal.
namespace HubSelfTest {
/// Prints one line per check, the status and information lines and the verdict; gives the exit
/// status (1 after a failed check).
int run(const QStringList &args);
}
