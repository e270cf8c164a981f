// Placeholder: the worktree category arrives with its own change.
#include "engine/Scanner.h"

namespace Scanner {
QList<CleanItem> worktrees() { return {}; }
}
