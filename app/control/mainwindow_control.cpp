#include "app/window/mainwindow.h"

#include "app/control/obsoletefiles.h"
#include "containers/tlogfilemltthread.h"
#include "engine/records/bitdepthcaptions.h"
#include "engine/tconvthread.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QPixmap>

// The window's side of a run. The output choices, the level controls and
// the clean-up of obsolete files work; starting a run comes with the input
// preparation and the dispatch to the workers.

namespace {

// Rebuilds `menu` with one checkable action per item of `combo`, in a new
// exclusive group that replaces `group`; a triggered action selects the
// first item whose text equals the action's text exactly.
void MirrorComboInMenu(QMainWindow* window, QComboBox* combo, QMenu* menu, QActionGroup*& group)
{
    if (group) {
        group->disconnect();
        group->deleteLater();
    }
    if (menu)
        menu->clear();
    group = new QActionGroup(window);
    group->setExclusive(true);
    for (int i = 0; i < combo->count(); ++i) {
        QAction* action = group->addAction(combo->itemText(i));
        action->setCheckable(true);
        if (menu)
            menu->addAction(action);
    }
    QObject::connect(group, &QActionGroup::triggered, combo, [combo](QAction* action) {
        const int item = combo->findText(action->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (item >= 0)
            combo->setCurrentIndex(item);
    });
}

void CheckAction(QActionGroup* group, int index)
{
    if (group && index >= 0 && index < group->actions().size())
        group->actions().at(index)->setChecked(true);
}

// Moves the combo to the previous (direction -1) or next item, wrapping.
void StepCombo(QComboBox* combo, int direction)
{
    const int count = combo->count();
    if (count == 0)
        return;
    const int current = combo->currentIndex();
    int next = direction > 0 ? current + 1 : current - 1;
    if (current < 0 && direction < 0)
        next = count - 1;
    combo->setCurrentIndex((next % count + count) % count);
}

} // namespace

const QString& MainWindow::AsInputText()
{
    if (mOutAsInputText.isEmpty())
        mOutAsInputText = tr("as input ");
    return mOutAsInputText;
}

QList<QPair<int, QString>> MainWindow::SampleRateCaptions() const
{
    return {{44100, mRateText44100},     {48000, mRateText48000},       {88200, mRateText88200},
            {96000, mRateText96000},     {176400, mRateText176400},     {192000, mRateText192000},
            {352800, mRateText352800},   {384000, mRateText384000},     {705600, mRateText705600},
            {768000, mRateText768000},   {1411200, mRateText1411200},   {1536000, mRateText1536000},
            {2822400, mRateTextD64},     {5644800, mRateTextD128},      {11289600, mRateTextD256},
            {22579200, mRateTextD512},   {45158400, mRateTextD1024}};
}

QString MainWindow::SampleRateIntToStr(int rate) const
{
    for (const auto& [hz, caption] : SampleRateCaptions())
        if (hz == rate)
            return caption;
    return QString();
}

int MainWindow::SampleRateStrToInt(const QString& caption) const
{
    for (const auto& [hz, text] : SampleRateCaptions())
        if (text == caption)
            return hz;
    return 0;
}

void MainWindow::MergeOutputCmbAssignItems()
{
    ui->MergeOutputCmb->clear();
    ui->MergeOutputCmb->addItem(tr("Separate files"), 0);
    ui->MergeOutputCmb->addItem(tr("Merge by Source (ISO, CUE)/Directory"), 1);
}

void MainWindow::AssingLevelControlLists()
{
    ui->LevAdjMethodCmb->clear();
    ui->LevAdjMethodCmb->addItem(tr("Manual"), 0);
    ui->LevAdjMethodCmb->addItem(tr("Analyze w/o convert"), 1);
    ui->LevAdjMethodCmb->addItem(tr("To peak"), 2);
    ui->LevAdjMethodCmb->addItem(tr("To average"), 3);
    // Codes equal positions: the job builder reads the domain by position.
    ui->LevAdjDomainCmb->clear();
    ui->LevAdjDomainCmb->addItem(tr("Total"), 0);
    ui->LevAdjDomainCmb->addItem(tr("Per directory"), 1);
    ui->LevAdjDomainCmb->addItem(tr("Per file"), 2);
}

void MainWindow::LevelTableSetHeaders()
{
    mLevelTableHeaders = {tr("Dir"),
                          tr("Container"),
                          tr("File/Track"),
                          tr("Peak\ndBFS"),
                          tr("Level R128\ndBFS"),
                          tr("Gain\ndB"),
                          tr("Corr Peak\ndBFS")};
    ui->LevelsTable->setColumnCount(mLevelTableHeaders.size());
    ui->LevelsTable->setHorizontalHeaderLabels(mLevelTableHeaders);
}

QString MainWindow::CacheFolder()
{
    return mSettings.CacheDir.isEmpty() ? GetCachPathStatic() : mSettings.CacheDir;
}

void MainWindow::ClearCacheDir()
{
    gGeneralLog.WriteMessDate(QStringLiteral("Clear Cache Dir"));
    // The program's temporary files are found by name masks ("*.cue",
    // "in*.wav", ...), which in a folder that others use as well would also
    // take the user's files and those of another running instance. Until the
    // program keeps its temporary files in a folder of its own, nothing is
    // deleted.
    gGeneralLog.WriteTextDate(QStringLiteral("Cache clearing is not available in this version yet: nothing "
                                             "deleted in ")
                              + CacheFolder());
}

void MainWindow::DeleteObsoleteFiles()
{
    if (!mConstructed)
        return;
    if (DeleteObsoleteEntries(CacheFolder(), mObsoleteFiles, mObsoleteDirs)) {
        if (!mObsoleteFilesTimer.isActive())
            mObsoleteFilesTimer.start();
    } else if (mObsoleteFilesTimer.isActive()) {
        mObsoleteFilesTimer.stop();
    }
}

void MainWindow::onDeleteObsoleteFiles()
{
    DeleteObsoleteFiles();
}

void MainWindow::OutFormatCmbcurrentIndexChanged(int index)
{
    if (index < 0)
        return;
    const int bitPos = ui->OutBitCmb->currentIndex();
    const int ratePos = ui->FreqDiskrCmb->currentIndex();
    const QString format = ui->OutFormatCmb->itemText(index).trimmed().toLower();
    const QList<QPair<int, QString>> rates = SampleRateCaptions();
    QStringList rateItems;
    QStringList bitItems;
    if (format == QLatin1String("dsf")) {
        for (int i = 12; i < rates.size(); ++i)
            rateItems << rates[i].second;
        bitItems << QStringLiteral("1 bit");
    } else if (format == QLatin1String("flac")) {
        for (int i = 0; i < 8; ++i)
            rateItems << rates[i].second;
        bitItems << QStringLiteral("16 bit") << QStringLiteral("24 bit") << QStringLiteral("32 bit");
    } else if (format == QLatin1String("aiff") || format == QLatin1String("aif") || format == QLatin1String("wav")
               || format == QLatin1String("rf64")) {
        for (int i = 0; i < 12; ++i)
            rateItems << rates[i].second;
        bitItems << QStringLiteral("16 bit") << QStringLiteral("24 bit") << QStringLiteral("32 bit")
                 << QStringLiteral("32 bit float") << QStringLiteral("64 bit") << QStringLiteral("64 bit float");
    } else {
        const TAdditionalExtensions entry = mAddExtensionsOut.value(index);
        for (int rate : entry.AllowedSampleRates_Hz)
            rateItems << SampleRateIntToStr(rate);
        bitItems = entry.AllowedBitDepth;
        if (!entry.DownloadURL.isEmpty() && !QFileInfo::exists(entry.ExeName))
            StartDownloadCodec(entry.NameExtensionDisplayed, entry.ExeName, entry.DownloadURL,
                               entry.UnavailableCodecMess);
    }
    ui->FreqDiskrCmb->clear();
    ui->FreqDiskrCmb->addItems(rateItems);
    ui->FreqDiskrCmb->addItem(AsInputText());
    ui->OutBitCmb->clear();
    ui->OutBitCmb->addItems(bitItems);
    ui->OutBitCmb->addItem(AsInputText());
    OutBitAssignMenu();
    FreqDiskrMenu();
    CheckAction(mFormatActionGroup, index);

    // The position carries over, not the text.
    const int newBitPos = bitPos >= 0 && bitPos < ui->OutBitCmb->count() ? bitPos : 0;
    if (ui->OutBitCmb->currentIndex() == newBitPos)
        on_OutBitCmb_currentIndexChanged(newBitPos);
    else
        ui->OutBitCmb->setCurrentIndex(newBitPos);
    const int newRatePos = ratePos >= 0 && ratePos < ui->FreqDiskrCmb->count() ? ratePos : 0;
    ui->FreqDiskrCmb->setCurrentIndex(newRatePos);
    mSettings.SamplingRateIndex = newRatePos;
    CheckAction(mRateActionGroup, newRatePos);
}

void MainWindow::OutBitAssignMenu()
{
    MirrorComboInMenu(this, ui->OutBitCmb, mMenuBitDepth, mBitDepthActionGroup);
}

void MainWindow::FreqDiskrMenu()
{
    MirrorComboInMenu(this, ui->FreqDiskrCmb, mMenuRate, mRateActionGroup);
}

bool MainWindow::DecodeBitDepth(int& bits, bool& isFloat, QString caption)
{
    return DecodeBitDepthCaption(caption, AsInputText(), bits, isFloat);
}

void MainWindow::DisplayDither()
{
    ui->Dither_Lb->setPixmap(QPixmap(mSettings.Dither ? QStringLiteral(":/new/prefix1/Led On.png")
                                                      : QStringLiteral(":/new/prefix1/Led Off.png")));
}

void MainWindow::DrawProgressMac(float Progress)
{
    // The desktops this build runs on draw no progress on application icons.
    Q_UNUSED(Progress);
}

void MainWindow::on_StartBt_clicked()
{
    LogNotAvailable(QStringLiteral("Converting"));
}

void MainWindow::on_PauseBt_clicked(bool checked)
{
    Q_UNUSED(checked);
    LogNotAvailable(QStringLiteral("Pause"));
}

void MainWindow::on_DitherBt_clicked(bool checked)
{
    mSettings.Dither = checked;
    DisplayDither();
    if (mActDither)
        mActDither->setChecked(checked);
}

void MainWindow::on_DestDirBt_clicked()
{
    LogNotAvailable(QStringLiteral("Output folder"));
}

void MainWindow::on_SaveStructDirBt_clicked(bool checked)
{
    Q_UNUSED(checked);
}

void MainWindow::on_SaveNameDirBt_clicked(bool checked)
{
    Q_UNUSED(checked);
}

void MainWindow::on_ProgressDescCloseBt_clicked()
{
}

void MainWindow::on_GaplessAlbChk_clicked()
{
    mGaplessMode = ui->GaplessAlbChk->isChecked() ? 1 : 0;
    ShowSettingsInStatus();
}

void MainWindow::on_DestDirEd_textChanged(const QString& text)
{
    Q_UNUSED(text);
}

void MainWindow::on_OutFormatCmb_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    OutFormatCmbcurrentIndexChanged(index);
    mSettings.OutFormatIndex = index;
}

