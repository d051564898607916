/*
 * Keeps the level controls in step with the chosen method and turns measured records into the
 * levels table. FillLevelsTable drives the second part: it parses and sorts mMeasurements, lets
 * one of the Calculate methods build mMeasurementGroups and the batch maximum mLevelValue_dB
 * through GroupMeasurement, then writes one row per record and, for method 3, settles the gains.
 * The row number is the index into mMeasurements, and the selection handler depends on that. The
 * spin box holds the level in dB and the slider the same level in tenths, so their ranges have to
 * change together.
 */
#include "app/window/mainwindow.h"

#include "ui_mainwindow.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

// The levels tab: the level adjustment controls and the table of measured
// levels that the gain pass applies.

namespace {

// Two decimals, halves away from zero, as the table and its labels show
// them (printf alone would round -0.125 to -0.12 on some values).
double Round2(double x)
{
    // Infinities, NaN and huge values pass through unrounded, since converting a double beyond the
    // range of qint64 is undefined; 1e12 times 100 still fits.
    if (!std::isfinite(x) || std::fabs(x) > 1e12)
        return x;
    // The cast below drops the fraction towards zero, so the half is added away from zero: -0.125
    // becomes -12.5, then -13.0, and comes out as -0.13.
    const double scaled = x >= 0.0 ? x * 100.0 + 0.5 : x * 100.0 - 0.5;
    return double(qint64(scaled)) / 100.0;
}

QString Text2(double x)
{
    return QString::asprintf("%0.2f", Round2(x));
}

QString Text5(double x)
{
    return QString::asprintf("%0.5f", x);
}

// Invalid records (no file path) last, so that they neither sort among the
// others nor break the order of the sort.
bool MeasurementBefore(const TMeasurements& a, const TMeasurements& b)
{
    if (a.Valid != b.Valid)
        return a.Valid;
    return a < b;
}

} // namespace

void MainWindow::AssingLevelControlLists()
{
    // The item data is the method code that the handlers and FillLevelsTable test, so codes and
    // cases have to stay matched.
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
    // FillLevelsTable writes its cells by column number, 0 to 6, so a change of this order has to
    // be made there as well.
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
        // Narrowing the range makes Qt pull a higher value down: +6.0 dB left from the manual
        // method turns into 0.0.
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
        // In FillLevelsTable the domain only picks the reference for the overload limit, so it
        // changes no gain while that limit is off.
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
    // The two handlers set each other, and the exchange ends because setValue with an unchanged
    // value sends no signal: 23 gives 2.3, which gives 23 again.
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
    // Covers a spin box that already stood at the value and so sent no change; reading the box
    // back also takes over any clamping to its range.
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
    const int row = ui->LevelsTable->currentRow();
    ui->AlbumPeakLb->clear();
    // Invalid records have a row too, which is what makes the row a valid index here; sorting the
    // table by itself would break that. Without groups, as with the manual method, only the peak
    // label is cleared and the others keep their text.
    if (row < 0 || row >= mMeasurements.size() || mMeasurementGroups.isEmpty())
        return;
    const TMeasurements& m = mMeasurements[row];
    const int g = MeasurementGroupOf(m.Folder, m.ContainerPath);
    if (g < 0)
        return;
    const TMeasurements& group = mMeasurementGroups[g];
    // The measured maximum for the peak methods, but the corrected one after method 3, where
    // FillLevelsTable has replaced it.
    ui->AlbumPeakLb->setText(Text2(group.PeakLevel_dBFS));
    ui->DirStatValueLb->setText(group.Folder);
    ui->DirStatValueLb->setToolTip(group.Folder);
    ui->ISOStatValueLb->setText(group.ContainerName);
    ui->ISOStatValueLb->setToolTip(group.ContainerName);
    ui->FileNameStatLb->setText(m.FileName);
    ui->FileNameStatLb->setToolTip(m.FileName);
}

int MainWindow::MeasurementGroupOf(const QString& Folder, const QString& ContainerPath) const
{
    // A track of a container belongs to the container's group only; a plain
    // file to its folder's, never to a container of the same folder.
    for (int i = 0; i < mMeasurementGroups.size(); ++i) {
        const TMeasurements& g = mMeasurementGroups[i];
        if (ContainerPath.isEmpty() ? g.ContainerPath.isEmpty() && g.Folder == Folder
                                    : g.ContainerPath == ContainerPath)
            return i;
    }
    return -1;
}

