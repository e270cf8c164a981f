#include "HttpStub.h"
#include "ProcessGroups.h"
#include "TempHome.h"
#include "TestMain.h"

#include "app/UpdateInstall.h"
#include "engine/Lang.h"
#include "engine/Prefs.h"
#include "engine/Shell.h"
#include "platform/Bundle.h"
#include "platform/Opener.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

/// A zip archive of stored (uncompressed) or deflated files with Unix modes, enough for unzip;
/// the test makes its packages without needing a zip tool on the machine.
struct ZipEntry {
    QString name;
    QByteArray data;
    quint32 mode = 0100644;
    bool deflate = false;   ///< for large, repetitive contents that a package sends small
};

quint32 crc32(const QByteArray &data)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFF;
    for (char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void put16(QByteArray &out, quint32 v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
void put32(QByteArray &out, quint32 v) { put16(out, v & 0xFFFF); put16(out, v >> 16); }

QByteArray zipOf(const QList<ZipEntry> &entries)
{
    QByteArray out, central;
    for (const ZipEntry &e : entries) {
        const QByteArray name = e.name.toUtf8();
        // qCompress gives a 4-byte length, then a zlib stream: a 2-byte header, the raw deflate
        // data a zip holds, and a 4-byte checksum.
        const QByteArray stored = e.deflate ? qCompress(e.data, 9).chopped(4).mid(6) : e.data;
        const quint32 offset = quint32(out.size()), crc = crc32(e.data), size = quint32(e.data.size());
        const quint32 packed = quint32(stored.size()), method = e.deflate ? 8 : 0, version = e.deflate ? 20 : 10;
        put32(out, 0x04034b50); put16(out, version); put16(out, 0); put16(out, method); put16(out, 0); put16(out, 0x21);
        put32(out, crc); put32(out, packed); put32(out, size); put16(out, quint32(name.size())); put16(out, 0);
        out += name + stored;
        put32(central, 0x02014b50); put16(central, 0x0314); put16(central, version); put16(central, 0); put16(central, method);
        put16(central, 0); put16(central, 0x21); put32(central, crc); put32(central, packed); put32(central, size);
        put16(central, quint32(name.size())); put16(central, 0); put16(central, 0); put16(central, 0); put16(central, 0);
        put32(central, e.mode << 16); put32(central, offset);
        central += name;
    }
    const quint32 at = quint32(out.size());
    out += central;
    put32(out, 0x06054b50); put16(out, 0); put16(out, 0); put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size())); put32(out, quint32(central.size())); put32(out, at); put16(out, 0);
    return out;
}

QByteArray plist(const QString &identifier)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<key>CFBundleName</key>\n\t<string>Tidra</string>\n"
           "\t<key>CFBundleIdentifier</key>\n\t<string>" + identifier.toUtf8() + "</string>\n</dict>\n</plist>\n";
}

/// An Info.plist of ours with, before the identifier, a value nested `depth` arrays deep, and
/// after it a text of `padding` bytes.
QByteArray plist(int depth, qsizetype padding)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>Deep</key>\n"
        + QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth)
        + "\n\t<key>CFBundleIdentifier</key>\n\t<string>app.tidra</string>\n\t<key>Padding</key>\n\t<string>"
        + QByteArray(padding, ' ') + "</string>\n</dict>\n</plist>\n";
}

