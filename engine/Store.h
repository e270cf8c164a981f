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
}
