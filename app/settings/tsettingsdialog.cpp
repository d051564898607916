/*
 * Edits the main window's live settings record, mSettings, through a tabbed dialog. The
 * constructor fills the widgets from the record; on acceptance they are copied back, changed fonts
 * are applied, and the settings and codec tables are saved. The codec pages work on private copies
 * of the window's tables, one entry at a time, and the entry on show is stored before another
 * replaces it. Slots are tied to widgets by object name and also run while lists are being filled,
 * so the order of the steps in the constructor matters.
 */
#include "app/settings/tsettingsdialog.h"

#include "app/window/accessiblenames.h"
#include "app/window/dialogstyle.h"
#include "app/window/filedialogrun.h"
#include "app/window/guidelinks.h"
#include "app/window/mainwindow.h"
#include "app/window/qmessageboxcustom.h"
#include "app/window/textroom.h"
#include "ui_tsettingsdialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontDialog>
#include <QListWidget>
#include <QSaveFile>
#include <QTableView>

#include <algorithm>

namespace {

// The rows of the output page's rate and bit-depth lists.
constexpr int kRowRates[6] = {44100, 48000, 88200, 96000, 176400, 192000};
// One row of the bit-depth list. The size alone does not identify a row, because 32 and 64 bits
// each occur both as integer and as floating point.
struct TRowDepth
{
    int Bits;
    bool Float;
};
// The position in this table is the row number in the form's bit-depth list, just as kRowRates is
// for the rate list, so the form must keep its rows in the same order. Row 2 is 32-bit integer and
// row 4 is 32-bit float.
constexpr TRowDepth kRowDepths[6] = {{16, false}, {24, false}, {32, false}, {64, false}, {32, true}, {64, true}};

// Gives the list row of a rate in Hz, or -1 when the list has none: 88200 gives 2 and 352800 gives
// -1. StoreOutExt relies on the -1 to find the rates it has to carry over untouched.
int RowOfRate(int rate)
{
    const auto* it = std::find(std::begin(kRowRates), std::end(kRowRates), rate);
    return it == std::end(kRowRates) ? -1 : int(it - std::begin(kRowRates));
}

// Turns a stored depth caption into its list row by decoding it and comparing both size and kind.
// A caption that cannot be decoded and a depth without a row both give -1, so StoreOutExt keeps
// either one as it was.
int RowOfDepth(const QString& caption)
{
    int bits = 0;
    bool isFloat = false;
    if (!MainWindow::DecodeBitDepth(bits, isFloat, caption))
        return -1;
    for (int row = 0; row < 6; ++row)
        if (kRowDepths[row].Bits == bits && kRowDepths[row].Float == isFloat)
            return row;
    return -1;
}

// An index outside the list leaves the present selection alone, whereas setCurrentIndex(-1) would
// deselect the item and leave the box blank.
void SelectIfIn(QComboBox* combo, int index)
{
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}

// Index of the item whose data equals `value`, or `fallback`.
void SelectData(QComboBox* combo, const QVariant& value, int fallback)
{
    // The fallback is a row number, not a data value. With the text encodings, a stored 3 finds
    // row 2, while a value that no item carries selects row 0.
    const int found = combo->findData(value);
    combo->setCurrentIndex(found >= 0 ? found : fallback);
}

// Gives every row the same text. The output codec page uses it with an empty string to wipe the
// codes of the previous entry before showing the next.
void SetRows(QListWidget* list, const QString& text)
{
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setText(text);
}

// A row's selection is what marks a rate or depth as allowed, so clearing the selection is how the
// page forgets the previous entry.
void SetCheckedRows(QListWidget* list, bool selected)
{
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setSelected(selected);
}

// A font button shows the font as the dialog reads it back; a screen reader
// gets the font in words as the button's description.
void ShowFont(QPushButton* button, const QFont& font)
{
    // This text is data as well as caption: on_buttonBox_accepted compares it with the text kept
    // at opening and parses it with QFont::fromString. A friendlier caption here would break both.
    button->setText(font.toString());
    // Qt reports a point size of -1 for a font whose size was set in pixels, so the sign decides
    // which unit is spoken.
    QString words = font.pointSizeF() > 0
                        ? QCoreApplication::translate("TSettingsDialog", "%1, %2 pt")
                              .arg(font.family(), QString::number(font.pointSizeF()))
                        : QCoreApplication::translate("TSettingsDialog", "%1, %2 px")
                              .arg(font.family(), QString::number(font.pixelSize()));
    if (font.bold())
        words += QCoreApplication::translate("TSettingsDialog", ", bold");
    if (font.italic())
        words += QCoreApplication::translate("TSettingsDialog", ", italic");
    button->setAccessibleDescription(words);
}

} // namespace