/// The files of a Tidra.app below `prefix`, with the given identifier and program text.
QList<ZipEntry> bundleFiles(const QString &prefix, const QString &identifier, const QByteArray &program = "new")
{
    return {{prefix + u"Tidra.app/Contents/Info.plist"_s, plist(identifier)},
            {prefix + u"Tidra.app/Contents/MacOS/tidra"_s, program, 0100755},
            {prefix + u"Tidra.app/Contents/Resources/notes.txt"_s, "1.5.0"}};
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

/// The pid of a process that has already ended, for the swap to wait on without waiting.
qint64 endedPid()
{
    QProcess p;
    p.start(u"/bin/true"_s, {});
    p.waitForStarted();
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

/// One install against two local servers (package and checksum), with a running bundle at
/// ~/Apps/Tidra.app and every outside step recorded instead of done.
struct Installing {
    TempHome home{{u"tmp/"_s, u"Apps/Tidra.app/Contents/MacOS/"_s}};
    HttpStub packages, sums;
    QStringList revealed, launched;
    int quits = 0;
    QList<int> shellStatus;
    bool writable = true;
    bool quitBeforeSwap = false;   ///< the application starts to quit as the install looks at its folder

    Installing()
    {
        qputenv("TMPDIR", home(u"tmp"_s).toUtf8());   // TempHome puts the old value back
        Prefs::set(Prefs::updateWebHost, packages.base());
        home.write(u"Apps/Tidra.app/Contents/Info.plist"_s, plist(u"app.tidra"_s));
        home.write(u"Apps/Tidra.app/Contents/MacOS/tidra"_s, "old");
        Bundle::setExecutable(app() + u"/Contents/MacOS/tidra"_s);
        fakeTool(home(u"tools"_s), u"/usr/bin/open"_s, "printf '%s\\n' \"$@\" >> '" + home(u"launched"_s).toUtf8() + "'\n");

        steps.schemes = {u"http"_s};
        steps.pid = endedPid();
        steps.writable = [this](const QString &) {
            if (quitBeforeSwap)
                Updater::stopDownloads();
            return writable;
        };
        steps.reveal = [this](const QString &bundle) { revealed.append(bundle); };
        steps.startShell = [this](const QStringList &args) -> std::optional<QString> {
            shellStatus.append(Shell::run(u"/bin/sh"_s, args, true).status);   // waits, unlike the real one
            return std::nullopt;
        };
        steps.relaunch = [](const QString &bundle) { return QStringList{Shell::resolve(u"/usr/bin/open"_s), bundle}; };
        steps.quit = [this] { ++quits; };
        Updater::setInstallSteps(steps);
    }
    Updater::InstallSteps steps;   ///< as installed; a test may change a bound and install them again
    ~Installing()
    {
        Updater::setInstallSteps({});
        Bundle::setExecutable({});
    }

    QString app() const { return home(u"Apps/Tidra.app"_s); }
    UpdateInfo info() const
    {
        return {u"1.5.0"_s, u"v1.5.0"_s, u"page"_s, {}, u"Tidra-1.5.0.zip"_s,
                packages.base() + u"/Tidra-1.5.0.zip"_s, sums.base() + u"/Tidra-1.5.0.zip.sha256"_s};
    }
    /// Serves `zip` with a checksum file that matches it.
    void serve(const QByteArray &zip)
    {
        packages.body = zip;
        sums.body = QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex() + "  Tidra-1.5.0.zip\n";
    }
    /// The running bundle is as it was and nothing outside was done.
    void verifyUntouched() const
    {
        QCOMPARE(readAll(app() + u"/Contents/MacOS/tidra"_s), QByteArray("old"));
        QCOMPARE(entries(home(u"Apps"_s)), QStringList{u"Tidra.app"_s});
        QVERIFY(shellStatus.isEmpty());
        QCOMPARE(quits, 0);
    }
};

}

class UpdateInstallTest : public QObject
{
    Q_OBJECT
private slots:
    void downloadAllowed_data();
    void downloadAllowed();
    void refusedBeforeUnpacking_data();
    void refusedBeforeUnpacking();
    void redirectsStayOnAllowedHosts_data();
    void redirectsStayOnAllowedHosts();
    void refusedPackage_data();
    void refusedPackage();
    void swapsIntoBundle_data();
    void swapsIntoBundle();
    void keepsOldBundleWhenCopyFails();
    void refusesWhatIsTooLarge_data();
    void refusesWhatIsTooLarge();
    void stopsAnUnpackingThatGoesOn();
    void infoPlistReadWithinBounds_data();
    void infoPlistReadWithinBounds();
    void linksStayInTheBundle_data();
    void linksStayInTheBundle();
    void neverReplacesWhatItCannot_data();
    void neverReplacesWhatItCannot();
    void quittingStopsTheInstall_data();
    void quittingStopsTheInstall();
};

void UpdateInstallTest::downloadAllowed_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("website") << u"https://github.com/oskrenta/Tidra/releases/download/v1/T.zip"_s << true;
    QTest::newRow("release files subdomain") << u"https://objects.githubusercontent.com/x/T.zip"_s << true;
    QTest::newRow("same ending, no dot") << u"https://evilgithub.com/T.zip"_s << false;
    QTest::newRow("allowed name first") << u"https://github.com.example.test/T.zip"_s << false;
    QTest::newRow("plain HTTP") << u"http://github.com/T.zip"_s << false;
    QTest::newRow("local file") << u"file:///tmp/T.zip"_s << false;
    QTest::newRow("no host") << u"https:/T.zip"_s << false;
}

