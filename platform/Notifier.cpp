// Placeholder: notifications arrive with their own change; until then nothing is posted.
#include "platform/Notifier.h"

namespace Notifier {
namespace {
std::function<bool()> s_bundleTest;
}
void send(const QString &, const QString &) {}
void requestAuth(std::function<void(bool)> completion) { if (completion) completion(false); }
bool inAppBundle() { return s_bundleTest ? s_bundleTest() : false; }
void setBundleTest(std::function<bool()> test) { s_bundleTest = std::move(test); }
}
