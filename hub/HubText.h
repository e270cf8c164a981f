#pragma once

#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <optional>

/// Reading the texts that tools and project files give the hub.
namespace HubText {

/// An optional sign and ASCII digits only, nothing else (no blanks, no fraction).
std::optional<qint64> decimalInteger(const QString &text);
/// Seconds since 1970 as a decimal number (git's "%ct"); nothing when it is not a number.
std::optional<QDateTime> epochDate(const QString &text);
/// A repository's file as UTF-8 text, read as SmallFile::read reads it; nothing when it cannot be
/// read that way or is not valid UTF-8.
std::optional<QString> readText(const QString &file);
/// Capture group 1 of the first match of `pattern` in `text`.
std::optional<QString> firstGroup(const QRegularExpression &pattern, const QString &text);
/// A pattern as the project readers compile it: `\d` and `\s` match Unicode digits and blanks,
/// and with `lines` "^" and "$" match at every line.
QRegularExpression pattern(const QString &text, bool lines = true);
/// Last path component; a trailing "/" does not count.
QString lastComponent(const QString &path);

}
