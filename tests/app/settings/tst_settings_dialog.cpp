// The settings dialog opened from the running window: every bound value
// through OK into the store (read back by Python's INI reader) and into the
// next window; values the lists cannot show; Cancel; the cores choice; the
// window's settings commands around the dialog (restart, update check,
// language, reset), the log copy and the pickers answered in Qt's own file
// dialog.

#include "accessiblechecks.h"
#include "settingsdialogrun.h"
#include "storetesthelpers.h"
#include "app/window/guidehost.h"
#include "ui_mainwindow.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextDocument>

using namespace StoreTest;
using namespace SettingsDialogRun;

namespace {

struct TRoundValue
{
    const char* Key;
    QVariant Set;
    QVariant Expected;  // in the record after OK
    QString Stored;     // in the store's file
};

QString Stringify(const QVariant& v)
{
    // The store keeps booleans and the signed byte as numbers.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.typeId() == QMetaType::SChar)
        return QString::number(int(v.value<qint8>()));
    return v.toString();
}

TRoundValue Same(const char* key, const QVariant& value)
{
    return {key, value, value, Stringify(value)};
}

using TPick = TModalAnswerer::TPick;
constexpr int kCancelled = -1;

// Clicks a picker's "..." button on its page, as a person does; the file
// dialog it opens runs until an answerer closes it.
void ClickPicker(TSettingsDialog& d, const QString& button)
{
    auto* picker = d.findChild<QAbstractButton*>(button);
    QVERIFY2(picker, qPrintable(button));
    for (int i = 0; i < d.ui->tabWidget->count(); ++i)
        if (d.ui->tabWidget->widget(i)->isAncestorOf(picker))
            d.ui->tabWidget->setCurrentIndex(i);
    QVERIFY(picker->isVisible() && picker->isEnabled());
    QTest::mouseClick(picker, Qt::LeftButton);
}

} // namespace

class TstSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openedFrom_data();
    void openedFrom();
    void roundTrip();
    void outOfList_data();
    void outOfList();
    void cancelKeepsRecord_data();
    void cancelKeepsRecord();
    void okKeepsOutputChoices_data();
    void okKeepsOutputChoices();
    void guideLabelsWithoutHost();
    void accessible();
    void coresChoice_data();
    void coresChoice();
    void restartAfterDialog_data();
    void restartAfterDialog();
    void resetSettings_data();
    void resetSettings();
    void saveLog_data();
    void saveLog();
    void folderPickers_data();
    void folderPickers();
    void filePickers_data();
    void filePickers();
    void silenceLength_data();
    void silenceLength();
    void ramLabel_data();
    void ramLabel();
    void activeTab_data();
    void activeTab();
    void language_data();
    void language();
    void cddbServerField();

private:
    std::unique_ptr<MainWindow> mWindow;
    QTemporaryDir mFolders;
};

void TstSettingsDialog::initTestCase()
{
    QVERIFY(!OpenWindowTestLog().isEmpty());
    QVERIFY(mFolders.isValid());
}

void TstSettingsDialog::init()
{
    ShowTestWindow(mWindow);
}

void TstSettingsDialog::cleanup()
{
    mWindow.reset();
}

// The three ways in: the settings button, the "Preferences..." entry and
// the "Options..." entry. Each opens the dialog on its first page; after it
// closes, even by Cancel, the window takes its ISO mode from the record.
void TstSettingsDialog::openedFrom_data()
{
    QTest::addColumn<int>("way"); // 0 button, 1 Preferences, 2 Options
    QTest::addColumn<bool>("forceStereo");
    QTest::addColumn<bool>("selectedChannels");
    QTest::addColumn<int>("isoMode");
    QTest::newRow("button, stereo and selected channels") << 0 << true << true << 3;
    QTest::newRow("Preferences entry, selected channels") << 1 << false << true << 4;
    QTest::newRow("Options entry, stereo only") << 2 << true << false << 1;
}

void TstSettingsDialog::openedFrom()
{
    QFETCH(int, way);
    QFETCH(bool, forceStereo);
    QFETCH(bool, selectedChannels);
    QFETCH(int, isoMode);
    MainWindow& w = *mWindow;
    w.mSettings.ISO1bitForceReadStereo = forceStereo;
    w.mSettings.ISO1bitOnlySelectedChNum = selectedChannels;
    QAction* options = nullptr;
    for (QAction* action : w.mMenuOptions->actions())
        if (action->text() == QStringLiteral("Options..."))
            options = action;
    QVERIFY(options);
    int page = -1;
    TModalAnswerer answerer;
    answerer.AnswerDialog(QStringLiteral("TSettingsDialog"), [&](QDialog* d) {
        auto* dialog = static_cast<TSettingsDialog*>(d);
        page = dialog->ui->tabWidget->currentIndex();
        QVERIFY(dialog->isModal());
        Cancel(*dialog);
    });
    if (way == 0)
        QTest::mouseClick(w.ui->SettingsBt, Qt::LeftButton);
    else
        (way == 1 ? w.mActPreferences : options)->trigger();
    QVERIFY(answerer.Done());
    QCOMPARE(page, 0);
    QCOMPARE(w.mISOMode, isoMode);
}

