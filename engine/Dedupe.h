#pragma once

#include "engine/CleanItem.h"

/// Clears a complete scan of double finds across categories.
namespace Dedupe {
/// Locks folders that hold a worktree of the "worktree" category, then removes later
/// duplicates of whole-folder items and items lying inside a removable folder. Changes
/// `categories` in place (order and other fields kept) and returns how many items it removed.
int apply(QList<CleanCategory> &categories);
}
