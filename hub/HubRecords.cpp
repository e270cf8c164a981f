/*
 * Converts the hub's CI statuses, worktrees and apps to JSON objects for storage and back. Writing
 * always includes the required members and includes optional ones only when set, so an absent
 * member reads back as absent. Reading goes through Fields, which records any missing, mistyped or
 * unparsable member in one flag; each fromJson reads every member first and checks ok() once at
 * the end. Dates go through IsoDate both ways. A BuildApp reads its nested CI status with
 * CIStatus::fromJson, so a bad status rejects the whole app.
 */
#include "hub/HubRecords.h"

#include "engine/IsoDate.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Reads the members of one stored object; any missing required member, wrong type or bad date
// marks the whole object unreadable. Missing and null both mean "absent" for optional members.
class Fields
{
public:
    explicit Fields(const QJsonObject &object) : m_object(object) {}

    bool ok() const { return m_ok; }

    // On failure the getters return an empty or zero value and clear the flag; callers must check
    // ok() before using what they read.
    QString text(const QString &key) { return require(key, &QJsonValue::isString).toString(); }
    bool flag(const QString &key) { return require(key, &QJsonValue::isBool).toBool(); }
    qint64 integer(const QString &key)
    {
        const QJsonValue v = require(key, &QJsonValue::isDouble);
        return wholeNumber(v);
    }

    std::optional<QString> optionalText(const QString &key)
    {
        const QJsonValue v = optional(key, &QJsonValue::isString);
        return v.isString() ? std::optional(v.toString()) : std::nullopt;
    }
    std::optional<qint64> optionalInteger(const QString &key)
    {
        const QJsonValue v = optional(key, &QJsonValue::isDouble);
        return v.isDouble() ? std::optional(wholeNumber(v)) : std::nullopt;
    }
    std::optional<bool> optionalFlag(const QString &key)
    {
        const QJsonValue v = optional(key, &QJsonValue::isBool);
        return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
    }
    // A date string that IsoDate::parse rejects makes the whole object unreadable, not just
    // absent.
    std::optional<QDateTime> optionalDate(const QString &key)
    {
        const QJsonValue v = optional(key, &QJsonValue::isString);
        if (!v.isString())
            return std::nullopt;
        std::optional<QDateTime> date = IsoDate::parse(v.toString());
        if (!date)
            m_ok = false;
        return date;
    }
    QJsonValue optionalObject(const QString &key) { return optional(key, &QJsonValue::isObject); }

private:
    // The member-function pointer names the type test, such as &QJsonValue::isString, so a single
    // helper serves every type.
    QJsonValue require(const QString &key, bool (QJsonValue::*isType)() const)
    {
        const QJsonValue v = m_object.value(key);
        if (!(v.*isType)()) {
            m_ok = false;
            return {};
        }
        return v;
    }
    QJsonValue optional(const QString &key, bool (QJsonValue::*isType)() const)
    {
        const QJsonValue v = m_object.value(key);
        // Null is treated like a missing member, so an optional member written as null reads as
        // absent.
        if (v.isUndefined() || v.isNull())
            return {};
        if (!(v.*isType)()) {
            m_ok = false;
            return {};
        }
        return v;
    }
    // Every JSON number is a double to Qt; a count must be a whole number.
    qint64 wholeNumber(const QJsonValue &v)
    {
        // For 3.0 both sides equal 3, so the value passes. For 3.5 they disagree, and the object
        // becomes unreadable.
        if (double(v.toInteger()) != v.toDouble())
            m_ok = false;
        return v.toInteger();
    }

    QJsonObject m_object;
    // Starts true and is only ever cleared, so a single failure anywhere sticks.
    bool m_ok = true;
};

// An empty optional writes nothing, matching the reader's treatment of a missing member as absent.
void insertIf(QJsonObject &o, const QString &key, const std::optional<QString> &value)
{
    if (value)
        o.insert(key, *value);
}

// A date the stored form cannot hold (a commit dated past the year 9999) is left out: written,
// it would make the whole file unreadable at every start.
void insertIf(QJsonObject &o, const QString &key, const std::optional<QDateTime> &value)
{
    if (value && IsoDate::fits(*value))
        o.insert(key, IsoDate::format(*value));
}

}

QJsonObject CIStatus::toJson() const
{
    // State and title are always written, even when empty, because fromJson requires both.
    QJsonObject o{{u"state"_s, state}, {u"title"_s, title}};
    insertIf(o, u"when"_s, when);
    return o;
}