void TstSettingsDialog::roundTrip()
{
    const QString cache = mFolders.filePath(QStringLiteral("cache"));
    const QString codecs = mFolders.filePath(QStringLiteral("codecs"));
    // Every value off its default and inside its widget's range or list.
    const QList<TRoundValue> values = {
        Same("DontDSPForEqualSR", true),
        Same("DCSmooth", false),
        Same("DCSmoothBegFirstTrackOnly", true),
        Same("MinPhaseFilter", true),
        Same("FilterBandType", 2),
        Same("DSDOutputAtt_dB", 3),
        Same("OutputAttenuator_dB", -6),
        Same("DitheringInvolving", 37),
        Same("FlacCompressing", 8),
        Same("DefaultAvgNormLv", -23),
        Same("CDDBNumTrying", 12),
        Same("CDDBFailPhrase1", QStringLiteral("no match")),
        Same("CDDBFailPhrase2", QStringLiteral("server busy")),
        Same("CDDBReadingParameters", QStringLiteral("-q")),
        Same("FastCDRipper", false),
        Same("ForceCDx1Speed", true),
        Same("LunettaExe", QStringLiteral("/opt/lunetta/lunetta")),
        Same("LunettaParams", QStringLiteral("--quiet")),
        Same("CDDBServer", QStringLiteral("http://127.0.0.1:8880")),
        Same("ISO1bitForceReadStereo", false),
        Same("ISO1bitOnlySelectedChNum", true),
        Same("ISO1bitChNumTemplate", QStringLiteral("[ch]")),
        Same("ISO1bitForceMltChKey", QStringLiteral("MCH")),
        Same("ISO1bitForceStereoKey", QStringLiteral("STE")),
        // The SACD-image group keeps its switches as words.
        {"ISOAllTrackRemoveSilence", true, true, QStringLiteral("true")},
        {"ISOFirstTrackRemoveSilence", true, true, QStringLiteral("true")},
        {"ISOFirstTrackRemoveSilenceLen_ms", 1.5f, 1.5f, QStringLiteral("1500")},
        {"ISOThruDff", false, false, QStringLiteral("false")},
        Same("EncodeId3iTunesCompatible", true),
        Same("ForceUnknownChunks", true),
        Same("Force32bitFormat", true),
        Same("ForceNo64bitMarkers", false),
        Same("ForceNoId3", true),
        Same("ID3PreDataChunk", true),
        Same("ForceNoAllChunks", true),
        Same("PickUpArtworkFile", true),
        Same("ReNameLastDirsArtistAlbum", false),
        Same("DontLimitPathLen", true),
        Same("ExtractFileToISODir", true),
        {"MetadataTextEncoding", QVariant::fromValue(qint8(-1)), QVariant::fromValue(qint8(-1)), QStringLiteral("-1")},
        Same("MtDataArtworkMaxWidth", 640),
        {"MtDataArtworkMaxHeight", 300, 640, QStringLiteral("640")},
        {"CopyAddFiles", 7, 1, QStringLiteral("1")},
        Same("CopyAddFilesFilter", QStringLiteral("*.pdf")),
        Same("Encoding", QStringLiteral("Windows-1251")),
        Same("FileNameTemplate", QStringLiteral("%album%/%trackname%")),
        Same("Language", QStringLiteral("en")),
        Same("SaveLNorm", true),
        {"ShowMessEndProc", 5, 1, QStringLiteral("1")},
        Same("UnarchiverPath", QStringLiteral("/usr/bin/unar")),
        Same("UnarchiverParams", QStringLiteral("-f")),
        Same("InstallCodecsDir", codecs),
        Same("CacheDir", cache),
        Same("ProcessingPriority", 3),
        Same("CheckUpdPeriod", 1),
        {"CheckInfo", 3, 1, QStringLiteral("1")},
        Same("DebugLog", true),
        Same("MetaArtworkRAMCache", 20),
        Same("LoudR128", true),
        Same("PlayerExePathPCM", QStringLiteral("/opt/p/pcm-player")),
        Same("PlayerExeParamsPCM", QStringLiteral("-p")),
        Same("EditorExePathPCM", QStringLiteral("/opt/e/pcm-editor")),
        Same("EditorExeParamsPCM", QStringLiteral("-e")),
        Same("PlayerExePathDSD", QStringLiteral("/opt/p/dsd-player")),
        Same("PlayerExeParamsDSD", QStringLiteral("-d")),
        Same("EditorExePathDSD", QStringLiteral("/opt/e/dsd-editor")),
        Same("EditorExeParamsDSD", QStringLiteral("-D")),
    };
    MainWindow& w = *mWindow;
    TStoreWindowState unused;
    for (const TRoundValue& v : values) {
        const auto field = Fields().find(QString::fromLatin1(v.Key));
        QVERIFY2(field != Fields().end(), v.Key);
        field->second.Set(w.mSettings, unused, v.Set);
    }
    RunDialog(w, nullptr);

    auto compare = [&](const QString& where, const TSettings& s, const QJsonObject* stored) {
        QStringList wrong;
        for (const TRoundValue& v : values) {
            const QVariant got = Fields().at(QString::fromLatin1(v.Key)).Get(s, unused);
            if (got != v.Expected)
                wrong << QStringLiteral("%1 %2: %3, expected %4").arg(where, v.Key, got.toString(), v.Expected.toString());
            if (stored && (*stored)[QString::fromLatin1(v.Key)].toString() != v.Stored)
                wrong << QStringLiteral("stored %1: '%2', expected '%3'")
                             .arg(v.Key, (*stored)[QString::fromLatin1(v.Key)].toString(), v.Stored);
        }
        return wrong.join(QLatin1Char('\n'));
    };
    const QJsonObject stored = StoredKeys();
    QVERIFY(!stored.isEmpty());
    QVERIFY2(compare(QStringLiteral("record"), w.mSettings, &stored).isEmpty(),
             qPrintable(compare(QStringLiteral("record"), w.mSettings, &stored)));
    // The stored skin is the default one: the list offers no other.
    QCOMPARE(w.mSkinName, w.mDefaultSkinFile);

    // A restart of the program reads the same values back.
    mWindow.reset();
    init();
    QVERIFY2(compare(QStringLiteral("restarted"), mWindow->mSettings, nullptr).isEmpty(),
             qPrintable(compare(QStringLiteral("restarted"), mWindow->mSettings, nullptr)));
}

