/*
 * Implements category totals and selections, the action labels, and the JSON forms of safety,
 * actions and items for the scan cache. An action is written as an object with exactly one key
 * naming its case, whose value is a payload object; decoding demands that shape and rejects
 * anything else. Items decode all-or-nothing: a member of the wrong type, a size that is not a
 * whole non-negative number, or a date that does not parse gives nothing. Encoding leaves out
 * dates the stored form cannot hold, and the id is not stored, so a decoded item gets a new one.
 */
#include "engine/CleanItem.h"

#include "engine/IsoDate.h"
#include "engine/Removal.h"
#include "engine/Saturating.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

qint64 CleanCategory::total() const
{
    qint64 sum = 0;
    for (const CleanItem &item : items)
        if (item.safety != Safety::Locked)
            sum = Saturating::addBytes(sum, item.size);
    return sum;
}

// Returns copies; an empty category gives an empty list.
QList<CleanItem> CleanCategory::selectedItems() const
{
    QList<CleanItem> out;
    for (const CleanItem &item : items)
        if (item.selected && item.safety != Safety::Locked)
            out.append(item);
    return out;
}

QString actionLabel(const CleanItem &item, bool trash)
{
    // The user's Trash is emptied for good, whichever way the clean-up goes.
    if (Removal::isUserTrash(item.path))
        return u"Dikosongkan terus"_s;
    switch (item.action.kind) {
    case CleanAction::Worktree:
        // A detached HEAD has no branch that could stay.
        return item.action.detached ? u"Worktree dibuang, tiada branch (HEAD terlepas)"_s : u"Worktree dibuang, branch kekal"_s;
    case CleanAction::Delete:
    case CleanAction::DeleteContents:
        return trash ? u"Ke Trash"_s : u"Dipadam terus"_s;
    case CleanAction::Trash:
    case CleanAction::TrashList:
        return u"Ke Trash"_s;
    case CleanAction::SimulatorErase:
        return u"Semua simulator di-erase"_s;
    }
    // Reached only for a kind value outside the enum; the label is then empty.
    return {};
}

QJsonValue safetyToJson(Safety s)
{
    // Stored as the raw number 0, 1 or 2.
    return int(s);
}

std::optional<Safety> safetyFromJson(const QJsonValue &v)
{
    // Only the exact numbers 0, 1 and 2 decode; 1.5, 3 or a text give nothing.
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (d == 0) return Safety::Safe;
    if (d == 1) return Safety::Review;
    if (d == 2) return Safety::Locked;
    return std::nullopt;
}

namespace {

// One key per kind; both encoding and decoding search this table, so a kind missing here cannot be
// written or read.
struct CaseName { CleanAction::Kind kind; QString key; };
const QList<CaseName> &caseNames()
{
    static const QList<CaseName> names{
        {CleanAction::Delete, u"delete"_s},
        {CleanAction::DeleteContents, u"deleteContents"_s},
        {CleanAction::Trash, u"trash"_s},
        {CleanAction::TrashList, u"trashList"_s},
        {CleanAction::Worktree, u"worktree"_s},
        {CleanAction::SimulatorErase, u"simulatorErase"_s},
    };
    return names;
}

// Absent or null means no date and leaves *ok alone; a present value that is not a text or fails
// to parse clears *ok. Nothing sets it back to true, so a failure in either date sticks.
std::optional<QDateTime> optionalDate(const QJsonObject &o, const QString &key, bool *ok)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    std::optional<QDateTime> d = v.isString() ? IsoDate::parse(v.toString()) : std::nullopt;
    if (!d)
        *ok = false;
    return d;
}

}

// Example: a detached worktree of "/r" gives {"worktree":{"repo":"/r","detached":true}}; a plain
// delete gives {"delete":{}}.
QJsonObject actionToJson(const CleanAction &a)
{
    QJsonObject payload;
    if (a.kind == CleanAction::TrashList)
        payload.insert(u"_0"_s, QJsonArray::fromStringList(a.paths));
    else if (a.kind == CleanAction::Worktree)
        payload.insert(u"repo"_s, a.repo);
    // Written only when set, so a cache of a worktree on a branch reads as it always did.
    if (a.kind == CleanAction::Worktree && a.detached)
        payload.insert(u"detached"_s, true);
    for (const CaseName &c : caseNames())
        if (c.kind == a.kind)
            return QJsonObject{{c.key, payload}};
    // A kind outside the table gives an empty object, which decoding rejects for having no case
    // key.
    return {};
}

