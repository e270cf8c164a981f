/*
 * Formats dates for the interface in the local time zone, choosing the English or Malay Malaysian
 * locale from the shared language setting.
 */
#include "engine/DateText.h"

#include "engine/Clock.h"
#include "engine/Lang.h"

using namespace Qt::Literals::StringLiterals;

QLocale interfaceLocale()
{
    return QLocale(Lang::shared().isEnglish() ? u"en_MY"_s : u"ms_MY"_s);
}

QString shortDate(const QDateTime &date)
{
    return shortDate(date, interfaceLocale());
}

QString shortDate(const QDateTime &date, const QLocale &locale)
{
    return locale.toString(date.toLocalTime(), u"d MMM yyyy"_s);
}

QString dayTitle(const QDateTime &date)
{
    const bool english = Lang::shared().isEnglish();
    const QLocale locale(english ? u"en_MY"_s : u"ms_MY"_s);
    const QDate day = date.toLocalTime().date();
    // Today comes from Clock::now in local time, so a fixed test clock decides which day gets a
    // prefix.
    const QDate today = Clock::now().toLocalTime().date();
    QString prefix;
    if (day == today)
        prefix = u"Hari ini · "_s;
    else if (day == today.addDays(-1))
        prefix = u"Semalam · "_s;
    // The prefix is written in Malay and translated only when English is shown and a prefix was
    // chosen.
    if (english && !prefix.isEmpty())
        prefix = Lang::translate(prefix);
    // Qt writes the full weekday name as "dddd" where the pattern language has "EEEE".
    return prefix + locale.toString(date.toLocalTime(), u"dddd, d MMMM yyyy"_s);
}
