/*
 * Asks the code host's REST API for the latest release and downloads the bodies the updater needs.
 * check() builds the address from the settings and fetches it, letting redirects reach only the
 * API's own host; parse() reads the JSON and compares versions through parts() and newer().
 * fetch() runs one request in a local event loop and hands the body to a sink piece by piece. Each
 * running reply is listed in s_running under s_fetchLock, so stopDownloads() on any thread can
 * abort it, and s_stopped refuses new downloads until resumeDownloads().
 */
#include "app/Updater.h"

#include "engine/Prefs.h"

#include <QEventLoop>
#include <QMutex>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QTimer>

#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace Updater {

namespace {

// The downloads under way, each on the thread that waits for it; stopDownloads() aborts them
// there. A reply leaves the set (under the lock) before it is destroyed, and its destruction
// drops an abort still queued for it.
QMutex s_fetchLock;
// Holds a reply only between its registration in fetch() and the scope guard that unlists it; read
// and written only under s_fetchLock.
QSet<QNetworkReply *> s_running;
// Set by stopDownloads() and cleared by resumeDownloads(); fetch() reads it under the same lock as
// s_running, so a stop either finds the reply listed or is seen before the reply is listed.
bool s_stopped = false;

QUrl baseFromSetting(const Prefs::TextKey &key)
{
    QString value = Prefs::get(key).trimmed();
    if (value.isEmpty())
        value = QString::fromUtf16(key.fallback);
    if (!value.contains(u"://"_s))
        value.prepend(u"https://"_s);
    while (value.endsWith(u'/'))
        value.chop(1);
    return QUrl(value);
}

QString hostFromSetting(const Prefs::TextKey &key)
{
    return baseFromSetting(key).host();
}

/// A whole decimal number, optional "+" first, ASCII digits only; anything else is 0.
qint64 partValue(QStringView piece)
{
    // "+7" gives 7; "+" alone is empty and gives 0; "-3" gives 0 because "-" is not a digit.
    QStringView digits = piece.startsWith(u'+') ? piece.mid(1) : piece;
    if (digits.isEmpty())
        return 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    bool ok = false;
    // Digits too many for qint64 make ok false, so such a part counts as 0.
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : 0;
}

// Removes any character of `chars` from both ends, not whitespace: "vV 1.2v" with "vV " gives
// "1.2".
QString trimmed(QString text, const QString &chars)
{
    qsizetype start = 0, end = text.size();
    while (start < end && chars.contains(text.at(start)))
        ++start;
    while (end > start && chars.contains(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

/// QtNetwork turns HTTP error statuses into reply errors; the code host's answer is the status,
/// not a transport failure, so those do not count as one.
bool isHttpAnswer(QNetworkReply::NetworkError error)
{
    // The HTTP error statuses fall in the content, protocol and server blocks of the enum.
    // Transport failures such as a refused connection or a timeout lie outside those blocks, so
    // they still count as failures.
    return error == QNetworkReply::NoError
        || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::ProtocolUnknownError && error <= QNetworkReply::ProtocolFailure)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// A missing member or one that is not a string, such as a numeric "tag_name", gives nullopt.
std::optional<QString> textMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

}

QUrl apiBase() { return baseFromSetting(Prefs::updateAPIHost); }
QUrl webBase() { return baseFromSetting(Prefs::updateWebHost); }

QStringList downloadDomains()
{
    return {hostFromSetting(Prefs::updateWebHost), hostFromSetting(Prefs::updateFilesHost)};
}

QList<qint64> parts(const QString &version)
{
    // "v2.0-beta.3" is trimmed to "2.0-beta.3", and the text before the first "-" gives "2.0", so
    // [2, 0]. An empty version gives an empty list.
    const QString core = trimmed(version, u"vV "_s).split(u'-', Qt::SkipEmptyParts).value(0);
    QList<qint64> result;
    for (const QString &piece : core.split(u'.', Qt::SkipEmptyParts))
        result.append(partValue(piece));
    return result;
}

bool newer(const QString &a, const QString &b)
{
    const QList<qint64> pa = parts(a), pb = parts(b);
    // Runs to the longer list with missing parts as 0, so "1.2" against "1.2.0" is not newer,
    // while "1.10" against "1.9" is, since 10 > 9.
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const qint64 x = pa.value(i, 0), y = pb.value(i, 0);
        if (x != y)
            return x > y;
    }
    return false;
}

UpdateResult parse(const QString &reply, const QString &current)
{
    const QJsonDocument doc = QJsonDocument::fromJson(reply.toUtf8());
    const QJsonObject root = doc.object();
    const std::optional<QString> tag = textMember(root, u"tag_name"_s);
    // Invalid JSON or a top-level array yields an empty object from object(), so the tag is
    // missing; the isObject check still catches an object-less document.
    if (!doc.isObject() || !tag)
        return UpdateResult::failed(u"Could not read the GitHub reply"_s);
    // Covers both an equal tag and a published tag older than `current`.
    if (!newer(*tag, current))
        return UpdateResult::upToDate();

    // The assets count only as a list of objects throughout; anything else is no assets.
    QJsonArray assets = root.value(u"assets"_s).toArray();
    if (std::any_of(assets.begin(), assets.end(), [](const QJsonValue &v) { return !v.isObject(); }))
        assets = {};
    UpdateInfo info;
    for (const QJsonValue &v : std::as_const(assets)) {
        const QJsonObject asset = v.toObject();
        const std::optional<QString> name = textMember(asset, u"name"_s);
        const std::optional<QString> address = textMember(asset, u"browser_download_url"_s);
        if (!name || !address)
            continue;
        const QString lower = name->toLower();
        // The first asset ending in ".zip", ignoring case, becomes the package. The checksum is
        // the first ".sha256" asset, chosen independently, so either may be missing while the
        // result is still Available.
        if (!info.package && lower.endsWith(u".zip"_s)) {
            info.package = name;
            info.packageURL = address;
        }
        if (!info.checksumURL && lower.endsWith(u".sha256"_s))
            info.checksumURL = address;
    }
    info.tag = *tag;
    // Unlike parts(), this trim keeps spaces.
    info.version = trimmed(*tag, u"vV"_s);
    QUrl releases = webBase();
    releases.setPath(releases.path() + u"/oskrenta/Tidra/releases"_s);
    // Without "html_url", the releases page is built on the website's base.
    info.url = textMember(root, u"html_url"_s).value_or(releases.toString());
    info.notes = textMember(root, u"body"_s).value_or(QString());
    return UpdateResult::available(std::move(info));
}

FetchResult fetch(const QUrl &url, double timeout, const Allowed &allowed, const Sink &sink)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/vnd.github+json");
    request.setRawHeader("User-Agent", "Tidra-Updater");
    // Milliseconds of silence allowed: a timeout of 15 gives 15000.
    request.setTransferTimeout(int(std::lround(timeout * 1000)));
    // Each redirect waits for the check below; refused, nothing is asked of where it led.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);

    FetchResult result;
    // Checked before any network object exists.
    if (downloadsStopped()) {
        result.error = QString::fromUtf16(stoppedText);
        return result;
    }
    if (!allowed(url)) {
        result.error = QString::fromUtf16(otherHostText);
        return result;
    }
    // One manager per call: the reply dies with it, so nothing can arrive after the wait ended.
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(request);
    // What waits here for the sink stays small, however fast the network and however large the body.
    reply->setReadBufferSize(1024 * 1024);
    {
        // If the stop came first, the reply is aborted here, finishes at once, and the event loop
        // below is skipped.
        const QMutexLocker locker(&s_fetchLock);
        if (s_stopped)
            reply->abort();
        else
            s_running.insert(reply);
    }
    // Declared after the manager, so it runs before the manager's destruction takes the reply, on
    // every return path.
    const auto unlist = qScopeGuard([reply] {
        const QMutexLocker locker(&s_fetchLock);
        s_running.remove(reply);
    });
    std::optional<QString> refused;   // what the sink said when it ended the download
    // Once the sink refuses, later data is ignored; the sink is never called with an empty piece.
    const auto deliver = [&] {
        if (refused)
            return;
        const QByteArray piece = reply->readAll();
        if (!piece.isEmpty())
            refused = sink(piece);
        if (refused)
            reply->abort();
    };
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, deliver);
    // Under the user-verified policy the redirect continues only when redirectAllowed is emitted.
    QObject::connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl &next) {
        if (refused)
            return;
        if (allowed(next)) {
            emit reply->redirectAllowed();
            return;
        }
        refused = QString::fromUtf16(otherHostText);
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A hard limit whatever the data flow: a timeout of 15 gives 20000 ms.
    limit.start(int(std::lround((timeout + 5) * 1000)));
    if (!reply->isFinished())
        loop.exec();

    // The result stays as constructed: no body, status 0, no error.
    if (!reply->isFinished())
        return result;   // the wait ran out without an answer
    if (refused) {
        result.error = refused;
        return result;
    }
    // An abort queued by stopDownloads() lands here rather than as a timeout.
    if (reply->error() == QNetworkReply::OperationCanceledError && downloadsStopped()) {
        result.error = QString::fromUtf16(stoppedText);
        return result;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.status = status.isValid() ? status.toInt() : 0;
    const QNetworkReply::NetworkError error = reply->error();
    // Error statuses such as 404 still count as an answer; their body goes to the sink, and the
    // empty body marks that all of it arrived.
    if (result.status > 0 && isHttpAnswer(error)) {
        deliver();   // what came with the end
        if (refused) {
            result.error = refused;
            return result;
        }
        result.body = QByteArray();
    } else if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        // Not stopped: the transfer limit ran out.
        result.error = u"The request timed out."_s;
    } else if (error != QNetworkReply::NoError) {
        // Any other transport failure keeps Qt's own text.
        result.error = reply->errorString();
    }
    return result;
}

