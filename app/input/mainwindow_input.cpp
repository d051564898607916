#include "app/window/mainwindow.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>

// The input list. The window's side is in place; adding and removing files,
// folder scans and drag and drop come with the input list itself.

void MainWindow::SetInputFileTableHeaders()
{
    const QStringList titles{tr("File name"),        tr("Track name"), tr("Album"),
                             tr("Performer"),        tr("Alb. Perf."), tr("Sample rate,\nkHz"),
                             tr("Bit\ndepth"),       tr("Channels"),   tr("Length,\nh:m:s")};
    ui->InFilesList->setColumnCount(titles.size());
    ui->InFilesList->setHorizontalHeaderLabels(titles);
}

void MainWindow::onFileOpened(QString FileName)
{
    onLogMessage(QStringLiteral("Open file: '") + FileName + QStringLiteral("'"), QDateTime::currentDateTime());
    LogNotAvailable(QStringLiteral("Adding opened files"));
}

void MainWindow::on_OpenSourFileBt_clicked()
{
    LogNotAvailable(QStringLiteral("Open files"));
}

void MainWindow::on_AddSourFileBt_clicked()
{
    LogNotAvailable(QStringLiteral("Add files"));
}

void MainWindow::on_DelSourFileBt_clicked()
{
    LogNotAvailable(QStringLiteral("Delete files"));
}

void MainWindow::on_ClearSourFileBt_clicked()
{
    LogNotAvailable(QStringLiteral("Clear file list"));
}

void MainWindow::on_OpenSourFileDirBt_clicked()
{
    LogNotAvailable(QStringLiteral("Open folder"));
}

void MainWindow::on_AddSourFileDirBt_clicked()
{
    LogNotAvailable(QStringLiteral("Add folder"));
}

void MainWindow::on_AndSubDirBt_clicked(bool checked)
{
    mSettings.IncludeSubDirectories = checked;
    ui->AndSubDirBt->setChecked(checked);
    if (mActSubDir)
        mActSubDir->setChecked(checked);
}

void MainWindow::on_InFilesList_cellClicked(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
}

void MainWindow::Processing(quint64 FoundFilesCnt)
{
    Q_UNUSED(FoundFilesCnt);
}

void MainWindow::Processed(QString SearchDir, QStringList FoundFiles, QStringList FoundExts, bool CDTracksHere)
{
    Q_UNUSED(SearchDir);
    Q_UNUSED(FoundFiles);
    Q_UNUSED(FoundExts);
    Q_UNUSED(CDTracksHere);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    QMainWindow::dragEnterEvent(event);
}

void MainWindow::dropEvent(QDropEvent* event)
{
    QMainWindow::dropEvent(event);
}