void TstSettingsDialog::outOfList_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("set");
    QTest::addColumn<QVariant>("expected");
    // The resampler kind the four-item list cannot show survives OK.
    QTest::newRow("FilterBandType 4 kept") << "FilterBandType" << QVariant(4) << QVariant(4);
    QTest::newRow("OutputAttenuator_dB -2") << "OutputAttenuator_dB" << QVariant(-2) << QVariant(0);
    QTest::newRow("DSDOutputAtt_dB 9") << "DSDOutputAtt_dB" << QVariant(9) << QVariant(0);
    QTest::newRow("MetadataTextEncoding 7") << "MetadataTextEncoding" << QVariant::fromValue(qint8(7))
                                            << QVariant::fromValue(qint8(1));
    // The third item, "Every week", whose code is 1.
    QTest::newRow("CheckUpdPeriod 5") << "CheckUpdPeriod" << QVariant(5) << QVariant(1);
    QTest::newRow("Encoding unknown") << "Encoding" << QVariant(QStringLiteral("KOI8-X")) << QVariant(QString());
    // The form's own selection, "Idle", stays.
    QTest::newRow("ProcessingPriority 11") << "ProcessingPriority" << QVariant(11) << QVariant(0);
    QTest::newRow("FlacCompressing 12") << "FlacCompressing" << QVariant(12) << QVariant(9);
    QTest::newRow("CheckInfo -1") << "CheckInfo" << QVariant(-1) << QVariant(0);
    QTest::newRow("silence 3.0 s clamped") << "ISOFirstTrackRemoveSilenceLen_ms" << QVariant(3.0f) << QVariant(2.5f);
}

void TstSettingsDialog::outOfList()
{
    QFETCH(QString, key);
    QFETCH(QVariant, set);
    QFETCH(QVariant, expected);
    MainWindow& w = *mWindow;
    TStoreWindowState unused;
    const TFieldAccess& field = Fields().at(key);
    field.Set(w.mSettings, unused, set);
    RunDialog(w, nullptr);
    QCOMPARE(field.Get(w.mSettings, unused), expected);
    QCOMPARE(StoredKeys()[key].toVariant().toString(), Stringify(expected).replace(QStringLiteral("2.5"), QStringLiteral("2500")));
}

void TstSettingsDialog::cancelKeepsRecord_data()
{
    QTest::addColumn<TDialogStep>("edit");
    QTest::addColumn<TDialogStep>("finish");
    const TDialogStep edits = [](TSettingsDialog& d) {
        d.ui->DCSmoothChk->setChecked(!d.ui->DCSmoothChk->isChecked());
        d.ui->FilterModeCmb->setCurrentIndex(3);
        d.ui->LunettaExeEd->setText(QStringLiteral("/elsewhere"));
        d.ui->MaxSizeArtworkFileEd->setValue(77);
        d.ui->RAMForCacheSlider->setValue(66);
        d.ui->PlayerExePathPCMEd->setText(QStringLiteral("/changed"));
    };
    QTest::newRow("Cancel") << edits << TDialogStep(Cancel);
    QTest::newRow("window close button") << edits << TDialogStep([](TSettingsDialog& d) { d.reject(); });
}

void TstSettingsDialog::cancelKeepsRecord()
{
    QFETCH(TDialogStep, edit);
    QFETCH(TDialogStep, finish);
    MainWindow& w = *mWindow;
    // FilterBandType 4 is the kind that the list cannot show.
    w.mSettings.FilterBandType = 4;
    w.WriteSettings(QString());
    const QJsonObject before = StoredKeys();
    QStringList fieldsBefore;
    TStoreWindowState unused;
    for (const auto& f : Fields())
        fieldsBefore << f.first + '=' + f.second.Get(w.mSettings, unused).toString();
    RunDialog(w, edit, finish);
    QStringList fieldsAfter;
    for (const auto& f : Fields())
        fieldsAfter << f.first + '=' + f.second.Get(w.mSettings, unused).toString();
    QCOMPARE(fieldsAfter, fieldsBefore);
    QCOMPARE(w.mSettings.FilterBandType, 4);
    QCOMPARE(StoredKeys(), before);
}

