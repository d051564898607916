/*
 * Takes folders and dropped items in as input rows. A chosen folder goes through AskInputFolder
 * and AddInputFolder into the queue mDirsForScan. StartDirScan then runs one scanner thread at a
 * time, and Processed marks the finished folder, starts the next waiting one or appends the
 * collected files as rows. mDirScanActive ties these steps together: while it is set new folders
 * only wait, and a result arriving when it is clear is dropped. Drops bypass the queue and are
 * searched directly inside the drop handler.
 */
#include "app/window/mainwindow.h"

#include "app/codecs/necessarycodecs.h"
#include "app/input/cueaudiopairing.h"
#include "app/input/inputlistrules.h"
#include "containers/filework.h"
#include "containers/tlogfilemltthread.h"
#include "ui_mainwindow.h"

#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QSet>
#include <QUrl>

// Folders and dropped items as inputs: the queue of folders scanned one
// after the other by the folder scanner, and drops of files and folders on
// the window. Both end in rows appended behind the table's rows.

namespace {

// Returns the paths that are not among rows, in their given order. The comparison is by exact
// string, so two spellings of one file count as different. Repeats within paths itself stay: a, b,
// b against the row a gives b, b.
QStringList WithoutRows(const QStringList& paths, const QStringList& rows)
{
    const QSet<QString> listed(rows.cbegin(), rows.cend());
    QStringList rest;
    rest.reserve(paths.size());
    for (const QString& path : paths)
        if (!listed.contains(path))
            rest.append(path);
    return rest;
}

} // namespace

void MainWindow::InputTrace(const QString& Line)
{
    onLogMessage(Line, QDateTime::currentDateTime());
}

void MainWindow::ShowScanState(const QString& Text)
{
    if (mpLabel)
        SetStatusText(Text);
    ui->ProgressDescLb->setText(Text);
}

// Files need not name real files: callers also pass made-up names that carry only an extension,
// such as "dummy.flac". ToLogView chooses between the visible log and the log file for the trace
// lines.
void MainWindow::CheckCodecsOfNewInputs(const QStringList& Files, const QString& Tag, bool ToLogView)
{
    // The add-files dialog traces into the log file only.
    const auto trace = [this, ToLogView](const QString& line) {
        if (ToLogView)
            InputTrace(line);
        else
            gGeneralLog.WriteMessDate(line);
    };
    trace(QStringLiteral("Check necessary downloading codecs ") + Tag + QStringLiteral(" - beg"));
    if (NecessaryDownloadingCodecsIn(mCodecDownloadNames, mCodecDownloadPrograms, mCodecDownloadURLs,
                                     mCodecDownloadMessages, Files, mCodecsToDownload, mAddExtensionsIn,
                                     [this](const QString& line) { LogCodecLine(line); })) {
        // Entry 0 is logged before StartNextQueuedCodec takes it off the queue; afterwards the
        // same index would name another codec or nothing. value(0) yields an empty string on an
        // empty list, where an index would fail.
        trace(QStringLiteral("Need start downloading codec ") + Tag + QLatin1Char(' ')
              + mCodecDownloadNames.value(0) + QStringLiteral(" | ") + mCodecDownloadPrograms.value(0));
        // The codec leaves the queue before it is offered: the offer may go
        // on with the next one.
        StartNextQueuedCodec();
    }
    trace(QStringLiteral("Check necessary downloading codecs ") + Tag + QStringLiteral(" - end"));
}

void MainWindow::on_OpenSourFileDirBt_clicked()
{
    InputTrace(QStringLiteral("OSF 1"));
    // The list, the scan queue and the running scan go only once a folder
    // is chosen: Cancel changes nothing.
    const QString folder = AskInputFolder();
    InputTrace(QStringLiteral("OSF 2"));
    if (!folder.isEmpty()) {
        mDirFileScaner.Destroy();
        // Must be cleared before AddInputFolder runs below. Otherwise StartDirScan would take a
        // scan as still running and return, and with the old scan destroyed none would end to
        // start the queued folder.
        mDirScanActive = false;
        // With the queue empty, AddInputFolder treats the chosen folder as the first of a new
        // series and starts counting found files from zero.
        mDirsForScan.clear();
        mDirScanFound.clear();
        InFilesListClear();
        mFoundFilesTotal = 0;
        ui->StartBt->setEnabled(true);
        setEnableControls(true);
        ShowScanState(tr("Folder opening is cancelled"));
        InputTrace(QStringLiteral("OSF 3"));
    }
    InputTrace(QStringLiteral("OSF 4"));
    // Also called after Cancel: the empty name makes AddInputFolder report the cancelled scan and
    // still set the focus and the tab.
    AddInputFolder(folder);
}

void MainWindow::on_AddSourFileDirBt_clicked()
{
    // Unlike the open command this keeps the rows and any running scan; the new folder joins the
    // queue.
    AddInputFolder(AskInputFolder());
}

