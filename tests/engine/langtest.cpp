/*
 * Checks Lang, the layer that turns Malay interface text into English. translate maps Malay to
 * English through the langPairs table, covering captured values, singular and plural counts,
 * pieces joined by " · " and Malay short dates, and it returns unknown text unchanged. init gives
 * each test a new TempHome and reloads the language, and cleanup sets the run language back to ms
 * and clears any set Clock, so no test sees another's state. Other tests cover storing the code in
 * Prefs, choosing it at start from arguments, reading it from other threads during switches, and
 * the locale behind shortDate and dayTitle.
 */
#include "TempHome.h"
#include "TestMain.h"

#include "engine/Clock.h"
#include "engine/DateText.h"
#include "engine/Lang.h"
#include "engine/LangTable.h"
#include "engine/Prefs.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

class LangTest : public QObject
{
    Q_OBJECT

private slots:
    // The home comes first and reload runs after it, so each test starts from a freshly read
    // language rather than the last test's.
    void init()
    {
        m_home = std::make_unique<TempHome>();
        Lang::shared().reload();
    }
    // setCodeForRun restores ms without storing it, Clock::set(std::nullopt) drops the time that
    // dates() sets, and the home goes last.
    void cleanup()
    {
        Lang::shared().setCodeForRun(u"ms"_s);
        Clock::set(std::nullopt);
        m_home.reset();
    }

