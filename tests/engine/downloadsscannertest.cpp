/*
 * Checks what Scanner::downloads lists from a temporary home's Downloads folder. init pins the
 * Clock to one fixed instant, so ages and dates are repeatable; cleanup releases the Clock and
 * sets the run language back to ms. Each case lays out files, sets their modification times with
 * touch, then compares each item's detail, safety, selection, action, path and size. generic()
 * builds the detail expected for an item left to review: the type, the date formatted with the
 * ms_MY locale, an optional note that the file is old, and the Trash suffix.
 */
#include "TempHome.h"
#include "TestMain.h"

#include "engine/Clock.h"
#include "engine/Lang.h"
#include "engine/Scanner.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1048576;
const QDateTime s_now(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
const QString s_trashed = u" · dialih ke Trash"_s;
}

class DownloadsScannerTest : public QObject
{
    Q_OBJECT

    QString generic(const QString &type, const QDateTime &when, bool old = false)
    {
        // The date goes through toLocalTime before formatting, so the expected text matches
        // whatever time zone the scanner formats in.
        return type + u" · diubah "_s + QLocale(u"ms_MY"_s).toString(when.toLocalTime(), u"d MMM yyyy"_s)
            + (old ? u" · lama tak disentuh"_s : QString()) + s_trashed;
    }

private slots:
    void init() { Clock::set(s_now); }
    void cleanup()
    {
        Clock::set(std::nullopt);
        Lang::shared().setCodeForRun(u"ms"_s);
    }

    void classifies()
    {
        const QDateTime when = s_now.addDays(-10);
        // Fixtures missing from both tables below must not be listed. small.iso is one byte under
        // setup.dmg's 102400, .secret.dmg is hidden, and ghost (1).zip has no source. Plain files
        // such as notes and scan.png, and the data folder, stay under the 5 MiB floor.
        TempHome h({
            u"Downloads/partial.crdownload=102400"_s,
            u"Downloads/bundle.download/data=204800"_s,   // a partly downloaded bundle is a folder
            u"Downloads/tool.pkg/payload=6291456"_s,      // a folder, whatever its extension
            u"Downloads/setup.dmg=102400"_s,
            u"Downloads/small.iso=102399"_s,
            u"Downloads/data.tar.gz=204800"_s,
            u"Downloads/data/readme"_s,
            u"Downloads/lonely.tar.gz=6291456"_s,
            u"Downloads/report.pdf=6291456"_s,
            u"Downloads/report (1).pdf=6291456"_s,
            u"Downloads/report copy 2.pdf=6291456"_s,
            u"Downloads/report copy.pdf=6291456"_s,
            u"Downloads/report (2).pdf=6291457"_s,          // differs in size: not a copy
            u"Downloads/notes=204800"_s,
            u"Downloads/notes (12)=204800"_s,               // no extension: the source has none either
            u"Downloads/scan.png=204800"_s,
            u"Downloads/scan (\u0661).png=204800"_s,        // an Arabic-Indic digit counts as a number
            u"Downloads/ghost (1).zip=204800"_s,             // no source: an ordinary file, too small
            u"Downloads/.secret.dmg=1048576"_s,
            u"Downloads/README=6291456"_s,
        });
        // Only the review items get a known time ten days back, because only their details carry a
        // date.
        for (const QString &name : {u"tool.pkg"_s, u"lonely.tar.gz"_s, u"report.pdf"_s, u"report (2).pdf"_s, u"README"_s})
            h.touch(u"Downloads/"_s + name, when);

        // Keyed by name, so a lookup below finds an item whatever order the scan returns.
        QHash<QString, CleanItem> byName;
        for (const CleanItem &item : Scanner::downloads())
            byName.insert(item.name, item);

        const QHash<QString, QString> safe{
            {u"partial.crdownload"_s, u"Download tak lengkap"_s},
            {u"bundle.download"_s, u"Download tak lengkap"_s},
            {u"setup.dmg"_s, u"Fail pemasang, tak perlu selepas dipasang"_s},
            {u"data.tar.gz"_s, u"Arkib yang dah diekstrak ke folder data"_s},
            {u"report (1).pdf"_s, u"Pendua kepada report.pdf"_s},
            {u"report copy 2.pdf"_s, u"Pendua kepada report.pdf"_s},
            {u"report copy.pdf"_s, u"Pendua kepada report.pdf"_s},
            {u"notes (12)"_s, u"Pendua kepada notes"_s},
            {u"scan (\u0661).png"_s, u"Pendua kepada scan.png"_s},
        };
        const QHash<QString, QString> review{
            {u"tool.pkg"_s, generic(u"Folder"_s, when)},
            {u"lonely.tar.gz"_s, generic(u"GZ"_s, when)},
            {u"report.pdf"_s, generic(u"PDF"_s, when)},
            {u"report (2).pdf"_s, generic(u"PDF"_s, when)},
            {u"README"_s, generic(u"Fail"_s, when)},
        };
        // Equal counts together with the per-name checks mean the scan listed exactly these names
        // and nothing else.
        QCOMPARE(byName.size(), safe.size() + review.size());
        for (auto it = safe.cbegin(); it != safe.cend(); ++it) {
            QVERIFY2(byName.contains(it.key()), qPrintable(it.key()));
            const CleanItem &item = byName[it.key()];
            // The table holds only the reason; the scan adds the Trash suffix to it.
            QCOMPARE(item.detail, it.value() + s_trashed);
            QCOMPARE(item.safety, Safety::Safe);
            QVERIFY(item.selected);
            QCOMPARE(item.action.kind, CleanAction::Trash);
            QCOMPARE(item.path, h(u"Downloads/"_s + it.key()));
        }
        for (auto it = review.cbegin(); it != review.cend(); ++it) {
            QVERIFY2(byName.contains(it.key()), qPrintable(it.key()));
            const CleanItem &item = byName[it.key()];
            // generic() already ends with the Trash suffix, so it is compared as it is.
            QCOMPARE(item.detail, it.value());
            QCOMPARE(item.safety, Safety::Review);
            QVERIFY(!item.selected);
            QCOMPARE(item.action.kind, CleanAction::Trash);
        }
        // A file's size is exact. A folder's size is measured with du, so it includes the folder's
        // own blocks and is only bounded from below.
        QCOMPARE(byName[u"setup.dmg"_s].size, 102400);
        // Folders are measured with du: their contents plus their own blocks.
        QVERIFY(byName[u"bundle.download"_s].size >= 200 * KiB);
        QVERIFY(byName[u"tool.pkg"_s].size >= 6 * MiB);
    }

