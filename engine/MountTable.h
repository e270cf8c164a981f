#pragma once

#include <QStringList>

#include <optional>

/// The file systems mounted where this process looks: a folder inside an item may hold another
/// file system (a bind mount, an sshfs or rclone mount, an opened disk image), and a removal must
/// never reach into it.
namespace MountTable {

/// Every mount point, as the system spells it (absolute, with its links resolved), or nothing when
/// the table cannot be read whole: then no one can tell whether a folder holds one. On Linux the
/// table is read again only once the system says it changed, so asking before every removal of a
/// long clean-up costs one system call.
std::optional<QStringList> points();
/// Drops the table kept since the last read (tests that make it unreadable).
void forget();

}
