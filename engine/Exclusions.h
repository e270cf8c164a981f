#pragma once

#include "engine/CleanItem.h"

/// Paths the user marked never to be touched, kept under "tidra.exclusions" in the settings store.
/// Paths compare as plain text: no trailing "/" removed, no "~" expanded, no link resolved.
namespace Exclusions {
/// Appends `path` unless it is already listed; stores the list either way.
void add(const QString &path);
/// Removes every entry equal to `path`; stores the list either way.
void remove(const QString &path);
/// True when `path` is listed, lies inside a listed folder, or is a folder holding a listed path.
bool isExcluded(const QString &path);
/// The items whose path is not excluded, in their order.
QList<CleanItem> filter(const QList<CleanItem> &items);
/// The listed paths in the order they were added; a stored value of another type reads as empty.
QStringList list();
}
