#pragma once

#include <QStringList>

/// "--selftest": the cleaner's two folder actions and its git worktree removal, checked in a
/// scratch folder of the temporary folder.
namespace SelfTest {
/// Prints one line per check and the verdict; gives the exit status (1 after a failed check).
int run(const QStringList &args);
}