void UpdateInstallTest::downloadAllowed()
{
    QFETCH(QString, url);
    TempHome home;   // the default hosts, HTTPS only
    QTEST(Updater::downloadAllowed(QUrl(url)), "allowed");
}

// Refusals that come before anything is written: the temporary folder stays empty.
void UpdateInstallTest::refusedBeforeUnpacking_data()
{
    QTest::addColumn<QString>("package");    // "%P" / "%S": the package / checksum server; "-": missing
    QTest::addColumn<QString>("checksum");
    QTest::addColumn<int>("packageStatus");
    QTest::addColumn<int>("checksumStatus");
    QTest::addColumn<QByteArray>("checksumBody");   // empty: a matching one
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("packageRequests");

    const QString p = u"%P/T.zip"_s, s = u"%S/T.zip.sha256"_s;
    const QString badHost = u"Unexpected download host"_s, noSum = u"Checksum could not be fetched"_s;
    const QString mismatch = u"Checksum mismatch. Update rejected."_s;
    QTest::newRow("no package address") << u"-"_s << s << 200 << 200 << QByteArray() << u"This release has no update package"_s << 0;
    QTest::newRow("not an address") << u"T.zip"_s << s << 200 << 200 << QByteArray() << u"This release has no update package"_s << 0;
    QTest::newRow("package from another host") << u"http://localhost:%port/T.zip"_s << s << 200 << 200 << QByteArray() << badHost << 0;
    QTest::newRow("package 404") << p << s << 404 << 200 << QByteArray() << u"Download failed (HTTP 404)"_s << 1;
    QTest::newRow("no checksum address") << p << u"-"_s << 200 << 200 << QByteArray() << noSum << 1;
    QTest::newRow("checksum from another host") << p << u"http://localhost:%port/T.zip.sha256"_s << 200 << 200 << QByteArray() << badHost << 1;
    QTest::newRow("checksum 404") << p << s << 200 << 404 << QByteArray() << noSum << 1;
    QTest::newRow("checksum mismatch") << p << s << 200 << 200 << QByteArray(64, 'a') << mismatch << 1;
    QTest::newRow("empty checksum file") << p << s << 200 << 200 << QByteArray("\n") << mismatch << 1;
}

void UpdateInstallTest::refusedBeforeUnpacking()
{
    QFETCH(QString, package);
    QFETCH(QString, checksum);
    QFETCH(QByteArray, checksumBody);
    Installing t;
    t.serve(zipOf(bundleFiles({}, u"app.tidra"_s)));
    QFETCH(int, packageStatus);
    QFETCH(int, checksumStatus);
    t.packages.status = packageStatus;
    t.sums.status = checksumStatus;
    if (!checksumBody.isEmpty())
        t.sums.body = checksumBody.trimmed();
    const auto address = [&t](QString text) -> std::optional<QString> {
        if (text == u"-"_s)
            return std::nullopt;
        return text.replace(u"%P"_s, t.packages.base()).replace(u"%S"_s, t.sums.base())
            .replace(u"%port"_s, QString::number(t.packages.serverPort()));
    };
    UpdateInfo info = t.info();
    info.packageURL = address(package);
    info.checksumURL = address(checksum);

    QFETCH(QString, message);
    QCOMPARE(Updater::install(info), std::optional(message));
    QTEST(int(t.packages.requests.size()), "packageRequests");
    QCOMPARE(entries(t.home(u"tmp"_s)), QStringList());
    t.verifyUntouched();
    QVERIFY(t.revealed.isEmpty());
}