// OK rebuilds the output format list; the format, bit depth and rate the
// user chose stay chosen, on screen, in the menus and in the store.
void TstSettingsDialog::okKeepsOutputChoices_data()
{
    QTest::addColumn<QString>("format");
    for (const char* format : {"WAV", "FLAC", "AIFF", "AIF", "RF64", "DSF"})
        QTest::newRow(format) << QString::fromLatin1(format);
}

void TstSettingsDialog::okKeepsOutputChoices()
{
    QFETCH(QString, format);
    MainWindow& w = *mWindow;
    const int formatPos = w.ui->OutFormatCmb->findText(format);
    QVERIFY(formatPos >= 0);
    w.ui->OutFormatCmb->setCurrentIndex(formatPos);
    // Not the "as input" item; not the first rate.
    QVERIFY(w.ui->OutBitCmb->count() >= 2);
    QVERIFY(w.ui->FreqDiskrCmb->count() >= 3);
    w.ui->OutBitCmb->setCurrentIndex(w.ui->OutBitCmb->count() - 2);
    w.ui->FreqDiskrCmb->setCurrentIndex(1);
    const QString bits = w.ui->OutBitCmb->currentText();
    const QString rate = w.ui->FreqDiskrCmb->currentText();
    const int bitPos = w.ui->OutBitCmb->currentIndex();

    RunDialog(w, nullptr);
    QCOMPARE(w.ui->OutFormatCmb->currentText(), format);
    QCOMPARE(w.ui->OutBitCmb->currentText(), bits);
    QCOMPARE(w.ui->FreqDiskrCmb->currentText(), rate);
    QCOMPARE(w.mSettings.OutFormatIndex, formatPos);
    QCOMPARE(w.mSettings.BitDepthIndex, bitPos);
    QCOMPARE(w.mSettings.SamplingRateIndex, 1);
    const QJsonObject stored = StoredKeys();
    QCOMPARE(stored.value(QStringLiteral("OutFormatIndex")).toString(), QString::number(formatPos));
    QCOMPARE(stored.value(QStringLiteral("BitDepthIndex")).toString(), QString::number(bitPos));
    QCOMPARE(stored.value(QStringLiteral("SamplingRateIndex")).toString(), QStringLiteral("1"));
    // The format menu shows the same choice.
    QVERIFY(w.mFormatActionGroup->checkedAction());
    QCOMPARE(w.mFormatActionGroup->checkedAction()->text(), format);
}

// A build without a guide host: the dialog's "Read guide..." labels are
// plain muted text that links nowhere, as the window's own are.
void TstSettingsDialog::guideLabelsWithoutHost()
{
    SetGuideHostForTests(QString());
    QStringList guides;
    QStringList linked;
    RunDialog(*mWindow, [&](TSettingsDialog& d) {
        for (QLabel* label : d.findChildren<QLabel*>()) {
            QTextDocument text;
            text.setHtml(label->text());
            if (text.toPlainText() != QStringLiteral("Read guide..."))
                continue;
            guides << label->objectName();
            if (label->text().contains(QStringLiteral("href"), Qt::CaseInsensitive)
                || label->foregroundRole() != QPalette::PlaceholderText)
                linked << label->objectName() + QStringLiteral(": ") + label->text();
        }
    });
    SetGuideHostForTests(std::nullopt);
    QVERIFY(guides.size() >= 10);
    QVERIFY2(linked.isEmpty(), qPrintable(linked.join(QLatin1Char('\n'))));
}

