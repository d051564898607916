#include "app/window/mainwindow.h"

void MainWindow::SetMenuCDEject()
{
}

void MainWindow::on_EjectCD()
{
    LogNotAvailable(QStringLiteral("Eject CD"));
}

void MainWindow::onCDRipresult(QString TrackFileName, quint64 ErrorBytesCnt, quint64 ErrorsProbablyRecovered, quint64 FileLen_bytes, bool PreEmphasis, TCDErrorDisplay ErrorDisplay)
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
    // The asking worker waits for an answer: none chosen.
    if (Entry)
        *Entry = -1;
}

void MainWindow::on_RippingErrorsBt_clicked()
{
}

void MainWindow::on_ErrorTable_cellDoubleClicked(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
}
