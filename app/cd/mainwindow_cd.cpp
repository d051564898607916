/*
 * Turns each finished rip into a table row, an error map and running totals, and answers questions
 * that workers put to the window. onCDRipresult appends the map and the row together, and a double
 * click or the errors button later uses the row number to fetch the map for the dialog.
 * ErrorTableInsertRow adds to the totals and sets both lamps from the sums, not from the newest
 * row. A worker's choice among database entries comes back through a pointer while that worker is
 * blocked, so WaitForWorker has to keep delivering such calls while the window waits.
 */
#include "app/window/mainwindow.h"

#include "app/cd/tcderrordisplaydialog.h"
#include "app/cd/tejectcddlg.h"
#include "app/cd/tselectlunettadlg.h"
#include "app/window/qmessageboxcustom.h"
#include "engine/tconvthread.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QPixmap>
#include <QTableWidgetItem>

// The CD side of the window: the rip results (error table, lamps, the error
// dialog), the choice among CD database entries that a worker asks for, and
// the waits for workers that may be asking.

namespace {

// A share in percent with one decimal; a share above 0 below 0.1 shows as
// 0.1, so that a track with errors never reads 0.0. A file length of 0 has
// no share.
QString RipShareText(quint64 count, quint64 fileLength)
{
    float share = fileLength == 0 ? 0.0f : float(count) / float(fileLength) * 100.0f;
    // 5,000 bad bytes in 42,336,000 give 0.0118, which is raised to 0.1; a count of 0 stays at
    // 0.0.
    if (share > 0.0f && share < 0.1f)
        share = 0.1f;
    return QString::asprintf("%.1f", double(share));
}

} // namespace

void MainWindow::SetMenuCDEject()
{
    if (!mMenuFile)
        return;
    QAction* eject = mMenuFile->addAction(tr("Eject CD..."));
    connect(eject, &QAction::triggered, this, &MainWindow::on_EjectCD);
}

void MainWindow::on_EjectCD()
{
    TEjectCDDlg dialog(nullptr);
    dialog.exec();
}

void MainWindow::onCDRipresult(QString TrackFileName, quint64 ErrorBytesCnt, quint64 ErrorsProbablyRecovered,
                               quint64 FileLen_bytes, bool PreEmphasis, TCDErrorDisplay ErrorDisplay)
{
    // Appended without a check for duplicates: a track ripped twice gives two records, two maps
    // and two rows.
    mDamagedCDTracks.append({TrackFileName, ErrorBytesCnt, ErrorsProbablyRecovered, FileLen_bytes});
    // One map per row, an empty one for a result without entries: the
    // rows find their maps by position.
    mCDErrors.append(ErrorDisplay.IsCorrect() ? ErrorDisplay : TCDErrorDisplay());
    // Reads for example "Fatal errors=0.1% Probably recovered=0.0%".
    const QString info = tr("Fatal errors=") + RipShareText(ErrorBytesCnt, FileLen_bytes)
                         + tr("% Probably recovered=") + RipShareText(ErrorsProbablyRecovered, FileLen_bytes)
                         + QStringLiteral("%");
    ErrorTableInsertRow(TrackFileName, QStringLiteral("CDrip"), ErrorBytesCnt, ErrorsProbablyRecovered, info,
                        PreEmphasis);
}

void MainWindow::ErrorTableInsertRow(QString FileName, QString ErrorType, quint64 Fatal, quint64 Recovered,
                                     QString AdditionalInfo, bool PreEmphasis)
{
    QTableWidget* table = ui->ErrorTable;
    // The row count before the insert is the index of the new last row.
    const int row = table->rowCount();
    table->insertRow(row);
    // The order here is the column order of the table; the pre-emphasis cell stays empty rather
    // than saying no.
    const QString texts[6] = {FileName, PreEmphasis ? tr("Yes") : QString(), ErrorType, QString::number(Fatal),
                              QString::number(Recovered), AdditionalInfo};
    for (int column = 0; column < 6; ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Only the file name and the info text get a tool tip with their full text.
        if (column == 0 || column == 5)
            item->setToolTip(texts[column]);
        table->setItem(row, column, item);
    }
    mTotalFatalErrors += Fatal;
    mTotalRecoveredErrors += Recovered;
    if (PreEmphasis) {
        mAnyPreEmphasis = true;
        ++mPreEmphasisResults;
    }
    const QString on = QStringLiteral(":/new/prefix1/Led On.png");
    const QString off = QStringLiteral(":/new/prefix1/Led Off.png");
    // Fatal errors outrank recovered ones: with 0 fatal and 12 recovered the plain lamp shows the
    // 12, and one later fatal error turns it red and replaces the tool tip.
    if (mTotalFatalErrors != 0) {
        ui->ErrorLedLb->setToolTip(tr("Total Fatal Errors=") + QString::number(mTotalFatalErrors));
        ui->ErrorLedLb->setPixmap(QPixmap(QStringLiteral(":/new/prefix1/Led On Red.png")));
    } else if (mTotalRecoveredErrors != 0) {
        ui->ErrorLedLb->setToolTip(tr("Total probably recovered errors=") + QString::number(mTotalRecoveredErrors));
        ui->ErrorLedLb->setPixmap(QPixmap(on));
    } else {
        ui->ErrorLedLb->setToolTip(tr("No errors"));
        ui->ErrorLedLb->setPixmap(QPixmap(off));
    }
    if (mAnyPreEmphasis) {
        ui->PreEmphasisLedLb->setToolTip(tr("Total pre emphasis=") + QString::number(mPreEmphasisResults));
        ui->PreEmphasisLedLb->setPixmap(QPixmap(on));
    } else {
        ui->PreEmphasisLedLb->setToolTip(tr("No files with pre emphasis"));
        ui->PreEmphasisLedLb->setPixmap(QPixmap(off));
    }
    // The casts give the list one element type, without which the loop would not compile.
    // Repeating show() on a visible widget does no harm.
    for (QWidget* shown : {static_cast<QWidget*>(ui->ErrorTable), static_cast<QWidget*>(ui->RippingErrorsBt),
                           static_cast<QWidget*>(ui->RipHelpLb), static_cast<QWidget*>(ui->ErrorLedLb),
                           static_cast<QWidget*>(ui->PreEmphasisLedLb)})
        shown->show();
}

