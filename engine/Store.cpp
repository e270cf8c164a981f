/*
 * Keeps JSON documents as named files in the application-support folder: path builds each
 * location, save writes compact JSON through a save file that replaces the old file only on
 * commit, load gives a document only when the file opens and parses, and keepAside renames an
 * unreadable file to a timestamped name beside it.
 */
#include "engine/Store.h"

#include "engine/AppSupport.h"
#include "engine/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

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

std::optional<QString> keepAside(const QString &path)
{
    const QString stamp = Clock::now().toUTC().toString(u"yyyyMMdd-HHmmss"_s);
    const QString stem = path.endsWith(u".json"_s) ? path.chopped(5) : path;
    const QString base = stem + u".unreadable-"_s + stamp;
    // Tries base.json, then base-2.json up to base-999.json; a name that exists, or is a link even
    // when dangling, is passed over.
    for (int n = 1; n < 1000; ++n) {
        const QString target = (n == 1 ? base : base + u'-' + QString::number(n)) + u".json"_s;
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (!QFile::rename(path, target))
            return std::nullopt;
        return target;
    }
    return std::nullopt;
}

}
