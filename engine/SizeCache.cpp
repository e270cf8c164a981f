// Placeholder: the size cache arrives with the scanner core.
#include "engine/SizeCache.h"

namespace SizeCache {
void put(const SizeMap &) {}
SizeMap fresh(const QStringList &, double) { return {}; }
SizeMap any(const QStringList &) { return {}; }
void invalidate(const QString &) {}
void reset() {}
}