// Every address a download reaches passes the host and scheme checks its first one passed: a
// redirect elsewhere is refused before anything is asked there; the code host's own redirect of a
// release file to its file domain goes on.
void UpdateInstallTest::redirectsStayOnAllowedHosts_data()
{
    QTest::addColumn<QString>("redirected");   // "package" or "checksum"
    QTest::addColumn<QString>("to");           // "%O": a server on another host; "%A", port "%a": one on an allowed host
    QTest::addColumn<bool>("followed");
    QTest::newRow("package to another host") << u"package"_s << u"%O/T.zip"_s << false;
    QTest::newRow("checksum to another host") << u"checksum"_s << u"%O/T.zip.sha256"_s << false;
    QTest::newRow("package to a scheme not allowed") << u"package"_s << u"https://127.0.0.1:%a/T.zip"_s << false;
    QTest::newRow("package within the allowed hosts") << u"package"_s << u"%A/T.zip"_s << true;
    QTest::newRow("checksum within the allowed hosts") << u"checksum"_s << u"%A/T.zip.sha256"_s << true;
}

void UpdateInstallTest::redirectsStayOnAllowedHosts()
{
    QFETCH(QString, redirected);
    QFETCH(QString, to);
    Installing t;
    t.serve(zipOf(bundleFiles({}, u"app.tidra"_s)));
    // Each would give what the redirected server stands in for.
    HttpStub other(QHostAddress(u"127.0.0.2"_s)), allowed;
    QVERIFY(other.isListening());
    HttpStub &from = redirected == u"package"_s ? t.packages : t.sums;
    other.body = allowed.body = from.body;
    from.status = 302;
    from.location = to.replace(u"%O"_s, other.base()).replace(u"%A"_s, allowed.base())
                        .replace(u"%a"_s, QString::number(allowed.serverPort())).toUtf8();

    const std::optional<QString> result = Updater::install(t.info());
    QFETCH(bool, followed);
    if (followed) {
        QCOMPARE(result, std::nullopt);
        QCOMPARE(allowed.requests.size(), 1);
        QCOMPARE(readAll(t.app() + u"/Contents/MacOS/tidra"_s), QByteArray("new"));
        return;
    }
    QCOMPARE(result, u"Unexpected download host"_s);
    QCOMPARE(other.connections, 0);
    QCOMPARE(allowed.connections, 0);
    QCOMPARE(entries(t.home(u"tmp"_s)), QStringList());
    t.verifyUntouched();
}

void UpdateInstallTest::refusedPackage_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<QString>("message");
    const QString invalid = u"The package does not contain a valid Tidra.app"_s;
    QTest::newRow("not a zip") << QByteArray("PK but not really") << u"Could not unpack the update"_s;
    QTest::newRow("no bundle") << zipOf({{u"Tidra/Contents/Info.plist"_s, plist(u"app.tidra"_s)}}) << invalid;
    QTest::newRow("other identifier") << zipOf(bundleFiles({}, u"com.example.other"_s)) << invalid;
    QTest::newRow("no identifier") << zipOf({{u"Tidra.app/Contents/MacOS/tidra"_s, "new", 0100755}}) << invalid;
}

void UpdateInstallTest::refusedPackage()
{
    QFETCH(QByteArray, package);
    Installing t;
    t.serve(package);
    QFETCH(QString, message);
    QCOMPARE(Updater::install(t.info()), std::optional(message));
    QCOMPARE(entries(t.home(u"tmp"_s)), QStringList());
    t.verifyUntouched();
    QVERIFY(t.revealed.isEmpty());
}

