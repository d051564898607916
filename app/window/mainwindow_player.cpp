#include "app/window/mainwindow.h"

void MainWindow::slotCustomMenuRequested(QPoint Pos)
{
    Q_UNUSED(Pos);
}