    // Each row is a Malay input and the exact English translate must return; rows where both
    // columns match are texts that must come back unchanged.
    void translates_data()
    {
        QTest::addColumn<QString>("malay");
        QTest::addColumn<QString>("english");
        const auto row = [](const char *name, const QString &ms, const QString &en) { QTest::newRow(name) << ms << en; };

        row("exact", u"Semua kategori"_s, u"All categories"_s);
        row("duplicate key", u"Dikosongkan terus"_s, u"Emptied"_s);
        row("key equal to its English", u"Cleaner"_s, u"Cleaner"_s);
        // Keys that end in a space or in " · " match with that ending, and the English keeps it.
        row("prefix alone", u"Ditambah "_s, u"Added "_s);
        row("prefix with separator", u"Hari ini · "_s, u"Today · "_s);
        row("bare dash line", u"Digunakan -"_s, u"Used -"_s);
        // Text with no key comes back as given, the empty string included. Matching is
        // case-sensitive, so a lower-case first letter misses "Semua kategori".
        row("unknown passes", u"Tiada dalam jadual"_s, u"Tiada dalam jadual"_s);
        row("empty", QString(), QString());
        row("case matters", u"semua kategori"_s, u"semua kategori"_s);
        // A captured value moves to wherever the English pattern puts it: "12 GB" sits after
        // Tinggal in Malay but leads the English.
        row("capture kept", u"Tinggal 12 GB. Buka Tidra untuk clean."_s, u"12 GB left. Open Tidra to clean up."_s);
        row("capture translated", u"Simulator: Padam peranti tak tersedia"_s, u"Simulator: Delete unavailable devices"_s);
        row("visible count", u"12 daripada 40"_s, u"12 of 40"_s);
        row("one item singular", u"1 item"_s, u"1 item"_s);
        row("items plural", u"3 item"_s, u"3 items"_s);
        row("count of categories stays specific", u"3 daripada 8 kategori siap."_s, u"3 of 8 categories done."_s);
        row("two captures", u"3 tindakan · 12 item"_s, u"3 actions · 12 items"_s);
        row("captures reordered", u"app dalam ~/x. Branch kekal dalam repo."_s, u"app in ~/x. The branch stays in the repo."_s);
        row("three captures", u"Scanning 2 daripada 8 kategori · 14 saat"_s, u"Scanning 2 of 8 categories · 14 s"_s);
        // The whole text must fit one pattern, so this becomes one English sentence rather than a
        // mix of translated and untranslated parts.
        row("anchored at both ends", u"5 GB dibebaskan sepanjang masa"_s, u"5 GB freed all time"_s);
        // A capture may hold spaces, slashes and plain words, as the mount path ending in "my
        // data" does.
        row("a mount named in a refusal", u"box: sistem fail lain dipasang di /home/u/box/my data, tiada apa disentuh"_s,
            u"box: another file system is mounted at /home/u/box/my data; nothing was touched"_s);
        row("refused at removal, one commit", u"wt: 1 commit pada HEAD terlepas tiada pada mana-mana branch atau remote, tiada apa disentuh"_s,
            u"wt: 1 commit of its detached HEAD is on no branch or remote; nothing was touched"_s);
        row("locked, with git's reason", u"wt: dikunci oleh git (on disk), tiada apa disentuh"_s,
            u"wt: locked by git (on disk); nothing was touched"_s);
        // Some keys are already English words; "Erase iPhone 15" must come back as is and not be
        // caught by the "Erase N simulator" rows below.
        row("first match equal stops", u"Erase iPhone 15"_s, u"Erase iPhone 15"_s);
        // A more specific key wins over a shorter one that comes first in the table.
        row("erase all pill", u"Erase 3 simulator"_s, u"Erase 3 simulators"_s);
        // With a count of 1 the English stays singular, so "1 simulator" gets no s.
        row("erase all pill, one", u"Erase 1 simulator"_s, u"Erase 1 simulator"_s);
        row("erase all pill with size", u"Erase 3 simulator (2 GB)"_s, u"Erase 3 simulators (2 GB)"_s);
        row("erase all pill with size, one", u"Erase 1 simulator (2 GB)"_s, u"Erase 1 simulator (2 GB)"_s);
        row("erase all alert title", u"Erase 3 simulator?"_s, u"Erase 3 simulators?"_s);
        row("erase all result", u"Erase 3 simulator siap, 2 GB dibebaskan."_s, u"Erase 3 simulators done, 2 GB freed."_s);
        row("erase all history note", u"Simulator: Erase 3 simulator"_s, u"Simulator: Erase 3 simulators"_s);
        row("erase one device", u"Erase iPhone 15?"_s, u"Erase iPhone 15?"_s);
        // Text joined with " · " is translated piece by piece; a piece with no key, like zzz, is
        // kept while its neighbours are translated.
        row("pieces", u"Cache Gradle · Pakej Rust"_s, u"Gradle cache · Rust packages"_s);
        row("piece without key", u"Cache Gradle · zzz"_s, u"Gradle cache · zzz"_s);
        // A capture may run across a newline; here the captured value is "1\n2".
        row("multi-line capture", u"Tinggal 1\n2. Buka Tidra untuk clean."_s, u"1\n2 left. Open Tidra to clean up."_s);
        // The text captured after "Scan terakhir" holds another translatable pattern, and that
        // capture is translated in turn.
        row("nested pattern in capture", u"Scan terakhir 2 days ago · 5 GB dibebaskan sepanjang masa"_s,
            u"Last scan 2 days ago · 5 GB freed all time"_s);
        row("worktree detail", u"app · wip · 3 fail belum commit · 2 commit belum push"_s,
            u"app · wip · 3 uncommitted files · 2 unpushed commits"_s);
        // A literal {2} in the input is ordinary text and is not filled as a placeholder.
        row("value holding a placeholder", u"{2} tindakan · 5 item"_s, u"{2} actions · 5 items"_s);
        // The captured day title is already English and stays as given; only the words around it
        // change.
        row("history title", u"Tiada clean-up pada Today · Monday, 3 June 2024"_s,
            u"No clean-up on Today · Monday, 3 June 2024"_s);
        row("sheet header", u"3 GB daripada Semua kategori. Semak senarai dulu."_s,
            u"3 GB from All categories. Review the list first."_s);
        // Quoted phrases inside a long sentence are translated as part of the one key.
        row("long quoted text",
            u"Klik kanan mana-mana item dalam cleaner dan pilih \"Jangan sentuh\" untuk tambah di sini. Item ini tak akan muncul atau dipadam."_s,
            u"Right-click any item in the cleaner and choose \"Do not touch\" to add it here. These items will not appear or be deleted."_s);

        // Longer forms that a shorter pattern used to shadow, leaving half the text in Malay.
        row("update row", u"Versi 1.5 tersedia"_s, u"Version 1.5 is available"_s);
        row("update note", u"Versi 1.5 tersedia."_s, u"Version 1.5 is available."_s);
        row("own version", u"Versi 1.4.1"_s, u"Version 1.4.1"_s);
        row("delete unavailable", u"Padam 2 tak tersedia"_s, u"Delete 2 unavailable"_s);
        row("delete unavailable alert", u"Padam 2 peranti tak tersedia?"_s, u"Delete 2 unavailable devices?"_s);
        row("delete device", u"Padam iPhone 15"_s, u"Delete iPhone 15"_s);
        row("delete runtime", u"Padam runtime iOS 17.2?"_s, u"Delete runtime iOS 17.2?"_s);
        row("sim done freed", u"Erase iPhone 15 siap, 2 GB dibebaskan."_s, u"Erase iPhone 15 done, 2 GB freed."_s);
        row("sim done", u"Padam peranti tak tersedia siap."_s, u"Delete unavailable devices done."_s);
        row("categories done", u"3 daripada 8 kategori siap."_s, u"3 of 8 categories done."_s);
        // Detail lines join a kind, a date phrase and an action with " · "; the date after diubah
        // is carried into "modified".
        row("detail folder", u"Folder · diubah 3 Jan 2024 · dialih ke Trash"_s, u"Folder · modified 3 Jan 2024 · moved to Trash"_s);
        row("detail old file", u"PDF · diubah 3 Jan 2024 · lama tak disentuh · dialih ke Trash"_s,
            u"PDF · modified 3 Jan 2024 · untouched for a long time · moved to Trash"_s);
        // "tarikh tak diketahui" fills the date slot when no date is known and comes out as "date
        // unknown".
        row("detail no date", u"Fail · diubah tarikh tak diketahui · dialih ke Trash"_s,
            u"File · modified date unknown · moved to Trash"_s);
        row("detail leftover", u"Download tak lengkap · dialih ke Trash"_s, u"Incomplete download · moved to Trash"_s);
        row("detail tool data", u"Data alat .rustup · dialih ke Trash"_s, u".rustup tool data · moved to Trash"_s);
        row("detail duplicate", u"Pendua kepada a.pdf · dialih ke Trash"_s, u"Duplicate of a.pdf · moved to Trash"_s);
        row("detail big file", u"~/Movies/a · dialih ke Trash"_s, u"~/Movies/a · moved to Trash"_s);
        row("detail backups", u"3 fail lama, 7 terbaru dikekalkan · dialih ke Trash"_s, u"3 old files, newest 7 kept · moved to Trash"_s);
        row("moved total", u"3 GB dialih ke Trash"_s, u"3 GB moved to Trash"_s);
        row("session name", u"Sesi Claude: shop › fix"_s, u"Claude session: shop › fix"_s);
        row("backup name", u"Backups: sandaran lama"_s, u"Backups: old backups"_s);
        row("still running", u"Masih berjalan: Sampah sistem"_s, u"Still running: System junk"_s);
        row("ci line", u"Larian CI terakhir: Fix build"_s, u"Last CI run: Fix build"_s);
        row("all-time note", u"dibebaskan dalam semua"_s, u"freed all time"_s);
        row("range note", u"dibebaskan dalam 30 hari"_s, u"freed in 30 days"_s);
    }
    void translates()
    {
        QFETCH(QString, malay);
        QFETCH(QString, english);
        // The second call must give the same text once the first has filled the cache, so a wrong
        // cache entry would show up there.
        QCOMPARE(Lang::translate(malay), english);
        QCOMPARE(Lang::translate(malay), english);   // again, from the cache
    }