void UpdateInstallTest::swapsIntoBundle_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QByteArray>("checksumFile");   // "%D": the digest, "%U": in capitals
    QTest::newRow("bundle at the top") << QString() << QByteArray("%D  Tidra-1.5.0.zip\n");
    QTest::newRow("one folder deep, digest in capitals") << u"Tidra-1.5.0/"_s << QByteArray("%U  TIDRA-1.5.0.ZIP\n");
    QTest::newRow("tab before the name") << QString() << QByteArray("%D\tTidra-1.5.0.zip\n");
    QTest::newRow("digest alone, CRLF") << QString() << QByteArray("%D\r\n");
}

void UpdateInstallTest::swapsIntoBundle()
{
    QFETCH(QString, prefix);
    QFETCH(QByteArray, checksumFile);
    Installing t;
    t.serve(zipOf(bundleFiles(prefix, u"app.tidra"_s)));
    const QByteArray digest = t.sums.body.left(64);
    t.sums.body = checksumFile.replace("%D", digest).replace("%U", digest.toUpper());

    QCOMPARE(Updater::install(t.info()), std::nullopt);
    QCOMPARE(t.shellStatus, QList<int>{0});
    QCOMPARE(t.quits, 1);
    QCOMPARE(readAll(t.app() + u"/Contents/MacOS/tidra"_s), QByteArray("new"));
    QVERIFY(QFileInfo(t.app() + u"/Contents/MacOS/tidra"_s).isExecutable());
    QCOMPARE(readAll(t.app() + u"/Contents/Resources/notes.txt"_s), QByteArray("1.5.0"));
    QCOMPARE(entries(t.home(u"Apps"_s)), QStringList{u"Tidra.app"_s});   // nothing left beside it
    QCOMPARE(entries(t.home(u"tmp"_s)), QStringList());                   // the temporary folder went too
    QTRY_COMPARE(readAll(t.home(u"launched"_s)), t.app().toUtf8() + '\n');  // the new version opened from the same place
    QVERIFY(t.revealed.isEmpty());
}

void UpdateInstallTest::keepsOldBundleWhenCopyFails()
{
    Installing t;
    t.serve(zipOf(bundleFiles({}, u"app.tidra"_s)));
    // The copy dies half-way: a partial bundle and a failure status.
    fakeTool(t.home(u"tools"_s), u"/bin/cp"_s, "mkdir -p \"$3/Contents\" && echo partial > \"$3/Contents/x\"\nexit 1\n");

    QCOMPARE(Updater::install(t.info()), std::nullopt);   // the swap runs after the quit: nobody to tell
    QCOMPARE(t.shellStatus, QList<int>{1});
    QCOMPARE(readAll(t.app() + u"/Contents/MacOS/tidra"_s), QByteArray("old"));
    QCOMPARE(entries(t.home(u"Apps"_s)), QStringList{u"Tidra.app"_s});
    const QStringList kept = entries(t.home(u"tmp"_s));
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept.first().startsWith(u"mirelo-update-"_s));
    QCOMPARE(readAll(t.home(u"tmp/"_s + kept.first() + u"/Tidra.app/Contents/MacOS/tidra"_s)), QByteArray("new"));
    // The launch would run in the background of the script: nothing appears in the home later either.
    QFileSystemWatcher watcher({t.home.path()});
    QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);
    QVERIFY(!QFile::exists(t.home(u"launched"_s)));
    QVERIFY(!changed.wait(200));
}

// Each bound, made small here, refuses the package and leaves nothing of it behind.
void UpdateInstallTest::refusesWhatIsTooLarge_data()
{
    QTest::addColumn<QString>("bound");
    QTest::addColumn<int>("extraFiles");    // besides the bundle's own three
    QTest::addColumn<int>("extraBytes");    // in one more file of the bundle
    QTest::addColumn<QString>("message");
    const QString unpacked = u"Pakej update terlalu besar apabila dibuka. Update ditolak."_s;
    QTest::newRow("download") << u"package"_s << 0 << 4096 << u"Pakej update lebih besar daripada yang dibenarkan. Update ditolak."_s;
    QTest::newRow("unpacked bytes") << u"unpacked"_s << 0 << (2 << 20) << unpacked;
    QTest::newRow("unpacked entries") << u"entries"_s << 30 << 0 << unpacked;
}

