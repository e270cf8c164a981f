// Placeholder: the node_modules and large-file categories arrive with their own change.
#include "engine/Scanner.h"

namespace Scanner {
QList<CleanItem> nodeModules() { return {}; }
QList<CleanItem> bigFiles() { return {}; }
}