// Merges record Index into its group, creating the group on first sight, and raises the group and
// batch maxima with Value. Value is a peak for CalculatePeaks but peak minus loudness for the R128
// pass, so PeakLevel_dBFS of a group changes meaning with the method. With Counts false neither
// maximum moves. Index must lie inside mMeasurements.
void MainWindow::GroupMeasurement(int Index, double Value, bool Counts, bool R128, double Target)
{
    const TMeasurements& m = mMeasurements[Index];
    const auto number = [R128](double v) { return R128 ? Text5(v) : QString::asprintf("%0.2f", v); };
    const QString prefix = R128 ? QStringLiteral("[R128] ") : QString();
    const bool inContainer = !m.ContainerPath.isEmpty();
    const QString kind =
        inContainer ? QStringLiteral("Measurement container ISO ") : QStringLiteral("Measurement container ");
    const QString name = inContainer ? m.ContainerPath : m.Folder;
    const int g = MeasurementGroupOf(m.Folder, m.ContainerPath);
    if (g >= 0) {
        TMeasurements& group = mMeasurementGroups[g];
        if (Counts) {
            group.PeakLevel_dBFS = qMax(group.PeakLevel_dBFS, Value);
            mLevelValue_dB = qMax(mLevelValue_dB, Value);
        }
        LogRun(prefix + kind + QStringLiteral("exist (") + name + QStringLiteral(") Peak=") + number(Value)
               + QStringLiteral(" Peak container=") + number(group.PeakLevel_dBFS) + QStringLiteral(" Peak total=")
               + number(mLevelValue_dB));
        return;
    }
    TMeasurements group;
    group.Folder = m.Folder;
    if (inContainer) {
        group.ContainerPath = m.ContainerPath;
        group.ContainerName = m.ContainerName;
    }
    if (Counts) {
        group.PeakLevel_dBFS = Value;
        mLevelValue_dB = qMax(mLevelValue_dB, Value);
    }
    mMeasurementGroups.append(group);
    LogRun(prefix + kind + QStringLiteral("not exist (") + name + QStringLiteral(") Peak=") + number(Value)
           + QStringLiteral(" Peak total=") + number(mLevelValue_dB)
           + (R128 && inContainer ? QStringLiteral(" Target=") + number(Target) : QString()));
}

void MainWindow::CalculatePeaks()
{
    for (int i = 0; i < mMeasurements.size(); ++i) {
        const TMeasurements& m = mMeasurements[i];
        // A record without a path names no file and shows no row.
        if (!m.Valid)
            continue;
        if (m.ContainerPath.isEmpty())
            LogRun(QStringLiteral("Measurement item (") + QString::number(i) + QStringLiteral(") ") + m.Folder);
        GroupMeasurement(i, m.PeakLevel_dBFS, true, false, 0.0);
    }
}

// Gives each measured record the gain that brings its loudness to Target and collects peak minus
// loudness as group and batch maxima. With Target -18, loudness -23.5 and peak -1.0 the gain is
// 5.5 dB and the difference 22.5; Target plus that difference, 4.5, is how far the raised peak
// would pass 0 dBFS.
void MainWindow::CalculatePeakOverAvgLevelsR128(double Target)
{
    for (int i = 0; i < mMeasurements.size(); ++i) {
        TMeasurements& m = mMeasurements[i];
        if (!m.Valid)
            continue;
        const double loudness = double(m.Loudness.Integrated);
        double gain = 0.0;
        if (m.Loudness.IntegratedValid) {
            gain = Target - loudness;
            m.Gain_dB = gain;
        }
        if (m.ContainerPath.isEmpty())
            LogRun(QStringLiteral("[R128] Measurement item (") + QString::number(i) + QStringLiteral(") ") + m.Folder
                   + QStringLiteral(" Avg=") + Text5(loudness) + QStringLiteral(" Gain=") + Text5(gain)
                   + QStringLiteral(" Target=") + Text5(Target));
        // A silent file or one shorter than a gating block has no loudness:
        // whatever number it carries would set the reference of its group and
        // of the batch and pull every other gain down. It keeps gain 0 and
        // only makes sure its group exists.
        GroupMeasurement(i, m.PeakLevel_dBFS - loudness, m.Loudness.IntegratedValid, true, Target);
    }
}