std::optional<CIStatus> CIStatus::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    Fields f(value.toObject());
    // All three members are read even after a failure; the result is then discarded by ok().
    CIStatus ci{f.text(u"state"_s), f.text(u"title"_s), f.optionalDate(u"when"_s)};
    return f.ok() ? std::optional(ci) : std::nullopt;
}

QJsonObject WorktreeInfo::toJson() const
{
    QJsonObject o{{u"repoName"_s, repoName}, {u"repoPath"_s, repoPath}, {u"path"_s, path},
                  {u"name"_s, name},         {u"branch"_s, branch},     {u"valid"_s, valid},
                  {u"dirty"_s, dirty},       {u"unpushed"_s, unpushed}, {u"merged"_s, merged}};
    insertIf(o, u"lastCommit"_s, lastCommit);
    if (size)
        o.insert(u"size"_s, *size);
    insertIf(o, u"locked"_s, locked);
    // Only when there are some: a cache without the key reads as before.
    if (hidden > 0)
        o.insert(u"hidden"_s, hidden);
    if (submodule)
        o.insert(u"submodule"_s, true);
    if (link)
        o.insert(u"link"_s, true);
    return o;
}

std::optional<WorktreeInfo> WorktreeInfo::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    Fields f(value.toObject());
    WorktreeInfo w;
    w.repoName = f.text(u"repoName"_s);
    w.repoPath = f.text(u"repoPath"_s);
    w.path = f.text(u"path"_s);
    w.name = f.text(u"name"_s);
    w.branch = f.text(u"branch"_s);
    w.valid = f.flag(u"valid"_s);
    w.dirty = f.integer(u"dirty"_s);
    w.unpushed = f.integer(u"unpushed"_s);
    w.merged = f.flag(u"merged"_s);
    w.lastCommit = f.optionalDate(u"lastCommit"_s);
    w.size = f.optionalInteger(u"size"_s);
    w.locked = f.optionalText(u"locked"_s);
    // An absent hidden, submodule or link reads as 0 or false, matching toJson, which leaves them
    // out in that case.
    w.hidden = f.optionalInteger(u"hidden"_s).value_or(0);
    w.submodule = f.optionalFlag(u"submodule"_s).value_or(false);
    w.link = f.optionalFlag(u"link"_s).value_or(false);
    if ((w.size && *w.size < 0) || w.hidden < 0)   // only a damaged file holds one; the page would show it
        return std::nullopt;
    return f.ok() ? std::optional(w) : std::nullopt;
}

QJsonObject BuildApp::toJson() const
{
    QJsonObject o{{u"name"_s, name},         {u"dir"_s, dir},   {u"repoName"_s, repoName},
                  {u"repoPath"_s, repoPath}, {u"kind"_s, kind}, {u"branch"_s, branch}};
    insertIf(o, u"version"_s, version);
    insertIf(o, u"iosBuild"_s, iosBuild);
    insertIf(o, u"androidCode"_s, androidCode);
    insertIf(o, u"bundleId"_s, bundleId);
    insertIf(o, u"lastCommit"_s, lastCommit);
    insertIf(o, u"remoteURL"_s, remoteURL);
    // The status is nested as its own object and read back by CIStatus::fromJson.
    if (ci)
        o.insert(u"ci"_s, ci->toJson());
    return o;
}

std::optional<BuildApp> BuildApp::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    Fields f(value.toObject());
    BuildApp a;
    a.name = f.text(u"name"_s);
    a.dir = f.text(u"dir"_s);
    a.repoName = f.text(u"repoName"_s);
    a.repoPath = f.text(u"repoPath"_s);
    a.kind = f.text(u"kind"_s);
    a.version = f.optionalText(u"version"_s);
    a.iosBuild = f.optionalText(u"iosBuild"_s);
    a.androidCode = f.optionalText(u"androidCode"_s);
    a.bundleId = f.optionalText(u"bundleId"_s);
    // Branch is required even when empty, since toJson always writes it.
    a.branch = f.text(u"branch"_s);
    a.lastCommit = f.optionalDate(u"lastCommit"_s);
    a.remoteURL = f.optionalText(u"remoteURL"_s);
    // A missing or null "ci" leaves the app without CI. A "ci" that is not an object clears the
    // flag, and one that CIStatus rejects rejects the app at once.
    const QJsonValue ci = f.optionalObject(u"ci"_s);
    if (ci.isObject()) {
        a.ci = CIStatus::fromJson(ci);
        if (!a.ci)
            return std::nullopt;
    }
    return f.ok() ? std::optional(a) : std::nullopt;
}
