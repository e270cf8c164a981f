#pragma once

#include "engine/CleanItem.h"

#include <optional>

/// Carries out the clean action of one item. Blocking (it may wait for git or the simulator
/// tool); call it off the GUI thread. Several calls may run at once.
namespace Cleaner {
/// Removes what `item` names and nothing else; returns the error text ("name: ..."), or
/// nothing on complete success. The user's Trash is always emptied for good, whatever
/// `toTrash` says. The size-cache entries of the item go after every attempt, since a failure
/// may come after part of it was removed; an item that names a path no item may name
/// (PathGuard) is refused whole, with nothing touched.
std::optional<QString> perform(const CleanItem &item, bool toTrash);
}
