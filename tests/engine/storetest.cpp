/*
 * Tests the on-disk storage layer: the app's data folder and its move from an older folder, the
 * override that redirects it, JSON loads that fail without touching the file, the scan snapshot
 * round trip, typed preferences and the settings store behind them. Each test function builds a
 * TempHome first and checks that the paths the engine resolves fall under it. Clock::set pins the
 * time wherever a file name or a stored date depends on it. The last tests check that change
 * notices reach the test's own thread and that swapping the default store redirects every kind of
 * key.
 */
#include "TempHome.h"
#include "TestMain.h"

#include "engine/AppSupport.h"
#include "engine/Clock.h"
#include "engine/Prefs.h"
#include "engine/ScanSnapshot.h"
#include "engine/Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

class StoreTest : public QObject
{
    Q_OBJECT
private slots:
    void folder();
    void olderFolderMoved_data();
    void olderFolderMoved();
    void override();
    void loadFailures_data();
    void loadFailures();
    void snapshotRoundTrip();
    void prefsTypes();
    void keysKeptExactly();
    void unreadableSettingsKeptAside_data();
    void unreadableSettingsKeptAside();
    void changesAnnouncedOnTheGuiThread();
    void swappedStoreTakesEveryKey();
};

void StoreTest::folder()
{
    TempHome home;
    // Resolving the folder is expected to create it: the test checks that it exists without making
    // it first.
    const QString dir = AppSupport::dir();
    QVERIFY(dir.startsWith(home.path()));
    QVERIFY(dir.endsWith(u"/Tidra"_s));
    QVERIFY(QDir(dir).exists());
}

void StoreTest::olderFolderMoved_data()
{
    QTest::addColumn<bool>("bothExist");
    QTest::newRow("only older") << false;
    QTest::newRow("both") << true;
}

void StoreTest::olderFolderMoved()
{
    QFETCH(bool, bothExist);
    TempHome home;
    // Only the older folder holds a file, so after the lookup below the file shows whether a move
    // took place.
    home.write(u".local/share/Kelvra/history.json"_s, "[]");
    if (bothExist)
        home.make({u".local/share/Tidra/"_s});
    // Resolving AppSupport::dir() is what triggers the move, so it runs before the check on the
    // older folder.
    QCOMPARE(QFile::exists(AppSupport::dir() + u"/history.json"_s), !bothExist);
    QCOMPARE(QFile::exists(home(u".local/share/Kelvra"_s)), bothExist);
}

void StoreTest::override()
{
    TempHome home;
    // While the override is set, Store saves and loads go to the scratch folder. Clearing it sends
    // the load back to the default folder, where x.json was never written, so that load fails.
    AppSupport::setOverride(home(u"scratch/a"_s));
    Store::save(QJsonDocument(QJsonArray{1}), u"x.json"_s);
    QVERIFY(QFile::exists(home(u"scratch/a/x.json"_s)));
    QVERIFY(Store::load(u"x.json"_s));
    AppSupport::setOverride(std::nullopt);
    QVERIFY(!Store::load(u"x.json"_s));
}

void StoreTest::loadFailures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("write");
    // Three ways to fail: no file, a zero-byte file, and bytes that break off mid-object. Each
    // must give nullopt from both loaders.
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("syntax error") << QByteArray("{\"date\":") << true;
}

