// The update and tools dialogs as a person sees them, under Xvfb, with the
// harness's clipping and contrast checks on every text.

#include "app/tools/tnewverdialog.h"
#include "guitest.h"
#include "textwidgetchecks.h"

#include <QTest>

class TstAppToolsScreens : public QObject
{
    Q_OBJECT

private slots:
    void newVersion()
    {
        TNewVerDialog dialog;
        dialog.SetCurrentVersion(QStringLiteral("13.4.0"));
        dialog.SetLastVersion(QStringLiteral("13.5.0"));
        dialog.SetInfo(QStringLiteral("<b>What is new</b><br />- Faster DSD to PCM conversion<br />- Fixes in the "
                                      "CD ripper<br />\n<br />\nIf you use version 12 or older, read this first."));
        dialog.SetYourLastVersion(QStringLiteral("13.5.0"));
        dialog.DisplayInfo();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!SaveScreenshot(&dialog, QStringLiteral("newversion")).isEmpty());
        QStringList failures;
        QVERIFY(CheckTextWidgets(&dialog, &failures) >= 2);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppToolsScreens)
#include "tst_app_tools_screens.moc"
