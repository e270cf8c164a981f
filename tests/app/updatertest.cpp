/*
 * Tests for the updater, covering four areas: version comparison and splitting, parsing of a
 * GitHub release reply, the network check against a local HTTP stub, and the download domains
 * taken from preferences. Each `_data` function fills a table, and the slot of the same name
 * fetches one row per run. The network tests first make a TempHome so that `Prefs::set` writes
 * stay out of the real settings. Then they point `Prefs::updateAPIHost` at an `HttpStub`.
 * `Updater::line` turns each result into one line of text, and the rows compare against that line.
 */
#include "HttpStub.h"
#include "TempHome.h"
#include "TestMain.h"

#include "app/Updater.h"
#include "engine/Prefs.h"

#include <QHostAddress>
#include <QTest>
#include <QtConcurrent>

using namespace Qt::Literals::StringLiterals;

class UpdaterTest : public QObject
{
    Q_OBJECT
private slots:
    void newer_data();
    void newer();
    void parts_data();
    void parts();
    void parse_data();
    void parse();
    void check_data();
    void check();
    void checkRedirects_data();
    void checkRedirects();
    void requestHeaders();
    void checkOnPoolThread();
    void downloadDomains();
};

void UpdaterTest::newer_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("newer");
    // As numbers, 10 beats 9, though the text "1.10" sorts before "1.9"; the leading "v" is not
    // counted.
    QTest::newRow("numbers, not text") << u"v1.10.0"_s << u"1.9.9"_s << true;
    // Parts are {1,1} against {1,1,0}; the missing third part counts as 0, so the two are equal
    // and neither is newer.
    QTest::newRow("missing part is 0") << u"1.1"_s << u"1.1.0"_s << false;
    QTest::newRow("longer but older") << u"1.0.9"_s << u"1.1"_s << false;
    QTest::newRow("equal") << u"1.4.1"_s << u"v1.4.1"_s << false;
    QTest::newRow("patch") << u"1.4.2"_s << u"1.4.1"_s << true;
    QTest::newRow("older") << u"1.4.0"_s << u"1.4.1"_s << false;
    // The fourth part, 1, is compared with an implicit 0, so the longer version wins.
    QTest::newRow("extra nonzero part") << u"1.4.1.1"_s << u"1.4.1"_s << true;
    // The hyphen cuts "-beta.3", leaving {2,0}, which equals "2.0".
    QTest::newRow("suffix ignored") << u"2.0-beta.3"_s << u"2.0"_s << false;
    // An empty version has no parts, so it compares as all zeros and loses to 0.0.1 while beating
    // nothing.
    QTest::newRow("empty against version") << QString() << u"0.0.1"_s << false;
    QTest::newRow("version against empty") << u"0.0.1"_s << QString() << true;
    QTest::newRow("text parts are 0") << u"1.x"_s << u"1.0"_s << false;
}

void UpdaterTest::newer()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QTEST(Updater::newer(a, b), "newer");
}

void UpdaterTest::parts_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QList<qint64>>("parts");
    QTest::newRow("plain") << u"1.4.1"_s << QList<qint64>{1, 4, 1};
    // Spaces and both cases of "v" are trimmed from both ends, not just the front.
    QTest::newRow("v and spaces trimmed") << u" vV1.2 v"_s << QList<qint64>{1, 2};
    QTest::newRow("after hyphen ignored") << u"2.0-beta.3"_s << QList<qint64>{2, 0};
    // A piece that is not a number becomes 0 but keeps its place.
    QTest::newRow("not a number") << u"1.x.3"_s << QList<qint64>{1, 0, 3};
    // " 2" has an inner space, so it is not read as a number and gives 0.
    QTest::newRow("inner space") << u"1. 2"_s << QList<qint64>{1, 0};
    // Empty pieces are dropped entirely, unlike text pieces, which become 0.
    QTest::newRow("empty pieces dropped") << u"1..2."_s << QList<qint64>{1, 2};
    // A hyphen at the very start does not cut the whole version away.
    QTest::newRow("leading hyphen") << u"-1.2"_s << QList<qint64>{1, 2};
    QTest::newRow("empty") << QString() << QList<qint64>{};
    QTest::newRow("only v") << u"v"_s << QList<qint64>{};
    // A piece too large for qint64 becomes 0, as text does.
    QTest::newRow("too large") << u"99999999999999999999.1"_s << QList<qint64>{0, 1};
}

