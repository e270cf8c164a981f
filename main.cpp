#include "app/Modes.h"
#include "app/TerminalScan.h"
#include "devmodes/CoreSelfTest.h"
#include "devmodes/HubSelfTest.h"
#include "devmodes/ScreenshotTour.h"
#include "devmodes/SelfTest.h"
#include "ui/TidraApp.h"

namespace {

// The terminal modes, tested in this order; the first one on the command line runs and the
// process ends with the status it gives.
const Mode modes[] = {
    {"--selftest", SelfTest::run},
    {"--check-update", Modes::checkUpdate},
    {"--selftest-core", CoreSelfTest::run},
    {"--selftest-hub", HubSelfTest::run},
    {"--scan", TerminalScan::run},
};

// Without a terminal mode the window application starts here, on its own QApplication; with
// "--shot <folder>" its launch work hands over to the screenshot tour.
int startWindow(int &argc, char **argv)
{
    TidraApp::setShotHook(ScreenshotTour::start);
    return TidraApp::run(argc, argv);
}

}

int main(int argc, char *argv[])
{
    return Modes::main(argc, argv, modes, startWindow);
}
