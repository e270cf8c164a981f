#pragma once

#include <QtGlobal>

#include <limits>

/// Arithmetic on figures read from stored files or settings, which may hold any 64-bit value:
/// results stop at the ends of the range instead of wrapping.
namespace Saturating {

inline constexpr qint64 max = std::numeric_limits<qint64>::max();
inline constexpr qint64 min = std::numeric_limits<qint64>::min();

constexpr qint64 add(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? max : min;
}

constexpr qint64 sub(qint64 a, qint64 b)
{
    qint64 difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    return b < 0 ? max : min;
}

/// For thresholds such as gigabytes × 10^9 or days × 86 400.
constexpr qint64 mul(qint64 a, qint64 b)
{
    qint64 product = 0;
    if (!__builtin_mul_overflow(a, b, &product))
        return product;
    return (a < 0) == (b < 0) ? max : min;
}

/// A running byte total: a negative count (only a damaged file holds one) adds nothing, so the
/// total is never negative, and it stops at the largest value.
constexpr qint64 addBytes(qint64 total, qint64 bytes)
{
    return add(total < 0 ? 0 : total, bytes < 0 ? 0 : bytes);
}

}