void UpdateInstallTest::refusesWhatIsTooLarge()
{
    QFETCH(QString, bound);
    QFETCH(int, extraFiles);
    QFETCH(int, extraBytes);
    Installing t;
    QList<ZipEntry> files = bundleFiles({}, u"app.tidra"_s);
    for (int i = 0; i < extraFiles; ++i)
        files.append({u"Tidra.app/Contents/Resources/r"_s + QString::number(i), "r"});
    files.append({u"Tidra.app/Contents/Resources/blob"_s, QByteArray(extraBytes, '\0')});
    t.serve(zipOf(files));
    Updater::InstallSteps steps = t.steps;
    if (bound == u"package"_s)
        steps.packageLimit = 2048;
    else if (bound == u"unpacked"_s)
        steps.unpackedLimit = 1 << 20;
    else
        steps.unpackedEntriesLimit = 20;
    Updater::setInstallSteps(steps);

    QFETCH(QString, message);
    QCOMPARE(Updater::install(t.info()), std::optional(message));
    QCOMPARE(entries(t.home(u"tmp"_s)), QStringList());
    t.verifyUntouched();
}

// An unpacking tool that would go on writing is stopped past the bound, not after it has ended.
void UpdateInstallTest::stopsAnUnpackingThatGoesOn()
{
    Installing t;
    t.serve(zipOf(bundleFiles({}, u"app.tidra"_s)));
    // Writes 64 MiB, a MiB at a time (unzip's arguments: -q -o PACKAGE -d FOLDER).
    fakeTool(t.home(u"tools"_s), u"/usr/bin/unzip"_s,
             "i=0\nwhile [ $i -lt 64 ]; do head -c 1048576 /dev/zero >> \"$5/blob\"; sleep 0.05; i=$((i+1)); done\n"
             "touch '" + t.home(u"unzip-ended"_s).toUtf8() + "'\n");
    Updater::InstallSteps steps = t.steps;
    steps.unpackedLimit = 4 << 20;
    Updater::setInstallSteps(steps);

    QCOMPARE(Updater::install(t.info()), u"Pakej update terlalu besar apabila dibuka. Update ditolak."_s);
    QVERIFY(!QFile::exists(t.home(u"unzip-ended"_s)));
    QCOMPARE(entries(t.home(u"tmp"_s)), QStringList());
    t.verifyUntouched();
}

// The identity is read from a bounded part of Info.plist, to a bounded depth: one made to take
// all memory (a few hundred KB of package) is refused, and nothing of the package stays.
void UpdateInstallTest::infoPlistReadWithinBounds_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("padding");
    QTest::addColumn<bool>("refused");
    QTest::newRow("as deep and large as a real one") << 8 << 64 * 1024 << false;
    QTest::newRow("deeper than any real one") << 1000 << 0 << true;
    QTest::newRow("larger than any real one, identifier first") << 0 << 4 * 1024 * 1024 << true;
    QTest::newRow("nested 4 000 000 deep") << 4'000'000 << 0 << true;
}

void UpdateInstallTest::infoPlistReadWithinBounds()
{
    QFETCH(int, depth);
    QFETCH(int, padding);
    QFETCH(bool, refused);
    Installing t;
    QList<ZipEntry> files = bundleFiles({}, u"app.tidra"_s);
    files.first().data = plist(depth, padding);
    files.first().deflate = true;
    t.serve(zipOf(files));
    files.clear();

    const std::optional<QString> result = Updater::install(t.info());
    if (!refused) {
        QCOMPARE(result, std::nullopt);
        QCOMPARE(readAll(t.app() + u"/Contents/MacOS/tidra"_s), QByteArray("new"));
        return;
    }
    QCOMPARE(result, u"The package does not contain a valid Tidra.app"_s);
    QCOMPARE(entries(t.home(u"tmp"_s)), QStringList());
    t.verifyUntouched();
#ifndef __SANITIZE_ADDRESS__
    // The sanitizer keeps freed memory aside for a while, so only a plain build's figure tells.
    const qint64 peak = peakResidentBytes();
    QVERIFY2(peak < 300'000'000, qPrintable(QString::number(peak)));
#endif
}

