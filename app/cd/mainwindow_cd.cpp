#include "app/window/mainwindow.h"

#include <QAction>
#include <QMenu>

// The CD side of the window. Ripping, its error display and the CD database
// choice come with CD ripping; the worker that asks for a database entry is
// answered at once with none.

void MainWindow::SetMenuCDEject()
{
    if (!mMenuFile)
        return;
    QAction* eject = mMenuFile->addAction(tr("Eject CD..."));
    connect(eject, &QAction::triggered, this, &MainWindow::on_EjectCD);
}

void MainWindow::on_EjectCD()
{
    LogNotAvailable(QStringLiteral("Eject CD"));
}

void MainWindow::onCDRipresult(QString TrackFileName, quint64 ErrorBytesCnt, quint64 ErrorsProbablyRecovered,
                               quint64 FileLen_bytes, bool PreEmphasis, TCDErrorDisplay ErrorDisplay)
{
    Q_UNUSED(TrackFileName);
    Q_UNUSED(ErrorBytesCnt);
    Q_UNUSED(ErrorsProbablyRecovered);
    Q_UNUSED(FileLen_bytes);
    Q_UNUSED(PreEmphasis);
    Q_UNUSED(ErrorDisplay);
}

void MainWindow::onSelectDBMetadataEntry(qint32* Entry, QList<TDomainAlbumData>& Albums)
{
    Q_UNUSED(Albums);
    // The asking worker waits for the answer: none chosen.
    if (Entry)
        *Entry = -1;
}

void MainWindow::on_RippingErrorsBt_clicked()
{
    LogNotAvailable(QStringLiteral("Ripping errors"));
}

void MainWindow::on_ErrorTable_cellDoubleClicked(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
}