    // A count of one reads in the singular, also inside the longer texts the pages compose.
    void oneReadsSingular_data()
    {
        QTest::addColumn<QString>("malay");
        QTest::addColumn<QString>("english");
        const auto row = [](const char *name, const QString &ms, const QString &en) { QTest::newRow(name) << ms << en; };

        row("items not deleted", u"Trash: 1 item tak dapat dipadam"_s, u"Trash: 1 item could not be deleted"_s);
        row("item left in the Trash", u"Trash: 1 item tak dapat dipastikan sama dengan yang disenaraikan, dibiarkan dalam Trash"_s,
            u"Trash: 1 item could not be confirmed as the one listed; it was left in the Trash"_s);
        row("files not moved", u"Backups: sandaran lama: 1 fail tak dapat dialih"_s, u"Backups: old backups: 1 file could not be moved"_s);
        // Each count picks its own form, so one action with four items gives "action" but "items".
        row("one action, one item", u"1 tindakan · 1 item"_s, u"1 action · 1 item"_s);
        row("one action, items", u"1 tindakan · 4 item"_s, u"1 action · 4 items"_s);
        row("actions, one item", u"2 tindakan · 1 item"_s, u"2 actions · 1 item"_s);
        row("worktree removed", u"1 worktree dibuang. Branch kekal."_s, u"1 worktree removed. Branch kept."_s);
        row("worktree count", u"1 worktree"_s, u"1 worktree"_s);
        row("remove worktree", u"Buang 1 worktree?"_s, u"Remove 1 worktree?"_s);
        row("uncommitted alone", u"1 fail belum commit"_s, u"1 uncommitted file"_s);
        row("uncommitted in a detail", u"app · wip · 1 fail belum commit"_s, u"app · wip · 1 uncommitted file"_s);
        row("unpushed alone", u"1 commit belum push"_s, u"1 unpushed commit"_s);
        row("unpushed in a detail", u"app · detached · 1 commit belum push"_s, u"app · detached · 1 unpushed commit"_s);
        row("apps tracked", u"1 app dijejak"_s, u"1 app tracked"_s);
        row("containers", u"1 container aktif, 1 kesemuanya."_s, u"1 container active, 1 in total."_s);
        row("docker running", u"Docker berjalan, 1 container aktif"_s, u"Docker is running, 1 container active"_s);
        row("ios simulators", u"1 simulator iOS hidup"_s, u"1 iOS simulator running"_s);
        row("emulator and avd", u"1 emulator Android hidup, 1 AVD"_s, u"1 Android emulator running, 1 AVD"_s);
        row("emulator, avds", u"1 emulator Android hidup, 3 AVD"_s, u"1 Android emulator running, 3 AVDs"_s);
        // Zero reads as plural: "0 Android emulators".
        row("emulators, avd", u"0 emulator Android hidup, 1 AVD"_s, u"0 Android emulators running, 1 AVD"_s);
        row("attention and removable", u"1 worktree perlu perhatian, 1 boleh dibuang"_s,
            u"1 worktree needs attention, 1 can be removed"_s);
        row("simulators running", u"1 simulator hidup"_s, u"1 simulator running"_s);
        row("old backups", u"1 fail lama, 7 terbaru dikekalkan · dialih ke Trash"_s, u"1 old file, newest 7 kept · moved to Trash"_s);
        row("clean sheet", u"Clean 1 item?"_s, u"Clean 1 item?"_s);
        row("clean-ups", u"1 clean-up, 3 GB dibebaskan sepanjang masa."_s, u"1 clean-up, 3 GB freed all time."_s);
        row("device and runtime", u"1 peranti, 1 runtime"_s, u"1 device, 1 runtime"_s);
        row("device, runtimes", u"1 peranti, 2 runtime"_s, u"1 device, 2 runtimes"_s);
        row("devices, runtime", u"4 peranti, 1 runtime"_s, u"4 devices, 1 runtime"_s);
        row("runtime users", u"Build 21A342 · 1 peranti menggunakannya"_s, u"Build 21A342 · used by 1 device"_s);
        // In the runtime alert, a count of one also brings in the singular verb: "The 1 device
        // that uses it".
        row("runtime alert", u"6 GB dibebaskan. 1 peranti yang menggunakannya tak boleh dihidupkan sehingga runtime di-download semula dari Xcode."_s,
            u"6 GB freed. The 1 device that uses it cannot be started until the runtime is downloaded again from Xcode."_s);
        row("devices chip", u"1 peranti"_s, u"1 device"_s);
        row("delete unavailable", u"Padam 1 peranti tak tersedia?"_s, u"Delete 1 unavailable device?"_s);
        row("erase done", u"Erase 1 simulator siap, 5 MB dibebaskan."_s, u"Erase 1 simulator done, 5 MB freed."_s);
        row("more not erased", u"dan 1 lagi tak dapat di-erase."_s, u"and 1 more could not be erased."_s);
        row("erase all alert", u"Semua app, login dan data dalam simulator yang dimatikan dipadam. Peranti kekal. 1 yang hidup tak disentuh."_s,
            u"All apps, logins and data in the shut down simulators are deleted. The devices stay. 1 running is left alone."_s);
        row("attention badge", u"1 perhatian"_s, u"1 needs attention"_s);
        row("sims badge", u"1 sim hidup"_s, u"1 sim running"_s);

        // Counts that only start with a one stay plural.
        row("eleven uncommitted", u"app · wip · 11 fail belum commit"_s, u"app · wip · 11 uncommitted files"_s);
        row("eleven not deleted", u"Trash: 11 item tak dapat dipadam"_s, u"Trash: 11 items could not be deleted"_s);
        row("ten actions", u"10 tindakan · 21 item"_s, u"10 actions · 21 items"_s);
        row("eleven devices", u"11 peranti"_s, u"11 devices"_s);
        row("eleven not erased", u"dan 11 lagi tak dapat di-erase."_s, u"and 11 more could not be erased."_s);
        row("twelve attention", u"12 worktree perlu perhatian, 1 boleh dibuang"_s, u"12 worktrees need attention, 1 can be removed"_s);
    }
    void oneReadsSingular()
    {
        QFETCH(QString, malay);
        QFETCH(QString, english);
        // This test has no second call; translates already covers the cached path.
        QCOMPARE(Lang::translate(malay), english);
    }

