#pragma once

#include <QStringList>

#include <optional>

/// The file systems mounted where this process looks: a folder inside an item may hold another
/// file system (a bind mount, an sshfs or rclone mount, an opened disk image), and a removal must
/// never reach into it.
namespace MountTable {

/// Every mount point, as the system spells it (absolute, with its links resolved), or nothing when
/// the table cannot be read whole: then no one can tell whether a folder holds one.
std::optional<QStringList> points();

}
