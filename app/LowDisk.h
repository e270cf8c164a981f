#pragma once

#include <QtGlobal>

/// The one rule for "free space is low", shared by the monitor's notice, the developer page and
/// the menu-bar panel: free bytes strictly below the user's threshold in gigabytes.
namespace LowDisk {
/// "tidra.lowDiskGB" × 1,000,000,000 bytes (50 GB when unset). A stored figure too large for
/// 64 bits saturates instead of wrapping round to a small or negative threshold.
qint64 threshold();
bool isLow(qint64 freeBytes);
}