void MainWindow::on_OutBitCmb_currentIndexChanged(int index)
{
    if (index != -1) {
        int bits = 0;
        bool isFloat = false;
        if (!DecodeBitDepth(bits, isFloat, ui->OutBitCmb->itemText(index)))
            index = -1;
    }
    mSettings.BitDepthIndex = index;
    CheckAction(mBitDepthActionGroup, index);
}

void MainWindow::on_MergeOutputCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
    mMergeMode = ui->MergeOutputCmb->currentData().toInt();
    ShowSettingsInStatus();
}

void MainWindow::on_LevAdjMethodCmb_currentIndexChanged(int index)
{
    mLevelNormMode = ui->LevAdjMethodCmb->currentData().toInt();
    ShowSettingsInStatus();
    const int method = index >= 0 && index < ui->LevAdjMethodCmb->count()
                           ? ui->LevAdjMethodCmb->itemData(index).toInt()
                           : 0;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->VolumeSlider5, ui->VolumeEd5, ui->ResetVolumeBt5,
                                                      ui->LevAdjLb, ui->LevAdjMethodCmb})
        w->show();
    ui->LevAdjDomainCmb->hide();
    ui->NormNoOverloadChk->hide();
    ui->CorrPeakNoOverloadChk->hide();
    ui->LevAdjDomainCmb->setEnabled(true);
    ui->VolumeSlider5->setRange(-400, 400);
    ui->VolumeEd5->setRange(-40.0, 40.0);
    switch (method) {
    case 1:
        ui->VolumeLb5->setText(mOutputVolumeText);
        ui->VolumeEd5->setValue(0.0);
        ui->VolumeSlider5->setValue(0);
        ui->VolumeSlider5->hide();
        ui->VolumeEd5->hide();
        ui->ResetVolumeBt5->hide();
        break;
    case 2:
        ui->VolumeLb5->setText(mTargetPeakText);
        ui->LevAdjDomainCmb->show();
        ui->VolumeSlider5->setRange(-400, 0);
        ui->VolumeEd5->setRange(-40.0, 0.0);
        ui->CorrPeakNoOverloadChk->show();
        break;
    case 3:
        ui->VolumeLb5->setText(mTargetAverageText);
        ui->NormNoOverloadChk->setEnabled(true);
        ui->LevAdjDomainCmb->show();
        ui->NormNoOverloadChk->show();
        ui->VolumeSlider5->setRange(-400, 0);
        ui->VolumeEd5->setRange(-40.0, 0.0);
        ui->VolumeEd5->setValue(mSettings.DefaultAvgNormLv);
        ui->LevAdjDomainCmb->setEnabled(ui->NormNoOverloadChk->isChecked());
        break;
    default:
        ui->VolumeLb5->setText(mOutputVolumeText);
        break;
    }
}

