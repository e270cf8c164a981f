// The ui library's process-wide values, put back between test functions (TestSeal). The
// screenshot tour's hook is empty in a program that does not link the developer modes.
#include "TestSeal.h"

#include "ui/TidraApp.h"

namespace {
const bool s_added = (TestSeal::addReset([] { TidraApp::setShotHook({}); }), true);
}
