#pragma once

#include <QApplication>
#include <QTest>

// main() of a test program: a widgets application on the offscreen platform.
#define CHENGHE_TEST_MAIN(TestClass)                       \
    int main(int argc, char **argv)                        \
    {                                                      \
        qputenv("QT_QPA_PLATFORM", "offscreen");           \
        QApplication app(argc, argv);                      \
        TestClass test;                                    \
        return QTest::qExec(&test, argc, argv);            \
    }

#include "testdb.h"

#include <cstdio>

// main() of a test program that uses the shared database: runs on the backend
// ctest names, and fails loudly when that backend's server is missing.
#define CHENGHE_DB_TEST_MAIN(TestClass)                                          \
    int main(int argc, char **argv)                                              \
    {                                                                            \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                 \
        QApplication app(argc, argv);                                            \
        if (const QString why = TestDb::unavailableReason(); !why.isEmpty()) {   \
            std::fprintf(stderr, "FAIL: %s\n", qPrintable(why));                 \
            return 1;                                                            \
        }                                                                        \
        TestClass test;                                                          \
        return QTest::qExec(&test, argc, argv);                                  \
    }
