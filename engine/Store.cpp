#include "engine/Store.h"

#include "engine/AppSupport.h"

#include <QFile>
#include <QSaveFile>

namespace Store {

QString path(const QString &name)
{
    return AppSupport::dir() + u'/' + name;
}

void save(const QJsonDocument &doc, const QString &name)
{
    QSaveFile file(path(name));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(doc.toJson(QJsonDocument::Compact));
    file.commit();
}

std::optional<QJsonDocument> load(const QString &name)
{
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || doc.isNull())
        return std::nullopt;
    return doc;
}

}
