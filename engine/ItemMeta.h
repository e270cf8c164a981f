#pragma once

#include "engine/CleanItem.h"

#include <functional>

/// Kinds and dates of found items.
namespace ItemMeta {

/// What one path says about itself.
struct Dates {
    std::optional<QDateTime> added;
    std::optional<QDateTime> used;
    bool isDir = false;
};

/// Spotlight's "date added" and "last used" of a path; either may be missing.
struct SpotlightDates {
    std::optional<QDateTime> added;
    std::optional<QDateTime> used;
};
using SpotlightSource = std::function<SpotlightDates(const QString &path)>;

/// Fills kind, added and lastUsed of every item (absent values replace present ones); same order.
QList<CleanItem> enrich(QList<CleanItem> items);
/// Spotlight's dates first; the file system's creation date fills `added`, its access date (else
/// its modification date) fills `used`. Nothing at all for a path that does not exist.
Dates dates(const QString &path);
/// The kind label of `item`: its repository's folder name for a worktree, "Folder", a group
/// label by extension, or "Lain".
QString kind(const CleanItem &item, bool isDir);
/// Kind labels with their lower-case extensions, in declaration order.
const QList<QPair<QString, QStringList>> &groups();

/// Replaces where Spotlight dates come from (tests); an empty source restores the platform's own,
/// which has no values outside macOS.
void setSpotlightSource(SpotlightSource source);

}
