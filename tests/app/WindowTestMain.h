#pragma once

#include <QTest>

#include "Application.h"

// Runs a Qt Test class under the program's own application object, so that the
// error box and the hint timing behave as in the program.
#define VELKOR_WINDOW_TEST_MAIN(TestObject)                                                                  \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        TApplication application(argc, argv);                                                                \
        application.setAttribute(Qt::AA_Use96Dpi, true);                                                     \
        TestObject test;                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
