#include "app/window/mainwindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>

void MainWindow::SetInputFileTableHeaders()
{
}

void MainWindow::onFileOpened(QString FileName)
{
    onLogMessage(QStringLiteral("Open file: '") + FileName + QStringLiteral("'"), QDateTime::currentDateTime());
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
}

void MainWindow::on_ClearSourFileBt_clicked()
{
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
    Q_UNUSED(checked);
}

void MainWindow::on_InFilesList_cellClicked(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
}

void MainWindow::Processing(quint64 Found)
{
    Q_UNUSED(Found);
}

void MainWindow::Processed(QString Dir, QStringList Files, QStringList Dirs, bool Stopped)
{
    Q_UNUSED(Dir);
    Q_UNUSED(Files);
    Q_UNUSED(Dirs);
    Q_UNUSED(Stopped);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    QMainWindow::dragEnterEvent(event);
}

void MainWindow::dropEvent(QDropEvent* event)
{
    QMainWindow::dropEvent(event);
}