// A screen reader reaches every field of every page by a name and reads no
// markup: a rich tool tip comes as plain text. A field names itself after
// its label; one that shares a label, stands under a column heading or
// beside a check box is named as that reads with its role.
void TstSettingsDialog::accessible()
{
    const QList<std::pair<const char*, QString>> expected = {
        {"UsedCPUCoresCmb", QStringLiteral("Used CPU-cores count")},
        {"RAMForCacheSlider", QStringLiteral("Maximum artwork RAM cache")},
        {"DefaultAvgNormLvEd", QStringLiteral("Default normalization level, dB [average normalization audio]")},
        {"BWFVersionCmb", QStringLiteral("BWF version")},
        {"CDDBFailPhrase1Ed", QStringLiteral("First CDDB fail detect phrase")},
        {"CDDBFailPhrase2Ed", QStringLiteral("Second CDDB fail detect phrase")},
        {"ISO_IPEd", QStringLiteral("Input ISO IP address")},
        {"ISO_IPPortEd", QStringLiteral("Input ISO port")},
        {"OutExtSampleRateLst", QStringLiteral("Sampling rates")},
        {"OutExtSampleRateCodeLst", QStringLiteral("Sampling rate codes")},
        {"OutExtBitDepthCodeLst", QStringLiteral("Bit-depth codes")},
        {"CopyAddFilesFilterEd", QStringLiteral("Additional files filter")},
        {"PlayerExePathPCMEd", QStringLiteral("Player PCM (WAV/FLAC/...)")},
        {"PlayerExeParamsPCMEd", QStringLiteral("Player PCM parameters")},
        {"EditorExeParamsDSDEd", QStringLiteral("Editor DSD parameters")},
        {"OutputFormatTextBrowser", QStringLiteral("Tips on command line parameters")},
        // The "..." buttons by what they open, the font buttons by what
        // they choose.
        {"InExtConverterExePathBt", QStringLiteral("Choose the input converter executable")},
        {"InExtDecompressExePathBt", QStringLiteral("Choose the input decompressor executable")},
        {"PlayerExePathBt", QStringLiteral("Choose the player executable")},
        {"EditorExePathBt", QStringLiteral("Choose the editor executable")},
        {"LunettaExeBt", QStringLiteral("Choose the CD metadata executable")},
        {"pushButton", QStringLiteral("Choose the output converter executable")},
        {"UnarchiverOpenBt", QStringLiteral("Choose the unarchiver")},
        {"DirInstallCodecsBt", QStringLiteral("Choose the directory for installing codecs")},
        {"CacheDirBt", QStringLiteral("Choose the directory for temporary files")},
        {"PlayerExePathPCMBt", QStringLiteral("Choose the PCM player")},
        {"EditorExePathPCMBt", QStringLiteral("Choose the PCM editor")},
        {"PlayerExePathDSDBt", QStringLiteral("Choose the DSD player")},
        {"EditorExePathDSDBt", QStringLiteral("Choose the DSD editor")},
        {"FontButtonsBt", QStringLiteral("Font")},
        {"TableFontBt", QStringLiteral("Table font")},
    };
    QStringList problems;
    int inputs = 0;
    QStringList wrongNames;
    QString ramTip;
    QString ramDescription;
    RunDialog(*mWindow, [&](TSettingsDialog& d) {
        problems = AccessibilityProblems(&d, &inputs);
        for (const auto& [field, name] : expected) {
            auto* widget = d.findChild<QWidget*>(QLatin1String(field));
            const QString read = AccessibleFieldName(QAccessible::queryAccessibleInterface(widget));
            if (!widget || read != name)
                wrongNames << QStringLiteral("%1: \"%2\", expected \"%3\"").arg(QLatin1String(field), read, name);
        }
        ramTip = d.ui->RAMForCacheSlider->toolTip();
        if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(d.ui->RAMForCacheSlider))
            ramDescription = face->text(QAccessible::Description);
    });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // 43 line edits, 14 combo boxes, 3 sliders, 4 spin boxes, 4 lists, the
    // 2 tip panes, 34 check boxes, the form's 24 buttons, OK and Cancel and
    // the tab bar's 2 scroll buttons, hidden ones included.
    QCOMPARE(inputs, 132);
    QVERIFY2(wrongNames.isEmpty(), qPrintable(wrongNames.join(QLatin1Char('\n'))));
    // The RAM-for-cache slider's tip, rich on screen, is read as plain text.
    QVERIFY(Qt::mightBeRichText(ramTip));
    QCOMPARE(ramDescription, QStringLiteral("Input files may contain metadata with album artwork. Set maximum RAM size "
                                            "for the artwork cache. Once the cache is exceeded, metadata is stored on "
                                            "disk."));
}

void TstSettingsDialog::coresChoice_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected"); // -1: the ideal count
    QTest::newRow("-3") << -3 << 0;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("ideal") << -1 << -1;
    QTest::newRow("above ideal") << 1000 << -1;
}

void TstSettingsDialog::coresChoice()
{
    QFETCH(int, index);
    QFETCH(int, expected);
    MainWindow& w = *mWindow;
    const int ideal = w.mIdealThreadCount;
    QVERIFY(ideal > 0);
    w.SetConvThreadCountNew(index == -1 ? ideal : index);
    QCOMPARE(w.mMaxCPUCoresUsed, expected == -1 ? ideal : expected);
}

void TstSettingsDialog::restartAfterDialog_data()
{
    QTest::addColumn<TDialogStep>("finish");
    QTest::addColumn<bool>("changeCores");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<bool>("updateAsked");
    const TDialogStep checkNow = [](TSettingsDialog& d) { d.ui->CheckUpd_Bt->click(); };
    QTest::newRow("cores changed, Cancel") << TDialogStep(Cancel) << true << true << false;
    QTest::newRow("cores changed, Check now") << checkNow << true << true << false;
    QTest::newRow("Check now alone") << checkNow << false << false << true;
    QTest::newRow("Cancel alone") << TDialogStep(Cancel) << false << false << false;
}