// Builds the form, then fills it page by page. Several fills run slots of this class, so the
// values those slots compare against are stored before the matching list is touched, and the
// restart flag is cleared at the very end.
TSettingsDialog::TSettingsDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_TSettingsDialog)
{
    // The window is needed from the first lines on, so the dialog cannot be built without a
    // parent.
    MainWindow* w = Window();
    TSettings& s = w->mSettings;
    // Titles are matched to tabs by position, so this order has to follow the order of the pages
    // in the form.
    mPageTitles = {tr("General"),        tr("BWF"),      tr("Input Formats"), tr("CD Ripper/ISO"),
                   tr("Output Formats"), tr("Metadata"), tr("Interface"),     tr("Misc")};

    // The generated setupUi ends by connecting slots named on_object_signal to the widgets of that
    // name. From here on, changing a connected widget in code can call back into this half-built
    // dialog.
    ui->setupUi(this);
    SetDialogStyle(this);
    DescribeToolTipsPlainly(this);
    // The form's labels name their fields as buddies. These fields share a
    // label with another, stand under a column heading or beside a check
    // box, or have a label Qt passes on with its markup; Qt names a list by
    // no label at all.
    NameField(ui->BWFVersionCmb, tr("BWF version"));
    NameField(ui->CDDBFailPhrase1Ed, tr("First CDDB fail detect phrase"));
    NameField(ui->CDDBFailPhrase2Ed, tr("Second CDDB fail detect phrase"));
    NameField(ui->ISO_IPEd, tr("Input ISO IP address"));
    NameField(ui->ISO_IPPortEd, tr("Input ISO port"));
    NameField(ui->OutExtSampleRateLst, tr("Sampling rates"));
    NameField(ui->OutExtSampleRateCodeLst, tr("Sampling rate codes"));
    NameField(ui->OutExtBitDepthLst, tr("Bit-depths"));
    NameField(ui->OutExtBitDepthCodeLst, tr("Bit-depth codes"));
    NameField(ui->CopyAddFilesFilterEd, tr("Additional files filter"));
    NameField(ui->PlayerExeParamsPCMEd, tr("Player PCM parameters"));
    NameField(ui->EditorExeParamsPCMEd, tr("Editor PCM parameters"));
    NameField(ui->PlayerExeParamsDSDEd, tr("Player DSD parameters"));
    NameField(ui->EditorExeParamsDSDEd, tr("Editor DSD parameters"));
    // The "..." buttons by what they open, the font buttons by what they
    // choose: their own texts are dots and a font.
    NameField(ui->InExtConverterExePathBt, tr("Choose the input converter executable"));
    NameField(ui->InExtDecompressExePathBt, tr("Choose the input decompressor executable"));
    NameField(ui->PlayerExePathBt, tr("Choose the player executable"));
    NameField(ui->EditorExePathBt, tr("Choose the editor executable"));
    NameField(ui->LunettaExeBt, tr("Choose the CD metadata executable"));
    NameField(ui->pushButton, tr("Choose the output converter executable"));
    NameField(ui->UnarchiverOpenBt, tr("Choose the unarchiver"));
    NameField(ui->DirInstallCodecsBt, tr("Choose the directory for installing codecs"));
    NameField(ui->CacheDirBt, tr("Choose the directory for temporary files"));
    NameField(ui->PlayerExePathPCMBt, tr("Choose the PCM player"));
    NameField(ui->EditorExePathPCMBt, tr("Choose the PCM editor"));
    NameField(ui->PlayerExePathDSDBt, tr("Choose the DSD player"));
    NameField(ui->EditorExePathDSDBt, tr("Choose the DSD editor"));
    NameField(ui->FontButtonsBt, tr("Font"));
    NameField(ui->TableFontBt, tr("Table font"));
    // The channel template shows whole with its default; tables leave the
    // arrow keys to their cells and Tab to the dialog.
    KeepTextRoom(ui->ISO1bitChNumTemplateEd, TSettings().ISO1bitChNumTemplate);
    for (QTableView* table : findChildren<QTableView*>())
        table->setTabKeyNavigation(false);
    // The form's guide labels link to pages without a host: the guide host
    // goes in front of them, or, in a build without one, they show plain
    // text that links nowhere.
    ApplyGuideLinks(this);
    // Stops at the shorter of the two counts, so a form with fewer pages than titles, or more, is
    // still handled; extra tabs keep the form's own text.
    for (int page = 0; page < int(mPageTitles.size()) && page < ui->tabWidget->count(); ++page)
        ui->tabWidget->setTabText(page, mPageTitles[size_t(page)]);

    ui->AutoTextSizeChk->hide();
    // The box cannot be clicked, but it is still filled from the record and read back on
    // acceptance, so the stored choice passes through.
    ui->ShowMessEndProcChk->setEnabled(false);
    // These fields are hidden rather than removed because FillFromSettings and StoreIntoSettings
    // still pass their values through them. CDSettingsVisible hides the same group again, so the
    // two lists have to agree.
    for (QWidget* cddb : {static_cast<QWidget*>(ui->CDDBNumTryingLb), static_cast<QWidget*>(ui->CDDBFailMessLb),
                          static_cast<QWidget*>(ui->CDDBReadingParamsLb), static_cast<QWidget*>(ui->CDDBNumTryingEd),
                          static_cast<QWidget*>(ui->CDDBFailPhrase1Ed), static_cast<QWidget*>(ui->CDDBFailPhrase2Ed),
                          static_cast<QWidget*>(ui->CDDBReadingParametersEd)})
        cddb->hide();

    ui->ReNameLastDirsArtistAlbumChk->setText(tr("Create subdirectories as template into target path"));
    ui->ReNameLastDirsArtistAlbumChk->setToolTip(tr("Create subdirectories as template into target path"));
    // Sets the text of the edit line rather than selecting an item, so a template that is not
    // among the list's suggestions is shown too. StoreIntoSettings reads the same line back with
    // currentText.
    ui->FileNameTemplateCmb->setEditText(s.FileNameTemplate);
    // These remember which codec entry the fields belong to. If the form's list is empty the index
    // is -1, which the store methods ignore, so the first row selected by FillCodecPages does not
    // cause blank fields to be written into an entry.
    mOutExtIndex = ui->OutExtCmb->currentIndex();
    mInExtIndex = ui->InExtCmb->currentIndex();

    // The leading > turns input into upper case and each H demands one hexadecimal digit. The nine
    // groups hold 24+2+6+32+16+24+8+8+8 = 128 digits, which is 64 bytes.
    ui->BWFUMIDEd->setInputMask(QStringLiteral(">") + QString(24, 'H') + '-' + QString(2, 'H') + '-'
                                + QString(6, 'H') + '-' + QString(32, 'H') + '-' + QString(16, 'H') + '-'
                                + QString(24, 'H') + '-' + QString(8, 'H') + '-' + QString(8, 'H') + '-'
                                + QString(8, 'H'));
    // 128 digits plus the 8 dashes between the nine groups make 136 characters.
    ui->BWFUMIDEd->setMaxLength(136);

    // Covers the widgets whose items are fixed in the form or added inside that method. Lists that
    // depend on the window, such as cores, languages and codecs, are filled separately below.
    FillFromSettings();

    // Opening leaves FilterBandType alone: the list has no item for every
    // kind the record can hold, and a cancelled dialog must not lose it.
    ui->FilterModeCmb->clear();
    ui->FilterModeCmb->addItem(tr("Optimized Resampling Filter"));
    ui->FilterModeCmb->addItem(tr("Non-Optimized Resampling Filter"));
    ui->FilterModeCmb->addItem(tr("Non-Optimized Wide Resampling Filter"));
    ui->FilterModeCmb->addItem(tr("Optimized Filter G5"));
    // Row 3 is the item just added. If an item is inserted before it, this number has to move
    // along, and so does the meaning of the stored kind, which is the row number.
    ui->FilterModeCmb->setItemData(3, tr("Optimized Filter G5 (shorter ringing, slower)"), Qt::ToolTipRole);
    mOpeningFilterBandType = s.FilterBandType;
    // Kinds 1 to 3 select their own row; 0, 4 and anything out of range show row 0. Selecting in
    // code does not emit activated, so mFilterPicked stays as it was.
    ui->FilterModeCmb->setCurrentIndex(s.FilterBandType >= 1 && s.FilterBandType <= 3 ? s.FilterBandType : 0);

    // Must be taken before the list is refilled. Adding the first item selects row 0 and runs
    // on_UsedCPUCoresCmb_currentIndexChanged, which compares the new row with this value. The row
    // number is the core count itself, with row 0 standing for all cores.
    mInitialCoresIndex = w->mMaxCPUCoresUsed;
    ui->UsedCPUCoresCmb->clear();
    ui->UsedCPUCoresCmb->addItem(tr("All (recommended)"));
    for (int cores = 1; cores <= w->mIdealThreadCount; ++cores)
        ui->UsedCPUCoresCmb->addItem(QString::number(cores));
    // Selecting the remembered row runs the slot once more, so the window is handed its opening
    // value back after the row 0 that filling the list had sent. A count above mIdealThreadCount
    // has no row and leaves the list on all cores.
    SelectIfIn(ui->UsedCPUCoresCmb, mInitialCoresIndex);

    // The row number is stored directly as a QThread::Priority, whose values run from 0 (idle) to
    // 7 (inherit). A list without exactly eight rows could not match them, so it is then left
    // alone.
    if (ui->ProcessingPriorityCmb->count() == 8)
        SelectIfIn(ui->ProcessingPriorityCmb, s.ProcessingPriority);

    // The minimum is lowered before the clamp below reads it; otherwise a stored -1 could be
    // raised to the form's own minimum.
    ui->FlacCompressingSlider->setMinimum(-1);
    // The record itself is clamped, not just the slider, so the corrected value remains even if
    // the dialog is cancelled. A stored -4, for example, becomes -1.
    s.FlacCompressing = std::clamp(s.FlacCompressing, ui->FlacCompressingSlider->minimum(),
                                   ui->FlacCompressingSlider->maximum());
    ui->FlacCompressingSlider->setValue(s.FlacCompressing);

    // The row number is the attenuation in dB and is stored back as such, so a value of 3 selects
    // row 3. Negative values and values past the last row show row 0.
    ui->DSDOutputAttCmb->setCurrentIndex(
        s.DSDOutputAtt_dB > 0 && s.DSDOutputAtt_dB < ui->DSDOutputAttCmb->count() ? s.DSDOutputAtt_dB : 0);

    // The broadcast-wave fields are neither filled nor read back by this class, and the slots of
    // the four add and delete buttons do nothing, so all of them are greyed out.
    for (QWidget* bwf : {static_cast<QWidget*>(ui->BWFDescritionEd), static_cast<QWidget*>(ui->BWFOriginatorEd),
                         static_cast<QWidget*>(ui->BWFOriginatorRefEd), static_cast<QWidget*>(ui->BWFUMIDEd),
                         static_cast<QWidget*>(ui->BWFVersionCmb), static_cast<QWidget*>(ui->BWFCodingProcessEd),
                         static_cast<QWidget*>(ui->BWFEnabledChk), static_cast<QWidget*>(ui->BWFCreateChk),
                         static_cast<QWidget*>(ui->BWFRewriteChk), static_cast<QWidget*>(ui->OutExtAddBt),
                         static_cast<QWidget*>(ui->OutExtDelBt), static_cast<QWidget*>(ui->InExtAddBt),
                         static_cast<QWidget*>(ui->InExtDelBt)})
        bwf->setEnabled(false);

    // Has to come after mOutExtIndex and mInExtIndex are set, because filling the lists runs the
    // slots that use them.
    FillCodecPages();

    // The hidden skin button leaves a gap; its label moves to 10 pixels right of where the button
    // began.
    const int skinLeft = ui->DefaultSkinBt->geometry().left();
    ui->DefaultSkinBt->hide();
    QRect skinLabel = ui->SkinLb->geometry();
    skinLabel.moveLeft(skinLeft + 10);
    ui->SkinLb->setGeometry(skinLabel);

    // Rows are ordered for the reader and do not follow the stored numbers, so each item carries
    // its ID3 encoding as data: utf8 stands in row 2 but is stored as 3. The extra -1 means that
    // no conversion is chosen.
    ui->MetaDataTextEncodingCmb->clear();
    ui->MetaDataTextEncodingCmb->addItem(QStringLiteral("utf16 with BOM"), 1);
    ui->MetaDataTextEncodingCmb->addItem(QStringLiteral("utf16 without BOM"), 2);
    ui->MetaDataTextEncodingCmb->addItem(QStringLiteral("utf8"), 3);
    ui->MetaDataTextEncodingCmb->addItem(QStringLiteral("latin1"), 0);
    ui->MetaDataTextEncodingCmb->addItem(QStringLiteral("as original"), -1);
    // The record's qint8 is widened so that it is compared as an int, the type the items carry.
    SelectData(ui->MetaDataTextEncodingCmb, int(s.MetadataTextEncoding), 0);

    // English is built in; another language is offered only when its
    // translation is installed, since choosing it would change nothing else.
    ui->LangCmb->clear();
    ui->LangCmb->addItem(QStringLiteral("English"), QStringLiteral("en"));
    const QList<QPair<QString, QString>> languages = {
        {QStringLiteral("Deutsch"), QStringLiteral("de")},
        {QStringLiteral("Français"), QStringLiteral("fr")},
        {QStringLiteral("Русский"), QStringLiteral("ru")},
        {QStringLiteral("Chinese (Simplified)"), QStringLiteral("zh_CN")},
        {QStringLiteral("Chinese (Traditional)"), QStringLiteral("zh_TW")}};
    // An installed translation may be in any of these folders; one folder holding the file is
    // enough for the language to be offered.
    const QStringList folders = MainWindow::TranslationFolders();
    for (const auto& language : languages) {
        // The language code is both the end of the file name and the value stored in the record,
        // so de looks for Halvard_de.qm.
        const QString file = QStringLiteral("Halvard_") + language.second + QStringLiteral(".qm");
        if (std::any_of(folders.begin(), folders.end(),
                        [&](const QString& folder) { return QFileInfo::exists(QDir(folder).filePath(file)); }))
            ui->LangCmb->addItem(language.first, language.second);
    }
    // A language that is not on offer gives -1 and leaves the box blank; if the dialog is then
    // accepted like that, StoreIntoSettings stores an empty Language.
    ui->LangCmb->setCurrentIndex(ui->LangCmb->findData(s.Language));

    ui->ISO_IPChk->hide();
    ui->ISO_IPEd->hide();
    ui->ISO_IPPortDivLb->hide();
    ui->ISO_IPPortEd->hide();
    // Both groups are shown together on the shared page. The calls also hide the CDDB fields
    // again, whatever the form says.
    ISOSettingsVisible(true);
    CDSettingsVisible(true);

    // The text form of the current font is the baseline for acceptance. ShowFont puts the same
    // text on the button, so the two differ only after the user has picked another font.
    mButtonsFontText = w->mButtonsFont.toString();
    ShowFont(ui->FontButtonsBt, w->mButtonsFont);
    // This copy is where the font picker starts, and it also dresses the tabs below. It is
    // separate from the baseline text, which only serves the comparison.
    mButtonsFont = w->GetButtonsFont();
    mTableFontText = w->mTableFont.toString();
    ShowFont(ui->TableFontBt, w->mTableFont);
    mTableFont = w->GetTableFont();
    ui->tabWidget->setFont(mButtonsFont);

    ui->LoudR128Chk->setChecked(s.LoudR128);
    ui->DefaultAvgNormLvEd->setValue(s.DefaultAvgNormLv);
    ui->SaveLNormChk->setChecked(s.SaveLNorm);
    ui->PlayerExePathPCMEd->setText(s.PlayerExePathPCM);
    ui->PlayerExeParamsPCMEd->setText(s.PlayerExeParamsPCM);
    ui->EditorExePathPCMEd->setText(s.EditorExePathPCM);
    ui->EditorExeParamsPCMEd->setText(s.EditorExeParamsPCM);
    ui->PlayerExePathDSDEd->setText(s.PlayerExePathDSD);
    ui->PlayerExeParamsDSDEd->setText(s.PlayerExeParamsDSD);
    ui->EditorExePathDSDEd->setText(s.EditorExePathDSD);
    ui->EditorExeParamsDSDEd->setText(s.EditorExeParamsDSD);
    // When this changes the slider's position, on_RAMForCacheSlider_valueChanged also writes the
    // percentage and the matching size into the label.
    ui->RAMForCacheSlider->setValue(s.MetaArtworkRAMCache);

    // Done after the hiding and renaming above, so that the size fits the widgets that are really
    // shown.
    adjustSize();
    // Filling the core list has run its slot and may have raised this flag without any action by
    // the user, so the reset has to stay after all fills.
    mRestartRequired = false;
}

