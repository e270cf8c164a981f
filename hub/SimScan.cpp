/*
 * Parses the JSON the simulator tool prints into runtime names, devices and runtime images.
 * parseDevices labels each device group with the runtime names and falls back to pretty for
 * identifiers they lack; parseRuntimes then counts each image's devices by runtime identifier from
 * that device list. Malformed JSON or a wrong top-level shape gives an empty result rather than an
 * error.
 */
#include "hub/SimScan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace SimScan {

namespace {

std::optional<QJsonDocument> parse(const QString &text)
{
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Any parse error gives nothing; the text is encoded as UTF-8 before parsing.
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return doc;
}

/// Digits with an optional sign that fit a 64-bit integer, as the platform's integer parse reads them.
bool isInteger(const QString &piece)
{
    qsizetype start = (piece.startsWith(u'+') || piece.startsWith(u'-')) ? 1 : 0;
    if (start == piece.size())
        return false;
    for (qsizetype i = start; i < piece.size(); ++i) {
        if (piece.at(i) < u'0' || piece.at(i) > u'9')
            return false;
    }
    bool ok = false;
    // toLongLong() rejects an explicit "+", which the check above already allowed.
    (start == 1 && piece.at(0) == u'+' ? piece.mid(1) : piece).toLongLong(&ok);
    return ok;
}

/// A JSON number as bytes: whole 64-bit integers exactly, doubles truncated and clamped to the
/// 64-bit range (a plain cast of an out-of-range double is undefined behaviour).
qint64 byteCount(const QJsonValue &value)
{
    // Strings, booleans, null and missing keys all count as zero bytes.
    if (!value.isDouble())
        return 0;
    // A value Qt holds as a whole integer comes back as LongLong and is kept exact, beyond the 53
    // bits a double can carry.
    const QVariant exact = value.toVariant();
    if (exact.typeId() == QMetaType::LongLong)
        return exact.toLongLong();
    const double d = value.toDouble();
    constexpr double limit = 9223372036854775808.0;   // 2^63
    if (std::isnan(d))
        return 0;
    if (d >= limit)
        return std::numeric_limits<qint64>::max();
    if (d <= -limit)
        return std::numeric_limits<qint64>::min();
    // Within range the cast truncates toward zero: 1.9 gives 1 and -1.9 gives -1.
    return static_cast<qint64>(d);
}

QString text(const QJsonObject &object, QLatin1StringView key, const QString &fallback = {})
{
    const QJsonValue v = object.value(key);
    return v.isString() ? v.toString() : fallback;
}

}

QString pretty(const QString &runtimeID)
{
    // Example: "com.apple.CoreSimulator.SimRuntime.iOS-17-2" keeps "iOS-17-2" after the last dot,
    // splits into "iOS", "17", "2" and gives "iOS 17.2"; a last part with no numeric piece after
    // its first is returned as it stands.
    const QStringList dotted = runtimeID.split(u'.', Qt::SkipEmptyParts);
    const QString last = dotted.isEmpty() ? runtimeID : dotted.last();
    const QStringList pieces = last.split(u'-', Qt::SkipEmptyParts);
    QStringList numbers;
    // The first piece is the platform word and is never tested; non-numeric pieces after it are
    // dropped rather than ending the name.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        if (isInteger(pieces.at(i)))
            numbers.append(pieces.at(i));
    }
    if (numbers.isEmpty())
        return last;
    return pieces.first() + u' ' + numbers.join(u'.');
}

QString platformName(const QString &platformID)
{
    // Tested in this order, so an identifier holding several of these words takes the first one
    // listed; none of them gives the generic "Runtime".
    if (platformID.contains(u"iphone"_s))
        return u"iOS"_s;
    if (platformID.contains(u"appletv"_s))
        return u"tvOS"_s;
    if (platformID.contains(u"watch"_s))
        return u"watchOS"_s;
    if (platformID.contains(u"xr"_s))
        return u"visionOS"_s;
    return u"Runtime"_s;
}

