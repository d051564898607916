#pragma once

// Measured checks of a shown window, for the screenshot job and for any
// GUI test: every visible text widget is checked for
// - clipping: single-line text wider than the room its widget gives it
//   (labels, push buttons, check boxes, radio buttons, tool buttons,
//   combo boxes, tab titles, group-box titles), unless the widget elides
//   by design (tab bars and headers with an elide mode, or a widget with
//   the property kElidesByDesignProperty set to true); with `fields` set
//   also the longest text a field can show: a spin box's widest value of
//   its range (prefix, suffix and decimals included), a line edit's text,
//   a combo box's longest item;
// - contrast: the colour of the text (palette role the style paints it
//   with, or the colours a rich text names) against the background pixels
//   around the text in a grab of the window; below the minimum (3:1)
//   fails. Disabled widgets are exempt, as is text nobody can read anyway.
//
//     window.show();
//     QVERIFY(QTest::qWaitForWindowExposed(&window));
//     SaveScreenshot(&window, "mainwindow-levels");
//     QStringList failures;
//     CheckTextWidgets(&window, &failures);
//     QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));

#include <QColor>
#include <QString>
#include <QStringList>

class QWidget;

inline constexpr char kElidesByDesignProperty[] = "tarnwellElidesByDesign";

struct TTextCheckOptions
{
    double minContrast = 3.0;
    bool fields = false;
};

// Appends one line per failure to `failures`; returns the number of texts
// checked (so a test can see that the check looked at something).
int CheckTextWidgets(QWidget* top, QStringList* failures, const TTextCheckOptions& options = {});

// WCAG 2 relative luminance (0 black .. 1 white) and contrast ratio (1..21).
double RelativeLuminance(const QColor& colour);
double ContrastRatio(const QColor& a, const QColor& b);

// Where screenshots go: $TARNWELL_SCREENSHOT_DIR (set by ctest to a folder
// of the build), else "screenshots" in the working folder.
QString ScreenshotDir();

// Grabs `top` into <ScreenshotDir()>/<name>.png; returns the file's path,
// or an empty string when it could not be written.
QString SaveScreenshot(QWidget* top, const QString& name);
