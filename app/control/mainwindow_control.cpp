#include "app/window/mainwindow.h"

#include "app/control/cachefolder.h"
#include "app/control/obsoletefiles.h"
#include "containers/tlogfilemltthread.h"
#include "engine/tconvthread.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QFileInfo>

// The window's side of a run: the level controls, stop, and the clean-up of
// obsolete files (the run itself: mainwindow_run.cpp).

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

QString MainWindow::GetCachPath()
{
    if (mSettings.CacheDir.isEmpty())
        mSettings.CacheDir = GetCachPathStatic();
    // One folder per process: every window of it shares the folder.
    static TCacheFolder owned;
    return owned.Take(mSettings.CacheDir);
}

void MainWindow::ClearCacheDir()
{
    gGeneralLog.WriteMessDate(QStringLiteral("Clear Cache Dir"));
    // The name masks act only in the program's own folder, never in the
    // folder the user chose, which others may use as well.
    const QString owned = GetCachPath();
    if (owned.isEmpty()) {
        gGeneralLog.WriteTextDate(QStringLiteral("No cache folder of our own in ") + CacheFolder()
                                  + QStringLiteral(": nothing deleted"));
        return;
    }
    TCacheFolder::ClearOwned(owned);
    ClearEditArtCache();
    mScanMetaData.ClearCache(owned);
}

void MainWindow::DeleteObsoleteFiles()
{
    if (!mConstructed)
        return;
    if (DeleteObsoleteEntries(GetCachPath(), mObsoleteFiles, mObsoleteDirs)) {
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

void MainWindow::StopConvert()
{
    // No run starts yet, so there is nothing to stop but the flag.
    mConvertRunning = false;
}

void MainWindow::on_PauseBt_clicked(bool checked)
{
    Q_UNUSED(checked);
    LogNotAvailable(QStringLiteral("Pause"));
}

void MainWindow::on_ProgressDescCloseBt_clicked()
{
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

void MainWindow::onLowDiskSpace(bool TempFolder, QString Message)
{
    Q_UNUSED(TempFolder);
    Q_UNUSED(Message);
}
