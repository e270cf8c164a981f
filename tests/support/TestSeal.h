#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>

class QMetaObject;
class QObject;
class SettingsStore;

/// The sealed surroundings of one test program, made first thing in `main` by TIDRA_TEST_MAIN
/// (TestMain.h), before the application object and the test object exist.
///
/// For the whole program HOME, the XDG folders, XDG_RUNTIME_DIR and TMPDIR point into one
/// temporary folder that goes when the program ends, and the settings store is a store in memory:
/// no test can read or write the user's real home, settings, Trash or caches, whatever it forgets.
///
/// Before each test function (ahead of the test's own `init()`) and after it (behind its
/// `cleanup()`), `reset()` puts every process-wide value back: the clock, the size cache and its
/// age, the language ("ms", for the run only), the support-folder override, the date source, the
/// removal hook, the tool overrides and default time limit, the path guard's scratch folder and what it noted as found by a scan, the
/// settings store, and those of the higher libraries the program links (see `addReset`). The sealed home is emptied at the same points.
///
/// TempHome is the scratch home on top of it: while one is alive, HOME and XDG_* point into it and
/// its settings store is the one in use, and a program that keeps one for its whole run (made in
/// `initTestCase()`) keeps its files and store across test functions. Anything else a test sets
/// up in `initTestCase()` (fake tools, a fixed clock, files written straight into the sealed
/// home...) is undone before the first test function: set it in `init()` or in the test itself.
/// Environment variables other than the home's, and QLocale::setDefault, are left as a test sets them.
class TestSeal final
{
public:
    TestSeal();
    ~TestSeal();
    TestSeal(const TestSeal &) = delete;
    TestSeal &operator=(const TestSeal &) = delete;

    /// The sealed home (HOME while no TempHome is alive).
    static QString home();
    /// Puts every process-wide value back to how a fresh program finds it.
    static void reset();
    /// Adds the reset of a higher library's process-wide values. The files under
    /// tests/support/<library>/ call it while the program starts.
    static void addReset(std::function<void()> reset);

    /// TempHome's part: `store` is the settings store in use while the home is alive.
    static void openHome(SettingsStore *store);
    static void closeHome(SettingsStore *store);

    /// Calls the method `signature` that `meta` (or one of its bases) declares on `object`,
    /// when there is one: the test's own `init()` and `cleanup()`, whatever their access.
    static void invoke(QObject *object, const QMetaObject &meta, const char *signature);

private:
    QTemporaryDir m_root;
};
