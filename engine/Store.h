#pragma once

#include <QJsonDocument>
#include <QString>

#include <optional>

/// One JSON document per file name in the application-support folder.
namespace Store {
/// Writes atomically; a failure leaves the old file in place and is not reported.
void save(const QJsonDocument &doc, const QString &name);
/// Nothing when the file is missing, unreadable or not JSON; callers decode the rest all-or-nothing.
std::optional<QJsonDocument> load(const QString &name);
/// Full path of `name` in the folder.
QString path(const QString &name);
/// Moves the file at `path` ("<base>.json", anywhere) that could not be read out of the way of
/// the next save, as "<base>.unreadable-<UTC time>.json" beside it (a number added when that is
/// taken). Gives the file it was moved to; nothing when it could not be moved.
std::optional<QString> keepAside(const QString &path);
}