// The asking worker waits in the signal until this returns.
void MainWindow::onSelectDBMetadataEntry(qint32* Entry, QList<TDomainAlbumData>& Albums)
{
    // Without a place for the answer nothing is asked; otherwise -1 stands for "no choice" until
    // an entry is picked.
    if (!Entry)
        return;
    *Entry = -1;
    // A stop or close waits for the workers: no dialog then.
    if (mWindingDown || Albums.isEmpty())
        return;
    // A single entry leaves nothing to choose, so index 0 is answered without a dialog.
    if (Albums.size() == 1) {
        *Entry = 0;
        return;
    }
    TSelectLunettaDlg* dialog = new TSelectLunettaDlg(nullptr);
    dialog->SetAlbumsList(Albums);
    dialog->setWindowFlags(Qt::WindowStaysOnTopHint);
    if (!mCDDatabaseWinGeometry.isEmpty())
        dialog->restoreGeometry(mCDDatabaseWinGeometry);
    // Set only while exec() runs its nested event loop, and cleared before the delete below, so
    // the member never points to a dead dialog.
    mEntryDialog = dialog;
    const int result = dialog->exec();
    mEntryDialog = nullptr;
    // Checked a second time because events handled inside exec() can start a stop or close; an
    // accepted choice is then dropped and the answer stays -1.
    if (result == QDialog::Accepted && !mWindingDown)
        *Entry = dialog->GetCDDatabaseEntryNum();
    // Kept after a cancel too, so the next dialog opens where the user left this one.
    mCDDatabaseWinGeometry = dialog->saveGeometry();
    delete dialog;
}

void MainWindow::WaitForWorker(TConvThread* Worker)
{
    if (!Worker)
        return;
    // A plain endless wait would deadlock with a worker that is itself blocked until
    // onSelectDBMetadataEntry returns. Each 50 ms timeout therefore delivers the queued slot calls
    // for this window, and only those: user input and paint events stay in the queue.
    while (!Worker->wait(50))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // Reached only once wait() has reported the thread as finished.
    Worker->WaitFor();
}

void MainWindow::on_RippingErrorsBt_clicked()
{
    QTableWidget* table = ui->ErrorTable;
    if (table->rowCount() == 0)
        return;
    // The current row is -1 when no cell was chosen yet; the first row is then selected and shown.
    int row = table->currentRow();
    if (row < 0) {
        table->setCurrentCell(0, 0);
        row = 0;
    }
    on_ErrorTable_cellDoubleClicked(row, 0);
}

void MainWindow::on_ErrorTable_cellDoubleClicked(int row, int column)
{
    Q_UNUSED(column);
    // Checked against the maps rather than the table, since the map list is what gets indexed.
    if (row < 0 || row >= mCDErrors.size())
        return;
    // A reference, because SetCDErrorDisplay takes a non-const one; the dialog works on its own
    // copy.
    TCDErrorDisplay& map = mCDErrors[row];
    // This is the empty map that onCDRipresult stores to keep the positions aligned.
    if (!map.IsCorrect()) {
        QMessageBoxCustom box(QMessageBox::Information, tr("Ripping Errors"),
                              tr("No read errors were recorded for this track"), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    TCDErrorDisplayDialog dialog(this);
    dialog.SetCDErrorDisplay(map);
    dialog.exec();
}
