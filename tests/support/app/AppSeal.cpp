// The app library's process-wide values, put back between test functions (TestSeal).
#include "TestSeal.h"

#include "app/UpdateInstall.h"

namespace {
const bool s_added = (TestSeal::addReset([] {
                           Updater::setInstallSteps({});
                           Updater::resumeDownloads();
                       }),
                       true);
}
