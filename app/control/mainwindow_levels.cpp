#include "app/window/mainwindow.h"

#include "ui_mainwindow.h"

#include <QComboBox>

// The levels tab: the level adjustment controls and the table of measured
// levels that the gain pass applies.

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
