// The screenshot tour, run as the built program offscreen on small homes.
#include "TempHome.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// One home of a user, with the files of the application the tour must leave alone, and a
// temporary folder of its own for the child.
struct TourHome {
    QTemporaryDir home;
    QTemporaryDir tmp;
    QString shots = home.path() + u"/shots"_s;

    QString operator()(const QString &relative) const { return home.path() + u'/' + relative; }
    void write(const QString &relative, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo((*this)(relative)).path());
        QFile f((*this)(relative));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray read(const QString &relative) const
    {
        QFile f((*this)(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    std::unique_ptr<QProcess> start(const QString &folder) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home.path());
        env.insert(u"XDG_CONFIG_HOME"_s, (*this)(u".config"_s));
        env.insert(u"XDG_DATA_HOME"_s, (*this)(u".local/share"_s));
        env.insert(u"XDG_CACHE_HOME"_s, (*this)(u".cache"_s));
        env.insert(u"TMPDIR"_s, tmp.path());
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(home.path());
        process->start(qEnvironmentVariable("TIDRA_BINARY"), {u"--shot"_s, folder});
        return process;
    }
};

const QByteArray s_history =
    R"([{"id":"7F1B8E0B-1111-4222-8333-444455556666","date":"2024-01-02T03:04:05Z","freed":4096,"count":1,"note":"Cleaner"}])";
const QByteArray s_scanCache = R"({"date":"2024-01-02T03:04:05Z","items":{}})";

// A picture, not a blank: the page area holds more than one colour.
bool drawn(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = image.height() / 4; y < image.height() * 3 / 4; y += 7)
        for (int x = image.width() / 4; x < image.width() * 3 / 4; x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size() > 1;
}

}

class ShotTourTest : public QObject
{
    Q_OBJECT
private slots:
    void tour();
};

void ShotTourTest::tour()
{
    // Three homes at once: one with something selected (a large app cache), one where nothing
    // is, and one whose output folder does not exist.
    TourHome full, bare, nowhere;
    for (TourHome *h : {&full, &bare, &nowhere}) {
        h->write(u".local/share/Tidra/history.json"_s, s_history);
        h->write(u".local/share/Tidra/scan-cache.json"_s, s_scanCache);
    }
    full.write(u"Library/Caches/com.example.app/data"_s, QByteArray(int(25 * MiB), 'x'));
    QVERIFY(QDir().mkpath(full.shots));
    QVERIFY(QDir().mkpath(bare.shots));

    auto runFull = full.start(full.shots);
    auto runBare = bare.start(bare.shots);
    auto runNowhere = nowhere.start(nowhere(u"no/such/folder"_s));
    for (QProcess *p : {runFull.get(), runBare.get(), runNowhere.get()}) {
        QVERIFY(p->waitForFinished(300'000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }

    const QStringList pages{u"1-overview.png"_s, u"2-worktrees.png"_s, u"3-builds.png"_s, u"4-dev.png"_s,
                            u"5-simulators.png"_s, u"6-settings.png"_s, u"9-downloads.png"_s, u"9b-worktree.png"_s,
                            u"8-history.png"_s};
    QSize windowSize;
    for (const QString &name : pages) {
        const QImage image(full.shots + u'/' + name);
        QVERIFY2(!image.isNull(), qPrintable(name));
        if (windowSize.isEmpty())
            windowSize = image.size();
        QCOMPARE(image.size(), windowSize);
        QVERIFY2(drawn(image), qPrintable(name));
    }
    QCOMPARE(windowSize, QSize(1240, 840));
    // The preview is the confirmation sheet alone.
    const QImage preview(full.shots + u"/7-preview.png"_s);
    QVERIFY(!preview.isNull());
    QVERIFY(preview.width() < windowSize.width());
    QVERIFY(drawn(preview));
    // Only the images the tour writes (the scanning one depends on the scan's speed).
    QSet<QString> written = QSet<QString>(pages.cbegin(), pages.cend()) << u"7-preview.png"_s << u"0-scanning.png"_s;
    for (const QString &name : QDir(full.shots).entryList(QDir::Files))
        QVERIFY2(written.contains(name), qPrintable(name));

    // Nothing selected: no preview, and the history image is the last one written.
    QVERIFY(!QFile::exists(bare.shots + u"/7-preview.png"_s));
    const QFileInfoList byTime = QDir(bare.shots).entryInfoList(QDir::Files, QDir::Time);
    QVERIFY(!byTime.isEmpty());
    QCOMPARE(byTime.first().fileName(), u"8-history.png"_s);

    // No output folder: the tour still ends well and writes nothing anywhere.
    QVERIFY(!QFileInfo::exists(nowhere(u"no"_s)));

    for (TourHome *h : {&full, &bare, &nowhere}) {
        QCOMPARE(h->read(u".local/share/Tidra/history.json"_s), s_history);
        QCOMPARE(h->read(u".local/share/Tidra/scan-cache.json"_s), s_scanCache);
        const QStringList left = QDir(h->tmp.path()).entryList({u"tidra-demo-*"_s}, QDir::AllEntries | QDir::Hidden);
        QCOMPARE(left, QStringList());
    }
}

TIDRA_TEST_GUILESS_MAIN(ShotTourTest)
#include "shottourtest.moc"
