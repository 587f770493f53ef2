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
