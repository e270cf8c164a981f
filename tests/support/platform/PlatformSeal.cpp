// The platform library's process-wide values, put back between test functions (TestSeal).
#include "TestSeal.h"

#include "platform/Bundle.h"
#include "platform/Notifier.h"
#include "platform/Opener.h"

namespace {
const bool s_added = (TestSeal::addReset([] {
                          Opener::setLauncher({});
                          Opener::setFinder({});
                          Notifier::setBundleTest({});
                          Bundle::setExecutable({});
                      }),
                      true);
}