QHash<QString, QString> parseRuntimeNames(const QString &json)
{
    const auto doc = parse(json);
    if (!doc || !doc->isObject())
        return {};
    const QJsonValue runtimes = doc->object().value("runtimes"_L1);
    if (!runtimes.isArray())
        return {};
    const QJsonArray list = runtimes.toArray();
    // One entry that is not an object empties the whole map; objects lacking a string identifier
    // or name are only skipped.
    if (!std::all_of(list.begin(), list.end(), [](const QJsonValue &v) { return v.isObject(); }))
        return {};
    QHash<QString, QString> names;
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        if (o.value("identifier"_L1).isString() && o.value("name"_L1).isString())
            names.insert(o.value("identifier"_L1).toString(), o.value("name"_L1).toString());
    }
    return names;
}

QList<SimDevice> parseDevices(const QString &json, const QHash<QString, QString> &runtimeNames)
{
    const auto doc = parse(json);
    if (!doc || !doc->isObject())
        return {};
    const QJsonValue groups = doc->object().value("devices"_L1);
    if (!groups.isObject())
        return {};
    const QJsonObject byRuntime = groups.toObject();
    // One malformed group spoils the whole list: check every group before reading any.
    for (const QJsonValue &group : byRuntime) {
        if (!group.isArray())
            return {};
        const QJsonArray list = group.toArray();
        if (!std::all_of(list.begin(), list.end(), [](const QJsonValue &v) { return v.isObject(); }))
            return {};
    }
    QList<SimDevice> devices;
    for (auto it = byRuntime.begin(); it != byRuntime.end(); ++it) {
        const QString runtimeID = it.key();
        // A runtime the names map lacks still gets a label through pretty.
        const QString runtimeName = runtimeNames.contains(runtimeID) ? runtimeNames.value(runtimeID) : pretty(runtimeID);
        for (const QJsonValue &v : it.value().toArray()) {
            const QJsonObject o = v.toObject();
            // A device without a string udid or name is left out; other fields fall back to
            // defaults, "Shutdown" for state and available for a missing or non-boolean flag, and
            // size stays unset until measured.
            if (!o.value("udid"_L1).isString() || !o.value("name"_L1).isString())
                continue;
            SimDevice d;
            d.udid = o.value("udid"_L1).toString();
            d.name = o.value("name"_L1).toString();
            d.runtimeID = runtimeID;
            d.runtimeName = runtimeName;
            d.state = text(o, "state"_L1, u"Shutdown"_s);
            const QJsonValue available = o.value("isAvailable"_L1);
            d.available = available.isBool() ? available.toBool() : true;
            devices.append(d);
        }
    }
    return devices;
}

QList<SimRuntime> parseRuntimes(const QString &json, const QList<SimDevice> &devices)
{
    const auto doc = parse(json);
    if (!doc || !doc->isObject())
        return {};
    // The top-level keys are the image identifiers kept as SimRuntime::id; values that are not
    // objects or lack a string runtimeIdentifier are skipped rather than spoiling the list.
    const QJsonObject images = doc->object();
    QList<SimRuntime> runtimes;
    for (auto it = images.begin(); it != images.end(); ++it) {
        if (!it.value().isObject())
            continue;
        const QJsonObject o = it.value().toObject();
        if (!o.value("runtimeIdentifier"_L1).isString())
            continue;
        SimRuntime r;
        r.id = it.key();
        r.runtimeID = o.value("runtimeIdentifier"_L1).toString();
        r.name = platformName(text(o, "platformIdentifier"_L1)) + u' ' + text(o, "version"_L1);
        r.build = text(o, "build"_L1);
        r.size = byteCount(o.value("sizeBytes"_L1));
        const QJsonValue deletable = o.value("deletable"_L1);
        // Only a true boolean makes an image deletable; a missing or non-boolean value leaves it
        // not deletable.
        r.deletable = deletable.isBool() && deletable.toBool();
        r.devices = int(std::count_if(devices.begin(), devices.end(),
                                      [&](const SimDevice &d) { return d.runtimeID == r.runtimeID; }));
        runtimes.append(r);
    }
    // Largest images first; the sort is stable, so equal sizes keep the order the JSON object
    // iterated them in.
    std::stable_sort(runtimes.begin(), runtimes.end(), [](const SimRuntime &a, const SimRuntime &b) { return a.size > b.size; });
    return runtimes;
}

}
