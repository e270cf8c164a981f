#include "app/LowDisk.h"

#include "engine/Prefs.h"

#include <QtNumeric>

#include <limits>

namespace LowDisk {

qint64 threshold()
{
    const qint64 gigabytes = Prefs::get(Prefs::lowDiskGB);
    qint64 bytes = 0;
    if (qMulOverflow(gigabytes, qint64(1'000'000'000), &bytes))
        return gigabytes < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return bytes;
}

bool isLow(qint64 freeBytes)
{
    return freeBytes < threshold();
}

}