void MainWindow::FillLevelsTable()
{
    LogRun(QStringLiteral("Measurement table beg"));
    const double target = ui->VolumeEd5->value();
    const int method = ui->LevAdjMethodCmb->currentData().toInt();
    // Computed afresh from the records each time.
    mMeasurementGroups.clear();
    mLevelValue_dB = -1000.0;
    if (!mMeasurements.isEmpty()) {
        LogRun(QStringLiteral("Measurement table size = ") + QString::number(mMeasurements.size()));
        for (TMeasurements& m : mMeasurements)
            m.Parse();
        // Sorting comes before grouping and filling, because from here on records are addressed by
        // index.
        std::stable_sort(mMeasurements.begin(), mMeasurements.end(), MeasurementBefore);
        if (method == 1 || method == 2)
            CalculatePeaks();
        else if (method == 3)
            CalculatePeakOverAvgLevelsR128(target);
    }
    QTableWidget* table = ui->LevelsTable;
    // Final for the peak methods; method 3 replaces it after the loop, since mLevelValue_dB then
    // holds a difference between peak and loudness.
    ui->TotalPeakLb->setText(Text2(mLevelValue_dB));
    // Dropping to zero rows first deletes the old cells, so those not set below stay blank instead
    // of showing the previous measurement.
    table->setRowCount(0);
    table->setRowCount(int(mMeasurements.size()));
    table->setColumnWidth(2, 100);
    const QFontMetrics metrics(table->font());
    const int domain = ui->LevAdjDomainCmb->currentData().toInt();
    const bool noOverload = ui->NormNoOverloadChk->isChecked();
    double maxCorr = -999.0;
    const auto cell = [table](int row, int column, const QString& text, bool number) {
        auto* item = new QTableWidgetItem(text);
        if (number)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        else
            item->setToolTip(text);
        table->setItem(row, column, item);
    };
    for (int i = 0; i < mMeasurements.size(); ++i) {
        TMeasurements& m = mMeasurements[i];
        // The row stays, empty, to keep row and record index equal.
        if (!m.Valid)
            continue;
        cell(i, 0, m.Folder, false);
        cell(i, 2, m.FileName, false);
        if (!m.ContainerName.isEmpty())
            cell(i, 1, m.ContainerName, false);
        const int width = int(metrics.horizontalAdvance(m.FileName) * 1.1);
        if (width > table->columnWidth(2))
            table->setColumnWidth(2, width);
        cell(i, 3, Text2(m.PeakLevel_dBFS), true);
        if (m.Loudness.IntegratedValid)
            cell(i, 4, Text2(double(m.Loudness.Integrated)), true);
        else
            cell(i, 4, mSettings.LoudR128 ? QStringLiteral("-inf") : QString(), true);
        if (method != 3 || !m.Loudness.IntegratedValid)
            continue;
        const int g = MeasurementGroupOf(m.Folder, m.ContainerPath);
        // The reference is the largest difference between peak and loudness in the batch, in the
        // group or of the file alone. Files that share one are lowered by the same amount and stay
        // equally loud. With target -18 and differences of 22.5 and 15, Total lowers both files by
        // 4.5 dB, Per file only the first.
        double reference = mLevelValue_dB;
        if (domain == 1)
            reference = g >= 0 ? mMeasurementGroups[g].PeakLevel_dBFS : mLevelValue_dB;
        else if (domain == 2)
            reference = m.PeakLevel_dBFS - double(m.Loudness.Integrated);
        double gain = m.Gain_dB;
        // Target plus reference is the highest peak after the gain, and only its part above 0 dBFS
        // is taken off: a gain of 5.5 dB becomes 1.0, and a peak of -1.0 ends at 0.0.
        const double off = noOverload ? target + reference : 0.0;
        if (off > 0.0) {
            gain -= off;
            // Written back so that the record carries the reduced gain. A refill does not reduce
            // it twice, as CalculatePeakOverAvgLevelsR128 sets it anew first.
            m.Gain_dB = gain;
        }
        const double corrected = Round2(m.PeakLevel_dBFS + gain);
        cell(i, 5, Text2(gain), true);
        cell(i, 6, Text2(corrected), true);
        if (g >= 0 && corrected > mMeasurementGroups[g].CorrPeak_dBFS)
            mMeasurementGroups[g].CorrPeak_dBFS = corrected;
        maxCorr = qMax(maxCorr, corrected);
        LogRun(QStringLiteral("[R128] Gain off=") + Text5(off) + QStringLiteral(" Group peak=") + Text5(reference)
               + QStringLiteral(" Group =") + QString::number(g) + QStringLiteral(" Orig dir ='") + m.Folder
               + QStringLiteral("' Orig sour name ='") + m.ContainerName + QStringLiteral("' Orig sour ='")
               + m.ContainerPath + QStringLiteral("' Corr gain=") + Text5(gain) + QStringLiteral(" Corr file peak=")
               + Text5(m.PeakLevel_dBFS + gain) + QStringLiteral(" No overload=") + QString::number(noOverload ? 1 : 0)
               + QStringLiteral(" ") + m.FileName);
    }
    // Has to wait for the end of the loop: until then PeakLevel_dBFS holds the reference that the
    // Per directory choice reads for later rows.
    if (method == 3) {
        ui->TotalPeakLb->setText(Text2(maxCorr));
        for (TMeasurements& group : mMeasurementGroups)
            group.PeakLevel_dBFS = group.CorrPeak_dBFS;
    }
    // Selecting the first cell runs the selection handler, which needs the final group levels, so
    // it comes last.
    if (table->rowCount() > 0 && table->columnCount() > 0)
        table->setCurrentCell(0, 0);
    LogRun(QStringLiteral("Measurement table end"));
}
