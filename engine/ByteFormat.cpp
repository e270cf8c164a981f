/*
 * Formats a signed byte count in decimal units: exact bytes below 1000, above that a rounded value
 * in the smallest unit that stays under 1000.
 */
#include "engine/ByteFormat.h"

#include <QLocale>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

QString formatBytes(qint64 bytes)
{
    if (bytes == 0)
        return u"Zero KB"_s;
    // The sign is kept apart and the magnitude taken as a double, so the most negative 64-bit
    // value needs no integer negation.
    const QString sign = bytes < 0 ? u"-"_s : QString();
    const double magnitude = std::fabs(double(bytes));
    if (magnitude < 1000)
        return sign + QString::number(qint64(magnitude)) + (magnitude == 1 ? u" byte"_s : u" bytes"_s);

    // KB whole, MB one decimal, GB and up two; a value that rounds up to 1000 moves to the next unit.
    static const struct { const char16_t *unit; int decimals; } units[] = {
        {u"KB", 0}, {u"MB", 1}, {u"GB", 2}, {u"TB", 2}, {u"PB", 2}, {u"EB", 2}};
    // Example: 999500 bytes is 999.5 KB, which rounds to 1000, so it moves on; 0.9995 MB rounds to
    // 1.0, which prints as "1 MB".
    double value = magnitude / 1000;
    int i = 0;
    for (;;) {
        const double scale = std::pow(10.0, units[i].decimals);
        const double rounded = std::round(value * scale) / scale;
        // EB is the last unit, so it takes whatever value is left.
        if (rounded < 1000 || i == int(std::size(units)) - 1) {
            QString text = QString::number(rounded, 'f', units[i].decimals);
            // Zeros are chopped only after a decimal point, so "100 KB" keeps its zeros while
            // "1.50" becomes "1.5".
            if (text.contains(u'.')) {
                while (text.endsWith(u'0'))
                    text.chop(1);
                if (text.endsWith(u'.'))
                    text.chop(1);
            }
            return sign + text + u' ' + QString::fromUtf16(units[i].unit);
        }
        value /= 1000;
        ++i;
    }
}