// A link in the bundle may lead only to another place in it, wherever the bundle is put.
void UpdateInstallTest::linksStayInTheBundle_data()
{
    QTest::addColumn<QStringList>("links");   // "name -> target" below Tidra.app; "%H": the home folder
    QTest::addColumn<bool>("withBundle");     // the bundle's own files too
    QTest::addColumn<bool>("refused");
    QTest::newRow("to an outside folder") << QStringList{u"Contents/Resources/shared -> %H/outside"_s} << true << true;
    QTest::newRow("climbing out") << QStringList{u"Contents/Resources/up -> ../../../outside"_s} << true << true;
    QTest::newRow("to the bundle itself") << QStringList{u"Contents/Resources/top -> ../.."_s} << true << true;
    QTest::newRow("out through another link")
        << QStringList{u"Contents/Frameworks/here -> ../Resources"_s, u"Contents/Resources/up -> ../Frameworks/here/../../.."_s}
        << true << true;
    QTest::newRow("Contents itself") << QStringList{u"Contents -> %H/outside/Contents"_s} << false << true;
    QTest::newRow("a framework's own links")
        << QStringList{u"Contents/Frameworks/Q.framework/Versions/Current -> A"_s,
                       u"Contents/Frameworks/Q.framework/Q -> Versions/Current/Q"_s}
        << true << false;
}

void UpdateInstallTest::linksStayInTheBundle()
{
    QFETCH(QStringList, links);
    QFETCH(bool, withBundle);
    Installing t;
    // A bundle of ours outside the package: what a link could make the installed application.
    t.home.write(u"outside/Contents/Info.plist"_s, plist(u"app.tidra"_s));
    t.home.write(u"outside/Contents/MacOS/tidra"_s, "outside");
    QList<ZipEntry> files;
    if (withBundle)
        files = bundleFiles({}, u"app.tidra"_s) << ZipEntry{u"Tidra.app/Contents/Frameworks/Q.framework/Versions/A/Q"_s, "q"};
    for (const QString &link : links)
        files.append({u"Tidra.app/"_s + link.section(u" -> "_s, 0, 0),
                      link.section(u" -> "_s, 1).replace(u"%H"_s, t.home.path()).toUtf8(), 0120777});
    t.serve(zipOf(files));

    QFETCH(bool, refused);
    if (!refused) {
        QCOMPARE(Updater::install(t.info()), std::nullopt);
        QCOMPARE(readAll(t.app() + u"/Contents/Frameworks/Q.framework/Q"_s), QByteArray("q"));
        QVERIFY(QFileInfo(t.app() + u"/Contents/Frameworks/Q.framework/Q"_s).isSymLink());
        return;
    }
    QCOMPARE(Updater::install(t.info()), u"Pakej update ada pautan yang keluar dari Tidra.app. Update ditolak."_s);
    QCOMPARE(entries(t.home(u"tmp"_s)), QStringList());
    t.verifyUntouched();
    QCOMPARE(readAll(t.home(u"outside/Contents/MacOS/tidra"_s)), QByteArray("outside"));
}

void UpdateInstallTest::neverReplacesWhatItCannot_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("writable");
    QTest::newRow("plain folder") << u"bin/tidra"_s << true;
    QTest::newRow("bundle without identity") << u"Apps/Bare.app/Contents/MacOS/tidra"_s << true;
    QTest::newRow("folder not writable") << u"Apps/Tidra.app/Contents/MacOS/tidra"_s << false;
}

