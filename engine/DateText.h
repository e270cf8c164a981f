#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Dates as the interface shows them, in the interface language's locale and the local time zone.

/// "en_MY" when the interface language is English, "ms_MY" otherwise.
QLocale interfaceLocale();
/// An item's short date, "3 Jan 2024", in the interface locale.
QString shortDate(const QDateTime &date);
/// The same in a given locale: a scan takes the locale once so all its texts agree.
QString shortDate(const QDateTime &date, const QLocale &locale);
/// A history day's title, "Monday, 3 June 2024", preceded by "Hari ini · " for today or
/// "Semalam · " for yesterday (translated on its own in English). "Today" follows Clock::now().
QString dayTitle(const QDateTime &date);