void UpdaterTest::parts()
{
    QFETCH(QString, version);
    QTEST(Updater::parts(version), "parts");
}

void UpdaterTest::parse_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("current");
    QTest::addColumn<UpdateResult>("expected");

    const QString full = uR"({"tag_name": "v1.2.0", "html_url": "https://example.test/r/1.2.0", "body": "Notes",
        "assets": [{"name": "Tidra.zip", "browser_download_url": "https://example.test/Tidra.zip"}]})"_s;
    // The field order follows the positional rows below: version, tag, page URL, notes, package
    // name, package URL, checksum URL.
    UpdateInfo info{u"1.2.0"_s, u"v1.2.0"_s, u"https://example.test/r/1.2.0"_s, u"Notes"_s, u"Tidra.zip"_s,
                    u"https://example.test/Tidra.zip"_s, std::nullopt};
    QTest::newRow("newer") << full << u"1.1.0"_s << UpdateResult::available(info);
    QTest::newRow("same") << full << u"1.2.0"_s << UpdateResult::upToDate();
    QTest::newRow("running is newer") << full << u"1.4.1"_s << UpdateResult::upToDate();

    // Every malformed reply in the rows that follow expects this same failure text.
    const UpdateResult unreadable = UpdateResult::failed(u"Could not read the GitHub reply"_s);
    QTest::newRow("not JSON") << u"<html>rate limited</html>"_s << u"1.0"_s << unreadable;
    QTest::newRow("empty") << QString() << u"1.0"_s << unreadable;
    QTest::newRow("list") << uR"([{"tag_name": "v9"}])"_s << u"1.0"_s << unreadable;
    QTest::newRow("no tag") << uR"({"name": "v9"})"_s << u"1.0"_s << unreadable;
    QTest::newRow("tag not text") << uR"({"tag_name": 9})"_s << u"1.0"_s << unreadable;

    // Only the tag is given: the version is trimmed to "2.0" and the page URL falls back to the
    // releases page on the default web host.
    QTest::newRow("bare release") << uR"({"tag_name": "Vv2.0vV"})"_s << u"1.0"_s
                                  << UpdateResult::available({u"2.0"_s, u"Vv2.0vV"_s,
                                                              u"https://github.com/oskrenta/Tidra/releases"_s, {}, {}, {}, {}});

    // The first ".zip" with a download URL is the package, so "early.zip" is skipped; the first
    // ".sha256" is the checksum. Both suffixes match in any case.
    const QString assets = uR"({"tag_name": "2.0", "html_url": "u", "assets": [
        {"name": "notes.txt", "browser_download_url": "t"},
        {"name": "early.zip"},
        {"name": "Tidra-2.0.ZIP", "browser_download_url": "z1"},
        {"name": "second.zip", "browser_download_url": "z2"},
        {"name": "Tidra.zip.SHA256", "browser_download_url": "s1"},
        {"name": "other.sha256", "browser_download_url": "s2"}]})"_s;
    QTest::newRow("first package and checksum, any case")
        << assets << u"1.0"_s << UpdateResult::available({u"2.0"_s, u"2.0"_s, u"u"_s, {}, u"Tidra-2.0.ZIP"_s, u"z1"_s, u"s1"_s});
    // One non-object entry in "assets" leaves every asset field empty, but the release is still
    // reported as available.
    QTest::newRow("assets not a list of objects")
        << uR"({"tag_name": "2.0", "html_url": "u", "assets": [{"name": "a.zip", "browser_download_url": "z"}, 3]})"_s
        << u"1.0"_s << UpdateResult::available({u"2.0"_s, u"2.0"_s, u"u"_s, {}, {}, {}, {}});
}

void UpdaterTest::parse()
{
    QFETCH(QString, reply);
    QFETCH(QString, current);
    QFETCH(UpdateResult, expected);
    // The fields are compared one by one before the whole value, so a failure shows which field
    // differs.
    const UpdateResult got = Updater::parse(reply, current);
    QCOMPARE(Updater::line(got), Updater::line(expected));
    QCOMPARE(got.info.tag, expected.info.tag);
    QCOMPARE(got.info.notes, expected.info.notes);
    QCOMPARE(got.info.packageURL, expected.info.packageURL);
    QCOMPARE(got.info.checksumURL, expected.info.checksumURL);
    QVERIFY(got == expected);
}