// The generated form object is a plain structure that no Qt parent owns. The widgets it points to
// are children of the dialog and are destroyed by Qt.
TSettingsDialog::~TSettingsDialog()
{
    delete ui;
}

// The cast is unchecked: the dialog must be created with the main window as its parent and keep
// that parent for its whole life, since nearly every slot goes through here.
MainWindow* TSettingsDialog::Window() const
{
    return static_cast<MainWindow*>(parentWidget());
}

// Copies the record into the widgets and is the mirror of StoreIntoSettings: an option added here
// needs its line there too. Loudness, player, editor and cache options are handled outside this
// pair, in the constructor and in on_buttonBox_accepted.
void TSettingsDialog::FillFromSettings()
{
    const TSettings& s = Window()->mSettings;
    ui->DontDSPForEqualSRChk->setChecked(s.DontDSPForEqualSR);
    ui->DCSmoothChk->setChecked(s.DCSmooth);
    ui->DCSmoothBegFirstTrackChk->setChecked(s.DCSmoothBegFirstTrackOnly);
    ui->MinPhaseFilterChk->setChecked(s.MinPhaseFilter);
    // The attenuation travels as item data, so captions can change without affecting what is
    // stored. A value other than 0, -3 or -6 is shown as 0 dB.
    ui->OutputAttenuatorCmb->clear();
    ui->OutputAttenuatorCmb->addItem(QStringLiteral(" 0 dB"), 0);
    ui->OutputAttenuatorCmb->addItem(QStringLiteral("-3 dB"), -3);
    ui->OutputAttenuatorCmb->addItem(QStringLiteral("-6 dB"), -6);
    SelectData(ui->OutputAttenuatorCmb, s.OutputAttenuator_dB, 0);
    ui->DitherInvolvingSlider->setValue(s.DitheringInvolving);

    ui->CDDBNumTryingEd->setValue(s.CDDBNumTrying);
    ui->CDDBFailPhrase1Ed->setText(s.CDDBFailPhrase1);
    ui->CDDBFailPhrase2Ed->setText(s.CDDBFailPhrase2);
    ui->CDDBReadingParametersEd->setText(s.CDDBReadingParameters);
    ui->FastCDRipperChk->setChecked(s.FastCDRipper);
    ui->ForceCDx1SpeedChk->setChecked(s.ForceCDx1Speed);
    ui->LunettaExeEd->setText(s.LunettaExe);
    ui->LunettaParamsEd->setText(s.LunettaParams);
    ui->CDDBServerEd->setText(s.CDDBServer);
    ui->ISO1bitForceReadStereoChk->setChecked(s.ISO1bitForceReadStereo);
    ui->ISO1bitOnlySelectedChNumChk->setChecked(s.ISO1bitOnlySelectedChNum);
    ui->ISO1bitChNumTemplateEd->setText(s.ISO1bitChNumTemplate);
    ui->ISO1bitMchKeyEd->setText(s.ISO1bitForceMltChKey);
    ui->ISO1bitStereoKeyEd->setText(s.ISO1bitForceStereoKey);
    ui->ISOAllTrackRemoveSilenceChk->setChecked(s.ISOAllTrackRemoveSilence);
    ui->ISOFirstTrackRemoveSilenceChk->setChecked(s.ISOFirstTrackRemoveSilence);
    // The record holds seconds and the field shows milliseconds, so the default 2.0 appears as
    // 2000. StoreIntoSettings divides by 1000 to get back.
    ui->ISOFirstTrackRemoveSilenceLen_sEd->setValue(int(s.ISOFirstTrackRemoveSilenceLen_ms * 1000));
    ui->ISOThruDffChk->setChecked(s.ISOThruDff);

    ui->EncodeId3iTunesCompatibleChk->setChecked(s.EncodeId3iTunesCompatible);
    ui->ForceUnknownChunksChk->setChecked(s.ForceUnknownChunks);
    ui->Force32bitWAVChk->setChecked(s.Force32bitFormat);
    ui->ForceNoMarkersRF64Chk->setChecked(s.ForceNo64bitMarkers);
    ui->ForceNoId3Chk->setChecked(s.ForceNoId3);
    ui->ID3PreDataChunkChk->setChecked(s.ID3PreDataChunk);
    ui->ForceNoAllChunksChk->setChecked(s.ForceNoAllChunks);
    ui->PickUpArtworkFileChk->setChecked(s.PickUpArtworkFile);
    ui->ReNameLastDirsArtistAlbumChk->setChecked(s.ReNameLastDirsArtistAlbum);
    ui->DontLimitPathLenChk->setChecked(s.DontLimitPathLen);
    ui->ExtractFileToISODirChk->setChecked(s.ExtractFileToISODir);
    // One field serves both artwork limits. It shows the width, and on acceptance its value is
    // written to width and height alike, so a record with 600 by 400 comes back as 600 by 600.
    ui->MaxSizeArtworkFileEd->setValue(s.MtDataArtworkMaxWidth);
    ui->CopyAddFilesChk->setChecked(s.CopyAddFiles != 0);
    ui->CopyAddFilesFilterEd->setText(s.CopyAddFilesFilter);
    // The encoding is matched by its caption. One that the list does not contain gives -1, which
    // shows a blank box and is stored as an empty string on acceptance.
    ui->CueEncodingCmb->setCurrentIndex(ui->CueEncodingCmb->findText(s.Encoding));
    ui->CopyNonLatinFileChk->setChecked(false);
    ui->CopyNonLatinFileChk->hide();

    ui->SkinsCmb->clear();
    ui->SkinsCmb->setEnabled(false);
    ui->SkinsCmb->setCurrentIndex(ui->SkinsCmb->findText(Window()->mSkinName));
    ui->ShowMessEndProcChk->setChecked(s.ShowMessEndProc != 0);

    ui->UnarchiverEd->setText(s.UnarchiverPath);
    ui->UnarchiverParamsEd->setText(s.UnarchiverParams);
    ui->DirInstallCodecsEd->setText(s.InstallCodecsDir);
    ui->CacheDirEd->setText(s.CacheDir);
    // Never is listed first although its stored number is 3, so the numbers are kept as item data
    // and the row is never stored.
    ui->CheckUpdPeriod_Cmb->clear();
    ui->CheckUpdPeriod_Cmb->addItem(tr("Never"), 3);
    ui->CheckUpdPeriod_Cmb->addItem(tr("Every day"), 0);
    ui->CheckUpdPeriod_Cmb->addItem(tr("Every week"), 1);
    ui->CheckUpdPeriod_Cmb->addItem(tr("Every month"), 2);
    SelectData(ui->CheckUpdPeriod_Cmb, s.CheckUpdPeriod, 2);
    // Both -1 (not asked yet) and 0 (off) appear unticked. Acceptance stores 0 or 1, so the
    // question counts as answered from then on.
    ui->CheckInfoChk->setChecked(s.CheckInfo > 0);
    ui->DebugLogChk->setChecked(s.DebugLog);
}

