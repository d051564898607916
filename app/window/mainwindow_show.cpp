#include "app/window/mainwindow.h"

// First show and the teardown of the workers; they come with the worker
// pool.

void MainWindow::ShowWin()
{
}

void MainWindow::Destroy()
{
}
