#pragma once
// The entry of a QtTest class. The test programs of one folder are linked into
// one runner (fewer link steps); CTest starts the runner with the test's name
// as its first argument, and the rest goes to QtTest as usual:
//   tests_core tst_counters -v2
// QM_TEST_MAIN and QM_TEST_GUILESS_MAIN set up the application exactly as
// QTEST_MAIN and QTEST_GUILESS_MAIN do; QM_TEST_NAME is defined by qm_test
// before each test file of a batch.

#include <QtTest/qtest.h>

namespace qm::test {

using TestMain = int (*)(int argc, char** argv);

// Makes a test class runnable by name; returns true so it can set a constant.
bool registerTestMain(const char* name, TestMain main);

// The arguments that start this test program again (a test that runs itself
// as a helper process): the running test's name, then the given ones.
QStringList ownProgramArguments(const QStringList& arguments);

}  // namespace qm::test

#define QM_TEST_JOIN_(a, b) a##b
#define QM_TEST_JOIN(a, b) QM_TEST_JOIN_(a, b)

// The entry's name is unique in its file's batch (the test files of a folder
// are compiled together, see qm_test).
#define QM_TEST_ENTRY(TestObject, ...)                                                        \
    [[maybe_unused]] static const bool QM_TEST_JOIN(qmTestRegistered, __COUNTER__) =          \
        qm::test::registerTestMain(QM_TEST_NAME, [](int argc, char** argv) -> int {           \
            QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                \
            __VA_ARGS__                                                                       \
            TestObject tc;                                                                    \
            QTEST_SET_MAIN_SOURCE_PATH                                                        \
            return QTest::qExec(&tc, argc, argv);                                             \
        });

#define QM_TEST_MAIN(TestObject) QM_TEST_ENTRY(TestObject, QTEST_MAIN_SETUP())
#define QM_TEST_GUILESS_MAIN(TestObject) QM_TEST_ENTRY(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
