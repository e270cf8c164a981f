/*
 * Turns the gigabyte preference into bytes and compares free space against it.
 */
#include "app/LowDisk.h"

#include "engine/Prefs.h"
#include "engine/Saturating.h"

namespace LowDisk {

qint64 threshold()
{
    return Saturating::mul(Prefs::get(Prefs::lowDiskGB), 1'000'000'000);
}

bool isLow(qint64 freeBytes)
{
    return freeBytes < threshold();
}

}
