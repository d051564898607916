#pragma once

// The GUI test harness. Every GUI test executable ends with
//     TARNWELL_GUI_TEST_MAIN(TMyTest)
// instead of QTEST_MAIN. That gives the process
// - its own HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and a 0700
//   XDG_RUNTIME_DIR in a temporary folder removed at exit, and a
//   DBUS_SESSION_BUS_ADDRESS naming a socket that does not exist, so no
//   setting, cache or bus of the user is touched and no bus is started;
// - the offscreen platform unless the caller chose one (the screenshot job
//   runs under Xvfb with xcb);
// - a warning guard: every Qt warning or critical message fails the test
//   function it comes from (or, outside any test function, the whole run),
//   unless the test expects it with QTest::ignoreMessage or it is one of the
//   platform notices of IsAllowedQtMessage. Connection, connectSlotsByName,
//   "Cannot queue arguments", style-sheet and thread warnings never pass.
// Modal windows: tmodalanswerer.h. Text checks and screenshots:
// textwidgetchecks.h.

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Sets up the private environment of a GUI test process; lives from before
// the application object until after it, and installs the guard for
// messages outside test functions.
class TGuiTestEnvironment
{
public:
    TGuiTestEnvironment();
    ~TGuiTestEnvironment();
    TGuiTestEnvironment(const TGuiTestEnvironment&) = delete;
    TGuiTestEnvironment& operator=(const TGuiTestEnvironment&) = delete;

    // The private folder that holds HOME and the XDG folders.
    QString Root() const;

private:
    std::unique_ptr<QTemporaryDir> mRoot;
};

// Whether a warning or critical message may pass the guard: true only for
// the short list of platform-plugin notices, never for the kinds that point
// at a fault in our code.
bool IsAllowedQtMessage(const QString& category, const QString& message);

// A control's text as shown: "&&" is one "&", a single "&" marks the
// mnemonic and is not drawn.
QString WithoutMnemonic(const QString& text);

// Runs the test object like QTest::qExec with the warning guard in place.
int RunGuiTest(QObject* test, int argc, char** argv);

// The exit code of the process: `result`, or a failure when a message
// passed outside any test function (before the tests, or while the test
// object was destroyed).
int FinishGuiTest(int result);

// The test main on a given application class: QApplication, or the
// program's own for tests of what reaches the window through it.
#define TARNWELL_GUI_TEST_MAIN_ON(ApplicationClass, TestObject)                                    \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        TGuiTestEnvironment environment;                                                           \
        ApplicationClass app(argc, argv);                                                          \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        int result = 0;                                                                            \
        {                                                                                          \
            TestObject test;                                                                       \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            result = RunGuiTest(&test, argc, argv);                                                \
        }                                                                                          \
        return FinishGuiTest(result);                                                              \
    }

#define TARNWELL_GUI_TEST_MAIN(TestObject) TARNWELL_GUI_TEST_MAIN_ON(QApplication, TestObject)