// Copies the widgets into the live record without saving anything to disk. It is called on
// acceptance only, and WriteSettings has to follow for the values to outlast the run.
void TSettingsDialog::StoreIntoSettings()
{
    TSettings& s = Window()->mSettings;
    s.DontDSPForEqualSR = ui->DontDSPForEqualSRChk->isChecked();
    s.DCSmooth = ui->DCSmoothChk->isChecked();
    s.DCSmoothBegFirstTrackOnly = ui->DCSmoothBegFirstTrackChk->isChecked();
    s.MinPhaseFilter = ui->MinPhaseFilterChk->isChecked();
    // A kind the list cannot show stays unless the user picked a filter.
    if (mFilterPicked || mOpeningFilterBandType != 4) {
        // The row number is the stored kind. No selection gives -1 and is stored as 0.
        const int filter = ui->FilterModeCmb->currentIndex();
        s.FilterBandType = filter < 0 || filter > 4 ? 0 : filter;
    }
    // Relies on the same rule as the constructor: the row number is the number of dB.
    s.DSDOutputAtt_dB = ui->DSDOutputAttCmb->currentIndex();
    s.OutputAttenuator_dB = ui->OutputAttenuatorCmb->currentData().toInt();
    s.DitheringInvolving = ui->DitherInvolvingSlider->value();
    s.FlacCompressing = ui->FlacCompressingSlider->value();

    s.CDDBNumTrying = ui->CDDBNumTryingEd->value();
    s.CDDBFailPhrase1 = ui->CDDBFailPhrase1Ed->text();
    s.CDDBFailPhrase2 = ui->CDDBFailPhrase2Ed->text();
    s.CDDBReadingParameters = ui->CDDBReadingParametersEd->text();
    s.FastCDRipper = ui->FastCDRipperChk->isChecked();
    s.ForceCDx1Speed = ui->ForceCDx1SpeedChk->isChecked();
    s.LunettaExe = ui->LunettaExeEd->text();
    s.LunettaParams = ui->LunettaParamsEd->text();
    // Spaces around a pasted address would otherwise become part of the server name.
    s.CDDBServer = ui->CDDBServerEd->text().trimmed();
    s.ISO1bitForceReadStereo = ui->ISO1bitForceReadStereoChk->isChecked();
    s.ISO1bitOnlySelectedChNum = ui->ISO1bitOnlySelectedChNumChk->isChecked();
    s.ISO1bitChNumTemplate = ui->ISO1bitChNumTemplateEd->text();
    s.ISO1bitForceMltChKey = ui->ISO1bitMchKeyEd->text();
    s.ISO1bitForceStereoKey = ui->ISO1bitStereoKeyEd->text();
    s.ISOAllTrackRemoveSilence = ui->ISOAllTrackRemoveSilenceChk->isChecked();
    s.ISOFirstTrackRemoveSilence = ui->ISOFirstTrackRemoveSilenceChk->isChecked();
    // Milliseconds back to seconds: 1500 is stored as 1.5. Dividing by 1000.0 rather than 1000
    // keeps the fraction.
    s.ISOFirstTrackRemoveSilenceLen_ms = float(ui->ISOFirstTrackRemoveSilenceLen_sEd->value() / 1000.0);
    s.ISOThruDff = ui->ISOThruDffChk->isChecked();

    s.EncodeId3iTunesCompatible = ui->EncodeId3iTunesCompatibleChk->isChecked();
    s.ForceUnknownChunks = ui->ForceUnknownChunksChk->isChecked();
    s.Force32bitFormat = ui->Force32bitWAVChk->isChecked();
    s.ForceNo64bitMarkers = ui->ForceNoMarkersRF64Chk->isChecked();
    s.ForceNoId3 = ui->ForceNoId3Chk->isChecked();
    s.ID3PreDataChunk = ui->ID3PreDataChunkChk->isChecked();
    s.ForceNoAllChunks = ui->ForceNoAllChunksChk->isChecked();
    s.PickUpArtworkFile = ui->PickUpArtworkFileChk->isChecked();
    s.ReNameLastDirsArtistAlbum = ui->ReNameLastDirsArtistAlbumChk->isChecked();
    s.DontLimitPathLen = ui->DontLimitPathLenChk->isChecked();
    s.ExtractFileToISODir = ui->ExtractFileToISODirChk->isChecked();
    // The data lies between -1 and 3, so it fits the narrow type with its sign intact.
    s.MetadataTextEncoding = qint8(ui->MetaDataTextEncodingCmb->currentData().toInt());
    s.MtDataArtworkMaxWidth = ui->MaxSizeArtworkFileEd->value();
    s.MtDataArtworkMaxHeight = ui->MaxSizeArtworkFileEd->value();
    s.CopyAddFiles = ui->CopyAddFilesChk->isChecked() ? 1 : 0;
    s.CopyAddFilesFilter = ui->CopyAddFilesFilterEd->text();
    s.Encoding = ui->CueEncodingCmb->currentIndex() >= 0 ? ui->CueEncodingCmb->currentText() : QString();
    // Takes the text of the edit line, whether it was typed or picked from the list.
    s.FileNameTemplate = ui->FileNameTemplateCmb->currentText();

    Window()->mSkinName = ui->SkinsCmb->currentIndex() >= 0 ? ui->SkinsCmb->currentText() : QString();
    s.Language = ui->LangCmb->currentIndex() >= 0 ? ui->LangCmb->currentData().toString() : QString();
    s.ShowMessEndProc = ui->ShowMessEndProcChk->isChecked() ? 1 : 0;

    s.UnarchiverPath = ui->UnarchiverEd->text();
    s.UnarchiverParams = ui->UnarchiverParamsEd->text();
    s.InstallCodecsDir = ui->DirInstallCodecsEd->text();
    s.CacheDir = ui->CacheDirEd->text();
    // Stored as the row number, which equals the thread priority as long as the list has its eight
    // rows in order.
    s.ProcessingPriority = ui->ProcessingPriorityCmb->currentIndex();
    s.CheckUpdPeriod = ui->CheckUpdPeriod_Cmb->currentData().toInt();
    s.CheckInfo = ui->CheckInfoChk->isChecked() ? 1 : 0;
    s.DebugLog = ui->DebugLogChk->isChecked();
}