std::optional<CleanAction> actionFromJson(const QJsonValue &v, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<CleanAction> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!v.isObject())
        return fail(u"Expected an object."_s);
    const QJsonObject o = v.toObject();
    const CaseName *found = nullptr;
    // Every matching case key is counted, so an object naming two cases is rejected; keys that
    // name no case are ignored.
    int count = 0;
    for (const CaseName &c : caseNames()) {
        if (o.contains(c.key)) {
            ++count;
            found = &c;
        }
    }
    if (count != 1)
        return fail(u"Invalid number of keys found, expected one."_s);
    const QJsonValue payload = o.value(found->key);
    if (!payload.isObject())
        return fail(u"Expected an object for the case payload."_s);
    const QJsonObject p = payload.toObject();
    CleanAction a;
    a.kind = found->kind;
    if (a.kind == CleanAction::TrashList) {
        const QJsonValue list = p.value(u"_0"_s);
        if (!list.isArray())
            return fail(u"Expected an array under \"_0\"."_s);
        // One non-text element rejects the whole list, so no partial path list comes back.
        for (const QJsonValue &e : list.toArray()) {
            if (!e.isString())
                return fail(u"Expected texts under \"_0\"."_s);
            a.paths.append(e.toString());
        }
    } else if (a.kind == CleanAction::Worktree) {
        const QJsonValue repo = p.value(u"repo"_s);
        if (!repo.isString())
            return fail(u"Expected a text under \"repo\"."_s);
        a.repo = repo.toString();
        const QJsonValue detached = p.value(u"detached"_s);
        // A missing flag means false, but an explicit null is neither undefined nor a flag and is
        // rejected.
        if (!detached.isUndefined() && !detached.isBool())
            return fail(u"Expected a flag under \"detached\"."_s);
        // For the other kinds, whatever the payload object holds is ignored.
        a.detached = detached.toBool(false);
    }
    return a;
}

QJsonObject itemToJson(const CleanItem &item)
{
    // The id is not written, so the key that survives a round trip is the path.
    QJsonObject o{
        {u"name"_s, item.name},
        {u"path"_s, item.path},
        {u"detail"_s, item.detail},
        {u"size"_s, item.size},
        {u"safety"_s, safetyToJson(item.safety)},
        {u"action"_s, actionToJson(item.action)},
        {u"selected"_s, item.selected},
    };
    if (item.kind)
        o.insert(u"kind"_s, *item.kind);
    // A date the stored form cannot hold would make the whole scan cache unreadable.
    if (item.added && IsoDate::fits(*item.added))
        o.insert(u"added"_s, IsoDate::format(*item.added));
    if (item.lastUsed && IsoDate::fits(*item.lastUsed))
        o.insert(u"lastUsed"_s, IsoDate::format(*item.lastUsed));
    return o;
}

std::optional<CleanItem> itemFromJson(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    const QJsonValue name = o.value(u"name"_s), path = o.value(u"path"_s), detail = o.value(u"detail"_s);
    const QJsonValue size = o.value(u"size"_s), selected = o.value(u"selected"_s);
    if (!name.isString() || !path.isString() || !detail.isString() || !selected.isBool())
        return std::nullopt;
    // Every JSON number is a double to Qt; a byte count must be a whole number, and never
    // negative (only a damaged file holds one, and it would make totals wrong).
    if (!size.isDouble() || double(size.toInteger()) != size.toDouble() || size.toInteger() < 0)
        return std::nullopt;
    const std::optional<Safety> safety = safetyFromJson(o.value(u"safety"_s));
    const std::optional<CleanAction> action = actionFromJson(o.value(u"action"_s));
    if (!safety || !action)
        return std::nullopt;

    CleanItem item;
    item.name = name.toString();
    item.path = path.toString();
    item.detail = detail.toString();
    item.size = size.toInteger();
    item.safety = *safety;
    item.action = *action;
    item.selected = selected.toBool();
    // A text kind is taken, absent or null leaves none, and any other type rejects the item.
    const QJsonValue kind = o.value(u"kind"_s);
    if (kind.isString())
        item.kind = kind.toString();
    else if (!kind.isUndefined() && !kind.isNull())
        return std::nullopt;
    // Both dates are read before ok is checked, and one shared flag records a failure in either.
    bool ok = true;
    item.added = optionalDate(o, u"added"_s, &ok);
    item.lastUsed = optionalDate(o, u"lastUsed"_s, &ok);
    if (!ok)
        return std::nullopt;
    return item;
}
