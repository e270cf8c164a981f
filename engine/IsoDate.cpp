/*
 * Reads and writes the stored date form. `format` converts to UTC and drops fractions of a second,
 * and `fits` tells whether that text will read back. `parse` accepts only the exact stored pattern
 * before Qt checks the values.
 */
#include "engine/IsoDate.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace IsoDate {

QString format(const QDateTime &date)
{
    return date.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s);
}

bool fits(const QDateTime &date)
{
    if (!date.isValid())
        return false;
    // The year is checked in UTC, the zone that `format` writes in, so only years 1 to 9999 give
    // four digits that `parse` accepts.
    const int year = date.toUTC().date().year();
    return year >= 1 && year <= 9999;
}

std::optional<QDateTime> parse(const QString &text)
{
    // Qt's ISODate parser also accepts fractions and offsets, which the stored form never has.
    static const QRegularExpression form(u"^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"_s);
    if (!form.match(text).hasMatch())
        return std::nullopt;
    // The pattern lets impossible values such as month 13 or hour 25 pass, and Qt's parser rejects
    // them here.
    QDateTime d = QDateTime::fromString(text, Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return d.toUTC();
}

}
