/*
 * Turns an input path and the state of the window into an output folder or file name, and keeps
 * the destination field and its two options in step with the stored settings. The plain wrappers
 * pass their arguments on, while the Int variants read them from the widgets, so what is typed or
 * checked at the moment of the call decides. Picking a folder writes the field, whose change
 * handler then enables or disables the options.
 */
#include "app/window/mainwindow.h"

#include "app/control/outputpaths.h"
#include "ui_mainwindow.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>

// Output folders and files of the inputs, from the output-folder field and
// its two folder options; the rules themselves are in outputpaths.h.

QString MainWindow::GetOutFilePath(QString In, QString OutDir, bool SaveStruct, bool SaveName, QString& Out)
{
    return OutputFolderOf(In, OutDir, SaveStruct, SaveName, Out);
}

QString MainWindow::GetOutFileName(QString In, QString OutDir, bool SaveStruct, bool SaveName, QString Ext,
                                   QString& Out)
{
    return OutputFileOf(In, OutDir, SaveStruct, SaveName, Ext, Out);
}

QString MainWindow::GetOutFilePathInt(QString In, QString& Out)
{
    const bool saveStruct = ui->SaveStructDirBt->isChecked();
    const bool saveName = ui->SaveNameDirBt->isChecked();
    onLogMessage(QStringLiteral("Input file '") + In + QStringLiteral("'; Dest path '") + ui->DestDirEd->text()
                     + QStringLiteral("'; Save struct=") + QString::number(saveStruct ? 1 : 0)
                     + QStringLiteral("; Save name=") + QString::number(saveName ? 1 : 0),
                 QDateTime::currentDateTime());
    return GetOutFilePath(In, ui->DestDirEd->text(), saveStruct, saveName, Out);
}

QString MainWindow::GetOutFileNameInt(QString In, QString& Out)
{
    return GetOutFileName(In, ui->DestDirEd->text(), ui->SaveStructDirBt->isChecked(),
                          ui->SaveNameDirBt->isChecked(), ui->OutFormatCmb->currentText(), Out);
}

void MainWindow::on_DestDirBt_clicked()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::HideNameFilterDetails | QFileDialog::ShowDirsOnly);
    if (!mSettings.LastDir.isEmpty())
        dialog.setDirectory(mSettings.LastDir);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        mSettings.LastDir = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
        ui->DestDirEd->setText(mSettings.LastDir);
    }
    ui->AlbumArtPicOpenBt->setFocus(Qt::OtherFocusReason);
    ui->MtEdFileNameCmb->setFocus(Qt::OtherFocusReason);
}

void MainWindow::on_DestDirEd_textChanged(const QString& text)
{
    // The options are disabled for a relative folder, not unchecked, so a checked one keeps its
    // state and is still passed on by the Int variants.
    const bool absolute = !QFileInfo(text).isRelative();
    ui->SaveStructDirBt->setEnabled(absolute);
    ui->SaveNameDirBt->setEnabled(absolute);
}

void MainWindow::on_SaveStructDirBt_clicked(bool checked)
{
    // setChecked() does not emit clicked(), so the other option's handler does not run. Both
    // settings are written here, and at most one of them is true after a click.
    ui->SaveNameDirBt->setChecked(false);
    mSettings.TargetSaveStructDir = checked;
    mSettings.TargetSaveNameDir = false;
}

void MainWindow::on_SaveNameDirBt_clicked(bool checked)
{
    ui->SaveStructDirBt->setChecked(false);
    mSettings.TargetSaveNameDir = checked;
    mSettings.TargetSaveStructDir = false;
}
