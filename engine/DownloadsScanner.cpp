// Placeholder: the Downloads category arrives with its own change.
#include "engine/Scanner.h"

namespace Scanner {
QList<CleanItem> downloads() { return {}; }
}
