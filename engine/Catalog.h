#pragma once

#include "engine/CleanItem.h"

class ScanRun;

#include <span>

/// The ids of the catalogue's categories, spelled here and nowhere else.
namespace CategoryId {
inline constexpr QStringView system = u"system";
inline constexpr QStringView xcode = u"xcode";
inline constexpr QStringView dev = u"dev";
inline constexpr QStringView node = u"node";
inline constexpr QStringView worktree = u"worktree";
inline constexpr QStringView home = u"home";
inline constexpr QStringView downloads = u"downloads";
inline constexpr QStringView big = u"big";
}

/// The fixed catalogue of eight categories, in the order of scanning, listing and de-duplication.
namespace Catalog {

/// One category: what the window shows of it and how the scanner finds its items.
struct Entry {
    QStringView id;
    QStringView title;
    QStringView subtitle;
    QStringView icon;
    quint32 a;
    quint32 b;
    quint32 glow;
    /// The category's own rules (Scanner).
    QList<CleanItem> (*scan)(const ScanRun &run);
    /// Final order: safety first, then size; otherwise size alone.
    bool bySafety;
};

/// Every category, in catalogue order.
std::span<const Entry> entries();
/// The entry of `id`, or nullptr.
const Entry *entry(QStringView id);
/// A fresh list of the eight categories, empty and unscanned.
QList<CleanCategory> blank();
/// The catalogue ids in order.
QStringList ids();
}
