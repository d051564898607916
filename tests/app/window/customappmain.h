#pragma once

#include "app/window/qcustomapplication.h"
#include "guitest.h"

// TARNWELL_GUI_TEST_MAIN with the program's own application object, for
// tests of what reaches the window through it (desktop and command-line
// file-open events).
#define TARNWELL_CUSTOM_APP_TEST_MAIN(TestObject) TARNWELL_GUI_TEST_MAIN_ON(QCustomApplication, TestObject)
