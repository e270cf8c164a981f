// The project readers of the app search: what each kind of project file says about its app.
#include "hub/HubScan.h"
#include "hub/HubText.h"

#include "engine/SmallFile.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace HubScan {

namespace {

// The name defaults to the folder's last component, and each reader replaces it when the project
// names the app. repoName is likewise the repository path's last component.
BuildApp newApp(const QString &dir, const QString &repo, const QString &kind)
{
    BuildApp app;
    app.name = HubText::lastComponent(dir);
    app.dir = dir;
    app.repoName = HubText::lastComponent(repo);
    app.repoPath = repo;
    app.kind = kind;
    return app;
}

// Only string values count. Missing, null, numeric or boolean members give nothing.
std::optional<QString> textOf(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

// A JSON number with a whole value; 42.5, "42" and true are not version codes.
std::optional<QString> wholeNumberOf(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The 9.2e18 bound keeps the cast within qint64's range. For example, 17.0 gives "17".
    if (!std::isfinite(d) || d != std::trunc(d) || std::abs(d) > 9.2e18)
        return std::nullopt;
    return QString::number(qint64(d));
}

// Every value of one build setting in a project file, in text order.
QStringList buildSetting(const QString &text, const QString &key)
{
    // The key is escaped so dots and other characters match literally, and quotes around the value
    // are optional. `MARKETING_VERSION = 1.2;` gives "1.2", and `PRODUCT_BUNDLE_IDENTIFIER =
    // "a.b";` gives "a.b".
    const QRegularExpression re = HubText::pattern(QRegularExpression::escape(key) + uR"re(\s*=\s*"?([^";]+)"?;)re"_s, false);
    QStringList values;
    for (const QRegularExpressionMatch &m : re.globalMatch(text))
        values.append(m.captured(1));
    return values;
}

// The value that occurs most often; among equally frequent ones, the first in text order.
std::optional<QString> mostCommon(const QStringList &values)
{
    // Two passes: the first counts each value, and the second walks in text order with a strict
    // comparison so an earlier value keeps a tie. For example, ["1.0", "2.0", "2.0", "1.0"] gives
    // "1.0", and an empty list gives nothing.
    QHash<QString, int> counts;
    for (const QString &v : values)
        ++counts[v];
    std::optional<QString> best;
    int bestCount = 0;
    for (const QString &v : values) {
        if (counts.value(v) > bestCount) {
            best = v;
            bestCount = counts.value(v);
        }
    }
    return best;
}

}

std::optional<BuildApp> expoJSON(const QString &dir, const QString &repo)
{
    // An unreadable file, a JSON parse error or a non-object top level all mean there is no Expo
    // app here.
    const std::optional<QByteArray> bytes = SmallFile::read(dir + u"/app.json"_s);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject top = doc.object();
    // Settings are read under "expo" when that member is an object, otherwise from the top level
    // itself.
    const QJsonObject root = top.value(u"expo"_s).isObject() ? top.value(u"expo"_s).toObject() : top;
    // An object with none of these keys is not taken for app configuration.
    if (!root.contains(u"ios"_s) && !root.contains(u"android"_s) && !root.contains(u"name"_s))
        return std::nullopt;
    // A missing or non-object platform section becomes an empty object, so the lookups below
    // simply give nothing.
    const QJsonObject ios = root.value(u"ios"_s).toObject();
    const QJsonObject android = root.value(u"android"_s).toObject();

    BuildApp app = newApp(dir, repo, u"Expo"_s);
    if (const std::optional<QString> name = textOf(root, u"name"_s))
        app.name = *name;
    app.version = textOf(root, u"version"_s);
    app.iosBuild = textOf(ios, u"buildNumber"_s);
    // The Android code must be a whole JSON number, while the iOS build must be a string.
    app.androidCode = wholeNumberOf(android, u"versionCode"_s);
    app.bundleId = textOf(ios, u"bundleIdentifier"_s);
    // The iOS identifier is preferred, and the Android package is used only when it is absent.
    if (!app.bundleId)
        app.bundleId = textOf(android, u"package"_s);
    return app;
}

std::optional<BuildApp> expoTS(const QString &dir, const QString &repo, const QString &file)
{
    // The config is read as text, never run. Each field takes the first match anywhere in the
    // file, so a value set in code or in a condition is not seen.
    const std::optional<QString> text = HubText::readText(dir + u'/' + file);
    if (!text)
        return std::nullopt;
    const QRegularExpression name = HubText::pattern(uR"re(^\s*name:\s*['"]([^'"]+)['"])re"_s);
    const QRegularExpression version = HubText::pattern(uR"re(^\s*version:\s*['"]([^'"]+)['"])re"_s);
    // Quotes are optional here and only the digits are captured: `buildNumber: '12'` and
    // `buildNumber: 12` both give "12".
    const QRegularExpression buildNumber = HubText::pattern(uR"re(buildNumber:\s*['"]?(\d+))re"_s);
    const QRegularExpression versionCode = HubText::pattern(uR"re(versionCode:\s*(\d+))re"_s);
    const QRegularExpression bundle = HubText::pattern(uR"re(bundleIdentifier:\s*['"]([^'"]+)['"])re"_s);
    const QRegularExpression package = HubText::pattern(uR"re(package:\s*['"]([^'"]+)['"])re"_s);

    BuildApp app = newApp(dir, repo, u"Expo"_s);
    if (const std::optional<QString> found = HubText::firstGroup(name, *text))
        app.name = *found;
    app.version = HubText::firstGroup(version, *text);
    app.iosBuild = HubText::firstGroup(buildNumber, *text);
    app.androidCode = HubText::firstGroup(versionCode, *text);
    app.bundleId = HubText::firstGroup(bundle, *text);
    if (!app.bundleId)
        app.bundleId = HubText::firstGroup(package, *text);
    return app;
}

std::optional<BuildApp> flutter(const QString &dir, const QString &repo)
{
    const std::optional<QString> text = HubText::readText(dir + u"/pubspec.yaml"_s);
    if (!text)
        return std::nullopt;
    const QRegularExpression flutterKey = HubText::pattern(uR"re(^(flutter):)re"_s);
    const QRegularExpression name = HubText::pattern(uR"re(^name:\s*(\S+))re"_s);
    const QRegularExpression version = HubText::pattern(uR"re(^version:\s*(\S+))re"_s);
    const QRegularExpression applicationId = HubText::pattern(uR"re(applicationId\s*=?\s*"([^"]+)")re"_s);
    // Only a pubspec with a top-level "flutter:" key or an "sdk: flutter" dependency is a Flutter
    // app.
    if (!flutterKey.match(*text).hasMatch() && !text->contains(u"sdk: flutter"_s))
        return std::nullopt;

    BuildApp app = newApp(dir, repo, u"Flutter"_s);
    if (const std::optional<QString> found = HubText::firstGroup(name, *text))
        app.name = *found;
    if (const std::optional<QString> found = HubText::firstGroup(version, *text)) {
        // "1.4.0+17": the part after the first "+" is the build of both platforms.
        QString rest = *found;
        // Leading "+" signs are stripped first. "2.0.0" sets only the version, and "1.0+2+3" gives
        // version "1.0" and build "2+3".
        while (rest.startsWith(u'+'))
            rest.remove(0, 1);
        const qsizetype plus = rest.indexOf(u'+');
        const QString first = plus < 0 ? rest : rest.left(plus);
        const QString second = plus < 0 ? QString() : rest.mid(plus + 1);
        if (!first.isEmpty())
            app.version = first;
        if (!second.isEmpty()) {
            app.iosBuild = second;
            app.androidCode = second;
        }
    }
    // The Kotlin script wins whenever it can be read, even without an application id.
    std::optional<QString> gradle = HubText::readText(dir + u"/android/app/build.gradle.kts"_s);
    if (!gradle)
        gradle = HubText::readText(dir + u"/android/app/build.gradle"_s);
    // The first application id found is used; without one, bundleId stays empty.
    if (gradle)
        app.bundleId = HubText::firstGroup(applicationId, *gradle);
    return app;
}

std::optional<BuildApp> native(const QString &project, const QString &repo)
{
    const std::optional<QString> text = HubText::readText(project + u"/project.pbxproj"_s);
    if (!text)
        return std::nullopt;
    // `project` is the .xcodeproj folder: the app's dir is its parent, and its name is the project
    // name without the last extension, so "My.App.xcodeproj" gives "My.App".
    const QFileInfo package(project);
    BuildApp app = newApp(package.path(), repo, u"iOS asli"_s);
    app.name = package.completeBaseName();

    // The app's own identifier is the shortest one left once tests and extensions are dropped.
    for (const QString &id : buildSetting(*text, u"PRODUCT_BUNDLE_IDENTIFIER"_s)) {
        const QString lower = id.toLower();
        // The test is case-insensitive, so "Tests", "Widget" and "Extension" are dropped as well.
        // Among kept identifiers of equal length, the first in text order stays.
        if (lower.contains(u"tests"_s) || lower.contains(u"widget"_s) || lower.contains(u"extension"_s))
            continue;
        if (!app.bundleId || id.size() < app.bundleId->size())
            app.bundleId = id;
    }
    std::optional<qint64> build;
    for (const QString &value : buildSetting(*text, u"CURRENT_PROJECT_VERSION"_s)) {
        // The highest build number across configurations wins: 3, 12 and 7 give "12". Values
        // HubText::decimalInteger rejects are skipped.
        const std::optional<qint64> n = HubText::decimalInteger(value);
        if (n && (!build || *n > *build))
            build = n;
    }
    if (build)
        app.iosBuild = QString::number(*build);
    // Configurations may disagree, so the value most of them share is taken.
    app.version = mostCommon(buildSetting(*text, u"MARKETING_VERSION"_s));
    return app;
}

}