void MainWindow::on_LevAdjDomainCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
    ShowSettingsInStatus();
}

void MainWindow::on_ProcessPriorCmb_currentIndexChanged(int index)
{
    // 0 to 6 are QThread's priorities from idle to time-critical; the
    // inherit value (7) and an emptied combo (-1) change nothing.
    if (index < QThread::IdlePriority || index > QThread::TimeCriticalPriority || !mConvThreads)
        return;
    for (int i = 0; i < mThreadCount; ++i)
        if (mConvThreads[i].isRunning())
            mConvThreads[i].setPriority(static_cast<QThread::Priority>(index));
}

void MainWindow::on_VolumeSlider_valueChanged(int value)
{
    Q_UNUSED(value);
}

void MainWindow::on_VolumeEd_valueChanged(double value)
{
    Q_UNUSED(value);
}

void MainWindow::on_VolumeSlider5_valueChanged(int Value)
{
    ui->VolumeEd5->setValue(Value / 10.0);
    ShowSettingsInStatus();
}

void MainWindow::on_VolumeEd5_valueChanged(double value)
{
    // Rounded, not truncated: 2.3 dB is 22.999... tenths in binary, and a
    // truncated 22 would send the spin box back to 2.2 dB.
    ui->VolumeSlider5->setValue(qRound(value * 10.0));
}