void UpdaterTest::check_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QString>("line");

    const QByteArray release = R"({"tag_name": "v1.5.0", "html_url": "https://example.test/1.5.0",
        "assets": [{"name": "Tidra-1.5.0.zip", "browser_download_url": "https://example.test/p.zip"}]})";
    // Line form: "TERSEDIA", the version, "pakej=" with the package name, then the release page.
    QTest::newRow("available") << 200 << release << 0 << u"TERSEDIA 1.5.0 pakej=Tidra-1.5.0.zip https://example.test/1.5.0"_s;
    // With no package asset, "pakej=" is followed by "-".
    QTest::newRow("available, no package") << 200 << QByteArray(R"({"tag_name": "2", "html_url": "h"})") << 0
                                           << u"TERSEDIA 2 pakej=- h"_s;
    QTest::newRow("up to date") << 200 << QByteArray(R"({"tag_name": "v1.4.1"})") << 0 << u"TERKINI"_s;
    // A 404 means the repository has no release, so it counts as up to date, not as a failure.
    QTest::newRow("no release (404)") << 404 << QByteArray(R"({"message": "Not Found"})") << 0 << u"TERKINI"_s;
    QTest::newRow("rate limited (403)") << 403 << QByteArray(R"({"message": "rate limit"})") << 0
                                        << u"GAGAL GitHub returned HTTP 403"_s;
    QTest::newRow("server error") << 502 << QByteArray() << 0 << u"GAGAL GitHub returned HTTP 502"_s;
    QTest::newRow("not JSON") << 200 << QByteArray("<html>oops</html>") << 0 << u"GAGAL Could not read the GitHub reply"_s;
    // The invalid byte 0xff is replaced by U+FFFD before parsing, and the resulting version is
    // still reported.
    QTest::newRow("invalid UTF-8 replaced") << 200 << QByteArray("{\"tag_name\": \"v9.\xff\"}") << 0
                                            << u"TERSEDIA 9.\uFFFD pakej=- https://github.com/oskrenta/Tidra/releases"_s;
    // A 3000 ms delay passes the one-second limit that check() passes in.
    QTest::newRow("time-out") << 200 << release << 3000 << u"GAGAL The request timed out."_s;
    // The padding alone is `replyLimit` bytes, so with the release in front the body is over the
    // bound whatever the limit is.
    QTest::newRow("reply past the bound") << 200 << release + QByteArray(Updater::replyLimit, ' ') << 0
                                          << u"GAGAL Jawapan pelayan terlalu besar."_s;
}

void UpdaterTest::check()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, delayMs);
    // Declared before the stub and the Prefs write, so the scratch home is in place for the whole
    // check.
    TempHome home;
    HttpStub server;
    server.status = status;
    server.body = body;
    server.delayMs = delayMs;
    Prefs::set(Prefs::updateAPIHost, server.base());
    // A one-second limit stands in for the real fifteen.
    QTEST(Updater::line(Updater::check(u"1.4.1"_s, 1)), "line");
}

// The release feed is read from the API's host alone: a redirect elsewhere is refused before
// anything is asked there; one on the same host (a renamed repository) is followed.
void UpdaterTest::checkRedirects_data()
{
    QTest::addColumn<QString>("to");   // "%O": a server on another host, "%S": another on the API's host
    QTest::addColumn<QString>("line");
    QTest::newRow("to another host") << u"%O/latest"_s << u"GAGAL Unexpected download host"_s;
    // Same address and port as the allowed server, but a change of scheme is still refused as a
    // different host.
    QTest::newRow("to another scheme") << u"https://127.0.0.1:%s/latest"_s << u"GAGAL Unexpected download host"_s;
    QTest::newRow("within the API's host") << u"%S/latest"_s << u"TERSEDIA 2.0.0 pakej=- h"_s;
}