void TstSettingsDialog::restartAfterDialog()
{
    QFETCH(TDialogStep, finish);
    QFETCH(bool, changeCores);
    QFETCH(bool, restart);
    QFETCH(bool, updateAsked);
    MainWindow& w = *mWindow;
    w.mUserUpdateCheck = false;
    const int opening = w.mMaxCPUCoresUsed;
    const int chosen = opening == 1 ? 2 : 1;
    QVERIFY(w.mIdealThreadCount >= 2);
    {
        TModalAnswerer answerer;
        answerer.AnswerDialog(QStringLiteral("TSettingsDialog"), [&](QDialog* d) {
            auto* dialog = static_cast<TSettingsDialog*>(d);
            dialog->ui->LunettaExeEd->setText(QStringLiteral("/discarded"));
            if (changeCores)
                dialog->ui->UsedCPUCoresCmb->setCurrentIndex(chosen);
            finish(*dialog);
        });
        if (restart)
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Please restart the software."));
        // The build names no update server: the check the user asked for
        // says so.
        if (updateAsked && w.mSettings.UpdateServer.isEmpty())
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("No update server is configured."));
        w.on_SettingsBt_clicked();
        QVERIFY(answerer.Done());
    }
    QVERIFY(w.mSettings.LunettaExe != QLatin1String("/discarded"));
    QCOMPARE(w.mMaxCPUCoresUsed, changeCores ? chosen : opening);
    QCOMPARE(w.isVisible(), !restart);
    QCOMPARE(w.mUserUpdateCheck, updateAsked);
    if (restart)
        QCOMPARE(StoredKeys()[QStringLiteral("MaxCPUCoresUsed")].toString(), QString::number(chosen));
}

void TstSettingsDialog::resetSettings_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("No") << QMessageBox::No;
    QTest::newRow("Yes") << QMessageBox::Yes;
}

void TstSettingsDialog::resetSettings()
{
    QFETCH(QMessageBox::StandardButton, answer);
    MainWindow& w = *mWindow;
    QVERIFY(w.WriteSettings(QString()));
    const QJsonObject before = StoredKeys();
    QVERIFY(!before.isEmpty());
    {
        TModalAnswerer answerer;
        answerer.AnswerMessageBox(answer, QStringLiteral("DO YOU WANT RESET ALL SETTINGS?"));
        w.on_ResetSettings();
        QVERIFY(answerer.Done());
    }
    if (answer == QMessageBox::No) {
        QVERIFY(w.isVisible());
        QVERIFY(!w.mSettingsLocked);
        QCOMPARE(StoredKeys(), before);
        return;
    }
    QVERIFY(!w.isVisible());
    QVERIFY(w.mSettingsLocked);
    mWindow.reset();
    QCOMPARE(StoredKeys(), QJsonObject());
}

void TstSettingsDialog::saveLog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("existing");
    QTest::newRow("suffix added") << "copy" << "copy.txt" << false;
    QTest::newRow("replaced after confirmation") << "old.txt" << "old.txt" << true;
    // The folder chosen in the dialog is a file by the time of the copy.
    QTest::newRow("folder replaced by a file") << "gone/copy.txt" << "" << false;
}

void TstSettingsDialog::saveLog()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(bool, existing);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (existing) {
        QFile old(dir.filePath(saved));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents that must go\n");
    }
    QFile log(MainWindow::GetLogFileName());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logBytes = log.readAll();
    QVERIFY(!logBytes.isEmpty());
    const QString folder = QFileInfo(dir.filePath(typed)).absolutePath();
    const bool failing = saved.isEmpty();
    QVERIFY(QDir().mkpath(folder));
    const auto replaceFolder = [&]() {
        QVERIFY(QDir(folder).removeRecursively());
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a file where the folder was\n");
    };
    RunDialog(*mWindow, [&](TSettingsDialog& d) {
        TModalAnswerer answerer;
        answerer.AnswerFileDialog({dir.filePath(typed)}, QString(), failing ? std::function<void()>(replaceFolder)
                                                                             : std::function<void()>());
        if (existing)
            answerer.AnswerMessageBox(QMessageBox::Yes, QStringLiteral("already exists"));
        if (failing)
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("could not be saved"));
        d.ui->SaveLogBt->click();
        QVERIFY(answerer.Done());
    }, Cancel);
    if (failing) {
        // Reported, and nothing made beside the file that took the
        // folder's place.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QFileInfo(folder).fileName()});
        QFile file(folder);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("a file where the folder was\n"));
        return;
    }
    QFile copy(dir.filePath(saved));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll().startsWith(logBytes));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{saved});
}

// The two folder pickers of the Misc page open in the field's folder and
// write the folder the user chose, made absolute, through OK into the
// record: a sub-folder selected with one click, a path typed into the name
// field, a sub-folder opened with a double click. The dialog's directory
// is only the folder it shows, the parent of the first two. A cancelled
// dialog leaves the field.
void TstSettingsDialog::folderPickers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");     // a TPick, or kCancelled
    QTest::addColumn<QString>("picked");   // under the row's folder
    QTest::addColumn<QString>("expected"); // under the row's folder
    for (const char* button : {"DirInstallCodecsBt", "CacheDirBt"}) {
        const auto row = [button](const char* what) -> QTestData& {
            return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(button), QLatin1String(what))))
                   << QString::fromLatin1(button);
        };
        row("sub-folder selected, Choose") << int(TPick::Click) << "start/chosen" << "start/chosen";
        row("path typed, Return") << int(TPick::TypeAndReturn) << "elsewhere/typed" << "elsewhere/typed";
        row("sub-folder opened, Choose") << int(TPick::OpenAndAccept) << "start/chosen" << "start/chosen";
        row("cancelled") << kCancelled << "" << "start";
    }
}

