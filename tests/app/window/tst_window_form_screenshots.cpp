// The main window form as a person sees it: one screenshot per pair of
// pages, with the harness's clipping and contrast checks on every text.

#include "app/window/guidelinks.h"
#include "formtesthelpers.h"
#include "guitest.h"
#include "platform/nativeshortcuts.h"
#include "textwidgetchecks.h"

#include <QTabWidget>

class TstWindowFormScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void pages_data();
    void pages();
};

void TstWindowFormScreenshots::pages_data()
{
    // Every page of each side is current in one shot.
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("name");
    QTest::newRow("source files, control") << 0 << 0 << QStringLiteral("form-sourcefiles-control");
    QTest::newRow("log, metatag editor") << 1 << 1 << QStringLiteral("form-log-metatageditor");
    QTest::newRow("parameters, album art") << 2 << 2 << QStringLiteral("form-parameters-albumart");
    QTest::newRow("levels, statistics") << 3 << 3 << QStringLiteral("form-levels-statistics");
    QTest::newRow("your info, control") << 4 << 0 << QStringLiteral("form-yourinfo-control");
}

void TstWindowFormScreenshots::pages()
{
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QString, name);
    QMainWindow window;
    Ui_MainWindow ui;
    ui.setupUi(&window);
    ApplyNativeShortcuts(&window);
    ApplyGuideLinks(&window);
    ui.FileAndInfoTab->setCurrentIndex(left);
    ui.RightTab->setCurrentIndex(right);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Combo boxes size themselves on their first show and ask for another
    // layout pass; let it run before the grab.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    QCOMPARE(window.size(), QSize(985, 832));
    // On a busy X server the first window's last pass may come later still.
    if (ui.RightTab->currentWidget() == ui.ControlTab)
        QTRY_COMPARE(ui.OutFormatCmb->width(), ui.OutBitCmb->width());
    QVERIFY(!SaveScreenshot(&window, name).isEmpty());
    QStringList failures;
    QVERIFY(CheckTextWidgets(&window, &failures) > 10);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

TARNWELL_GUI_TEST_MAIN(TstWindowFormScreenshots)
#include "tst_window_form_screenshots.moc"
