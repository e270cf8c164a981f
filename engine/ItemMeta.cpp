// Placeholder: item kinds and dates arrive with the scanner core.
#include "engine/ItemMeta.h"

namespace ItemMeta {
QList<CleanItem> enrich(QList<CleanItem> items) { return items; }
}