void TstSettingsDialog::folderPickers()
{
    QFETCH(QString, button);
    QFETCH(int, answer);
    QFETCH(QString, picked);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (const char* folder : {"start/chosen", "start/other", "elsewhere/typed"})
        QVERIFY(QDir(root.path()).mkpath(QLatin1String(folder)));
    const QString start = root.filePath(QStringLiteral("start"));
    QString field;
    QList<TModalAnswerer::TSeen> seen;
    RunDialog(*mWindow, [&](TSettingsDialog& d) {
        auto* edit = d.findChild<QLineEdit*>(QString(button).replace(QStringLiteral("Bt"), QStringLiteral("Ed")));
        QVERIFY(edit);
        edit->setText(start);
        TModalAnswerer answerer;
        if (answer == kCancelled)
            answerer.CancelFileDialog();
        else
            answerer.PickInFileDialog({root.filePath(picked)}, TPick(answer));
        ClickPicker(d, button);
        QVERIFY(answerer.Done());
        seen = answerer.Seen();
        field = edit->text();
    });
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().text, start);
    QCOMPARE(field, root.filePath(expected));
    const TSettings& s = mWindow->mSettings;
    QCOMPARE(button == QLatin1String("CacheDirBt") ? s.CacheDir : s.InstallCodecsDir, root.filePath(expected));
}

// A file picker of each kind opens in the folder of the field's path and
// writes the first of the files accepted: of two, the one clicked first,
// whatever their order in the list. A cancelled dialog leaves the field.
void TstSettingsDialog::filePickers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("clicked"); // empty: cancelled
    QTest::addColumn<QString>("expected");    // empty: the field as it was
    // A file picker and one through OpenExecutableDialog.
    for (const auto& [button, field] : {std::pair{"UnarchiverOpenBt", "UnarchiverEd"},
                                        std::pair{"PlayerExePathPCMBt", "PlayerExePathPCMEd"}}) {
        const auto row = [button = button, field = field](const char* what) -> QTestData& {
            return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(button), QLatin1String(what))))
                   << QString::fromLatin1(button) << QString::fromLatin1(field);
        };
        row("one file clicked, Open") << QStringList{"a-tool"} << "a-tool";
        row("two files clicked, Open") << QStringList{"b-tool", "a-tool"} << "b-tool";
        row("cancelled") << QStringList{} << "";
    }
}

void TstSettingsDialog::filePickers()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QStringList, clicked);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (const char* name : {"a-tool", "b-tool"}) {
        QFile tool(root.filePath(QLatin1String(name)));
        QVERIFY(tool.open(QIODevice::WriteOnly));
    }
    const QString before = root.filePath(QStringLiteral("old-tool"));
    QStringList paths;
    for (const QString& name : clicked)
        paths << root.filePath(name);
    QString shown;
    QList<TModalAnswerer::TSeen> seen;
    RunDialog(*mWindow, [&](TSettingsDialog& d) {
        auto* edit = d.findChild<QLineEdit*>(field);
        QVERIFY(edit);
        edit->setText(before);
        TModalAnswerer answerer;
        if (paths.isEmpty())
            answerer.CancelFileDialog();
        else
            answerer.PickInFileDialog(paths, TPick::Click);
        ClickPicker(d, button);
        QVERIFY(answerer.Done());
        seen = answerer.Seen();
        shown = edit->text();
    }, Cancel);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().text, root.path());
    QCOMPARE(shown, expected.isEmpty() ? before : root.filePath(expected));
}

// The first track's silence length: the record holds seconds, the field
// shows milliseconds.
void TstSettingsDialog::silenceLength_data()
{
    QTest::addColumn<float>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("typed");
    QTest::addColumn<float>("kept");
    QTest::newRow("2.0 s shown, 1234 typed") << 2.0f << 2000 << 1234 << 1.234f;
    QTest::newRow("0.5 s shown, 250 typed") << 0.5f << 500 << 250 << 0.25f;
}

void TstSettingsDialog::silenceLength()
{
    QFETCH(float, stored);
    QFETCH(int, shown);
    QFETCH(int, typed);
    QFETCH(float, kept);
    MainWindow& w = *mWindow;
    w.mSettings.ISOFirstTrackRemoveSilenceLen_ms = stored;
    int seen = -1;
    RunDialog(w, [&](TSettingsDialog& d) {
        seen = d.ui->ISOFirstTrackRemoveSilenceLen_sEd->value();
        d.ui->ISOFirstTrackRemoveSilenceLen_sEd->setValue(typed);
    });
    QCOMPARE(seen, shown);
    QCOMPARE(w.mSettings.ISOFirstTrackRemoveSilenceLen_ms, kept);
}

// The artwork cache's share of the installed memory, in the label beside
// its slider.
void TstSettingsDialog::ramLabel_data()
{
    QTest::addColumn<qint64>("ram");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("label");
    QTest::newRow("20 % of 16 GiB") << (qint64(16) << 30) << 20 << "20% [1638 MB]";
}

