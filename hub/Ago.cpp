/*
 * Turns a date into a short relative phrase: a missing date and gaps under a minute get fixed
 * texts; otherwise, when ICU is built in, largestUnit picks the biggest whole unit and a short ICU
 * relative formatter in the interface language writes it, and any other case falls back to the
 * date itself in a short format.
 */
#include "hub/Ago.h"

#include "engine/Clock.h"
#include "engine/Lang.h"

#include <cmath>

#ifdef TIDRA_HAVE_ICU
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

#ifdef TIDRA_HAVE_ICU
// The largest whole unit of the difference, as the platform's relative formatter picks it.
std::pair<double, URelativeDateTimeUnit> largestUnit(qint64 seconds)
{
    const double s = double(seconds);
    const double a = std::fabs(s);
    const auto whole = [s](double unit) { return std::trunc(s / unit); };
    // Months count as 30 days and years as 365; trunc keeps the sign, so -90000 seconds gives -1
    // day, read as a day ago.
    if (a >= 365 * 86400.0) return {whole(365 * 86400.0), UDAT_REL_UNIT_YEAR};
    if (a >= 30 * 86400.0) return {whole(30 * 86400.0), UDAT_REL_UNIT_MONTH};
    if (a >= 7 * 86400.0) return {whole(7 * 86400.0), UDAT_REL_UNIT_WEEK};
    if (a >= 86400.0) return {whole(86400.0), UDAT_REL_UNIT_DAY};
    if (a >= 3600.0) return {whole(3600.0), UDAT_REL_UNIT_HOUR};
    return {whole(60.0), UDAT_REL_UNIT_MINUTE};
}
#endif

}

QString ago(const std::optional<QDateTime> &date, const QDateTime &now)
{
    if (!date)
        return u"tarikh tak diketahui"_s;
    // Negative: the date lies in the past.
    const qint64 offset = now.secsTo(*date);
    // Up to 59 seconds either way counts as now, so the minute branch of largestUnit always gets
    // at least one whole minute.
    if (std::llabs(offset) < 60)
        return u"baru sebentar tadi"_s;
#ifdef TIDRA_HAVE_ICU
    const char *locale = Lang::shared().code() == u"en"_s ? "en_MY" : "ms_MY";
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icu::Locale(locale), nullptr, UDAT_STYLE_SHORT,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_SUCCESS(status)) {
        const auto [value, unit] = largestUnit(offset);
        icu::UnicodeString text;
        formatter.formatNumeric(value, unit, text, status);
        if (U_SUCCESS(status))
            return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
    }
#endif
    return QLocale(u"en_MY"_s).toString(*date, QLocale::ShortFormat);
}

QString ago(const std::optional<QDateTime> &date)
{
    return ago(date, Clock::now());
}
