#pragma once

#include <QApplication>
#include <QTest>

// The offscreen platform with one screen of a common desktop's size, so that
// windows sized for one open as they are.
#define CHENGHE_TEST_PLATFORM "offscreen:configfile=" CHENGHE_SOURCE_DIR "/tests/support/screen.json"

// main() of a test program: a widgets application on the offscreen platform.
#define CHENGHE_TEST_MAIN(TestClass)                       \
    int main(int argc, char **argv)                        \
    {                                                      \
        qputenv("QT_QPA_PLATFORM", CHENGHE_TEST_PLATFORM);  \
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
        qputenv("QT_QPA_PLATFORM", CHENGHE_TEST_PLATFORM);                        \
        QApplication app(argc, argv);                                            \
        if (const QString why = TestDb::unavailableReason(); !why.isEmpty()) {   \
            std::fprintf(stderr, "FAIL: %s\n", qPrintable(why));                 \
            return 1;                                                            \
        }                                                                        \
        TestClass test;                                                          \
        return QTest::qExec(&test, argc, argv);                                  \
    }
