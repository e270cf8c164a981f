#include "app/Modes.h"
#include "app/TerminalScan.h"
#include "ui/TidraApp.h"


namespace {

// The terminal modes, tested in this order; the first one on the command line runs and the
// process ends. The self-checks join this table when they are built: "--selftest" before
// "--check-update", then "--selftest-core" and "--selftest-hub" between it and "--scan".
const Mode modes[] = {
    {"--check-update", Modes::checkUpdate},
    {"--scan", TerminalScan::run},
};

// Without a terminal mode the window application starts here, on its own QApplication.
int startWindow(int &argc, char **argv)
{
    return TidraApp::run(argc, argv);
}

}

int main(int argc, char *argv[])
{
    return Modes::main(argc, argv, modes, startWindow);
}
