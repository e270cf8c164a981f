#pragma once

#include "TestSeal.h"

#include <QMetaObject>
#include <QTest>

/// The `main` of every test program, in place of QTEST_MAIN / QTEST_GUILESS_MAIN:
///
///     TIDRA_TEST_MAIN(SidebarTest)            // a QApplication, as QTEST_MAIN makes
///     TIDRA_TEST_GUILESS_MAIN(CleanerTest)    // a QCoreApplication
///     #include "sidebartest.moc"
///
/// The program is sealed (TestSeal) before anything of it runs, and every test function starts
/// and ends with the process-wide values reset. The reset runs in `init()` and `cleanup()` of a
/// subclass the macro declares (moc sees it through the macro), which then call the test's own
/// `init()` and `cleanup()`: a test class keeps writing those as usual. QtTest names the class
/// "Sealed::SidebarTest" in its output.
#define TIDRA_TEST_MAIN_WITH_(TestObject, before, ...)                                           \
    namespace Sealed {                                                                           \
    class TestObject final : public ::TestObject                                                 \
    {                                                                                            \
        Q_OBJECT                                                                                 \
    public:                                                                                      \
        Q_SLOT void init()                                                                       \
        {                                                                                        \
            TestSeal::reset();                                                                   \
            TestSeal::invoke(this, ::TestObject::staticMetaObject, "init()");                    \
        }                                                                                        \
        Q_SLOT void cleanup()                                                                    \
        {                                                                                        \
            TestSeal::invoke(this, ::TestObject::staticMetaObject, "cleanup()");                 \
            TestSeal::reset();                                                                   \
        }                                                                                        \
    };                                                                                           \
    }                                                                                            \
    int main(int argc, char *argv[])                                                             \
    {                                                                                            \
        before                                                                                   \
        TestSeal seal;                                                                           \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<::TestObject>();                     \
        __VA_ARGS__                                                                              \
        TestSeal::reset();                                                                       \
        Sealed::TestObject tc;                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                               \
        return QTest::qExec(&tc, argc, argv);                                                    \
    }

#define TIDRA_TEST_MAIN(TestObject) TIDRA_TEST_MAIN_WITH_(TestObject, , QTEST_MAIN_SETUP())
#define TIDRA_TEST_GUILESS_MAIN(TestObject) TIDRA_TEST_MAIN_WITH_(TestObject, , QTEST_QAPP_SETUP(QCoreApplication))

/// TIDRA_TEST_MAIN for a program whose tests also start it as a child process of their own: run
/// with TIDRA_TEST_CHILD in its environment, `main` returns `child(argc, argv)` instead, unsealed,
/// in the scratch home its parent test gave it (the child checks that HOME is the one named).
#define TIDRA_TEST_MAIN_WITH_CHILD(TestObject, child)                                            \
    TIDRA_TEST_MAIN_WITH_(TestObject, if (qEnvironmentVariableIsSet("TIDRA_TEST_CHILD")) return child(argc, argv);, \
                          QTEST_MAIN_SETUP())
/// The same for a program without a GUI (a QCoreApplication).
#define TIDRA_TEST_GUILESS_MAIN_WITH_CHILD(TestObject, child)                                    \
    TIDRA_TEST_MAIN_WITH_(TestObject, if (qEnvironmentVariableIsSet("TIDRA_TEST_CHILD")) return child(argc, argv);, \
                          QTEST_QAPP_SETUP(QCoreApplication))
