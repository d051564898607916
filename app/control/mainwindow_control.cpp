#include "app/window/mainwindow.h"

void MainWindow::MergeOutputCmbAssignItems()
{
}

void MainWindow::AssingLevelControlLists()
{
}

void MainWindow::LevelTableSetHeaders()
{
}

void MainWindow::ClearCacheDir()
{
}

void MainWindow::DeleteObsoleteFiles()
{
}

void MainWindow::OutFormatCmbcurrentIndexChanged(int index)
{
    Q_UNUSED(index);
}

void MainWindow::OutBitAssignMenu()
{
}

void MainWindow::FreqDiskrMenu()
{
}

bool MainWindow::DecodeBitDepth(int& bits, bool& isFloat, QString caption)
{
    Q_UNUSED(isFloat);
    Q_UNUSED(caption);
    bits = -1;
    return false;
}

void MainWindow::DisplayDither()
{
}

void MainWindow::DrawProgressMac(float Progress)
{
    Q_UNUSED(Progress);
}

void MainWindow::on_StartBt_clicked()
{
    LogNotAvailable(QStringLiteral("Converting"));
}

void MainWindow::on_PauseBt_clicked(bool checked)
{
    Q_UNUSED(checked);
}

void MainWindow::on_DitherBt_clicked(bool checked)
{
    Q_UNUSED(checked);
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
}

void MainWindow::on_DestDirEd_textChanged(const QString& text)
{
    Q_UNUSED(text);
}

void MainWindow::on_OutFormatCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
}

void MainWindow::on_OutBitCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
}

void MainWindow::on_MergeOutputCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
}

void MainWindow::on_LevAdjMethodCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
}

void MainWindow::on_LevAdjDomainCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
}

void MainWindow::on_ProcessPriorCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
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
    Q_UNUSED(Value);
}

void MainWindow::on_VolumeEd5_valueChanged(double value)
{
    Q_UNUSED(value);
}

void MainWindow::on_ResetVolumeBt_pressed()
{
}

void MainWindow::on_ResetVolumeBt5_pressed()
{
}

void MainWindow::on_NormNoOverloadChk_stateChanged(int state)
{
    Q_UNUSED(state);
}

void MainWindow::on_CorrPeakNoOverloadChk_stateChanged(int state)
{
    Q_UNUSED(state);
}

void MainWindow::on_LevelsTable_itemSelectionChanged()
{
}

void MainWindow::on_DitherMenu()
{
}

void MainWindow::on_AndSubDirMenu()
{
}

void MainWindow::RotaryDnOutFileFormat()
{
}

void MainWindow::RotaryUpOutFileFormat()
{
}

void MainWindow::RotaryDnBitPerSample()
{
}

void MainWindow::RotaryUpBitPerSample()
{
}

void MainWindow::RotaryDnFreqDiskr()
{
}

void MainWindow::RotaryUpFreqDiskr()
{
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

void MainWindow::onFilesPreProcessed(QStringList Files, bool HasCD, bool HasDSD, bool HasISO, bool HasOther, qint64 TempSpace, qint64 OutSpace, qint64 TotalSize)
{
    Q_UNUSED(Files);
    Q_UNUSED(HasCD);
    Q_UNUSED(HasDSD);
    Q_UNUSED(HasISO);
    Q_UNUSED(HasOther);
    Q_UNUSED(TempSpace);
    Q_UNUSED(OutSpace);
    Q_UNUSED(TotalSize);
}

void MainWindow::onNotifyAboutProcessingComplete()
{
}

void MainWindow::onDeleteObsoleteFiles()
{
}
