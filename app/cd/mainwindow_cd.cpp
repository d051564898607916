#include "app/window/mainwindow.h"

#include "app/cd/tselectlunettadlg.h"
#include "engine/tconvthread.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

// The CD side of the window: the choice among CD database entries that a
// worker asks for, and the waits for workers that may be asking.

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

// The asking worker waits in the signal until this returns.
void MainWindow::onSelectDBMetadataEntry(qint32* Entry, QList<TDomainAlbumData>& Albums)
{
    if (!Entry)
        return;
    *Entry = -1;
    // A stop or close waits for the workers: no dialog then.
    if (mWindingDown || Albums.isEmpty())
        return;
    if (Albums.size() == 1) {
        *Entry = 0;
        return;
    }
    TSelectLunettaDlg* dialog = new TSelectLunettaDlg(nullptr);
    dialog->SetAlbumsList(Albums);
    dialog->setWindowFlags(Qt::WindowStaysOnTopHint);
    if (!mCDDatabaseWinGeometry.isEmpty())
        dialog->restoreGeometry(mCDDatabaseWinGeometry);
    mEntryDialog = dialog;
    const int result = dialog->exec();
    mEntryDialog = nullptr;
    if (result == QDialog::Accepted && !mWindingDown)
        *Entry = dialog->GetCDDatabaseEntryNum();
    mCDDatabaseWinGeometry = dialog->saveGeometry();
    delete dialog;
}

void MainWindow::WaitForWorker(TConvThread* Worker)
{
    if (!Worker)
        return;
    while (!Worker->wait(50))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    Worker->WaitFor();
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