    // Details keep the language of the scan that made them; an English window still shows
    // their dates in English ("d MMM yyyy" as en_MY writes it, "Sept" included).
    void malayDatesReadInEnglish_data()
    {
        QTest::addColumn<QString>("malay");
        QTest::addColumn<QString>("english");
        // Expected texts come from QLocale, so each month's Malay and English short names follow
        // the Qt locale data in use. The day is month + 14, which gives 15 for month 1 and 26 for
        // month 12, a valid day in every month.
        const QLocale ms(u"ms_MY"_s), en(u"en_MY"_s);
        for (int month = 1; month <= 12; ++month) {
            const QDate day(2024, month, month + 14);
            const QString m = ms.toString(day, u"d MMM yyyy"_s), e = en.toString(day, u"d MMM yyyy"_s);
            QTest::addRow("month %d", month) << u"Folder · diubah "_s + m + u" · dialih ke Trash"_s
                                             << u"Folder · modified "_s + e + u" · moved to Trash"_s;
        }
        QTest::newRow("old file") << u"PDF · diubah 31 Dis 2023 · lama tak disentuh · dialih ke Trash"_s
                                  << u"PDF · modified 31 Dec 2023 · untouched for a long time · moved to Trash"_s;
        QTest::newRow("file of the home folder") << u"Fail · diubah 3 Ogo 2024 · dialih ke Trash"_s
                                                 << u"File · modified 3 Aug 2024 · moved to Trash"_s;
        // A bare date with nothing around it is converted too.
        QTest::newRow("bare date") << u"15 Mac 2024"_s << u"15 Mar 2024"_s;
        // Not a Malay short date: left alone.
        QTest::newRow("english date") << u"3 Sept 2024"_s << u"3 Sept 2024"_s;
        // A Malay-looking date stays as is when the day does not exist, the month is not
        // capitalised as the locale writes it, or the year is missing.
        QTest::newRow("no such day") << u"31 Feb 2024"_s << u"31 Feb 2024"_s;
        QTest::newRow("lower-case month") << u"15 mac 2024"_s << u"15 mac 2024"_s;
        QTest::newRow("no year") << u"15 Mac"_s << u"15 Mac"_s;
    }
    void malayDatesReadInEnglish()
    {
        QFETCH(QString, malay);
        QFETCH(QString, english);
        QCOMPARE(Lang::translate(malay), english);
    }