FetchResult fetch(const QUrl &url, double timeout, const Allowed &allowed)
{
    QByteArray body;
    // The check comes before appending: with replyLimit at 8 MiB, a piece that would bring the
    // total to one byte past it is refused and nothing more is kept.
    FetchResult result = fetch(url, timeout, allowed, [&body](QByteArrayView piece) -> std::optional<QString> {
        if (body.size() + piece.size() > replyLimit)
            return u"Jawapan pelayan terlalu besar."_s;
        body.append(piece);
        return std::nullopt;
    });
    // The empty marker is replaced only when the download completed.
    if (result.body)
        result.body = std::move(body);
    return result;
}

void stopDownloads()
{
    const QMutexLocker locker(&s_fetchLock);
    s_stopped = true;
    // Queued, so abort runs on the thread that waits for the reply; destroying the reply drops the
    // call.
    for (QNetworkReply *reply : std::as_const(s_running))
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

bool downloadsStopped()
{
    const QMutexLocker locker(&s_fetchLock);
    return s_stopped;
}

void resumeDownloads()
{
    const QMutexLocker locker(&s_fetchLock);
    s_stopped = false;
}

UpdateResult check(const QString &current, double timeout)
{
    const QUrl api = apiBase();
    QUrl url = api;
    url.setPath(url.path() + u"/repos/oskrenta/Tidra/releases/latest"_s);
    // The feed says which package to trust: only the API's own host may answer it.
    const FetchResult got = fetch(url, timeout, [&api](const QUrl &to) {
        return to.scheme() == api.scheme() && to.host() == api.host();
    });
    if (got.status == 200 && got.body)
        return parse(QString::fromUtf8(*got.body), current);
    // No published release counts as up to date.
    if (got.status == 404)
        return UpdateResult::upToDate();
    if (got.error)
        return UpdateResult::failed(*got.error);
    // Any other status, such as 500, is reported with its number.
    return UpdateResult::failed(u"GitHub returned HTTP "_s + QString::number(got.status));
}

QString line(const UpdateResult &result)
{
    switch (result.kind) {
    case UpdateResult::Available:
        // A missing package shows as "-".
        return u"TERSEDIA "_s + result.info.version + u" pakej="_s + result.info.package.value_or(u"-"_s) + u' '
            + result.info.url;
    case UpdateResult::Failed:
        return u"GAGAL "_s + result.message;
    case UpdateResult::UpToDate:
        break;
    }
    return u"TERKINI"_s;
}

}
