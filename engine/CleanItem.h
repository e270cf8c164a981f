#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

/// How safe an item is to remove; the raw value is also the sort order (lower is safer).
enum class Safety : int { Safe = 0, Review = 1, Locked = 2 };

/// What removing an item does. Plain record: `kind` says the case, `paths` and `repo` carry
/// the payload of `TrashList` and `Worktree`.
struct CleanAction {
    enum Kind { Delete, DeleteContents, Trash, TrashList, Worktree, SimulatorErase };
    Kind kind = Delete;
    QStringList paths;       // TrashList only
    QString repo;            // Worktree only
    bool detached = false;   // Worktree only: its HEAD was detached when found, so no branch stays

    static CleanAction del() { return {Delete, {}, {}, false}; }
    static CleanAction deleteContents() { return {DeleteContents, {}, {}, false}; }
    static CleanAction trash() { return {Trash, {}, {}, false}; }
    static CleanAction trashList(QStringList paths) { return {TrashList, std::move(paths), {}, false}; }
    static CleanAction worktree(QString repo, bool detached = false) { return {Worktree, {}, std::move(repo), detached}; }
    static CleanAction simulatorErase() { return {SimulatorErase, {}, {}, false}; }

    /// Removes a whole folder (or file) at the item's path: the actions de-duplication treats as containers.
    bool isContainer() const { return kind == Worktree || kind == Delete || kind == DeleteContents || kind == Trash; }
};

/// One removable thing found by a scan. The path is its lasting key; the id lives for one run.
struct CleanItem {
    QUuid id = QUuid::createUuid();
    QString name;
    QString path;
    QString detail;
    qint64 size = 0;
    Safety safety = Safety::Review;
    CleanAction action;
    bool selected = false;
    std::optional<QString> kind;
    std::optional<QDateTime> added;
    std::optional<QDateTime> lastUsed;
};

/// A colour theme: two gradient colours and a glow, as 0xRRGGBB. Equal when the ids are.
struct Theme {
    QString id;
    quint32 a = 0;
    quint32 b = 0;
    quint32 glow = 0;

    friend bool operator==(const Theme &l, const Theme &r) { return l.id == r.id; }

    static const Theme &overview();
    static const Theme &worktrees();
    static const Theme &builds();
    static const Theme &dev();
    static const Theme &sims();
};

/// One category of the catalogue with what the last scan found in it.
struct CleanCategory {
    QString id;
    QString title;
    QString subtitle;
    QString icon;
    Theme theme;
    QList<CleanItem> items;
    bool scanned = false;

    /// Bytes of every item that is not locked; stops at the largest 64-bit value.
    qint64 total() const;
    /// Selected items that are not locked, in item order.
    QList<CleanItem> selectedItems() const;
};

/// The Malay label of what cleaning `item` does; `trash` is the user's choice of the Trash.
QString actionLabel(const CleanItem &item, bool trash);

// JSON forms, as stored in the scan cache. Decoding is all-or-nothing: any bad member gives nothing.
QJsonValue safetyToJson(Safety s);
std::optional<Safety> safetyFromJson(const QJsonValue &v);
QJsonObject actionToJson(const CleanAction &a);
/// `error` receives the decoding error's description when it fails.
std::optional<CleanAction> actionFromJson(const QJsonValue &v, QString *error = nullptr);
QJsonObject itemToJson(const CleanItem &item);
std::optional<CleanItem> itemFromJson(const QJsonValue &v);
