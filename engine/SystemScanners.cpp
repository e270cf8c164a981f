// Placeholder: the system, Xcode and developer-cache categories arrive with the scanner core.
#include "engine/Scanner.h"

namespace Scanner {
QList<CleanItem> system() { return {}; }
QList<CleanItem> xcode() { return {}; }
QList<CleanItem> dev() { return {}; }
}
