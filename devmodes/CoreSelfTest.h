#pragma once

#include <QStringList>

/// "--selftest-core": the engine, the application state, the updater's version logic and the
/// simulator parsers checked against scratch data, with the settings store, the support folder
/// and the size cache redirected for the run.
namespace CoreSelfTest {
/// Prints one line per check, the skip lines and the verdict; gives the exit status (1 after a
/// failed check).
int run(const QStringList &args);
}