// Commits the whole dialog in a fixed order: everything goes into the record and the private codec
// tables first, then fonts are applied, then all of it is written out. An assignment placed after
// WriteSettings would miss the saved file.
void TSettingsDialog::on_buttonBox_accepted()
{
    MainWindow* w = Window();
    TSettings& s = w->mSettings;
    StoreIntoSettings();
    // Codec fields normally reach their entry only when another one is selected. The two entries
    // still on show are therefore stored here, or their last edits would be lost.
    StoreOutExt(ui->OutExtCmb->currentIndex());
    StoreInExt(ui->InExtCmb->currentIndex());

    s.LoudR128 = ui->LoudR128Chk->isChecked();
    s.DefaultAvgNormLv = ui->DefaultAvgNormLvEd->value();
    s.SaveLNorm = ui->SaveLNormChk->isChecked();

    // Compares with the text from opening, so an untouched font is not applied again and the
    // window is not laid out for nothing.
    if (ui->FontButtonsBt->text() != mButtonsFontText) {
        QFont font;
        // Rebuilds the font from the button's caption, which ShowFont wrote with QFont::toString.
        font.fromString(ui->FontButtonsBt->text());
        w->SetButtonsFont(font);
        // The buttons font reaches every table of the window; the input
        // table shows the table font again, changed below or not.
        w->SetTableFont(w->mTableFont);
        // Called directly to lay the window out again for the new font, without a real size
        // change. The handler therefore has to cope with a null event.
        w->resizeEvent(nullptr);
    }
    // Comes after the buttons font on purpose: that branch puts the old table font back, and this
    // one then replaces it if the user chose a new one.
    if (ui->TableFontBt->text() != mTableFontText) {
        QFont font;
        font.fromString(ui->TableFontBt->text());
        w->SetTableFont(font);
        w->resizeEvent(nullptr);
    }

    s.PlayerExePathPCM = ui->PlayerExePathPCMEd->text();
    s.PlayerExeParamsPCM = ui->PlayerExeParamsPCMEd->text();
    s.EditorExePathPCM = ui->EditorExePathPCMEd->text();
    s.EditorExeParamsPCM = ui->EditorExeParamsPCMEd->text();
    s.PlayerExePathDSD = ui->PlayerExePathDSDEd->text();
    s.PlayerExeParamsDSD = ui->PlayerExeParamsDSDEd->text();
    s.EditorExePathDSD = ui->EditorExePathDSDEd->text();
    s.EditorExeParamsDSD = ui->EditorExeParamsDSDEd->text();
    s.MetaArtworkRAMCache = ui->RAMForCacheSlider->value();

    // By now every option has been copied into the record, including those that StoreIntoSettings
    // does not cover.
    w->WriteSettings(QString());
    // Each result is kept in its own variable so that the input table is still saved when saving
    // the output table fails. Joining the calls with && would skip the second.
    const bool outSaved = w->AdditionalExtentionsOutSave(mOutExtensions, QString());
    const bool inSaved = w->AdditionalExtentionsInSave(mInExtensions, QString());
    // A failure is reported but does not keep the dialog open, because the other settings have
    // already been handed over for writing.
    if (!outSaved || !inSaved) {
        QMessageBoxCustom box(QMessageBox::Warning, tr("Codecs"),
                              tr("The codec tables could not be saved; the files keep their old content. "
                                 "The log names the file."),
                              QMessageBox::Ok, this);
        box.exec();
    }

    // Set before close(), so that code running during the close already sees the dialog as
    // accepted.
    mAccepted = true;
    close();
}

// Nothing has been copied from the fields at this point, so there is nothing to undo for them.
// Steps that act at once, such as the core count and the two codec resets, are not reversed.
void TSettingsDialog::on_buttonBox_rejected()
{
    close();
}

// Leaves a request flag and closes. mAccepted is not set and no field is stored, so edits made
// before the click are dropped.
void TSettingsDialog::on_CheckUpd_Bt_clicked()
{
    mCheckUpdateRequested = true;
    close();
}

// Acts immediately instead of waiting for acceptance, and also runs while the constructor fills
// the list.
void TSettingsDialog::on_UsedCPUCoresCmb_currentIndexChanged(int index)
{
    Window()->SetConvThreadCountNew(index);
    // The flag only accumulates: going from 4 cores to 8 and back to 4 leaves it raised, and it
    // never clears a request made by a codec reset.
    mRestartRequired |= index != mInitialCoresIndex;
}

// The activated signal comes from user choices alone, even when the same row is chosen again.
// Picking row 0 while the record holds kind 4 therefore counts as a decision, and acceptance
// stores 0.
void TSettingsDialog::on_FilterModeCmb_activated(int)
{
    mFilterPicked = true;
}

// Keeps at most one of the three boxes ticked after a click. Unticking passes through unchanged,
// so having none ticked is allowed. The callers listen to clicked, which setChecked does not emit,
// so clearing the others does not start this again.
void TSettingsDialog::ExclusiveTrioClicked(QObject* clicked, bool checked)
{
    if (!checked)
        return;
    for (QCheckBox* box : {ui->DontDSPForEqualSRChk, ui->DCSmoothChk, ui->DCSmoothBegFirstTrackChk})
        if (box != clicked)
            box->setChecked(false);
}

