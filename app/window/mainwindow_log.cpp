#include "app/window/mainwindow.h"

#include "containers/tlogfilemltthread.h"

#include <QDateTime>

// Until the log view is built, window log lines go straight to the log
// file; the view and its 5-second flush come with it.

void MainWindow::onLogMessage(QString Message, QDateTime DateTime)
{
    onLogMessageNative(TLogFileMltThread::EscapeText(Message), DateTime);
}

void MainWindow::onLogMessageNative(QString Message, QDateTime DateTime)
{
    Q_UNUSED(DateTime);
    gGeneralLog.WriteMessDate(Message);
}

void MainWindow::onLogToScreen()
{
}

void MainWindow::LogNotAvailable(const QString& Feature)
{
    onLogMessage(Feature + QStringLiteral(": not available in this version yet"), QDateTime::currentDateTime());
}
