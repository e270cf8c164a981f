#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

/// A newer release found on the code host.
struct UpdateInfo {
    QString version;   ///< the tag without leading and trailing "v"/"V"
    QString tag;       ///< the tag as published
    QString url;       ///< the release's web page
    QString notes;
    std::optional<QString> package;      ///< file name of the update package, as published
    std::optional<QString> packageURL;
    std::optional<QString> checksumURL;  ///< the package's SHA-256 file

    friend bool operator==(const UpdateInfo &, const UpdateInfo &) = default;
};

/// The outcome of one update check.
struct UpdateResult {
    enum Kind { Available, Failed, UpToDate };
    Kind kind = UpToDate;
    UpdateInfo info;    ///< Available only
    QString message;    ///< Failed only

    static UpdateResult available(UpdateInfo info) { return {Available, std::move(info), {}}; }
    static UpdateResult failed(QString message) { return {Failed, {}, std::move(message)}; }
    static UpdateResult upToDate() { return {}; }

    friend bool operator==(const UpdateResult &, const UpdateResult &) = default;
};

/// Asks the code host for the latest release of the application and compares versions.
/// The network calls block their caller (in a local event loop), so they need a
/// QCoreApplication and run on any thread that may block: a pool task or a terminal mode.
namespace Updater {

/// The running application's version.
inline constexpr char16_t appVersion[] = u"1.4.1";

/// Base address of the REST API / the website, from the settings.
QUrl apiBase();
QUrl webBase();
/// The domains an update package may be downloaded from (the website's and the release
/// files'); a host matches one when equal to it or ending with "." and it.
QStringList downloadDomains();

/// Checks the latest published release against `current`; blocks for up to `timeout` + 5 seconds.
UpdateResult check(const QString &current, double timeout = 15);
/// Reads a latest-release reply.
UpdateResult parse(const QString &reply, const QString &current);
/// True when version `a` is newer than `b`, comparing parts as numbers (missing parts are 0).
bool newer(const QString &a, const QString &b);
/// The numeric parts of a version: "v2.0-beta.3" gives [2, 0], "1.x.3" gives [1, 0, 3].
QList<qint64> parts(const QString &version);

/// What one download gave: the body (missing when nothing arrived), the HTTP status (0 without
/// an HTTP answer) and a transport error's text.
struct FetchResult {
    std::optional<QByteArray> body;
    int status = 0;
    std::optional<QString> error;
};
/// The most a body kept in memory may hold: a release's description (the code host keeps it
/// under 125,000 characters) or a checksum file (one line) is far smaller.
inline constexpr qint64 replyLimit = 8 * 1024 * 1024;

/// Whether a download may reach `url`: asked of its first address and of every address a
/// redirect leads to, before anything is asked there.
using Allowed = std::function<bool(const QUrl &url)>;
/// The error of a download whose address, or one it was redirected to, is not allowed.
inline constexpr char16_t otherHostText[] = u"Unexpected download host";

/// GET `url` with the code host's headers, following redirects only to addresses `allowed`
/// accepts. `timeout` limits the time without data; the wait ends at `timeout` + 5 seconds
/// whatever happens, giving no body, status 0 and no error. Once downloads are stopped it gives
/// no body and the error `stoppedText`. A body past `replyLimit` ends the download: no body, and
/// the error "Jawapan pelayan terlalu besar.". An address not allowed gives no body and the
/// error `otherHostText`.
FetchResult fetch(const QUrl &url, double timeout, const Allowed &allowed);

/// Takes each piece of a body as it arrives; a text ends the download with that error.
using Sink = std::function<std::optional<QString>(QByteArrayView piece)>;
/// The same download, with the body handed to `sink` piece by piece instead of kept: the
/// result's body is present but empty once all of it has arrived.
FetchResult fetch(const QUrl &url, double timeout, const Allowed &allowed, const Sink &sink);

/// Ends every running download at once and refuses new ones for the rest of the process: the
/// application is quitting and must not wait for a download's time limit. Any thread.
void stopDownloads();
bool downloadsStopped();
/// Lets downloads run again after stopDownloads() (tests, between runs of the application).
void resumeDownloads();
/// The error of a download ended or refused by stopDownloads().
inline constexpr char16_t stoppedText[] = u"The download was stopped because Tidra is quitting.";

/// The one line the --check-update mode prints.
QString line(const UpdateResult &result);

}