void StoreTest::loadFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, write);
    TempHome home;
    if (write) {
        QFile f(Store::path(u"scan-cache.json"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QVERIFY(!Store::load(u"scan-cache.json"_s));
    QVERIFY(!ScanSnapshot::load());
    if (write) {   // a failed load leaves the file as it was
        QFile f(Store::path(u"scan-cache.json"_s));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }
}

void StoreTest::snapshotRoundTrip()
{
    TempHome home;
    ScanSnapshot snap;
    snap.date = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
    CleanItem a;
    a.name = u"a"_s; a.path = u"/a"_s; a.size = 2048; a.action = CleanAction::deleteContents();
    CleanItem b = a;
    b.path = u"/b"_s;
    snap.items.insert(u"xcode"_s, {a, b});
    // An empty category must still come back as a key, and keys come back sorted, "unknown" before
    // "xcode", whatever the insertion order.
    snap.items.insert(u"unknown"_s, {});
    snap.save();

    const std::optional<ScanSnapshot> back = ScanSnapshot::load();
    QVERIFY(back);
    // The saved date had 890 ms; the stored form keeps whole seconds, so they are dropped.
    QCOMPARE(back->date, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
    QCOMPARE(back->items.keys(), (QStringList{u"unknown"_s, u"xcode"_s}));
    QCOMPARE(back->items[u"xcode"_s].size(), 2);
    QCOMPARE(back->items[u"xcode"_s][1].path, u"/b"_s);
    // Ids are not kept in the file: each loaded item gets a new id, so it differs from the saved
    // one.
    QVERIFY(back->items[u"xcode"_s][0].id != a.id);

    // One malformed item anywhere makes the whole file load as nothing.
    QJsonObject doc = snap.toJson().object();
    // These are copies, so every nested level has to be written back up the chain (list into
    // items, items into doc), or doc would still hold the unchanged item.
    QJsonObject items = doc[u"items"_s].toObject();
    QJsonArray list = items[u"xcode"_s].toArray();
    QJsonObject bad = list[1].toObject();
    // Setting the second item's safety to 7 is expected to make that one item malformed.
    bad[u"safety"_s] = 7;
    list[1] = bad;
    items[u"xcode"_s] = list;
    doc[u"items"_s] = items;
    Store::save(QJsonDocument(doc), u"scan-cache.json"_s);
    QVERIFY(!ScanSnapshot::load());
}

void StoreTest::prefsTypes()
{
    TempHome home;
    // With nothing stored, the getters return the defaults 50 and true.
    QCOMPARE(Prefs::get(Prefs::lowDiskGB), 50);
    QCOMPARE(Prefs::get(Prefs::checkUpdates), true);
    // A string "80" under an int key is not converted: the getter falls back to 50. An integer
    // under a date key likewise reads as no date.
    home.settings().setRaw(u"tidra.lowDiskGB"_s, u"80"_s);
    QCOMPARE(Prefs::get(Prefs::lowDiskGB), 50);
    home.settings().setRaw(u"tidra.lastAutoScan"_s, 12);
    QVERIFY(!Prefs::get(Prefs::lastAutoScan));
    Prefs::set(Prefs::lowDiskGB, 80);
    Prefs::set(Prefs::lowDiskAlert, true);
    const QDateTime when(QDate(2026, 5, 6), QTime(7, 8, 9, 500), Qt::UTC);
    Prefs::set(Prefs::lastAutoScan, when);

    // Values survive a restart with their types.
    SettingsStore reread(home.settings().file());
    QCOMPARE(reread.intValue(u"tidra.lowDiskGB"_s), 80);
    QCOMPARE(reread.boolValue(u"tidra.lowDiskAlert"_s), true);
    // An int key read as a bool gives false rather than converting 80.
    QVERIFY(!reread.boolValue(u"tidra.lowDiskGB"_s));
    // The 500 ms are dropped because stored dates keep whole seconds.
    QCOMPARE(*reread.dateValue(u"tidra.lastAutoScan"_s), when.addMSecs(-500));
}

void StoreTest::keysKeptExactly()
{
    TempHome home;
    // The key holds slashes, dots and a space; reading back must list it unchanged, neither split
    // at the dots nor escaped.
    const QString key = u"tidra.checklist./Users/a/Projects/My App"_s;
    SettingsStore &standard = SettingsStore::standard();
    // The standard store lives under the scratch home, so these writes stay out of the user's real
    // file.
    QVERIFY(standard.file().startsWith(home.path()));
    standard.setBoolList(key, {true, false, true, false, false});
    standard.setString(u"mirelo.lang"_s, u"en"_s);
    SettingsStore reread(standard.file());
    // Keys come back sorted: "mirelo.lang" was written second but is listed first.
    QCOMPARE(reread.keys(), (QStringList{u"mirelo.lang"_s, key}));
    QCOMPARE(reread.boolListValue(key)->size(), 5);
    QCOMPARE(reread.stringValue(u"mirelo.lang"_s), u"en"_s);
}

void StoreTest::unreadableSettingsKeptAside_data()
{
    // The never-touch list written before the file was cut short, as the file holds it.
    const QByteArray whole = "{\n    \"tidra.exclusions\": [\n        \"/home/ana/keep\",\n        \"/home/ana/thesis\"\n"
                             "    ],\n    \"tidra.lowDiskGB\": 80\n}\n";
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("holdsList");
    // "truncated" stops just before the second key, so the list is whole but the object is never
    // closed. "cut inside the list" stops before the second entry, so no complete list survives.
    QTest::newRow("truncated") << whole.left(whole.indexOf("\"tidra.lowDiskGB\"")) << true;
    QTest::newRow("cut inside the list") << whole.left(whole.indexOf("thesis")) << false;
    QTest::newRow("garbage") << QByteArray("\x00\x01not json at all") << false;
    QTest::newRow("an array") << QByteArray("[\"tidra.exclusions\"]") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

// A settings file that does not read as an object starts the store empty; the first write (the
// daily update check's, with no user action) must not replace it, but set it aside whole.
void StoreTest::unreadableSettingsKeptAside()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, holdsList);
    TempHome home;
    home.write(u".config/Tidra/settings.json"_s, content);
    const QString file = home(u".config/Tidra/settings.json"_s);
    // The set-aside name carries the clock time pinned on the next line, so Clock::set has to come
    // before the first write for this name to match.
    const QString aside = home(u".config/Tidra/settings.unreadable-20260301-090000.json"_s);
    Clock::set(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));

    SettingsStore &store = SettingsStore::standard();
    QCOMPARE(store.file(), file);
    // Content that is not an object leaves the store empty, and until something is written,
    // unreadableFile names the original file.
    QVERIFY(store.keys().isEmpty());
    QFile current(file);
    QVERIFY(current.open(QIODevice::ReadOnly));
    QCOMPARE(current.readAll(), content);   // reading alone changes nothing
    current.close();
    QCOMPARE(store.unreadableFile(), file);

    // The first write moves the old bytes aside unchanged and then writes a fresh file. From then
    // on, unreadableFile names the set-aside copy.
    store.setDate(u"tidra.lastUpdateCheck"_s, Clock::now());
    QCOMPARE(store.unreadableFile(), aside);   // where the start's notice points
    QFile kept(aside);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QByteArray keptBytes = kept.readAll();
    QCOMPARE(keptBytes, content);
    if (holdsList) {
        // What the running program lost is still there to read back: the list is whole.
        const QByteArray upToList = keptBytes.left(keptBytes.lastIndexOf(']') + 1) + "}";
        const QJsonArray list = QJsonDocument::fromJson(upToList).object().value(u"tidra.exclusions"_s).toArray();
        QCOMPARE(list.toVariantList(), (QVariantList{u"/home/ana/keep"_s, u"/home/ana/thesis"_s}));
    }

    // Later writes go to a readable file, and nothing more is set aside.
    store.setInt(u"tidra.lowDiskGB"_s, 70);
    SettingsStore reread(file);
    QCOMPARE(reread.intValue(u"tidra.lowDiskGB"_s), 70);
    QVERIFY(reread.dateValue(u"tidra.lastUpdateCheck"_s));
    // There is exactly one set-aside file after two writes, because the second write found a
    // readable file. The filter includes hidden files so that none is missed.
    QCOMPARE(QDir(QFileInfo(file).path()).entryList({u"settings.unreadable-*"_s}, QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(aside).fileName()});
    QCOMPARE(reread.unreadableFile(), std::nullopt);
}

void StoreTest::changesAnnouncedOnTheGuiThread()
{
    TempHome home;
    QSignalSpy spy(&Prefs::changes(), &SettingsChanges::changed);
    QThread *heardOn = nullptr;
    QObject listener;
    connect(&Prefs::changes(), &SettingsChanges::changed, &listener, [&] { heardOn = QThread::currentThread(); });
    std::unique_ptr<QThread> writer(QThread::create([] { Prefs::set(Prefs::lowDiskGB, 70); }));
    writer->start();
    QVERIFY(writer->wait(10000));
    // spy.wait runs this thread's event loop, which is what lets a notice sent from the finished
    // writer thread be delivered here.
    QVERIFY(spy.wait(10000));
    QCOMPARE(spy.first().first().toString(), u"tidra.lowDiskGB"_s);
    QCOMPARE(heardOn, QThread::currentThread());
    QCOMPARE(Prefs::get(Prefs::lowDiskGB), 70);   // stored before it was announced

    // A keyed preference announces its full key: the prefix, a dot, then the member path.
    Prefs::set(Prefs::checklist, u"/x/My App"_s, {true, false, false, false, false});
    QCOMPARE(spy.last().first().toString(), u"tidra.checklist./x/My App"_s);
    Prefs::remove(Prefs::checklist, u"/x/My App"_s);
    // Three notices in all: the int set, the checklist set and the checklist removal, so removing
    // also announces.
    QCOMPARE(spy.size(), 3);
}

void StoreTest::swappedStoreTakesEveryKey()
{
    // A self-check swaps the store: the language and the checklists must follow it, so that the
    // user's own settings file is never written during the check.
    TempHome home;
    SettingsStore scratch;
    QSignalSpy spy(&Prefs::changes(), &SettingsChanges::changed);
    // Swapping the default store sends one notice whose key is empty rather than naming a key.
    Prefs::setDefaults(&scratch);
    QCOMPARE(spy.size(), 1);
    QVERIFY(spy.first().first().toString().isEmpty());
    Prefs::set(Prefs::language, u"en"_s);
    Prefs::set(Prefs::checklist, u"/a"_s, {true});
    Prefs::set(Prefs::exclusions, {u"/b"_s});
    QCOMPARE(Prefs::members(Prefs::checklist).value(u"/a"_s), QList<bool>{true});
    Prefs::setDefaults(&home.settings());
    // All three writes landed in scratch, including the keyed checklist and the list. The home
    // settings and the standard file stay untouched.
    QCOMPARE(scratch.keys().size(), 3);
    QVERIFY(home.settings().keys().isEmpty());
    QVERIFY(!QFile::exists(SettingsStore::standard().file()));
    // Back on the home store, language reads its default "ms", because the "en" write went only to
    // scratch.
    QCOMPARE(Prefs::get(Prefs::language), u"ms"_s);
}

TIDRA_TEST_GUILESS_MAIN(StoreTest)
#include "storetest.moc"
