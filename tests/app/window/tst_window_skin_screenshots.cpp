// The skinned main window as a person sees it, under Xvfb: every status
// switch shown (peak normalisation, so the level labels too), the brand
// image drawn, and the harness's clipping and contrast checks on every text
// and field (the level at its widest value) over the dark ground.

#include "app/window/mainwindow.h"
#include "app/window/tlabelclicked.h"
#include "guitest.h"
#include "textwidgetchecks.h"
#include "ui_mainwindow.h"
#include "windowtestlog.h"

#include <QComboBox>
#include <QStatusBar>
#include <QTabWidget>

class TstWindowSkinScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void skinnedWindow_data();
    void skinnedWindow();
};

void TstWindowSkinScreenshots::initTestCase()
{
    QVERIFY(!OpenWindowTestLog().isEmpty());
}

void TstWindowSkinScreenshots::cleanup()
{
    qApp->setStyleSheet(QString());
}

void TstWindowSkinScreenshots::skinnedWindow_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("name");
    QTest::newRow("source files, control") << 0 << 0 << QStringLiteral("skin-sourcefiles-control");
    QTest::newRow("log, metatag editor") << 1 << 1 << QStringLiteral("skin-log-metatageditor");
    QTest::newRow("levels, control") << 3 << 0 << QStringLiteral("skin-levels-control");
}

void TstWindowSkinScreenshots::skinnedWindow()
{
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QString, name);

    MainWindow window;
    window.MergeOutputCmbAssignItems();
    window.AssingLevelControlLists();
    window.ui->LevAdjMethodCmb->setCurrentIndex(window.ui->LevAdjMethodCmb->findData(2));
    window.ui->VolumeSlider5->setValue(-10);
    window.mSettings.DownMix = true;
    window.mSettings.DownMixMode = 1;
    window.SetDownmixMode();
    window.ShowSettingsInStatus();
    window.resize(1280, 832);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The first show chooses its own pages: these come after it.
    QTRY_VERIFY(!window.mFirstShowPending);
    window.ui->FileAndInfoTab->setCurrentIndex(left);
    window.ui->RightTab->setCurrentIndex(right);
    // The level at its widest value, "-40.0", which must show whole.
    window.ui->VolumeEd5->setValue(window.ui->VolumeEd5->minimum());
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    // The skin is applied to the shown window, as the first show does.
    window.SetSkin();
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }

    const QList<TLabelClicked*> labels = window.statusBar()->findChildren<TLabelClicked*>();
    QCOMPARE(labels.size(), 11);
    for (TLabelClicked* label : labels)
        QVERIFY2(label->isVisible() && !label->text().isEmpty(), qPrintable(label->objectName()));

    // The brand image is drawn: its label shows the wordmark's light ink.
    QVERIFY(!window.ui->BrandLabel->pixmap().isNull());
    if (window.ui->BrandLabel->isVisible()) {
        const QImage brand = window.ui->BrandLabel->grab().toImage();
        int light = 0;
        for (int y = 0; y < brand.height(); ++y)
            for (int x = 0; x < brand.width(); ++x)
                if (qGray(brand.pixel(x, y)) > 200)
                    ++light;
        QVERIFY2(light > 200, qPrintable(QString::number(light)));
    }

    QVERIFY(!SaveScreenshot(&window, name).isEmpty());
    QStringList failures;
    TTextCheckOptions options;
    options.fields = true;
    QVERIFY(CheckTextWidgets(&window, &failures, options) > 10);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

TARNWELL_GUI_TEST_MAIN(TstWindowSkinScreenshots)
#include "tst_window_skin_screenshots.moc"