void UpdateInstallTest::neverReplacesWhatItCannot()
{
    QFETCH(QString, program);
    Installing t;
    QFETCH(bool, writable);
    t.writable = writable;
    // A plain folder with bundle-like files of its own: before, two missing identities matched
    // and this folder would have been swapped away.
    t.home.make({u"bin/"_s, u"Apps/Bare.app/Contents/MacOS/"_s});
    t.home.write(u"bin/tidra"_s, "plain");
    Bundle::setExecutable(t.home(program));
    t.serve(zipOf(bundleFiles({}, u"app.tidra"_s)));

    // The Mac's words there, the desktop's elsewhere, in both languages.
    const std::optional<QString> message = Updater::install(t.info());
    if (Opener::fileManagerIsFinder) {
        QCOMPARE(message,
                 u"No permission to replace the app here. The new version was opened in Finder, drag it to Applications."_s);
    } else {
        QCOMPARE(message, u"Tiada kebenaran untuk ganti app di sini. Versi baru dibuka dalam pengurus fail, alihkan ia ke tempat Tidra dipasang."_s);
        QCOMPARE(Lang::translate(*message),
                 u"No permission to replace the app here. The new version was opened in the file manager; move it to where Tidra is installed."_s);
    }
    QCOMPARE(t.revealed.size(), 1);
    QVERIFY(t.revealed.first().startsWith(t.home(u"tmp/mirelo-update-"_s)));
    QVERIFY(t.revealed.first().endsWith(u"/Tidra.app"_s));
    QCOMPARE(readAll(t.revealed.first() + u"/Contents/MacOS/tidra"_s), QByteArray("new"));   // kept for the user
    QCOMPARE(readAll(t.home(u"bin/tidra"_s)), QByteArray("plain"));
    QCOMPARE(entries(t.home(u"Apps"_s)), (QStringList{u"Bare.app"_s, u"Tidra.app"_s}));
    QCOMPARE(readAll(t.app() + u"/Contents/MacOS/tidra"_s), QByteArray("old"));
    QVERIFY(t.shellStatus.isEmpty());
    QCOMPARE(t.quits, 0);
}

// Quitting during an install: the download in progress ends at once, and nothing reaches the
// disk or replaces the application.
void UpdateInstallTest::quittingStopsTheInstall_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("packageRequests");
    QTest::newRow("already quitting") << u"before"_s << 0;
    QTest::newRow("while the package arrives") << u"package"_s << 1;
    QTest::newRow("while the checksum arrives") << u"checksum"_s << 1;
    QTest::newRow("while the package is unpacked") << u"unpacked"_s << 1;
}

void UpdateInstallTest::quittingStopsTheInstall()
{
    QFETCH(QString, when);
    Installing t;
    t.serve(zipOf(bundleFiles({}, u"app.tidra"_s)));
    // A server that would take a minute to send what it was asked for.
    HttpStub &slow = when == u"checksum"_s ? t.sums : t.packages;
    if (when == u"package"_s || when == u"checksum"_s) {
        slow.body.append(QByteArray(60'000 - slow.body.size(), ' '));
        slow.chunkBytes = 1000;
        slow.chunkMs = 1000;
    }
    if (when == u"before"_s)
        Updater::stopDownloads();
    t.quitBeforeSwap = when == u"unpacked"_s;
    QTimer quit;   // polls inside the install's own wait
    connect(&quit, &QTimer::timeout, &quit, [&] {
        if (slow.sent > 0 && (when == u"package"_s || when == u"checksum"_s)) {
            Updater::stopDownloads();
            quit.stop();
        }
    });
    quit.start(10);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(Updater::install(t.info()).value_or(u"installed"_s), QString::fromUtf16(Updater::stoppedText));
    QVERIFY(clock.elapsed() < 30'000);   // the slow server had not finished
    QTEST(int(t.packages.requests.size()), "packageRequests");
    if (when == u"package"_s || when == u"checksum"_s)
        QTRY_COMPARE(slow.cutOff, 1);
    QCOMPARE(entries(t.home(u"tmp"_s)), QStringList());
    t.verifyUntouched();
    QVERIFY(t.revealed.isEmpty());
}

TIDRA_TEST_GUILESS_MAIN(UpdateInstallTest)
#include "updateinstalltest.moc"
