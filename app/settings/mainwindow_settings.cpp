#include "app/window/mainwindow.h"

// Until the settings store is built, the window runs on the record's
// defaults and stores nothing.

void MainWindow::ReadSettings(TSettings& Settings, QString Path)
{
    Q_UNUSED(Settings);
    Q_UNUSED(Path);
}

void MainWindow::WriteSettings(QString Path)
{
    Q_UNUSED(Path);
}

void MainWindow::on_SettingsBt_clicked()
{
    LogNotAvailable(QStringLiteral("Settings"));
}

void MainWindow::on_SettingsProxy()
{
    on_SettingsBt_clicked();
}

void MainWindow::on_ResetSettings()
{
    LogNotAvailable(QStringLiteral("Reset settings"));
}
