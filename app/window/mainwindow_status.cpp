#include "app/window/mainwindow.h"

// The status-bar switches show and change the chief options; they come
// with the status bar.

void MainWindow::ShowSettingsInStatus()
{
}

void MainWindow::CreateStatusLabels()
{
}
