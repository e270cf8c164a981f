// The test programs' seal (tests/support/TestSeal): what one test function leaves behind in
// process-wide values is gone before the next one, and nothing points at the real home.
// The functions run in the order written: each "leaves" function is checked by the next.
#include "TempHome.h"
#include "TestMain.h"

#include "engine/AppSupport.h"
#include "engine/Clock.h"
#include "engine/ItemMeta.h"
#include "engine/Lang.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/Removal.h"
#include "engine/Shell.h"
#include "engine/SizeCache.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {
const QDateTime s_fixed(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
}

class SealTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { ++m_inits; }
    void cleanup() { ++m_cleanups; }
    void homeIsSealed();
    void leavesEverythingSet();
    void findsEverythingReset();
    void leavesFilesInTheHome();
    void findsTheHomeEmpty();
    void keptHomeLivesOn();
    void ownInitAndCleanupRun();

private:
    QString m_homeAtStart = QDir::homePath();
    std::unique_ptr<TempHome> m_kept;
    int m_inits = 0, m_cleanups = 0;
};

void SealTest::homeIsSealed()
{
    const QString sealed = TestSeal::home();
    QCOMPARE(Paths::home(), sealed);
    QVERIFY(sealed.startsWith(QDir::cleanPath(qEnvironmentVariable("TMPDIR") + u"/.."_s) + u'/'));
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        QVERIFY2(qEnvironmentVariable(var).startsWith(sealed + u'/'), var);
    QVERIFY(AppSupport::dir().startsWith(sealed + u'/'));
    QVERIFY(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).startsWith(sealed + u'/'));
    // The settings store in use keeps nothing in a file.
    QVERIFY(Prefs::defaults().file().isEmpty());
}

void SealTest::leavesEverythingSet()
{
    SizeCache::put({{u"/nowhere/x"_s, 42}});   // into the sealed home's support folder
    Clock::set(s_fixed);
    AppSupport::setOverride(QDir::tempPath() + u"/elsewhere"_s);
    ItemMeta::setSpotlightSource([](const QString &) { return ItemMeta::SpotlightDates{s_fixed, s_fixed}; });
    Removal::setFailHook([](const QString &) { return std::optional(u"refused"_s); });
    Shell::setOverride(u"/usr/bin/du"_s, QDir::tempPath() + u"/du"_s);
    Lang::shared().setCodeForRun(u"en"_s);
    Prefs::set(Prefs::trashFirst, true);
    qputenv("HOME", QFile::encodeName(QDir::tempPath()));
}

void SealTest::findsEverythingReset()
{
    QVERIFY(Clock::now() != s_fixed);
    QCOMPARE(AppSupport::override(), std::nullopt);
    QCOMPARE(Shell::resolve(u"/usr/bin/du"_s), u"/usr/bin/du"_s);
    QCOMPARE(Lang::shared().code(), u"ms"_s);
    QCOMPARE(Prefs::get(Prefs::trashFirst), false);
    QCOMPARE(SizeCache::any({u"/nowhere/x"_s}), SizeMap());   // the map was read again from the file
    QCOMPARE(Paths::home(), TestSeal::home());

    TempHome home({u"f"_s});
    QVERIFY(ItemMeta::dates(home(u"f"_s)).added != s_fixed);
    QCOMPARE(Removal::deletePermanently(home(u"f"_s)), std::nullopt);   // nothing refuses
}

void SealTest::leavesFilesInTheHome()
{
    QVERIFY(QDir().mkpath(Paths::home() + u"/.config/Tidra"_s));
    QFile left(Paths::home() + u"/.config/Tidra/settings.json"_s);
    QVERIFY(left.open(QIODevice::WriteOnly));
}

void SealTest::findsTheHomeEmpty()
{
    QCOMPARE(QDir(TestSeal::home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    m_kept = std::make_unique<TempHome>(QStringList{u"kept"_s});
    Prefs::set(Prefs::lowDiskGB, 7);
}

void SealTest::keptHomeLivesOn()
{
    // A home kept across test functions keeps its files, its store and its place as HOME.
    QVERIFY(m_kept);
    QCOMPARE(Paths::home(), m_kept->path());
    QVERIFY(QFile::exists((*m_kept)(u"kept"_s)));
    QCOMPARE(&Prefs::defaults(), &m_kept->settings());
    QCOMPARE(Prefs::get(Prefs::lowDiskGB), qint64(7));
    m_kept.reset();
    QCOMPARE(Paths::home(), TestSeal::home());
    QCOMPARE(Prefs::get(Prefs::lowDiskGB), qint64(50));
}

void SealTest::ownInitAndCleanupRun()
{
    QCOMPARE(m_inits, 7);
    QCOMPARE(m_cleanups, 6);
    QCOMPARE(m_homeAtStart, TestSeal::home());   // sealed before the test object existed
}

TIDRA_TEST_GUILESS_MAIN(SealTest)
#include "sealtest.moc"