    void boundaries_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("ageDays");   // days before now it was last modified
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("old");
        // One byte under 5 MiB is not listed, while exactly 5 MiB is. The floor is inclusive.
        QTest::newRow("just under 5 MiB") << 5 * MiB - 1 << 1 << false << false;
        QTest::newRow("exactly 5 MiB") << 5 * MiB << 1 << true << false;
        QTest::newRow("179 days") << 6 * MiB << 179 << true << false;
        // 180 days is not yet old; only 181 adds the old note.
        QTest::newRow("exactly 180 days") << 6 * MiB << 180 << true << false;
        QTest::newRow("181 days") << 6 * MiB << 181 << true << true;
    }
    void boundaries()
    {
        QFETCH(qint64, bytes);
        QFETCH(int, ageDays);
        QFETCH(bool, listed);
        QFETCH(bool, old);
        TempHome h({u"Downloads/"_s});
        // The file is made bytes long, and the same number must come back as the item's size.
        h.allocate(u"Downloads/clip.mov"_s, bytes);
        const QDateTime when = s_now.addDays(-ageDays);
        h.touch(u"Downloads/clip.mov"_s, when);

        const QList<CleanItem> items = Scanner::downloads();
        QCOMPARE(items.size(), listed ? 1 : 0);
        if (listed) {
            QCOMPARE(items.first().size, bytes);
            // The type MOV comes from the extension, and old decides whether the note appears.
            QCOMPARE(items.first().detail, generic(u"MOV"_s, when, old));
        }
    }

    void missingFolderGivesNothing()
    {
        TempHome h;
        // With no Downloads folder the scan gives an empty list rather than an error.
        QVERIFY(Scanner::downloads().isEmpty());
    }

    void datesFollowTheLanguage()
    {
        TempHome h({u"Downloads/"_s});
        h.allocate(u"Downloads/talk.mkv"_s, 6 * MiB);
        const QDateTime september(QDate(2023, 9, 14), QTime(12, 0), Qt::UTC);
        h.touch(u"Downloads/talk.mkv"_s, september);
        // This scan runs while the language is still Malay.
        const QList<CleanItem> malay = Scanner::downloads();
        Lang::shared().setCodeForRun(u"en"_s);
        const QList<CleanItem> items = Scanner::downloads();
        QCOMPARE(items.size(), 1);
        // After switching to en, the date follows the en_MY locale, but the stored words around it
        // stay Malay.
        const QString english = QLocale(u"en_MY"_s).toString(september.toLocalTime(), u"d MMM yyyy"_s);
        QCOMPARE(items.first().detail, u"MKV · diubah "_s + english + u" · lama tak disentuh"_s + s_trashed);

        // A detail kept from the Malay scan reads exactly as the English scan's does.
        QCOMPARE(malay.size(), 1);
        // This file is older than 180 days, so the Malay detail carries the old note.
        QCOMPARE(malay.first().detail, generic(u"MKV"_s, september, true));
        const QString shown = u"MKV · modified "_s + english + u" · untouched for a long time · moved to Trash"_s;
        // Lang::text turns either stored detail into the same English, month name included. A kept
        // detail therefore does not depend on the language it was scanned in.
        QCOMPARE(Lang::text(malay.first().detail), shown);
        QCOMPARE(Lang::text(items.first().detail), shown);
    }
};

TIDRA_TEST_GUILESS_MAIN(DownloadsScannerTest)
#include "downloadsscannertest.moc"