namespace {
qint64 gFixedRAM = 0;
qint64 FixedRAM()
{
    return gFixedRAM;
}
} // namespace

void TstSettingsDialog::ramLabel()
{
    QFETCH(qint64, ram);
    QFETCH(int, percent);
    QFETCH(QString, label);
    gFixedRAM = ram;
    const auto saved = MainWindow::sRAMSize;
    MainWindow::sRAMSize = FixedRAM;
    QString shown;
    RunDialog(*mWindow, [&](TSettingsDialog& d) {
        d.ui->RAMForCacheSlider->setValue(percent == 0 ? 1 : 0);
        d.ui->RAMForCacheSlider->setValue(percent);
        shown = d.ui->RAMForCacheLb->text();
    }, Cancel);
    MainWindow::sRAMSize = saved;
    QCOMPARE(shown, label);
}

// A page outside the dialog's eight leaves the current one.
void TstSettingsDialog::activeTab_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");  // -1: the page before the call
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("last") << 7 << 7;
    QTest::newRow("negative") << -1 << -1;
    QTest::newRow("one past the last") << 8 << -1;
    QTest::newRow("far out") << 100 << -1;
}

void TstSettingsDialog::activeTab()
{
    QFETCH(int, index);
    QFETCH(int, expected);
    int count = 0;
    int before = -1;
    int after = -1;
    RunDialog(*mWindow, [&](TSettingsDialog& d) {
        count = d.ui->tabWidget->count();
        d.SetActiveTab(3);
        before = d.ui->tabWidget->currentIndex();
        d.SetActiveTab(index);
        after = d.ui->tabWidget->currentIndex();
    }, Cancel);
    QCOMPARE(count, 8);
    QCOMPARE(before, 3);
    QCOMPARE(after, expected < 0 ? before : expected);
}

// The language after OK: the same code loads nothing and asks nothing; a
// code that differs only in letter case is a change, which loads the
// translations (Qt's own English file is there to load) and asks for a
// restart.
void TstSettingsDialog::language_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("pickEnglish");
    QTest::addColumn<bool>("changed");
    QTest::newRow("same language") << "en" << false << false;
    QTest::newRow("same language picked again") << "en" << true << false;
    QTest::newRow("letter case only") << "EN" << true << true;
}

void TstSettingsDialog::language()
{
    QFETCH(QString, stored);
    QFETCH(bool, pickEnglish);
    QFETCH(bool, changed);
    const QString qtEnglish = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_en.qm");
    QVERIFY2(QFileInfo::exists(qtEnglish), "qt6-translations-l10n is missing");
    MainWindow& w = *mWindow;
    w.mSettings.Language = stored;
    // Empty the translators that the start filled: a load shows up as a file.
    QVERIFY(!w.mTranslator.load(QString()));
    QVERIFY(!w.mQtTranslator.load(QString()));
    QVERIFY(w.mQtTranslator.filePath().isEmpty());
    TModalAnswerer answerer;
    answerer.AnswerDialog(QStringLiteral("TSettingsDialog"), [&](QDialog* dialog) {
        auto& d = *static_cast<TSettingsDialog*>(dialog);
        if (pickEnglish)
            d.ui->LangCmb->setCurrentIndex(d.ui->LangCmb->findData(QStringLiteral("en")));
        d.ui->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    if (changed)
        answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Please restart the software."));
    w.on_SettingsBt_clicked();
    QVERIFY(answerer.Done());
    QCOMPARE(w.mSettings.Language, QStringLiteral("en"));
    QCOMPARE(QFileInfo(w.mQtTranslator.filePath()).fileName(), changed ? QStringLiteral("qtbase_en.qm") : QString());
    QCOMPARE(w.isVisible(), !changed);
    QCOMPARE(StoredKeys()[QStringLiteral("Language")].toString(), QStringLiteral("en"));
}

// The CD database server is edited on the "CD Ripper/ISO" page: shown as
// held, what the user types is kept (blanks around it dropped) and stored.
void TstSettingsDialog::cddbServerField()
{
    MainWindow& w = *mWindow;
    w.mSettings.CDDBServer = QStringLiteral("http://old.example:8880");
    QString shown;
    QString page;
    RunDialog(w, [&](TSettingsDialog& d) {
        shown = d.ui->CDDBServerEd->text();
        for (int i = 0; i < d.ui->tabWidget->count(); ++i)
            if (d.ui->tabWidget->widget(i)->isAncestorOf(d.ui->CDDBServerEd))
                page = d.ui->tabWidget->tabText(i);
        d.ui->CDDBServerEd->setText(QStringLiteral(" http://127.0.0.1:8880 "));
    });
    QCOMPARE(shown, QStringLiteral("http://old.example:8880"));
    QCOMPARE(page, QStringLiteral("CD Ripper/ISO"));
    QCOMPARE(w.mSettings.CDDBServer, QStringLiteral("http://127.0.0.1:8880"));
    QCOMPARE(StoredKeys()[QStringLiteral("CDDBServer")].toString(), QStringLiteral("http://127.0.0.1:8880"));
}

TARNWELL_GUI_TEST_MAIN(TstSettingsDialog)

#include "tst_settings_dialog.moc"