void UpdaterTest::checkRedirects()
{
    QFETCH(QString, to);
    TempHome home;
    HttpStub api, other(QHostAddress(u"127.0.0.2"_s)), same;
    QVERIFY(other.isListening());
    other.body = same.body = R"({"tag_name": "v2.0.0", "html_url": "h"})";
    api.status = 301;
    // `replace` edits `to` in place; it is case sensitive, so "%S" and "%s" are substituted
    // separately.
    api.location = to.replace(u"%O"_s, other.base()).replace(u"%S"_s, same.base())
                       .replace(u"%s"_s, QString::number(same.serverPort())).toUtf8();
    Prefs::set(Prefs::updateAPIHost, api.base());
    QTEST(Updater::line(Updater::check(u"1.4.1"_s, 5)), "line");
    // The refusal comes before any connection is opened to the other host.
    QCOMPARE(other.connections, 0);
    QCOMPARE(same.connections, int(same.requests.size()));   // no connection without a request (TLS)
}

void UpdaterTest::requestHeaders()
{
    TempHome home;
    HttpStub server;
    server.body = R"({"tag_name": "1.0"})";
    // The trailing slash on the host must not double the slash in the request path checked below.
    Prefs::set(Prefs::updateAPIHost, server.base() + u"/"_s);
    QCOMPARE(Updater::check(u"1.4.1"_s).kind, UpdateResult::UpToDate);
    QCOMPARE(server.requests.size(), 1);
    // Lower-cased so that the checks do not depend on the case of header names.
    const QByteArray head = server.requests.first().toLower();
    QVERIFY2(head.startsWith("get /repos/oskrenta/tidra/releases/latest http/1.1\r\n"), head.constData());
    QVERIFY(head.contains("\r\naccept: application/vnd.github+json\r\n"));
    QVERIFY(head.contains("\r\nuser-agent: tidra-updater\r\n"));

    // Nobody listening: a transport failure, reported with its own text.
    server.close();
    // The stub is closed, so the connection is refused; the message must come from the transport,
    // not from an HTTP status.
    const UpdateResult refused = Updater::check(u"1.4.1"_s, 1);
    QCOMPARE(refused.kind, UpdateResult::Failed);
    QVERIFY2(!refused.message.isEmpty() && !refused.message.contains(u"HTTP"_s), qPrintable(refused.message));
}

void UpdaterTest::checkOnPoolThread()
{
    // The monitor checks from a pool task: the local wait must work without the main loop.
    TempHome home;
    HttpStub server;
    server.body = R"({"tag_name": "v2.0.0", "html_url": "h"})";
    Prefs::set(Prefs::updateAPIHost, server.base());
    // check() runs on a pool thread, while the stub lives on this thread.
    QFuture<UpdateResult> result = QtConcurrent::run([] { return Updater::check(u"1.4.1"_s); });
    // QTRY spins this thread's event loop, which lets the stub answer; the 20 s bound only caps a
    // hang.
    QTRY_VERIFY_WITH_TIMEOUT(result.isFinished(), 20000);   // the server answers from this thread's loop
    QCOMPARE(Updater::line(result.result()), u"TERSEDIA 2.0.0 pakej=- h"_s);
}

void UpdaterTest::downloadDomains()
{
    TempHome home;
    // With no preferences set, the defaults are GitHub's API host and two download domains.
    QCOMPARE(Updater::apiBase(), QUrl(u"https://api.github.com"_s));
    QCOMPARE(Updater::downloadDomains(), (QStringList{u"github.com"_s, u"githubusercontent.com"_s}));
    Prefs::set(Prefs::updateWebHost, u"http://127.0.0.1:8080/"_s);
    Prefs::set(Prefs::updateFilesHost, u"files.example.test"_s);
    // Only the host is kept: it is taken from the web preference URL (port and scheme dropped) and
    // the files preference is used as given.
    QCOMPARE(Updater::downloadDomains(), (QStringList{u"127.0.0.1"_s, u"files.example.test"_s}));
    // The fallback release page is built on the configured web host, keeping its scheme and port.
    QCOMPARE(Updater::parse(uR"({"tag_name": "9"})"_s, u"1"_s).info.url, u"http://127.0.0.1:8080/oskrenta/Tidra/releases"_s);
}

TIDRA_TEST_GUILESS_MAIN(UpdaterTest)
#include "updatertest.moc"
