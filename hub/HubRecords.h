#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>

#include <optional>

/// The last CI run of a repository.
struct CIStatus {
    QString state;                      ///< status while running, conclusion once completed, or "unknown"
    QString title;                      ///< the run's display title; empty when the tool gave none
    std::optional<QDateTime> when;      ///< when the run was created

    friend bool operator==(const CIStatus &, const CIStatus &) = default;
    QJsonObject toJson() const;
    /// Nothing on a missing required key, a wrong type or a date that is not in the stored form.
    static std::optional<CIStatus> fromJson(const QJsonValue &value);
};

/// One linked git worktree of a repository; `path` is its identity.
struct WorktreeInfo {
    QString repoName;                   ///< last path component of `repoPath`
    QString repoPath;                   ///< the repository's main working folder
    QString path;
    QString name;                       ///< last path component of `path`
    QString branch;                     ///< "detached" for a detached head; empty when git gave no answer
    bool valid = false;                 ///< a linked worktree of the repository by git's own test, and git answers there
    qint64 dirty = 0;                   ///< uncommitted entries
    /// Commits the upstream lacks (0 when merged, without upstream or unknown), and those only
    /// the worktree's detached HEAD or its own refs hold.
    qint64 unpushed = 0;
    bool merged = false;                ///< HEAD is contained in the repository's default branch
    std::optional<QDateTime> lastCommit;
    std::optional<qint64> size;         ///< bytes; discovery leaves it out, the hub state measures it
    /// Set when git has locked the worktree, which makes git refuse every removal: the reason
    /// git gives, empty when there is none.
    std::optional<QString> locked;
    /// Files hidden from git (Git::Unseen): told not to look at them, or in the folder of a
    /// submodule that is not checked out. Invisible to git's status and to its check before a
    /// removal.
    qint64 hidden = 0;
    /// A submodule is checked out there: git refuses to remove it, and what changed inside the
    /// submodule is not known.
    bool submodule = false;
    /// The folder is itself a symbolic link: never removed, the folder it leads to stays whole.
    bool link = false;

    const QString &id() const { return path; }
    /// git answered for it and it holds nothing that removing it would lose, as far as anyone can
    /// tell: no uncommitted or hidden files, no unpushed commits, no submodule.
    bool settled() const { return valid && dirty <= 0 && hidden <= 0 && unpushed <= 0 && !submodule; }
    /// Settled or not, it is never removed: git has locked it, or its folder is a link.
    bool removalRefused() const { return locked.has_value() || link; }
    /// HEAD is detached: no branch holds the worktree's place, so none stays when it goes.
    bool isDetached() const { return branch == u"detached"; }
    friend bool operator==(const WorktreeInfo &, const WorktreeInfo &) = default;
    QJsonObject toJson() const;
    static std::optional<WorktreeInfo> fromJson(const QJsonValue &value);
};

/// One app project found in a repository; `dir` is its identity and the key of its release checklist.
struct BuildApp {
    QString name;
    QString dir;                        ///< the app's folder
    QString repoName;
    QString repoPath;
    QString kind;                       ///< "Expo", "Flutter" or "iOS asli", whatever the interface language
    std::optional<QString> version;     ///< marketing version as written in the project
    std::optional<QString> iosBuild;
    std::optional<QString> androidCode;
    std::optional<QString> bundleId;    ///< bundle identifier, or the Android application id
    QString branch;                     ///< empty until the git facts are read
    std::optional<QDateTime> lastCommit;///< last commit touching `dir`
    std::optional<QString> remoteURL;   ///< web address of the origin remote
    std::optional<CIStatus> ci;

    const QString &id() const { return dir; }
    friend bool operator==(const BuildApp &, const BuildApp &) = default;
    QJsonObject toJson() const;
    static std::optional<BuildApp> fromJson(const QJsonValue &value);
};

/// The Docker status. Both flags false and both counts zero: Docker is not installed.
struct DockerInfo {
    bool installed = false;             ///< a docker program was found
    bool running = false;               ///< it listed its containers
    qint64 total = 0;                   ///< containers in any state
    qint64 up = 0;                      ///< containers whose status begins with "Up"

    friend bool operator==(const DockerInfo &, const DockerInfo &) = default;
};

Q_DECLARE_METATYPE(CIStatus)
Q_DECLARE_METATYPE(WorktreeInfo)
Q_DECLARE_METATYPE(BuildApp)
Q_DECLARE_METATYPE(DockerInfo)
