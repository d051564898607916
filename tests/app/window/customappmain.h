#pragma once

#include "app/window/qcustomapplication.h"
#include "guitest.h"

// TARNWELL_GUI_TEST_MAIN with the program's own application object, for
// tests of what reaches the window through it (desktop and command-line
// file-open events).
#define TARNWELL_CUSTOM_APP_TEST_MAIN(TestObject)                                                  \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        TGuiTestEnvironment environment;                                                           \
        QCustomApplication app(argc, argv);                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        int result = 0;                                                                            \
        {                                                                                          \
            TestObject test;                                                                       \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            result = RunGuiTest(&test, argc, argv);                                                \
        }                                                                                          \
        return FinishGuiTest(result);                                                              \
    }
