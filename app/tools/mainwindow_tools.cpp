#include "app/window/mainwindow.h"

void MainWindow::StartUpdate()
{
}

void MainWindow::onStartUpdate()
{
    LogNotAvailable(QStringLiteral("Check updates"));
}

void MainWindow::onResultInfoRequest(QString Info)
{
    Q_UNUSED(Info);
}

void MainWindow::onResultVersionRequest(QString Version, QString MajorVersion, QString Url, QString Text)
{
    Q_UNUSED(Version);
    Q_UNUSED(MajorVersion);
    Q_UNUSED(Url);
    Q_UNUSED(Text);
}

void MainWindow::onResultDownloadInstaller(QString FileName, QString Error)
{
    Q_UNUSED(FileName);
    Q_UNUSED(Error);
}

void MainWindow::onDownloadUpdProgress(qint64 Received, qint64 Total, bool Installer)
{
    Q_UNUSED(Received);
    Q_UNUSED(Total);
    Q_UNUSED(Installer);
}

void MainWindow::on_ToolsBt_clicked()
{
    LogNotAvailable(QStringLiteral("Tools"));
}
