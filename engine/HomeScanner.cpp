// Placeholder: the home-folder category arrives with its own change.
#include "engine/Scanner.h"

namespace Scanner {
QList<CleanItem> homeFolders() { return {}; }
}
