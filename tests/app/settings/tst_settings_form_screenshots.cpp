// The settings dialog form as a person sees it: one screenshot per page at
// the dialog's starting size, with the harness's clipping and contrast
// checks on every text.

#include "app/window/guidelinks.h"
#include "guitest.h"
#include "settingsformhelpers.h"
#include "textwidgetchecks.h"

#include <QTabWidget>

class TstSettingsFormScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void pages_data();
    void pages();
};

void TstSettingsFormScreenshots::pages_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    const QStringList names = {"general", "bwf", "inputformats", "cdripper-iso",
                               "outputformats", "metadata", "interface", "misc"};
    for (int i = 0; i < names.size(); ++i)
        QTest::newRow(qPrintable(names.at(i))) << i << QStringLiteral("settings-%1-%2").arg(i).arg(names.at(i));
}

void TstSettingsFormScreenshots::pages()
{
    QFETCH(int, page);
    QFETCH(QString, name);
    SettingsFormTest::TForm form;
    ApplyGuideLinks(&form.dialog);
    form.ui.tabWidget->setCurrentIndex(page);
    form.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.dialog));
    // Combo boxes and lists size themselves on their first show and ask for
    // another layout pass; let it run before the grab.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    QVERIFY(!SaveScreenshot(&form.dialog, name).isEmpty());
    QCOMPARE(form.dialog.size(), QSize(867, 703));
    QStringList failures;
    QVERIFY(CheckTextWidgets(&form.dialog, &failures) > 5);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

TARNWELL_GUI_TEST_MAIN(TstSettingsFormScreenshots)
#include "tst_settings_form_screenshots.moc"