// Returns the chosen folder as a clean absolute path, or an empty string on Cancel. Pending tag
// edits are saved and the edited row is reset before the dialog opens, so both happen even when
// the user cancels.
QString MainWindow::AskInputFolder()
{
    InputTrace(QStringLiteral("ASF Beg"));
    SaveTagEditsBeforeListChange();
    mMetaEditRow = -1;
    QFileDialog dialog(this, QString(), QString(), QString());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOptions(QFileDialog::HideNameFilterDetails | QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    if (!mSettings.LastDir.isEmpty())
        dialog.setDirectory(mSettings.LastDir);
    InputTrace(QStringLiteral("ASF OD"));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    InputTrace(QStringLiteral("ASF OD Accepted"));
    // The chosen folder itself: this platform's folder dialog keeps the
    // folder that shows it as its directory.
    return QDir::cleanPath(QFileInfo(dialog.selectedFiles().value(0)).absoluteFilePath());
}

void MainWindow::AddInputFolder(const QString& Folder)
{
    if (!Folder.isEmpty()) {
        // LastDir serves twice: as the starting folder of the next dialog and, below, as the text
        // by which the queue recognises a folder.
        mSettings.LastDir = Folder;
        InputTrace(QStringLiteral("ASF 1"));
        InputTrace(QStringLiteral("ASF 2"));
        // Read before the append below, which would make the queue non-empty in every case.
        const bool queueWasEmpty = mDirsForScan.isEmpty();
        if (queueWasEmpty)
            mFoundFilesTotal = 0;
        InputTrace(QStringLiteral("ASF Search In List"));
        bool listed = false;
        // Processed only marks entries as scanned and does not remove them, so a finished folder
        // still counts as listed. Adding it again while no scan runs makes no second entry but
        // does scan it again, since StartDirScan gets the folder directly.
        for (const TDirForScan& entry : std::as_const(mDirsForScan))
            if (entry.Dir == mSettings.LastDir) {
                listed = true;
                break;
            }
        InputTrace(QStringLiteral("ASF In List"));
        if (!listed)
            mDirsForScan.append({mSettings.LastDir, false});
        InputTrace(QStringLiteral("ASF Dir Scan"));
        StartDirScan(mSettings.LastDir, queueWasEmpty);
        InputTrace(QStringLiteral("ASF 3"));
        InputTrace(QStringLiteral("ASF 4"));
    } else {
        ShowScanState(tr("Scan dir cancelled"));
    }
    InputTrace(QStringLiteral("ASF SCI"));
    ui->AlbumArtPicOpenBt->setFocus(Qt::OtherFocusReason);
    ui->MtEdFileNameCmb->setFocus(Qt::OtherFocusReason);
    ui->FileAndInfoTab->setCurrentIndex(0);
    InputTrace(QStringLiteral("ASF End"));
}

// Copies every option the scanner needs from the widgets and settings before its thread starts, so
// later changes in the window do not reach a running scan. A folder that waited in the queue gets
// the options valid when its own scan begins.
void MainWindow::StartDirScan(QString Folder, bool ClearFoundOnStop)
{
    // The folder waits in the queue; the running scan's end starts it.
    if (mDirScanActive)
        return;
    mDirFileScaner.Destroy();
    ClearEditArtCache();
    TDirFileScaner::TParams params;
    params.Dir = Folder;
    params.IncludeSubDirs = mSettings.IncludeSubDirectories;
    params.OutExt = ui->OutFormatCmb->currentText();
    params.SaveNameDir = ui->SaveNameDirBt->isChecked();
    params.SaveStructDir = ui->SaveStructDirBt->isChecked();
    params.ClearFoundOnStop = ClearFoundOnStop;
    params.PreferFilesToCue = mSettings.PreferFilesToCUE;
    FillInExtsList(params.Extensions);
    params.OutDir = ui->DestDirEd->text();
    if (!mDirFileScaner.Create(params)) {
        InputTrace(QStringLiteral("Problem of directory scanning \"") + Folder + QLatin1Char('"'));
        return;
    }
    ui->StartBt->setEnabled(false);
    // Has to precede the two calls that enable the folder buttons, since it would switch them off
    // again.
    setEnableControls(false);
    // More folders can be queued, or the scan cancelled, while it runs.
    ui->OpenSourFileDirBt->setEnabled(true);
    ui->AddSourFileDirBt->setEnabled(true);
    // Set before the thread starts, so that a quick result cannot meet a cleared flag and be
    // thrown away by Processed.
    mDirScanActive = true;
    mDirFileScaner.start(QThread::InheritPriority);
    InputTrace(QStringLiteral("Start directory scanning \"") + Folder + QLatin1Char('"'));
    ShowScanState(tr("Scan directory..."));
}

void MainWindow::Processing(quint64 FoundFilesCnt)
{
    // The scanner counts within its current folder only; mFoundFilesTotal adds the folders already
    // finished. With 120 files from earlier folders and 15 so far in this one, the label shows
    // 135.
    ShowScanState(tr("Found files: ") + QString::number(FoundFilesCnt + quint64(mFoundFilesTotal)));
}

void MainWindow::Processed(QString SearchDir, QStringList FoundFiles, QStringList FoundExts, bool CDTracksHere)
{
    Q_UNUSED(CDTracksHere);
    InputTrace(QStringLiteral("PRCD 1"));
    InputTrace(QStringLiteral("PRCD 2"));
    if (!mDirScanActive) {
        // The open-folder command stopped this scan.
        InputTrace(QStringLiteral("PRCD 3"));
        InputTrace(QStringLiteral("PRCD 4"));
        return;
    }
    // One made-up name per found extension is enough for the codec check, so "flac" becomes
    // "dummy.flac" and the full file list is not passed.
    QStringList dummies;
    for (const QString& ext : std::as_const(FoundExts))
        dummies.append(QStringLiteral("dummy.") + ext);
    CheckCodecsOfNewInputs(dummies, QStringLiteral("4"));
    // Cleared before the next folder is started below, because StartDirScan returns at once while
    // the flag is set.
    mDirScanActive = false;

    // Stopping at the first match is enough, as AddInputFolder never queues the same folder text
    // twice.
    for (TDirForScan& entry : mDirsForScan)
        if (entry.Dir == SearchDir) {
            entry.Scanned = true;
            break;
        }
    InputTrace(QStringLiteral("PRCD SSDR"));
    QString next;
    // The first unscanned entry wins, so folders are scanned in the order they were added.
    for (const TDirForScan& entry : std::as_const(mDirsForScan))
        if (!entry.Scanned) {
            next = entry.Dir;
            break;
        }
    InputTrace(QStringLiteral("PRCD DFS"));

    if (!next.isEmpty()) {
        // Every queued folder's files are kept until the queue ends.
        mFoundFilesTotal += FoundFiles.size();
        mDirScanFound.append(FoundFiles);
        InputTrace(QStringLiteral("PRCD Start Scan B"));
        StartDirScan(next, false);
        InputTrace(QStringLiteral("PRCD Start Scan E"));
    } else {
        InputTrace(QStringLiteral("PRCD CTE B"));
        // The tag scan of the new rows takes the label over at once; the log
        // keeps what the folder scan found.
        const QString foundText = tr("Found files: ") + QString::number(mFoundFilesTotal + FoundFiles.size());
        ShowScanState(foundText);
        InputTrace(foundText);
        // Queuing a folder and also one of its subfolders can find the same file twice; this joins
        // the lists in scan order and keeps one of each.
        QStringList found = WithoutDuplicates(mDirScanFound + FoundFiles);
        mDirScanFound.clear();
        mFoundFilesTotal = 0;
        // Each scan dropped the outputs of its own files; across folders too.
        RemoveInputFilesInt(found);
        // Files already in the table are left out, which lets a folder be scanned again without
        // doubling its rows.
        InFilesListInsertRows(WithoutRows(found, InFilesListPaths()));
        CreateMetaTagEditorList();
        ui->StartBt->setEnabled(true);
        setEnableControls(true);
        InputTrace(QStringLiteral("PRCD CTE E"));
    }
    InputTrace(QStringLiteral("PRCD 5"));
    InputTrace(QStringLiteral("PRCD 6"));
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags carrying URLs are accepted, so plain text or image data never gets as far as a
    // drop here.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

// Searches dropped folders on the spot, so the window waits until they are done. The event is
// accepted even when no item gave a usable input.
void MainWindow::dropEvent(QDropEvent* event)
{
    SaveTagEditsBeforeListChange();
    QStringList accepted;
    FillInExtsList(accepted);
    const QStringList rows = InFilesListPaths();
    QStringList inputs;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Percent-encoding decoded; anything but a local file gives nothing.
        const QString local = url.toLocalFile();
        if (local.isEmpty())
            continue;
        // Removes, among other things, a trailing slash: "/music/" becomes "/music".
        const QString path = QDir::cleanPath(local);
        QStringList found;
        if (QFileInfo(path).isDir())
            FindFilesWithNestedDirs(found, path, accepted, mSettings.IncludeSubDirectories ? 1 : 0);
        else if (ExtensionAccepted(path, accepted))
            found.append(path);
        inputs.append(WithoutRows(found, rows));
    }

    // The fixed audio extensions are extended by the additional ones, lowered to match the
    // lower-case spelling of this list.
    QStringList audioExts{QStringLiteral("wav"), QStringLiteral("flac"), QStringLiteral("aiff"),
                          QStringLiteral("aif"), QStringLiteral("dsf")};
    for (const TAdditionalExtensions& entry : std::as_const(mAddExtensionsIn))
        audioExts.append(entry.NameExtension.toLower());
    // Starts empty and is filled by the call below. Each extension then becomes a file name, "wav"
    // giving "1.wav", because the codec check works on names.
    QStringList cueAudioExts;
    FixSimulltaneousCUEandAudio(inputs, audioExts, cueAudioExts, mSettings.PreferFilesToCUE);
    QStringList checked;
    for (const QString& ext : std::as_const(cueAudioExts))
        checked.append(QStringLiteral("1.") + ext);
    InFilesListInsertRows(inputs);
    checked.append(inputs);
    if (!checked.isEmpty())
        CheckCodecsOfNewInputs(checked, QStringLiteral("DD"));
    CreateMetaTagEditorList();
    event->acceptProposedAction();
}
