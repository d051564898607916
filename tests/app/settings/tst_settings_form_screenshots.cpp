// The settings dialog form as a person sees it: one screenshot per page at
// the dialog's starting size, with the harness's clipping and contrast
// checks on every text; then the dialog as a person meets it, opened from
// the running window's settings button with a representative record.

#include "app/settings/tsettingsdialog.h"
#include "app/window/guidelinks.h"
#include "app/window/mainwindow.h"
#include "guitest.h"
#include "settingsformhelpers.h"
#include "tests/app/window/windowtestlog.h"
#include "textwidgetchecks.h"
#include "tmodalanswerer.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

class TstSettingsFormScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(!OpenWindowTestLog().isEmpty()); }
    void pages_data();
    void pages();
    void fromWindow_data() { pages_data(); }
    void fromWindow();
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

// The dialog opened from the running window's settings button on each page.
void TstSettingsFormScreenshots::fromWindow()
{
    QFETCH(int, page);
    QFETCH(QString, name);
    name.replace(QStringLiteral("settings-"), QStringLiteral("settings-dialog-"));
    std::unique_ptr<MainWindow> window = NewTestWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(!window->mFirstShowPending);
    // A record as a user who changed a few things has it, with one external
    // encoder and one external decoder on the codec pages.
    TSettings& s = window->mSettings;
    s.Dither = true;
    s.FilterBandType = 2;
    s.FlacCompressing = 8;
    s.ISOFirstTrackRemoveSilence = true;
    s.ISOFirstTrackRemoveSilenceLen_ms = 2.0f;
    s.MtDataArtworkMaxWidth = 1200;
    s.CacheDir = QStringLiteral("/home/user/.cache/Tarnwell");
    TAdditionalExtensions encoder;
    encoder.GroupName = QStringLiteral("Opus");
    encoder.NameExtensionDisplayed = QStringLiteral("Opus (opusenc)");
    encoder.NameExtension = QStringLiteral("opus");
    encoder.ExeName = QStringLiteral("/usr/bin/opusenc");
    encoder.Params = QStringLiteral("--bitrate 192 %inputfile% %outputfile%");
    encoder.AllowedSampleRates_Hz = {44100, 48000, 96000};
    encoder.AllowedBitDepth = {QStringLiteral("16 bit"), QStringLiteral("24 bit")};
    window->mAddExtensionsOut.append(encoder);
    TAdditionalExtensions decoder;
    decoder.GroupName = QStringLiteral("APE");
    decoder.NameExtensionDisplayed = QStringLiteral("Monkey's Audio");
    decoder.NameExtension = QStringLiteral("ape");
    decoder.ExeName = QStringLiteral("/usr/bin/ffmpeg");
    decoder.Params = QStringLiteral("-i %inputfile% %outputfile%");
    window->mAddExtensionsIn.append(decoder);
    QStringList failures;
    QString saved;
    int shown = 0;
    TModalAnswerer answerer;
    answerer.AnswerDialog(QStringLiteral("TSettingsDialog"), [&](QDialog* d) {
        auto* dialog = static_cast<TSettingsDialog*>(d);
        dialog->SetActiveTab(page);
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        saved = SaveScreenshot(dialog, name);
        // A codec's command line is as long as its options: its field
        // scrolls, as any field of free text.
        for (const char* name : {"InExtConverterParamsEd", "OutExtConverterParamsEd"})
            if (QWidget* field = dialog->findChild<QWidget*>(QLatin1String(name)))
                field->setProperty(kElidesByDesignProperty, true);
        TTextCheckOptions options;
        options.fields = true;
        shown = CheckTextWidgets(dialog, &failures, options);
        dialog->ui->buttonBox->button(QDialogButtonBox::Cancel)->click();
    });
    window->on_SettingsBt_clicked();
    QVERIFY(answerer.Done());
    QVERIFY(!saved.isEmpty());
    QVERIFY(shown > 5);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

TARNWELL_GUI_TEST_MAIN(TstSettingsFormScreenshots)
#include "tst_settings_form_screenshots.moc"
