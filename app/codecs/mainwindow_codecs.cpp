#include "app/window/mainwindow.h"

QString MainWindow::GetExtOutIniFileNameObsolete()
{
    return QString();
}

QString MainWindow::GetExtOutIniFileName()
{
    return QString();
}

QString MainWindow::GetExtOutIniTemplateFileName()
{
    return QString();
}

QString MainWindow::GetExtInIniFileName()
{
    return QString();
}

QString MainWindow::GetExtInIniTemplateFileName()
{
    return QString();
}

void MainWindow::LoadAddOutExtentions(bool Reload, QString InPath, QString OutPath)
{
    Q_UNUSED(Reload);
    Q_UNUSED(InPath);
    Q_UNUSED(OutPath);
}

void MainWindow::CheckCodecsForDownloading()
{
}

void MainWindow::StartDownloadCodec(QString DisplayName, QString ExePath, QString DownloadURL, QString UnavailableMessage)
{
    Q_UNUSED(DisplayName);
    Q_UNUSED(ExePath);
    Q_UNUSED(DownloadURL);
    Q_UNUSED(UnavailableMessage);
}

bool MainWindow::AdditionalExtentionsOutSave(QList<TAdditionalExtensions>& List, QString Path)
{
    Q_UNUSED(List);
    Q_UNUSED(Path);
    return false;
}

bool MainWindow::AdditionalExtentionsInSave(QList<TAdditionalExtensions>& List, QString Path)
{
    Q_UNUSED(List);
    Q_UNUSED(Path);
    return false;
}

bool MainWindow::ResetAdditionalExtentionsIn()
{
    return false;
}

bool MainWindow::ResetAdditionalExtentionsOut()
{
    return false;
}

QString MainWindow::EncodeBitDepth(int bits, bool isFloat)
{
    Q_UNUSED(bits);
    Q_UNUSED(isFloat);
    return QString();
}

int MainWindow::GetIndexOfNativeExtensionIn(QString Path)
{
    Q_UNUSED(Path);
    return -1;
}

int MainWindow::GetIndexOfAdditionalExtensionIn(QList<TAdditionalExtensions>& Table, QString Path)
{
    Q_UNUSED(Table);
    Q_UNUSED(Path);
    return -1;
}

bool MainWindow::IsGroupFileIn(QList<TAdditionalExtensions>& Table, QString Path)
{
    Q_UNUSED(Table);
    Q_UNUSED(Path);
    return false;
}

void MainWindow::ResetCodecs(QString Text)
{
    Q_UNUSED(Text);
}

void MainWindow::on_ResetCodecs()
{
    LogNotAvailable(QStringLiteral("Reset all codecs"));
}

void MainWindow::on_FileFormatMenu()
{
}

void MainWindow::onDownloadFinished(bool Success, QString FileName)
{
    Q_UNUSED(Success);
    Q_UNUSED(FileName);
}

void MainWindow::onDownloadUpdProgress(qint64 Received, qint64 Total)
{
    Q_UNUSED(Received);
    Q_UNUSED(Total);
}

void MainWindow::onDownloadErrorAppear(QString Error)
{
    Q_UNUSED(Error);
}
