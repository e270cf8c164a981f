#pragma once

#include "engine/CleanItem.h"

/// Kinds and dates of found items.
namespace ItemMeta {
/// Fills kind, added and lastUsed of every item; same order.
QList<CleanItem> enrich(QList<CleanItem> items);
}
