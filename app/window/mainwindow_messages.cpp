#include "app/window/mainwindow.h"

void MainWindow::DisplayMessage(QString Message, int Icon, bool PopUp)
{
    Q_UNUSED(Icon);
    Q_UNUSED(PopUp);
    onLogMessage(Message, QDateTime::currentDateTime());
}

void MainWindow::setEnableControls(bool Enable)
{
    Q_UNUSED(Enable);
}

void MainWindow::onMessage(QString Message, int Icon, bool PopUp)
{
    DisplayMessage(Message, Icon, PopUp);
}

void MainWindow::on_AboutBt_clicked()
{
    LogNotAvailable(QStringLiteral("About"));
}

void MainWindow::on_HelpButton_clicked()
{
    LogNotAvailable(QStringLiteral("Online Help"));
}

void MainWindow::on_AboutProxy()
{
    on_AboutBt_clicked();
}

void MainWindow::on_Tutorials()
{
    LogNotAvailable(QStringLiteral("Tutorials"));
}

void MainWindow::on_Troubleshooting()
{
    LogNotAvailable(QStringLiteral("Troubleshooting"));
}

void MainWindow::on_FAQ()
{
    LogNotAvailable(QStringLiteral("F.A.Q."));
}

void MainWindow::on_TechSupport()
{
    LogNotAvailable(QStringLiteral("Tech Support"));
}