    // Walks every pair from langPairs and uses the Malay text as the failure message, so a bad row
    // can be found.
    void everyRowHasAnEnglishText()
    {
        for (const LangPair &pair : langPairs()) {
            const QString ms = QString::fromUtf16(pair.malay), en = QString::fromUtf16(pair.english);
            QVERIFY2(!en.isEmpty(), qPrintable(ms));
            // Each placeholder of the English text is one the key fills.
            for (int n = 1; n <= 3; ++n) {
                // Checks {1} to {3}: an English placeholder with no matching one in the key would
                // have nothing to fill it.
                const QString ph = u"{%1}"_s.arg(n);
                QVERIFY2(!en.contains(ph) || ms.contains(ph), qPrintable(ms));
            }
        }
    }

    // Lang::text returns the Malay input while the code is ms and its English once setCodeForRun
    // switches to en; translate, in the tests above, gives English under ms.
    void textFollowsTheLanguage()
    {
        QCOMPARE(Lang::shared().code(), u"ms"_s);
        QCOMPARE(Lang::text(u"Batal"_s), u"Batal"_s);
        Lang::shared().setCodeForRun(u"en"_s);
        QVERIFY(Lang::shared().isEnglish());
        QCOMPARE(Lang::text(u"Batal"_s), u"Cancel"_s);
    }