void TSettingsDialog::on_DCSmoothBegFirstTrackChk_clicked(bool checked)
{
    ExclusiveTrioClicked(ui->DCSmoothBegFirstTrackChk, checked);
}

void TSettingsDialog::on_DCSmoothChk_clicked(bool checked)
{
    ExclusiveTrioClicked(ui->DCSmoothChk, checked);
}

void TSettingsDialog::on_DontDSPForEqualSRChk_clicked(bool checked)
{
    ExclusiveTrioClicked(ui->DontDSPForEqualSRChk, checked);
}

// The box is already ticked when the question appears, and any answer but Yes unticks it. Turning
// the option off needs no question, hence the early return.
void TSettingsDialog::on_DontLimitPathLenChk_clicked(bool checked)
{
    if (!checked)
        return;
    QMessageBoxCustom box(QMessageBox::Critical, QStringLiteral("WARNING!!!"),
                          tr("Unlimited output file path/name is strongly not recommended option.<br />It may cause "
                             "output (converted) file creation error.<br />Do you sure, that you want to apply it?"),
                          QMessageBox::Yes | QMessageBox::No, this,
                          Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Makes a hasty press of Enter choose the cautious answer.
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        ui->DontLimitPathLenChk->setChecked(false);
}

void TSettingsDialog::on_RAMForCacheSlider_valueChanged(int value)
{
    // Whole mebibytes, with the remainder cut off. If the window returns 4294967296 bytes for 50
    // percent, the label reads 50% [4096 MB].
    const qint64 budget_MiB = Window()->GetRAMSizeForMeataArtworkCache_bytes(value) / 1048576;
    ui->RAMForCacheLb->setText(QString::number(value) + QStringLiteral("% [") + QString::number(budget_MiB)
                               + QStringLiteral(" MB]"));
}

// Lets the user choose a font and only writes it on the button; the window changes on acceptance.
// The button must be a QPushButton, since the cast is unchecked. Cancelling leaves the caption
// alone.
void TSettingsDialog::PickFont(QFont start, QWidget* button)
{
    QFontDialog dialog(start, nullptr);
    dialog.setWindowState(Qt::WindowMaximized);
    if (dialog.exec() == QDialog::Accepted)
        ShowFont(static_cast<QPushButton*>(button), dialog.selectedFont());
}

void TSettingsDialog::on_FontButtonsBt_clicked()
{
    // The start font is the one from opening, so a second visit to the picker does not begin with
    // the font chosen in the first.
    PickFont(mButtonsFont, ui->FontButtonsBt);
}

void TSettingsDialog::on_TableFontBt_clicked()
{
    PickFont(mTableFont, ui->TableFontBt);
}

// Copies the log in blocks to a place the user chooses. Being cancelled or given no file ends
// quietly; a failure at any later step ends in one message that names the target.
void TSettingsDialog::on_SaveLogBt_clicked()
{
    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(tr("Log file (*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The file dialog has already asked before replacing a file; the copy
    // goes to a temporary file beside the target and replaces it only once
    // complete, so a failed copy leaves the old file as it was.
    const QString target = dialog.selectedFiles().first();
    QFile log(MainWindow::GetLogFileName());
    QSaveFile copy(target);
    // The target is opened only if the log could be, so a missing log does not create a temporary
    // file.
    bool copied = log.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly);
    if (copied) {
        while (copied && !log.atEnd()) {
            // Blocks of 65536 bytes keep memory use small however long the log has grown. A short
            // write counts as a failure and ends the loop.
            const QByteArray block = log.read(1 << 16);
            copied = copy.write(block) == block.size();
        }
        // The loop can also end after a read error, so that is checked before commit, which comes
        // last because it replaces the target. An empty log skips the loop and is saved as an
        // empty file.
        copied = copied && log.error() == QFileDevice::NoError && copy.commit();
    }
    if (!copied) {
        copy.cancelWriting();
        QMessageBoxCustom box(QMessageBox::Warning, tr("Save log"),
                              tr("The log could not be saved as %1.").arg(QDir::toNativeSeparators(target)),
                              QMessageBox::Ok, this);
        box.exec();
    }
}

void TSettingsDialog::ShowWin() {}

void TSettingsDialog::on_DefaultSkinBt_clicked() {}

// Takes a tab position counted from 0. A position that does not exist is ignored and the present
// tab stays open.
void TSettingsDialog::SetActiveTab(int index)
{
    const int count = ui->tabWidget->count();
    if (index >= 0 && count > 0 && index < count)
        ui->tabWidget->setCurrentIndex(index);
}

// Switches the ISO half of the shared page as one group. A widget added to that half needs an
// entry here, or it would stay on screen when the group is hidden.
void TSettingsDialog::ISOSettingsVisible(bool show)
{
    for (QWidget* widget :
         {static_cast<QWidget*>(ui->ISOTitleLb), static_cast<QWidget*>(ui->ISOframe),
          static_cast<QWidget*>(ui->ISOKeysLb), static_cast<QWidget*>(ui->ISO1bitStereoKeyEd),
          static_cast<QWidget*>(ui->ISOStereoKeyLb), static_cast<QWidget*>(ui->ISO1bitMchKeyEd),
          static_cast<QWidget*>(ui->ISOMultichKeyLb), static_cast<QWidget*>(ui->ISO1bitForceReadStereoChk),
          static_cast<QWidget*>(ui->ISOFirstTrackRemoveSilenceLen_sEd),
          static_cast<QWidget*>(ui->ISOFirstTrackRemoveSilenceLen_sLb),
          static_cast<QWidget*>(ui->ISOAllTrackRemoveSilenceChk),
          static_cast<QWidget*>(ui->ISOFirstTrackRemoveSilenceChk),
          static_cast<QWidget*>(ui->ISO1bitOnlySelectedChNumChk), static_cast<QWidget*>(ui->ISO1bitChNumTemplateEd),
          static_cast<QWidget*>(ui->ISO1bitChNumTemplateLb), static_cast<QWidget*>(ui->ISOThruDffChk),
          static_cast<QWidget*>(ui->ISOStereoMultichGuideLb), static_cast<QWidget*>(ui->ISOSkipTrackGuideLb),
          static_cast<QWidget*>(ui->ISOConvertGuideLb)})
        widget->setVisible(show);
}

void TSettingsDialog::CDSettingsVisible(bool show)
{
    // This group is hidden whatever the argument says; only the second group follows it. Passing
    // true therefore never brings the CDDB retry fields back.
    for (QWidget* cddb : {static_cast<QWidget*>(ui->CDDBNumTryingLb), static_cast<QWidget*>(ui->CDDBFailMessLb),
                          static_cast<QWidget*>(ui->CDDBReadingParamsLb), static_cast<QWidget*>(ui->CDDBNumTryingEd),
                          static_cast<QWidget*>(ui->CDDBFailPhrase1Ed), static_cast<QWidget*>(ui->CDDBFailPhrase2Ed),
                          static_cast<QWidget*>(ui->CDDBReadingParametersEd)})
        cddb->hide();
    for (QWidget* widget :
         {static_cast<QWidget*>(ui->FastCDRipperChk), static_cast<QWidget*>(ui->CDRipframe),
          static_cast<QWidget*>(ui->ForceCDx1SpeedChk), static_cast<QWidget*>(ui->LunettaExeEd),
          static_cast<QWidget*>(ui->LunettaExeBt), static_cast<QWidget*>(ui->LunettaExeLb),
          static_cast<QWidget*>(ui->LunettaGuideLb), static_cast<QWidget*>(ui->LunettaParamsEd),
          static_cast<QWidget*>(ui->LunettaParamsLb), static_cast<QWidget*>(ui->CDDBServerEd),
          static_cast<QWidget*>(ui->CDDBServerLb)})
        widget->setVisible(show);
}

// ---- pickers

void TSettingsDialog::PickFile(QLineEdit* field)
{
    QFileDialog dialog(nullptr, QString(), QString(), QString());
    dialog.setNameFilter(tr("All files (*)"));
    dialog.setDefaultSuffix(QStringLiteral("*"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Starts in the folder of the present path; a relative path is resolved against the current
    // working directory.
    dialog.setDirectory(QFileInfo(field->text()).absoluteDir());
    // The dialog's mode accepts several existing files, but the field holds one path, so the first
    // is taken.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        field->setText(dialog.selectedFiles().first());
}

// Asks for a folder and writes it into the field, which stays as it was when the user cancels.
void TSettingsDialog::PickFolder(QLineEdit* field)
{
    QFileDialog dialog(nullptr, QString(), QString(), QString());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOptions(QFileDialog::HideNameFilterDetails | QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setDirectory(field->text());
    // The folder accepted, not the dialog's directory: that is only the
    // folder it shows, the parent of a sub-folder selected with one click
    // or of a typed path.
    QStringList chosen;
    // Stored as a clean absolute path, so /a/b/../c/ becomes /a/c and does not depend on the
    // working directory.
    if (RunFileDialog(dialog, chosen) && !chosen.isEmpty())
        field->setText(QDir::cleanPath(QFileInfo(chosen.first()).absoluteFilePath()));
}

// The path is input and result: it sets the starting folder and receives the chosen file.
// Cancelling empties it, which is how the caller learns of it, so a caller must not pass in a
// string it still needs.
void TSettingsDialog::OpenExecutableDialog(QString& path)
{
    QFileDialog dialog(nullptr, QString(), QString(), QString());
    dialog.setNameFilter(tr("All files (*)"));
    dialog.setDefaultSuffix(QStringLiteral("*"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDirectory(QFileInfo(path).absoluteDir());
    if (dialog.exec() == QDialog::Accepted) {
        if (!dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    } else {
        path.clear();
    }
}

// Works on a copy of the field's text because cancelling empties the string. An empty result
// leaves the field alone, so the user sees the same behaviour as with PickFile.
void TSettingsDialog::PickExecutable(QLineEdit* field)
{
    QString path = field->text();
    OpenExecutableDialog(path);
    if (!path.isEmpty())
        field->setText(path);
}

// These slots are connected by name alone, so renaming a button in the form or a slot here cuts
// the link without a compile error. This one serves the output converter.
void TSettingsDialog::on_pushButton_clicked() { PickFile(ui->OutExtConverterExePathEd); }
void TSettingsDialog::on_InExtConverterExePathBt_clicked() { PickFile(ui->InExtConverterExePathEd); }
void TSettingsDialog::on_InExtDecompressExePathBt_clicked() { PickFile(ui->InExtDecompressExePathEd); }
// This field and the editor field below belong to the input codec entry on show. The PCM and DSD
// fields further down belong to the settings record instead.
void TSettingsDialog::on_PlayerExePathBt_clicked() { PickExecutable(ui->PlayerExePathEd); }
void TSettingsDialog::on_EditorExePathBt_clicked() { PickExecutable(ui->EditorExePathEd); }
void TSettingsDialog::on_LunettaExeBt_clicked() { PickFile(ui->LunettaExeEd); }
void TSettingsDialog::on_UnarchiverOpenBt_clicked() { PickFile(ui->UnarchiverEd); }
void TSettingsDialog::on_DirInstallCodecsBt_clicked() { PickFolder(ui->DirInstallCodecsEd); }
void TSettingsDialog::on_CacheDirBt_clicked() { PickFolder(ui->CacheDirEd); }
void TSettingsDialog::on_PlayerExePathPCMBt_clicked() { PickExecutable(ui->PlayerExePathPCMEd); }
void TSettingsDialog::on_EditorExePathPCMBt_clicked() { PickExecutable(ui->EditorExePathPCMEd); }
void TSettingsDialog::on_PlayerExePathDSDBt_clicked() { PickExecutable(ui->PlayerExePathDSDEd); }
void TSettingsDialog::on_EditorExePathDSDBt_clicked() { PickExecutable(ui->EditorExePathDSDEd); }

// ---- codec-table pages

void TSettingsDialog::FillCodecPages()
{
    MainWindow* w = Window();
    for (const TAdditionalExtensions& entry : w->mAddExtensionsOut)
        if (!entry.NameExtensionDisplayed.isEmpty())
            mOutExtensions.append(entry);
    // The copy must be complete before items are added: the first item becomes current and runs
    // on_OutExtCmb_currentIndexChanged, which reads entry 0 at once. Clearing a filled list
    // reports -1, which that slot ignores.
    ui->OutExtCmb->clear();
    for (const TAdditionalExtensions& entry : mOutExtensions)
        ui->OutExtCmb->addItem(entry.NameExtensionDisplayed);
    for (const TAdditionalExtensions& entry : w->mAddExtensionsIn)
        if (!entry.NameExtensionDisplayed.isEmpty())
            mInExtensions.append(entry);
    ui->InExtCmb->clear();
    for (const TAdditionalExtensions& entry : mInExtensions)
        ui->InExtCmb->addItem(entry.NameExtensionDisplayed);
}

// Moves the input page from one entry to another: the fields are saved into the old entry, then
// loaded from the new one.
void TSettingsDialog::on_InExtCmb_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    // Has to happen before the fields are overwritten, and uses the remembered index because the
    // list already reports the new one.
    StoreInExt(mInExtIndex);
    mInExtIndex = index;
    if (index >= mInExtensions.size())
        return;
    const TAdditionalExtensions& e = mInExtensions[index];
    ui->InExtDisplayedNameEd->setText(e.NameExtensionDisplayed);
    ui->InExtFileExtEd->setText(e.NameExtension);
    ui->InExtConverterExePathEd->setText(e.ExeName);
    ui->InExtConverterParamsEd->setText(e.Params);
    ui->InExtDecompressExePathEd->setText(e.Decompressor.DecompressorExeName);
    ui->InExtDecompressParamsEd->setText(e.Decompressor.DecompressorParams);
    ui->PlayerExePathEd->setText(e.PlayerExePath);
    ui->PlayerExeParamsEd->setText(e.PlayerExeParams);
    ui->EditorExePathEd->setText(e.EditorExePath);
    ui->EditorExeParamsEd->setText(e.EditorExeParams);
}

// Writes the fields into one private entry; the window's own table is not touched. An index
// outside the table, such as the -1 of an empty list, does nothing. A changed display name goes
// into the entry, but the caption in the list stays the same.
void TSettingsDialog::StoreInExt(int index)
{
    if (index < 0 || index >= mInExtensions.size())
        return;
    TAdditionalExtensions& e = mInExtensions[index];
    e.NameExtensionDisplayed = ui->InExtDisplayedNameEd->text();
    e.NameExtension = ui->InExtFileExtEd->text();
    e.ExeName = ui->InExtConverterExePathEd->text();
    e.Params = ui->InExtConverterParamsEd->text();
    e.Decompressor.DecompressorExeName = ui->InExtDecompressExePathEd->text();
    e.Decompressor.DecompressorParams = ui->InExtDecompressParamsEd->text();
    e.PlayerExePath = ui->PlayerExePathEd->text();
    e.PlayerExeParams = ui->PlayerExeParamsEd->text();
    e.EditorExePath = ui->EditorExePathEd->text();
    e.EditorExeParams = ui->EditorExeParamsEd->text();
    // The input page has no widgets for rates, depths or channels, so entries stored from here
    // carry none.
    e.AllowedSampleRates_Hz.clear();
    e.AllowedSampleRatesCodes.clear();
    e.AllowedBitDepth.clear();
    e.AllowedBitDepthCodes.clear();
    e.AllowedChannelsCount.clear();
}

// Works like its input counterpart and also spreads the allowed rates and depths over the rows of
// the lists.
void TSettingsDialog::on_OutExtCmb_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    StoreOutExt(mOutExtIndex);
    mOutExtIndex = index;
    if (index >= mOutExtensions.size())
        return;
    const TAdditionalExtensions& e = mOutExtensions[index];
    ui->OutExtDisplayedNameEd->setText(e.NameExtensionDisplayed);
    ui->OutExtFileExtEd->setText(e.NameExtension);
    ui->OutExtConverterExePathEd->setText(e.ExeName);
    ui->OutExtConverterParamsEd->setText(e.Params);

    // Old marks and codes go first, since the loop below only touches the rows that the new entry
    // uses.
    SetCheckedRows(ui->OutExtSampleRateLst, false);
    SetRows(ui->OutExtSampleRateCodeLst, QString());
    // Codes belong to rates by position. With 44100 and 96000 and two codes, the codes land in
    // rows 0 and 3. If the counts differ the pairing is unknown, so no codes are shown.
    const bool rateCodes = e.AllowedSampleRates_Hz.size() == e.AllowedSampleRatesCodes.size();
    for (int i = 0; i < e.AllowedSampleRates_Hz.size(); ++i) {
        const int row = RowOfRate(e.AllowedSampleRates_Hz[i]);
        // A rate without a row is passed over here and is not lost, because StoreOutExt carries it
        // across.
        if (row < 0 || row >= ui->OutExtSampleRateLst->count())
            continue;
        ui->OutExtSampleRateLst->item(row)->setSelected(true);
        if (rateCodes && row < ui->OutExtSampleRateCodeLst->count())
            ui->OutExtSampleRateCodeLst->item(row)->setText(e.AllowedSampleRatesCodes[i]);
    }

    SetCheckedRows(ui->OutExtBitDepthLst, false);
    SetRows(ui->OutExtBitDepthCodeLst, QString());
    // Same pairing rule as for the rates: unequal counts leave the code column blank.
    const bool depthCodes = e.AllowedBitDepth.size() == e.AllowedBitDepthCodes.size();
    for (int i = 0; i < e.AllowedBitDepth.size(); ++i) {
        const int row = RowOfDepth(e.AllowedBitDepth[i]);
        if (row < 0 || row >= ui->OutExtBitDepthLst->count())
            continue;
        ui->OutExtBitDepthLst->item(row)->setSelected(true);
        if (depthCodes && row < ui->OutExtBitDepthCodeLst->count())
            ui->OutExtBitDepthCodeLst->item(row)->setText(e.AllowedBitDepthCodes[i]);
    }
}

// Rebuilds one private entry from the fields and lists. Values without a row are set aside first,
// the four lists are then emptied and refilled in row order, and the values set aside go to the
// end. Afterwards each rate and each depth again has exactly one code, possibly empty.
void TSettingsDialog::StoreOutExt(int index)
{
    if (index < 0 || index >= mOutExtensions.size())
        return;
    TAdditionalExtensions& e = mOutExtensions[index];
    e.NameExtensionDisplayed = ui->OutExtDisplayedNameEd->text();
    e.NameExtension = ui->OutExtFileExtEd->text();
    e.ExeName = ui->OutExtConverterExePathEd->text();
    e.Params = ui->OutExtConverterParamsEd->text();

    // Rates and depths the rows cannot show were never offered for editing:
    // they stay, with their codes, after the shown rows.
    QList<int> hiddenRates;
    QList<QString> hiddenRateCodes;
    const bool rateCodes = e.AllowedSampleRates_Hz.size() == e.AllowedSampleRatesCodes.size();
    for (int i = 0; i < e.AllowedSampleRates_Hz.size(); ++i)
        if (RowOfRate(e.AllowedSampleRates_Hz[i]) < 0) {
            hiddenRates.append(e.AllowedSampleRates_Hz[i]);
            // An empty placeholder is added when the codes cannot be paired, so both lists grow
            // together and the entry ends up with equal counts.
            hiddenRateCodes.append(rateCodes ? e.AllowedSampleRatesCodes[i] : QString());
        }
    QList<QString> hiddenDepths;
    QList<QString> hiddenDepthCodes;
    const bool depthCodes = e.AllowedBitDepth.size() == e.AllowedBitDepthCodes.size();
    for (int i = 0; i < e.AllowedBitDepth.size(); ++i)
        if (RowOfDepth(e.AllowedBitDepth[i]) < 0) {
            hiddenDepths.append(e.AllowedBitDepth[i]);
            hiddenDepthCodes.append(depthCodes ? e.AllowedBitDepthCodes[i] : QString());
        }

    // Only possible now that the hidden values have been copied out; clearing earlier would drop
    // them.
    e.AllowedSampleRates_Hz.clear();
    e.AllowedSampleRatesCodes.clear();
    e.AllowedBitDepth.clear();
    e.AllowedBitDepthCodes.clear();
    e.AllowedChannelsCount.clear();
    // Guards against a code list with fewer rows than its value list: the missing code is taken as
    // empty.
    auto codeOf = [](QListWidget* codes, int row) {
        return row < codes->count() ? codes->item(row)->text() : QString();
    };
    for (int row = 0; row < 6 && row < ui->OutExtSampleRateLst->count(); ++row)
        if (ui->OutExtSampleRateLst->item(row)->isSelected()) {
            // Rate and code are appended as a pair, which keeps their positions equal for the next
            // display.
            e.AllowedSampleRates_Hz.append(kRowRates[row]);
            e.AllowedSampleRatesCodes.append(codeOf(ui->OutExtSampleRateCodeLst, row));
        }
    for (int row = 0; row < 6 && row < ui->OutExtBitDepthLst->count(); ++row)
        if (ui->OutExtBitDepthLst->item(row)->isSelected()) {
            // The caption is made anew from size and kind, so the entry holds the window's own
            // spelling, which RowOfDepth has to be able to decode at the next display.
            e.AllowedBitDepth.append(Window()->EncodeBitDepth(kRowDepths[row].Bits, kRowDepths[row].Float));
            e.AllowedBitDepthCodes.append(codeOf(ui->OutExtBitDepthCodeLst, row));
        }
    // Each value list and its code list get their hidden parts in the same order. Rates 352800 and
    // 44100 with codes x and y come back as 44100 and 352800 with y and x.
    e.AllowedSampleRates_Hz += hiddenRates;
    e.AllowedSampleRatesCodes += hiddenRateCodes;
    e.AllowedBitDepth += hiddenDepths;
    e.AllowedBitDepthCodes += hiddenDepthCodes;
}

// Asks first, then has the window reset its output table at once, without waiting for the dialog
// to be accepted.
void TSettingsDialog::on_OutExtDefaultBt_clicked()
{
    QMessageBoxCustom box(QMessageBox::NoIcon, QStringLiteral("Reset output encoders"),
                          QStringLiteral("Do you want reset OUTPUT encoders?"), QMessageBox::Ok | QMessageBox::Cancel,
                          nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    if (box.exec() == QMessageBox::Cancel)
        return;
    Window()->ResetAdditionalExtentionsOut();
    // Asks for a restart whether or not the dialog is accepted afterwards.
    mRestartRequired = true;
}

// The input counterpart of the reset above: it acts on the window directly and raises the same
// restart flag.
void TSettingsDialog::on_InExtDefaultBt_clicked()
{
    QMessageBoxCustom box(QMessageBox::NoIcon, QStringLiteral("Reset input decoders"),
                          QStringLiteral("Do you want reset INPUT decoders?"), QMessageBox::Ok | QMessageBox::Cancel,
                          nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    if (box.exec() == QMessageBox::Cancel)
        return;
    Window()->ResetAdditionalExtentionsIn();
    mRestartRequired = true;
}

// The constructor disables the buttons of these four slots, so a click does not reach them.
void TSettingsDialog::on_OutExtAddBt_clicked() {}
void TSettingsDialog::on_OutExtDelBt_clicked() {}
void TSettingsDialog::on_InExtAddBt_clicked() {}
void TSettingsDialog::on_InExtDelBt_clicked() {}