void MainWindow::on_ResetVolumeBt_pressed()
{
}

void MainWindow::on_ResetVolumeBt5_pressed()
{
    ui->VolumeEd5->setValue(ui->LevAdjMethodCmb->currentData().toInt() == 3 ? mSettings.DefaultAvgNormLv : 0.0);
    ui->VolumeSlider5->setValue(qRound(ui->VolumeEd5->value() * 10.0));
}

void MainWindow::on_NormNoOverloadChk_stateChanged(int state)
{
    ui->LevAdjDomainCmb->setEnabled(state != 0);
    ShowSettingsInStatus();
}

void MainWindow::on_CorrPeakNoOverloadChk_stateChanged(int state)
{
    Q_UNUSED(state);
    ShowSettingsInStatus();
}

void MainWindow::on_LevelsTable_itemSelectionChanged()
{
}

void MainWindow::on_DitherMenu()
{
    mSettings.Dither = !mSettings.Dither;
    DisplayDither();
    if (mActDither)
        mActDither->setChecked(mSettings.Dither);
    ui->DitherBt->setChecked(mSettings.Dither);
}

void MainWindow::on_AndSubDirMenu()
{
    on_AndSubDirBt_clicked(!mSettings.IncludeSubDirectories);
}

void MainWindow::RotaryDnOutFileFormat()
{
    StepCombo(ui->OutFormatCmb, -1);
}

void MainWindow::RotaryUpOutFileFormat()
{
    StepCombo(ui->OutFormatCmb, 1);
}

void MainWindow::RotaryDnBitPerSample()
{
    StepCombo(ui->OutBitCmb, -1);
}

void MainWindow::RotaryUpBitPerSample()
{
    StepCombo(ui->OutBitCmb, 1);
}

void MainWindow::RotaryDnFreqDiskr()
{
    StepCombo(ui->FreqDiskrCmb, -1);
}

void MainWindow::RotaryUpFreqDiskr()
{
    StepCombo(ui->FreqDiskrCmb, 1);
}

void MainWindow::ExternalEvent(void* Param, int Code, long Progress, int AddCode)
{
    Q_UNUSED(Param);
    Q_UNUSED(Code);
    Q_UNUSED(Progress);
    Q_UNUSED(AddCode);
}

void MainWindow::onLowDiskSpace(bool TempFolder, QString Message)
{
    Q_UNUSED(TempFolder);
    Q_UNUSED(Message);
}

void MainWindow::onProgressClbk(qint64 Processed_bytes, qint64 Total_bytes, QString Comm)
{
    Q_UNUSED(Processed_bytes);
    Q_UNUSED(Total_bytes);
    Q_UNUSED(Comm);
}

void MainWindow::onMeasuredFile(TMeasurements FileMeasurements)
{
    Q_UNUSED(FileMeasurements);
}

void MainWindow::onCheckBeforeConvertProcessing(int Percent)
{
    Q_UNUSED(Percent);
}

void MainWindow::onFilesPreProcessed(QStringList NormalizedInFileList, bool NotCD_ISO_DSD, bool HasCD,
                                     bool HasDsfDff, bool HasISO, qint64 ISOTempSize_bytes,
                                     qint64 FileTempSize_bytes, qint64 MaxFilePathLength)
{
    Q_UNUSED(NormalizedInFileList);
    Q_UNUSED(NotCD_ISO_DSD);
    Q_UNUSED(HasCD);
    Q_UNUSED(HasDsfDff);
    Q_UNUSED(HasISO);
    Q_UNUSED(ISOTempSize_bytes);
    Q_UNUSED(FileTempSize_bytes);
    Q_UNUSED(MaxFilePathLength);
}

void MainWindow::onNotifyAboutProcessingComplete()
{
}