    void settingCodeStoresAndClearsTheCache()
    {
        // The spy counts codeChanged emissions, and isCached shows whether translate's cache holds
        // a given key.
        QSignalSpy changed(&Lang::shared(), &Lang::codeChanged);
        Lang::translate(u"Tiada dalam jadual"_s);
        QVERIFY(Lang::isCached(u"Tiada dalam jadual"_s));

        Lang::shared().setCode(u"ms"_s);   // the same value still stores and empties the cache
        QCOMPARE(Prefs::defaults().stringValue(u"mirelo.lang"_s), std::optional<QString>(u"ms"_s));
        QVERIFY(!Lang::isCached(u"Tiada dalam jadual"_s));
        // Storing the same code empties the cache but emits no codeChanged, because the code did
        // not change.
        QCOMPARE(changed.count(), 0);

        Lang::shared().setCode(u"en"_s);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(Prefs::defaults().stringValue(u"mirelo.lang"_s), std::optional<QString>(u"en"_s));

        Lang::shared().setCode(u"de"_s);   // not a language of ours: nothing happens
        QCOMPARE(Lang::shared().code(), u"en"_s);
        QCOMPARE(Prefs::defaults().stringValue(u"mirelo.lang"_s), std::optional<QString>(u"en"_s));
    }

    // stored is written to Prefs before reload, args go through codeFromArguments, and expected is
    // the code that results. An unknown stored value or argument leaves the code that was already
    // in place, ms by default.
    void startLanguage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("stored");   // empty: nothing stored
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << QStringList{u"tidra"_s} << QString() << u"ms"_s;
        QTest::newRow("stored en") << QStringList{u"tidra"_s} << u"en"_s << u"en"_s;
        QTest::newRow("stored fr") << QStringList{u"tidra"_s} << u"fr"_s << u"ms"_s;
        QTest::newRow("--lang en") << QStringList{u"tidra"_s, u"--lang"_s, u"en"_s} << u"ms"_s << u"en"_s;
        QTest::newRow("--lang de") << QStringList{u"tidra"_s, u"--lang"_s, u"de"_s} << u"en"_s << u"en"_s;
        QTest::newRow("trailing --lang") << QStringList{u"tidra"_s, u"--lang"_s} << u"en"_s << u"en"_s;
        // Only the first --lang counts: its value xx is not a known code, so the later --lang en
        // is never applied and the default ms stays.
        QTest::newRow("first --lang only") << QStringList{u"--lang"_s, u"xx"_s, u"--lang"_s, u"en"_s} << QString() << u"ms"_s;
    }
    void startLanguage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // An empty stored column writes nothing, so reload finds no stored language.
        if (!stored.isEmpty())
            Prefs::defaults().setString(u"mirelo.lang"_s, stored);
        Lang::shared().reload();
        // A code from the arguments is applied for this run only; an unknown one leaves the
        // reloaded code in place.
        if (const std::optional<QString> code = Lang::codeFromArguments(args))
            Lang::shared().setCodeForRun(*code);
        QCOMPARE(Lang::shared().code(), expected);
        // A language for one run is never stored.
        const std::optional<QString> after = Prefs::defaults().stringValue(u"mirelo.lang"_s);
        // Compares what is stored after the run with what the row wrote, so "--lang en" over a
        // stored ms must leave ms stored.
        QCOMPARE(after.value_or(QString()), stored);
    }

    void readFromOtherThreads()
    {
        // Readers on other threads see one of the two languages while the GUI thread switches.
        std::atomic<bool> stop{false}, bad{false};
        // Four readers loop until stop, checking that code() is always one of the two languages
        // and that translate's answer never changes while the main thread flips the code 200
        // times.
        std::vector<std::thread> readers;
        for (int i = 0; i < 4; ++i) {
            readers.emplace_back([&] {
                while (!stop) {
                    const QString c = Lang::shared().code();
                    if (c != u"ms"_s && c != u"en"_s)
                        bad = true;
                    if (Lang::translate(u"Cache Gradle · Pakej Rust"_s) != u"Gradle cache · Rust packages"_s)
                        bad = true;
                }
            });
        }
        for (int i = 0; i < 200; ++i)
            Lang::shared().setCodeForRun(i % 2 ? u"en"_s : u"ms"_s);
        // stop is set before the joins so the readers leave their loops; bad is atomic because any
        // reader may set it.
        stop = true;
        for (std::thread &t : readers)
            t.join();
        QVERIFY(!bad);
    }

    void dates_data()
    {
        // Runs once per language; the interface locale must be en_MY for en and ms_MY for ms.
        QTest::addColumn<QString>("code");
        QTest::newRow("ms") << u"ms"_s;
        QTest::newRow("en") << u"en"_s;
    }
    void dates()
    {
        QFETCH(QString, code);
        Lang::shared().setCodeForRun(code);
        const QLocale locale(code == u"en"_s ? u"en_MY"_s : u"ms_MY"_s);
        QCOMPARE(interfaceLocale().name(), locale.name());

        const QDateTime august(QDate(2024, 8, 3), QTime(12, 0));
        // shortDate uses the "d MMM yyyy" format in the interface locale, so the month name comes
        // out Malay under ms and English under en.
        QCOMPARE(shortDate(august), locale.toString(august, u"d MMM yyyy"_s));
        QCOMPARE(shortDate(august), code == u"en"_s ? u"3 Aug 2024"_s : u"3 Ogo 2024"_s);

        const QDateTime now(QDate(2024, 6, 5), QTime(15, 0));
        // A set Clock makes today and yesterday depend on this instant rather than on the real
        // time; cleanup clears it.
        Clock::set(now.toUTC());
        const QString today = code == u"en"_s ? u"Today · "_s : u"Hari ini · "_s;
        const QString yesterday = code == u"en"_s ? u"Yesterday · "_s : u"Semalam · "_s;
        const QString title = locale.toString(now, u"dddd, d MMMM yyyy"_s);
        // An hour before now is today, 23:59 on the previous day is yesterday, and two days back
        // gets only the plain title with no prefix.
        QCOMPARE(dayTitle(now.addSecs(-3600)), today + title);
        QCOMPARE(dayTitle(QDateTime(QDate(2024, 6, 4), QTime(23, 59))),
                 yesterday + locale.toString(QDate(2024, 6, 4), u"dddd, d MMMM yyyy"_s));
        QCOMPARE(dayTitle(QDateTime(QDate(2024, 6, 3), QTime(10, 0))), locale.toString(QDate(2024, 6, 3), u"dddd, d MMMM yyyy"_s));
        QCOMPARE(dayTitle(now), code == u"en"_s ? u"Today · Wednesday, 5 June 2024"_s : u"Hari ini · Rabu, 5 Jun 2024"_s);
    }

private:
    // Owned per test: made in init and dropped in cleanup after the language is reset.
    std::unique_ptr<TempHome> m_home;
};

TIDRA_TEST_GUILESS_MAIN(LangTest)
#include "langtest.moc"
