#include "TestSeal.h"

#include "engine/AppSupport.h"
#include "engine/Clock.h"
#include "engine/DiskUsage.h"
#include "engine/ItemMeta.h"
#include "engine/Lang.h"
#include "engine/PathGuard.h"
#include "engine/Prefs.h"
#include "engine/Removal.h"
#include "engine/SettingsStore.h"
#include "engine/Git.h"
#include "engine/Shell.h"
#include "engine/SizeCache.h"

#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QMutex>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Sealed {
    QString root;                           // empty until a TestSeal exists
    SettingsStore program;                  // in memory: nothing of it reaches a file
    QList<SettingsStore *> homes;           // the stores of the TempHomes alive, innermost last
    std::vector<std::function<void()>> resets;
};

// Made on first use, so the higher libraries' files can register their resets while the
// program's statics are built, whatever the order.
Sealed &sealed()
{
    static Sealed s;
    return s;
}

QMutex &lock()
{
    static QMutex m;
    return m;
}

QString sealedHome() { return sealed().root + u"/home"_s; }

// HOME and the folders derived from it, as the program sees them while no TempHome is alive.
void pointEnvironment()
{
    const QString root = sealed().root, home = sealedHome();
    const QList<QPair<const char *, QString>> vars{
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + u"/.config"_s},
        {"XDG_DATA_HOME", home + u"/.local/share"_s},
        {"XDG_CACHE_HOME", home + u"/.cache"_s},
        {"XDG_STATE_HOME", home + u"/.local/state"_s},
        {"XDG_RUNTIME_DIR", root + u"/runtime"_s},
        {"TMPDIR", root + u"/tmp"_s},
    };
    for (const auto &[name, value] : vars)
        qputenv(name, QFile::encodeName(value));
}

// An empty sealed home, so nothing a test left there is seen by the next one.
void emptyHome()
{
    QDir home(sealedHome());
    home.removeRecursively();
    QDir().mkpath(home.path());
}

void useStore()
{
    Sealed &s = sealed();
    Prefs::setDefaults(s.homes.isEmpty() ? &s.program : s.homes.last());
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "TestSeal: %s\n", what);
    std::abort();
}

}

TestSeal::TestSeal()
    : m_root(QDir::tempPath() + u"/tidra-test-XXXXXX"_s)
{
    if (!m_root.isValid())
        fail("no temporary folder for the sealed home");
    Sealed &s = sealed();
    if (!s.root.isEmpty())
        fail("only one seal per program");
    s.root = m_root.path();
    for (const char *folder : {"home", "tmp", "runtime"})
        QDir().mkpath(s.root + u'/' + QLatin1StringView(folder));
    QFile::setPermissions(s.root + u"/runtime"_s, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    pointEnvironment();
    // The desktop's session bus is never reached (a reveal would open the real file manager):
    // the bus is a socket that does not exist, unless a test starts its own (PrivateBus).
    qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName(u"unix:path="_s + s.root + u"/runtime/no-bus"_s));
    // Qt's own standard folders (the Trash among them) go under ~/.qttest of the sealed home.
    QStandardPaths::setTestModeEnabled(true);
    useStore();
}

TestSeal::~TestSeal()
{
    Prefs::setDefaults(nullptr);
    sealed().root.clear();
}

QString TestSeal::home()
{
    return sealedHome();
}

void TestSeal::reset()
{
    Sealed &s = sealed();
    Clock::set(std::nullopt);
    SizeCache::reset();
    AppSupport::setOverride(std::nullopt);
    ItemMeta::setSpotlightSource({});
    Removal::setFailHook({});
    DiskUsage::setTestHooks({});
    Shell::clearOverrides();
    Shell::setDefaultTimeout(0);
    Shell::resumeProbes();
    Git::setTimeLimit(0);
    PathGuard::setScratchFolder(std::nullopt);
    PathGuard::forgetFound();
    {
        QMutexLocker locker(&lock());
        for (const QString &key : s.program.keys())
            s.program.remove(key);
        useStore();
        if (s.homes.isEmpty() && !s.root.isEmpty())
            pointEnvironment();   // put back whatever a test changed and did not restore
    }
    if (!s.root.isEmpty())
        emptyHome();
    Lang::shared().setCodeForRun(u"ms"_s);
    for (const std::function<void()> &r : s.resets)
        r();
}

void TestSeal::addReset(std::function<void()> reset)
{
    QMutexLocker locker(&lock());
    sealed().resets.push_back(std::move(reset));
}

void TestSeal::openHome(SettingsStore *store)
{
    QMutexLocker locker(&lock());
    sealed().homes.append(store);
    useStore();
}

void TestSeal::closeHome(SettingsStore *store)
{
    QMutexLocker locker(&lock());
    sealed().homes.removeOne(store);
    useStore();
}

void TestSeal::invoke(QObject *object, const QMetaObject &meta, const char *signature)
{
    const int index = meta.indexOfMethod(signature);
    if (index >= 0)
        meta.method(index).invoke(object, Qt::DirectConnection);
}
