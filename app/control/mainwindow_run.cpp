/*
 * Drives a conversion from the Start button to the end of its last pass. A press starts the
 * pre-check, its result starts the preparation thread, and that thread's signals fill three
 * parallel input lists and then start the dispatch, which hands jobs to the worker slots. An end
 * event frees its slot and starts the next input there, until the lists are used up or a job
 * fails. Levelling by measured values takes two passes: the first measures, then another start
 * applies the gains. These steps share the pass flags, the lists and the merge chain fields.
 */
#include "app/window/mainwindow.h"

#include "app/help/sitepages.h"
#include "app/help/thelpmess.h"
#include "app/help/tmacnotification.h"
#include "app/input/convertinputgroup.h"
#include "app/window/guidehost.h"
#include "app/window/logmarkup.h"
#include "app/window/qmessageboxcustom.h"
#include "app/window/textroom.h"
#include "containers/filework.h"
#include "containers/taudiofilework.h"
#include "engine/records/bitdepthcaptions.h"
#include "engine/tconvthread.h"
#include "platform/desktopnotifications.h"
#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QRect>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

// The window's side of a conversion run: the Start/Stop button and the
// pre-check result, the dispatch of inputs to the worker slots, the job
// record of one input, and the worker events up to the end of a pass.

namespace {

const QString kConvertingCompleteMessStr = QStringLiteral("Converting is complete");
const QString kIconPath = QStringLiteral(":/new/prefix1/TarnwellIcon.png");

bool DefaultStartJob(TConvThread* Worker, TConvThread::TParams& Job)
{
    return Worker->Create(&Job);
}

qint64 DefaultAvailableTempSpace(const QString& Folder)
{
    QStorageInfo storage(Folder);
    return storage.isValid() ? storage.bytesAvailable() : 0;
}

// A link to a page of the guide, or its text alone without a guide host.
QString GuideLink(const QString& Path, const QString& Text)
{
    const QUrl url = GuideUrl(Path);
    if (!url.isValid() || url.isEmpty())
        return Text;
    return QStringLiteral("<a href=\"") + url.toString().toHtmlEscaped() + QStringLiteral("\">") + Text
           + QStringLiteral("</a>");
}

// Where a run keeps its temporary files: the program's own folder inside
// the cache folder, which the end of the run empties by name; the chosen
// folder itself only when no folder of our own can be made there.
QString RunCacheFolder(MainWindow& Window)
{
    const QString owned = Window.GetCachPath();
    return owned.isEmpty() ? Window.CacheFolder() : owned;
}

// Whether the end of a pass is the end of the output work of the run: the
// additional files are copied and the cache is cleared then, not after a
// pass that only measured.
bool OutputPassEnds(int Method, bool GainPass, bool AnalysisPass)
{
    // Method 0 has a single pass and qualifies. Method 1 only measures and does not. Methods 2 and
    // 3 run twice: the measuring pass has GainPass false and gives false, the second has GainPass
    // true and AnalysisPass false and gives true.
    return Method == 0 || (GainPass && !AnalysisPass && Method != 1);
}

// The folder a file lies in, not the path itself: "/music/a/01.flac" gives "/music/a". The merge
// and gapless chains compare these strings to find where a folder ends, so both sides of a
// comparison have to come from here.
QString TrimmedAbsoluteDir(const QString& Path)
{
    return QFileInfo(Path).absolutePath().trimmed();
}

} // namespace

// The run logic calls through these pointers, so another start or another space figure can be put
// in without touching it. A replacement for the start must return false when the job did not
// start, because the slot is freed on that.
bool (*MainWindow::sStartJob)(TConvThread* Worker, TConvThread::TParams& Job) = DefaultStartJob;
qint64 (*MainWindow::sAvailableTempSpace)(const QString& Folder) = DefaultAvailableTempSpace;
bool (*MainWindow::sNotificationsAvailable)() = DesktopNotificationsAvailable;
int MainWindow::sWorkerFinishWait_ms = 60000;

void MainWindow::LogRun(const QString& Message)
{
    onLogMessage(Message, QDateTime::currentDateTime());
}

void MainWindow::LogRun(const TLogLine& Line)
{
    onLogMessageNative(LogLineColoured(Line.Html()), QDateTime::currentDateTime());
}

void MainWindow::SetStatusText(const QString& Text)
{
    mpLabel->setText(Text);
    mpLabel->setToolTip(Text);
    // The message shows whole; the switches beside it move over.
    KeepTextRoom(mpLabel, {Text}, 100);
}

// ---------------------------------------------------------------- run start

void MainWindow::on_StartBt_clicked()
{
    LogRun(QStringLiteral("Push Start 1"));
    if (!mConvertRunning) {
        if (mSettings.DebugLog) {
            QMessageBoxCustom box(QMessageBox::NoIcon, QStringLiteral("Debug logging"),
                                  QStringLiteral("<b>Debug logging mode is ON</b>.<br />Performance is decreased.<br />"
                                                 "To switch off the debug logging go to<br /><b>Settings</b> &gt; "
                                                 "<b>Misc</b> tab"),
                                  QMessageBox::Ok, this);
            box.exec();
        }
        mClippingList.clear();
    }
    LogRun(QStringLiteral("Push Start 2"));
    // After a stop for lack of disk space the first press is used up here: it clears the flag and
    // returns, and the next press starts a run.
    if (!mConvertRunning && mStoppedForDiskSpace) {
        mStoppedForDiskSpace = false;
        LogRun(QStringLiteral("Push Start 2.1"));
        return;
    }
    LogRun(QStringLiteral("Push Start 3"));
    mStoppedForDiskSpace = false;
    mBatchHasCD = false;
    mLogResumeList.clear();
    QString dest = ui->DestDirEd->text();
    dest = QDir::isRelativePath(dest) ? TAudioFileWork::NormalizeForFileName(dest)
                                      : TAudioFileWork::NormalizeForFullFilePathName(dest);
    ui->DestDirEd->setText(dest.trimmed());

    LogRun(QStringLiteral("Push Start 4"));
    ui->ProgressDescLb->hide();
    ui->ProgressTimeLb->hide();
    ui->ProgressDescCloseBt->hide();
    if (ui->InFilesList->rowCount() == 0) {
        DisplayMessage(tr("Add source files"), 1, true);
        LogRun(QStringLiteral("Push Start 4.1"));
        return;
    }
    ui->ProgressDescLb->setText(tr("Converting start"));
    ui->ProgressDescLb->show();
    ui->ProgressDescCloseBt->hide();
    if (ui->GaplessAlbChk->isChecked() && ui->LevAdjMethodCmb->currentData().toInt() == 3) {
        DisplayMessage(tr("True Gapless mode and average normalizing are not compatible. Please choose one of these "
                          "options."),
                       1, true);
        LogRun(QStringLiteral("Push Start 4.1.5"));
        return;
    }

    LogRun(QStringLiteral("Push Start 5"));
    mCheckBeforeConvert.Destroy();
    LogRun(QStringLiteral("Push Start 6"));
    // The thread is told to terminate before its object is deleted. Signals of the old preparation
    // may still be queued after that; their handlers compare it with this pointer and drop them.
    if (mConvertInputGroup) {
        LogRun(QStringLiteral("Push Start 6.1"));
        mConvertInputGroup->Terminate();
        LogRun(QStringLiteral("Push Start 6.2"));
        delete mConvertInputGroup;
        LogRun(QStringLiteral("Push Start 6.3"));
        mConvertInputGroup = nullptr;
    }

    LogRun(QStringLiteral("Push Start 7"));
    if (mConvertRunning) {
        LogRun(QStringLiteral("Push Start 7.1"));
        mGainPass = false;
        // During the pre-check no worker has a job yet, so the window is put back to idle right
        // here. Clearing mPreCheckRunning also makes the handlers drop progress or a result that
        // is still queued. Later on StopConvert() has to end the work.
        if (mPreCheckRunning) {
            LogRun(QStringLiteral("Push Start 7.2"));
            mConvertRunning = false;
            mPreCheckRunning = false;
            setEnableControls(true);
            ui->StartBt->setText(tr("Start"));
            SetStatusText(mMsgCancelledByUser);
            ui->ProgressDescLb->setText(mMsgCancelledByUser);
            ui->ProgressDescCloseBt->show();
            LogRun(QStringLiteral("Push Start 7.2.1"));
        } else {
            LogRun(QStringLiteral("Push Start 7.3"));
            LogRun(QStringLiteral("Push Start 7.3.1"));
            StopConvert();
            LogRun(QStringLiteral("Push Start 7.3.2"));
        }
        LogRun(QStringLiteral("Push Start 7.4"));
        return;
    }

    LogRun(QStringLiteral("Push Start 8"));
    mLowDiskSpaceText.clear();
    LogRun(QStringLiteral("Push Start 9"));
    ClearMergeChain();
    // The rip results' rows and their maps are emptied together, when the
    // inputs are prepared: a Start stopped before that keeps both.

    TCheckBeforeConvert::TParams check;
    check.InFiles = InFilesListPaths();
    LogRun(QStringLiteral("Push Start 10"));
    if (mCheckBeforeConvert.Create(check)) {
        LogRun(QStringLiteral("Push Start 10.1"));
        mPreCheckRunning = true;
        mCheckBeforeConvert.start(QThread::InheritPriority);
        LogRun(QStringLiteral("Push Start 10.2"));
    } else {
        LogRun(QStringLiteral("Error preparing input files"));
    }

    LogRun(QStringLiteral("Push Start 11"));
    const int logTab = SearchTabByName(ui->FileAndInfoTab, tr("Log"));
    if (logTab >= 0)
        ui->FileAndInfoTab->setCurrentIndex(logTab);

    LogRun(QStringLiteral("Push Start 12"));
    mConvertRunning = true;
    SetStatusText(tr("Preparing of input files..."));
    ui->ProgressDescLb->setWordWrap(true);
    ui->ProgressDescLb->setText(tr("Preparing input files...\nsee log, wait for progress to be shown"));
    LogRun(QStringLiteral("Preparing of input files...\nsee log, wait for progress is shown"));
    ui->LogBrowser->clear();
    setEnableControls(false);
    ui->StartBt->setText(tr("Stop"));
    LogRun(QStringLiteral("Push Start end"));
}

void MainWindow::onCheckBeforeConvertProcessing(int Percent)
{
    // Queued before a Stop ended the check: it would overwrite the
    // cancellation with a progress that no longer goes on.
    if (!mPreCheckRunning)
        return;
    const QString text = tr("Preparing input files ") + QString::number(Percent) + QStringLiteral("%");
    SetStatusText(text);
    ui->ProgressDescLb->setText(text);
}

// At least 5 characters must be left in both cases. For a relative folder the longest source path
// is subtracted as well. With a limit of 260, a reserve of 60 and a longest source path of 150, a
// relative folder of 41 characters leaves 260 - 60 - 41 - 150 - 4 = 5 and passes, while one of 42
// leaves 4 and fails. An absolute folder passes up to 193 characters, since 260 - 60 - 193 - 2 =
// 5.
bool MainWindow::OutputPathLengthAcceptable(int DestLength, bool Relative, qint64 MaxFilePathLength, int Limit,
                                            int Reserve)
{
    if (Relative)
        return qint64(Limit) - Reserve - DestLength - MaxFilePathLength - 4 > 4;
    return Limit - Reserve - DestLength - 2 >= 5;
}

// Low means that the need exceeds 1.25 times the free space, so the estimate may run a quarter
// over before the warning comes. With 800 free the line is 800 * 10 / 8 = 1000: a need of 1000
// passes, 1001 warns. Multiplying first keeps the fraction that an integer 10 / 8 would lose.
bool MainWindow::TempSpaceLow(qint64 Available, qint64 Required)
{
    return Required > Available * 10 / 8;
}

// Takes the result of the pre-check and decides whether the run goes on. A folder path that is too
// long, or a relative one for CD tracks, puts the window back to idle. Otherwise the results of
// the previous run are cleared, a measuring pass is chosen if the method needs one, and the
// preparation thread starts.
void MainWindow::onFilesPreProcessed(QStringList NormalizedInFileList, bool NotCD_ISO_DSD, bool HasCD,
                                     bool HasDsfDff, bool HasISO, qint64 ISOTempSize_bytes,
                                     qint64 FileTempSize_bytes, qint64 MaxFilePathLength)
{
    Q_UNUSED(NotCD_ISO_DSD);
    Q_UNUSED(HasDsfDff);
    Q_UNUSED(HasISO);
    // A result queued before a Stop ended the check would start the
    // preparation of a run the user has cancelled.
    if (!mPreCheckRunning) {
        LogRun(QStringLiteral("Pre-check result after stop dropped"));
        return;
    }
    mBatchHasCD = HasCD;
    mPreCheckRunning = false;
    ui->InFilesList->setRowCount(0);
    InFilesListInsertRows(NormalizedInFileList);

    const QString cache = CacheFolder();
    // The workers write their temporary files there and do not make it.
    QDir().mkpath(cache);
    const qint64 available = sAvailableTempSpace(cache);
    // Each slot works on one input at a time, hence the factor, while the disc image part is
    // counted once. With 4000 MB for images, 100 MB per file and 4 slots the need is 4400 MB.
    const qint64 required = ISOTempSize_bytes + FileTempSize_bytes * qint64(mThreadCount);
    const QLocale locale;
    const bool spaceLow = TempSpaceLow(available, required);
    // The figure is red where it is too small; the trace line of every run
    // carries the message too.
    const QString availableText = locale.toString(available / 1048576) + QStringLiteral(" Mbytes");
    TLogLine availableLine(tr("Available disk space for temporary files is "));
    if (spaceLow)
        availableLine.Red(availableText);
    else
        availableLine.Text(availableText);
    const QString lowSpaceMessage =
        TLogLine(tr("Recommended for temporary files: ") + locale.toString(required / 1048576) + QStringLiteral(" Mbytes."))
            .Break()
            .Markup(availableLine.Html())
            .Text(QStringLiteral("."))
            .Break()
            .Markup(tr("Probably, files will not be converted entirely or partially.<br />")
                    + tr("For temporary files, you can use another disk with larger free space.<br />")
                    + tr("Push <b>Settings</b> button in main window of Tarnwell.<br />")
                    + tr("In <b>Settings</b> window &gt; <b>Misc</b> tab &gt; in <b>Directory for temporary files</b> "
                         "field, select directory on the other disk."))
            .Html();
    LogRun(TLogLine(QStringLiteral("AvailableSpace=") + QString::number(available)
                    + QStringLiteral(" AvailableSpaceWithReserve=") + QString::number(available * 10 / 8)
                    + QStringLiteral(" RecommendedSpace_bytes=") + QString::number(required)
                    + QStringLiteral(" LowSpaceMessage=") + QString::number(spaceLow ? 1 : 0)
                    + QStringLiteral(" Temp dir:'") + cache + QStringLiteral("' Message: "))
               .Markup(lowSpaceMessage));

    const QString dest = ui->DestDirEd->text();
    const bool relative = QDir::isRelativePath(dest);
    const int limit = mSettings.MaxPathLen;
    // DontLimitPathLen turns the refusal off, not the calculation. On the way out mConvertRunning
    // has to go back to false, or the next press would count as a stop.
    if (!OutputPathLengthAcceptable(int(dest.size()), relative, MaxFilePathLength, limit, mSettings.MaxPathLenReserve)
        && !mSettings.DontLimitPathLen) {
        QString text = tr("<p>File path will too long (more ") + QString::number(limit) + tr("):</p><ul>");
        if (!relative)
            text += tr("<li> Move source files closer to root directory (make path/name shorter);</li>");
        text += tr("<li>Reduce length of %1</li><li>Make shorter \"Directory of output files\"</li>"
                   "<li>Select short enough absolute output directory.</li></ul>")
                    .arg(GuideLink(QStringLiteral("/tutorials/file-path-name-template"), tr("file name template")))
                + QStringLiteral("<p>") + GuideLink(QStringLiteral("/tutorials/output-directory"), tr("Read more..."))
                + QStringLiteral("</p>");
        QMessageBoxCustom box(QMessageBox::NoIcon, tr("Warning"), text, QMessageBox::Ok, this);
        box.setTextFormat(Qt::RichText);
        box.exec();
        setEnableControls(true);
        ui->StartBt->setText(tr("Start"));
        SetStatusText(QStringLiteral("Change out dir"));
        ui->ProgressDescLb->setText(tr("Change output directory\n(reduce length)"));
        ui->ProgressDescLb->show();
        ui->ProgressDescCloseBt->show();
        mConvertRunning = false;
        mLogResumeList.append(QStringLiteral("Error: File path is too long(") + QString::number(limit)
                              + QStringLiteral(")"));
        return;
    }

    // CD tracks need an absolute output folder. This branch returns before the low-space box at
    // the end of the method, so that warning is shown here when it is due.
    if (HasCD && relative) {
        QMessageBoxCustom box(QMessageBox::NoIcon, tr("Warning"), THelpMess::ForCDNeedAbsolutePath(), QMessageBox::Ok,
                              this);
        box.exec();
        setEnableControls(true);
        ui->StartBt->setText(tr("Start"));
        SetStatusText(tr("Change folder to absolute"));
        ui->ProgressDescLb->setText(tr("Change folder to absolute"));
        ui->ProgressDescLb->show();
        ui->ProgressDescCloseBt->show();
        mConvertRunning = false;
        if (spaceLow) {
            QMessageBoxCustom low(QMessageBox::Warning, tr("Warning"), lowSpaceMessage, QMessageBox::Ok, this);
            low.exec();
        }
        setEnableControls(true);
        return;
    }

    mDamagedCDTracks.clear();
    mTotalFatalErrors = 0;
    mTotalRecoveredErrors = 0;
    mAnyPreEmphasis = false;
    mPreEmphasisResults = 0;
    for (QWidget* hidden : {static_cast<QWidget*>(ui->ErrorTable), static_cast<QWidget*>(ui->RippingErrorsBt),
                            static_cast<QWidget*>(ui->RipHelpLb), static_cast<QWidget*>(ui->ErrorLedLb),
                            static_cast<QWidget*>(ui->PreEmphasisLedLb)})
        hidden->hide();
    ui->ErrorTable->setRowCount(0);
    mCDErrors.clear();
    mAlbumList.clear();

    // Any method but 0 begins with a measuring pass. The start that follows such a pass arrives
    // with mGainPass set and skips this block, which keeps the measurements it is about to use. A
    // level of -1000 stands for no peak found.
    if (!mAnalysisPass && !mGainPass && ui->LevAdjMethodCmb->currentData().toInt() != 0) {
        mAnalysisPass = true;
        LogRun(QStringLiteral("Clear measurements (cnt=") + QString::number(mMeasurements.size())
               + QStringLiteral(")"));
        mMeasurements.clear();
        mMeasurementGroups.clear();
        mLevelValue_dB = -1000.0;
    }

    ui->ProcessPriorCmb->show();
    ui->PauseBt->show();
    mPaused = false;
    LogRun(QStringLiteral("Start converting"));

    mConvertInputGroup = new ConvertInputGroup(this);
    connect(mConvertInputGroup, &ConvertInputGroup::LogMessage, this, &MainWindow::onLogMessage, Qt::AutoConnection);
    // Both queued, so the thread never waits for this one (Start, a stop and
    // the teardown wait for the thread); what comes from a preparation that
    // was told to stop or is no longer the run's is dropped.
    const QPointer<ConvertInputGroup> preparation(mConvertInputGroup);
    // The pointer test comes first: QPointer turns null when the object is deleted, so
    // IsTerminated() is not called on a dead one. Comparing with mConvertInputGroup then sorts out
    // a preparation that a newer run has replaced.
    const auto current = [this, preparation] {
        return preparation && preparation == mConvertInputGroup && !preparation->IsTerminated();
    };
    connect(mConvertInputGroup, &ConvertInputGroup::AppendToInputFilesList, this,
            [this, current](const QStringList& Files, const QStringList& Originals, const QList<TCuttedFiles>& Cutted) {
                if (current())
                    onAppendToInputFilesList(Files, Originals, Cutted);
            },
            Qt::QueuedConnection);
    connect(mConvertInputGroup, &ConvertInputGroup::StartConvert, this,
            [this, current] {
                if (current())
                    onStartConvert();
            },
            Qt::QueuedConnection);
    connect(mConvertInputGroup, &ConvertInputGroup::sigLowDiskSpace, this, &MainWindow::onLowDiskSpace,
            Qt::QueuedConnection);

    ConvertInputGroup::TParams prep;
    prep.Encoding = mSettings.Encoding;
    prep.ISOThruDff = mSettings.ISOThruDff;
    // The second pass hands over the inputs the measuring pass worked with. They have to be copied
    // before the three lists are cleared below; the lists are then filled anew through
    // onAppendToInputFilesList().
    if (mGainPass) {
        prep.PreparedFiles = mRunInputs;
        prep.PreparedOriginalFilesNames = mRunAdditionalFiles;
        prep.PreparedCuttedFiles = mRunCuttedFiles;
    }
    mRunInputs.clear();
    mRunAdditionalFiles.clear();
    mRunCuttedFiles.clear();
    prep.InFiles = InFilesListPaths();
    prep.AdditionalExtentionsIn = mAddExtensionsIn;
    FillInExtsList(prep.InExtsList);
    prep.CachePath = RunCacheFolder(*this);
    prep.ISO1bitForceMltChKey = mSettings.ISO1bitForceMltChKey;
    prep.ISO1bitForceStereoKey = mSettings.ISO1bitForceStereoKey;
    prep.ISO1bitForceReadStereo = mSettings.ISO1bitForceReadStereo;
    prep.ISO1bitOnlySelectedChNum = mSettings.ISO1bitOnlySelectedChNum;
    mConvertInputGroup->Create(&prep);
    mConvertInputGroup->start(QThread::InheritPriority);

    // Shown after the thread has started, so the warning does not hold up the run: exec() keeps
    // its own event loop, and the preparation's queued signals are handled while the box is open.
    if (spaceLow) {
        QMessageBoxCustom low(QMessageBox::Warning, tr("Warning"), lowSpaceMessage, QMessageBox::Ok, this);
        low.exec();
    }
}

// ------------------------------------------------------------- dispatch

void MainWindow::onAppendToInputFilesList(const QStringList& Files, const QStringList& OriginalFilesNames,
                                          const QList<TCuttedFiles>& CuttedFiles)
{
    // The three lists run in parallel: index i in each belongs to the same input. Code that
    // removes or adds an input has to do it in all three.
    mRunInputs.append(Files);
    mRunAdditionalFiles.append(OriginalFilesNames);
    mRunCuttedFiles.append(CuttedFiles);
}

// A refused input of a merge or gapless chain must not leave the chain half
// made. The chain's first input refused: nothing was written, and the next
// input of its folder starts the chain afresh. A later one of a merge chain:
// when another input of the folder follows, it continues and ends the chain;
// else no job is left to finish the merged file, which is then removed with
// its sheet, and the run says so.
void MainWindow::MendMergeChainAfterRefusal(const QString& Refused)
{
    const bool merge = ui->MergeOutputCmb->currentData().toInt() == 1;
    if (!merge && !ui->GaplessAlbChk->isChecked())
        return;
    if (mMergedFirstInFile == QFileInfo(Refused).absoluteFilePath()) {
        // An empty folder name differs from that of the next input, so StartConvertFile() sees a
        // new folder there and begins a new chain.
        mCurrentInputDir.clear();
        mMergedFirstInFile.clear();
        return;
    }
    // With /a/1, /a/2, /a/3 and /b/1 in the run, a refusal of /a/2 finds /a in mNextInputDir and
    // the chain goes on. A refusal of /a/3 finds /b there, so the merged file has to go.
    if (!merge || mMergedFirstInFile.isEmpty() || mNextInputDir == mCurrentInputDir)
        return;
    RemoveMergedOutput({mMergedOutFile, mMergedInFile, ChangeFileExt(mMergedInFile, QStringLiteral("cue"))},
                       tr("Merged output removed: its last track was refused"));
}

// A piece after the first that stopped or failed ends the run: no later
// piece finishes the merged file, whose header the piece has patched to
// cover what it wrote, so it would stay looking complete. The chain made it
// and its sheet; the final name of an output an encoder makes is written by
// the last piece only, so a file there is not the chain's.
void MainWindow::RemoveBrokenMergeChain(TConvThread* Worker)
{
    // mMergedOutFile is filled when a piece has ended and the next is about to start, so it is
    // still empty when the first piece fails, and nothing is removed then.
    if (ui->MergeOutputCmb->currentData().toInt() != 1 || mMergedFirstInFile.isEmpty() || mMergedOutFile.isEmpty())
        return;
    // The piece's files are closed once its thread has ended.
    if (Worker)
        Worker->WaitFor();
    RemoveMergedOutput({mMergedOutFile, ChangeFileExt(mMergedInFile, QStringLiteral("cue"))},
                       tr("Merged output removed: a track of it stopped or failed"));
}

// Deletes what is left of a merge and forgets the chain. Paths may be empty, missing or given
// twice, and such entries are passed over. A file that cannot be deleted now joins mObsoleteFiles
// for a later attempt. The message quotes a chain name, so it is made before the names are
// cleared.
void MainWindow::RemoveMergedOutput(const QStringList& Files, const QString& Why)
{
    QStringList removed;
    for (const QString& file : Files) {
        if (file.isEmpty() || !QFileInfo::exists(file) || removed.contains(file))
            continue;
        if (QFile::remove(file))
            removed << file;
        else if (!mObsoleteFiles.contains(file))
            mObsoleteFiles.append(file);
    }
    const QString message =
        Why + QStringLiteral(" (") + (mMergedInFile.isEmpty() ? mMergedOutFile : mMergedInFile) + QStringLiteral(")");
    LogRun(message);
    mLogResumeList.append(message);
    mMergedFirstInFile.clear();
    mMergedOutFile.clear();
    mMergedInFile.clear();
    mCurrentInputDir.clear();
}

// Called on a start and again when the dispatch begins. With mCurrentInputDir empty the first
// input opens a new folder, even when it lies in the folder the previous run ended with.
void MainWindow::ClearMergeChain()
{
    mMergedFirstInFile.clear();
    mMergedOutFile.clear();
    mMergedInFile.clear();
    mCurrentInputDir.clear();
    mNextInputDir.clear();
    mMergedTrackNum = 0;
    mTotalMergedSamples = 0;
}

// Empty after the last input. That differs from a real folder, so the last input closes its merge
// or gapless chain by the same comparison as a change of folder.
QString MainWindow::NextInputDirOf(int Index) const
{
    return Index + 1 < mRunInputs.size() ? TrimmedAbsoluteDir(mRunInputs[Index + 1]) : QString();
}

// Returns 1 to convert the track, -1 to skip it and 0 when the areas have no say. The first area
// of the wanted kind is taken: 2 channels with ForceReadStereo, another number without it. With
// areas of 2 and 6 channels and ForceReadStereo off, the 6-channel area decides. If there is just
// the 2-channel area, OnlySelectedChNum skips the track; without that option the area is used all
// the same.
int MainWindow::TrackChoice(const QList<TTrackChoiceArea>& Areas, bool Filled, int Track, bool ForceReadStereo,
                            bool OnlySelectedChNum)
{
    // A list the tag scan has not reached yet says nothing about the tracks.
    if (!Filled)
        return 0;
    int chosen = -1;
    for (int i = 0; i < Areas.size() && chosen < 0; ++i)
        if (ForceReadStereo ? Areas[i].ChannelNumber == 2 : Areas[i].ChannelNumber != 2)
            chosen = i;
    if (chosen < 0) {
        if (OnlySelectedChNum || Areas.isEmpty())
            return -1;
        chosen = 0;
    }
    const QList<bool>& selected = Areas[chosen].Selected;
    // Track counts from 1 and the list from 0. A number outside the list, such as -1, gives no
    // decision instead of a skip.
    if (Track < 1 || Track > selected.size())
        return 0;
    return selected[Track - 1] ? 1 : -1;
}

QList<MainWindow::TTrackChoiceArea> MainWindow::TrackAreasOf(int Row, bool& Filled) const
{
    // The tag scan fills the areas of a disc image or cue sheet when it
    // reaches the row; a row it has not reached yet has none, and an empty
    // list would skip every track of a run started before the scan ended.
    QList<TTrackChoiceArea> areas;
    const TSISOImgInfo& info = mMetaTagEditors[Row].ISOImgInfo();
    for (const TSISOImgArea& area : info.Areas) {
        TTrackChoiceArea choice;
        choice.ChannelNumber = area.ChannelNumber;
        for (const TSISOImgTrack& track : area.Tracks)
            choice.Selected << track.Selected;
        areas << choice;
    }
    Filled = !areas.isEmpty();
    return areas;
}

// Looks at the next input alone and moves past it if its track is deselected. True means that one
// input was passed and the one now next has not been looked at, so callers have to ask again until
// the answer is false. An input for which no row gives a decision is converted.
bool MainWindow::SkipUnselectedInput()
{
    const int i = mNextFileIndex;
    if (i >= mRunInputs.size())
        return false;
    const QString original = mRunAdditionalFiles.value(i).toLower();
    if (!(original.endsWith(QStringLiteral(".iso")) || original.endsWith(QStringLiteral(".cue")))
        || mMetaTagEditors.isEmpty())
        return false;
    for (int row = 0; row < mMetaTagEditors.size(); ++row) {
        if (mMetaTagEditors[row].GetFilePathName() != mRunAdditionalFiles[i])
            continue;
        bool filled = false;
        const QList<TTrackChoiceArea> areas = TrackAreasOf(row, filled);
        const int choice = TrackChoice(areas, filled, mRunCuttedFiles[i].TrackNum, mSettings.ISO1bitForceReadStereo,
                                       mSettings.ISO1bitOnlySelectedChNum);
        if (choice > 0)
            return false;
        if (choice < 0) {
            mRunCuttedFiles[i].Marked = false;
            // A skipped input counts as done as well. Without that mFilesDone would stay below the
            // number of inputs, and the pass would wait for an end event that does not come.
            ++mNextFileIndex;
            ++mFilesDone;
            return true;
        }
    }
    return false;
}

// Merged and gapless inputs are handled one after the other, because a piece goes on with the
// converter state and sample count the previous one leaves. Otherwise all slots work at once.
int MainWindow::PassSlotCount() const
{
    if (ui->GaplessAlbChk->isChecked() || ui->MergeOutputCmb->currentData().toInt() != 0)
        return 1;
    return mThreadCount;
}

// Starts the pass once the preparation has delivered its inputs. The counters, the merge chain and
// the objects shared by the jobs are renewed, the output folders are tested, and then inputs are
// handed out until the allowed slots have jobs or the list ends. From then on ExternalEvent()
// feeds the slots.
void MainWindow::onStartConvert()
{
    LogRun(QStringLiteral("StartC B"));
    if (mRunInputs.isEmpty()) {
        LogRun(QStringLiteral("StartC SCV"));
        StopConvert();
        return;
    }
    if (!mScanMetaData.IsScanned()) {
        mScanMetaData.Destroy();
        ClearEditArtCache();
    }
    ui->MetaEdTab->setEnabled(true);
    ui->ProcessPriorCmb->setCurrentIndex(mSettings.ProcessingPriority);
    LogRun(QStringLiteral("StartC 1"));
    mNextFileIndex = 0;
    mFilesDone = 0;
    mRunHadRefusals = false;
    ui->progressAllBar->setValue(0);
    ui->progressAllBar->show();
    DrawProgressMac(0);
    const int passSlots = PassSlotCount();
    ClearMergeChain();
    mOutputReservations->Reset(mRunInputs + mRunAdditionalFiles);
    // Made anew for each pass and handed to the jobs by StartConvertFile(), so jobs that run side
    // by side share one record of folders, CD albums and the missing-server mark, without entries
    // of an earlier pass.
    mMadeFolders = std::make_shared<TMadeFolders>();
    mCDDBServerMissing = std::make_shared<std::atomic<bool>>(false);
    mCDAlbums = std::make_shared<TCDAlbumRegister>();

    // A folder the outputs cannot go to stops the run before any job reads
    // a byte, with the system's own reason.
    QString refusedFolder;
    QString refusal;
    if (ui->LevAdjMethodCmb->currentData().toInt() != 1 && !OutputFoldersWritable(refusedFolder, refusal)) {
        const QString message = tr("Cannot write to the output folder") + QStringLiteral(" '") + refusedFolder
                                + QStringLiteral("': ") + refusal;
        LogRun(TLogLine().Red(message));
        mLogResumeList.append(message.toHtmlEscaped());
        QMessageBoxCustom box(QMessageBox::Critical, tr("Error"), message, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        EndPassWithoutJobs(true);
        return;
    }

    int started = 0;
    bool anyFailed = false;
    // started counts jobs, not inputs: a skipped or refused input lets the loop try the next one.
    // With 3 slots and the second of 5 inputs refused, inputs 1, 3 and 4 are started and
    // mNextFileIndex ends at 4, the fifth input.
    while (started < passSlots) {
        LogRun(QStringLiteral("StartC ST ") + QString::number(started) + QStringLiteral("/") + QString::number(passSlots)
               + QStringLiteral(":") + QString::number(mNextFileIndex) + QStringLiteral("/")
               + QString::number(mRunInputs.size()));
        if (mNextFileIndex >= mRunInputs.size())
            break;
        LogRun(QStringLiteral("StartC 1.1"));
        if (mNextFileIndex == 0 && mRunCuttedFiles[0].TrackNum == -1 && mSettings.DCSmoothBegFirstTrackOnly) {
            mRunCuttedFiles[0].Marked = true;
            LogRun(QStringLiteral("On start file: set track # ") + QString::number(mRunCuttedFiles[0].TrackNum)
                   + QStringLiteral(" ") + mRunInputs[0] + QStringLiteral(" Original name=") + mRunAdditionalFiles[0]);
        }
        LogRun(QStringLiteral("StartC 1.2"));
        // Set before the start is tried, because StartConvertFile() compares it with the current
        // folder to mark the last piece of a chain.
        mNextInputDir = NextInputDirOf(mNextFileIndex);
        if (SkipUnselectedInput())
            continue;
        const int i = mNextFileIndex;
        if (mSettings.DCSmoothBegFirstTrackOnly)
            mRunCuttedFiles[i].Marked = true;
        QString error;
        if (StartConvertFile(mRunInputs[i], mRunAdditionalFiles[i], mRunCuttedFiles[i], i, int(mRunInputs.size()),
                             error)) {
            ++started;
        } else {
            anyFailed = true;
            mRunHadRefusals = true;
            MendMergeChainAfterRefusal(mRunInputs[i]);
            mLogResumeList.append(QStringLiteral("Error start converting: ") + mRunAdditionalFiles[i]
                                  + (error.isEmpty() ? QString() : QStringLiteral(" ") + error));
            // Here a refused input stays in the lists and counts as done, unlike in
            // StartNextInSlot(), which removes it. Either way mFilesDone can reach the size of the
            // list.
            ++mFilesDone;
            LogRun(QStringLiteral("Error start converting:") + error + QStringLiteral(" '") + mRunAdditionalFiles[i]
                   + QStringLiteral("'"));
            if (mFilesDone == mRunInputs.size()) {
                EndPassWithoutJobs(true);
                return;
            }
        }
        LogRun(QStringLiteral("StartC 1.3"));
        ++mNextFileIndex;
    }
    mConvertRunning = true;
    // Every remaining input skipped or refused and nothing running: no
    // worker event will come to end the pass.
    if (started == 0 && mFilesDone >= mRunInputs.size()) {
        EndPassWithoutJobs(anyFailed);
        return;
    }
    LogRun(QStringLiteral("StartC E"));
}

// Tests by doing: each distinct output folder is made, and a small file is written and removed in
// it. On failure Folder and Reason describe the first folder that did not pass; on success both
// are empty. The folders are made through mMadeFolders, so those left empty can be removed at the
// end of the pass.
bool MainWindow::OutputFoldersWritable(QString& Folder, QString& Reason)
{
    const bool saveStruct = ui->SaveStructDirBt->isChecked();
    const bool saveName = ui->SaveNameDirBt->isChecked();
    QStringList folders;
    for (qsizetype i = 0; i < mRunInputs.size(); ++i) {
        const QString original = mRunAdditionalFiles.value(i, mRunInputs[i]);
        // Pieces of a disc image may go beside the image: that folder is
        // the image's, checked when the piece is written.
        if (mSettings.ExtractFileToISODir && QFileInfo(original).suffix().toLower().trimmed() == QLatin1String("iso"))
            continue;
        QString unused;
        const QString folder = GetOutFilePath(original, ui->DestDirEd->text(), saveStruct, saveName, unused);
        if (!folder.isEmpty() && !folders.contains(folder))
            folders << folder;
    }
    for (const QString& folder : std::as_const(folders)) {
        Folder = folder;
        if (!mMadeFolders->MakePath(folder)) {
            // QDir says no more than "no": the first missing folder is made
            // again here for the system's reason.
            QString missing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
            // Climbs until the parent exists. With only /out present, /out/a/b/c becomes /out/a/b
            // and then /out/a, which is the first one that mkdir() can be asked for. At the root a
            // path is its own parent, and the second test ends the loop there.
            while (!QFileInfo(QFileInfo(missing).absolutePath()).exists() && missing != QFileInfo(missing).absolutePath())
                missing = QFileInfo(missing).absolutePath();
            errno = 0;
            const int made = ::mkdir(QFile::encodeName(missing).constData(), 0777);
            Reason = made == 0 ? tr("the folder could not be made") : QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        // The process number keeps two running programs apart, and NewOnly makes the open fail
        // when the name exists, so a file already there is not overwritten.
        QFile probe(folder + QStringLiteral("/.tarnwell-write-check-") + QString::number(QCoreApplication::applicationPid()));
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            Reason = probe.errorString();
            return false;
        }
        // A small write may stay in the buffer and seem to succeed on a full disk, so the flush is
        // part of the test. The reason is kept before close() and remove() can change it.
        const bool written = probe.write("probe", 5) == 5 && probe.flush();
        Reason = probe.errorString();
        probe.close();
        probe.remove();
        if (!written)
            return false;
    }
    Folder.clear();
    Reason.clear();
    return true;
}

void MainWindow::ResetRunControls()
{
    ui->StartBt->setText(tr("Start"));
    ui->ProcessPriorCmb->hide();
    ui->PauseBt->hide();
    // Unchecked as well as hidden, or the next run would show the button pressed while mPaused is
    // false.
    ui->PauseBt->setChecked(false);
    ui->PauseBt->setText(QStringLiteral("Pause"));
}

// The counterpart of EndPass() for a pass in which no job is running, so there are no threads to
// end and no slots to free. Failed picks the status text. Both pass flags go down, so a two-pass
// method that ends here gets no second pass.
void MainWindow::EndPassWithoutJobs(bool Failed)
{
    ResetRunControls();
    const QString status = Failed ? tr("Some issues are there.\nSee log for details.") : tr("Work completed");
    ui->ProgressDescLb->setText(status);
    ui->ProgressDescLb->show();
    SetStatusText(status);
    mPaused = false;
    ui->progressAllBar->setValue(0);
    ui->progressAllBar->hide();
    QGuiApplication::setWindowIcon(QIcon(QPixmap(kIconPath)));
    setEnableControls(true);
    // The preparation's pieces (a cut sheet whose tracks were all skipped)
    // go as they do at the end of a pass that converted something.
    if (OutputPassEnds(ui->LevAdjMethodCmb->currentData().toInt(), mGainPass, mAnalysisPass))
        ClearCacheDir();
    RemoveEmptyRunFolders();
    LogRun(kConvertingCompleteMessStr);
    LogRun(QString());
    const int logTab = SearchTabByName(ui->FileAndInfoTab, tr("Log"));
    if (logTab >= 0)
        ui->FileAndInfoTab->setCurrentIndex(logTab);
    // The flags are cleared after the cache step: OutputPassEnds() above still needs them to tell
    // whether the cache is to be emptied.
    mConvertRunning = false;
    mAnalysisPass = false;
    mGainPass = false;
    LogRun(QStringLiteral("StartC 1.2.1 E"));
}

void MainWindow::RemoveEmptyRunFolders()
{
    for (const QString& folder : mMadeFolders->RemoveEmpty())
        LogRun(QStringLiteral("Empty output folder removed: ") + folder);
}

// Stacks the bars from 4 pixels below the top. A frame 300 wide and 208 high with 4 slots gives h
// = (208 - 8) / 4 = 50: slot 0 gets y 4 and slot 1 gets y 4 + 48 = 52, each 296 wide and 48 high.
// qMax() keeps a slot count of 0 from dividing by zero.
QRect MainWindow::SlotBarGeometry(int FrameHeight, int FrameWidth, int ThreadCount, int Slot)
{
    const int h = (FrameHeight - 8) / qMax(1, ThreadCount);
    return QRect(2, 4 + Slot * (h - 2), FrameWidth - 4, h - 2);
}

// Builds the job of one input, claims a free slot and starts it there. The state of the slot's
// previous job is read before its thread is cleaned out, and paths, levels and settings are filled
// in after that. False means that the input was refused; ErrorText is set just for an output that
// would overwrite its input and is left alone in the other cases.
bool MainWindow::StartConvertFile(QString FileIn, QString FileInOriginal, TCuttedFiles CuttedFile, int FileIndex,
                                  int FilesCount, QString& ErrorText)
{
    LogRun(QStringLiteral("Start file: ") + FileIn + QStringLiteral(" Original name=") + FileInOriginal);
    QString unused;
    const QString destPath = GetOutFilePathInt(FileInOriginal, unused);
    LogRun(QStringLiteral("DestPath '") + destPath + QStringLiteral("' for (") + FileIn
           + QStringLiteral(") Original name=") + FileInOriginal);
    TConvThread::TParams job;
    LogRun(QStringLiteral("SCF 1"));

    // Chains, folder start, silence, down-mix.
    const int mergeMode = ui->MergeOutputCmb->currentData().toInt();
    if (mSettings.DebugLog) {
        LogRun(QStringLiteral("Debug logging"));
        job.StepDelay = true;
        job.StepDelay_ms = mSettings.DebugStepDelay_ms;
    }
    job.LastFileForMerging = false;
    const QString dir = TrimmedAbsoluteDir(FileIn);
    const bool newFolder = dir.isEmpty() || dir != mCurrentInputDir;
    // Has to change before the comparisons with mNextInputDir below, which look for the last piece
    // of the folder.
    if (newFolder)
        mCurrentInputDir = dir;
    const bool imagePiece = QFileInfo(FileInOriginal).suffix().toLower() == QStringLiteral("iso");
    const bool gapless = ui->GaplessAlbChk->isChecked();
    // Resets the chain for its first piece. The job gets track number 1 and sample position 0,
    // while the window's own count stays 0 until that piece has ended.
    auto startChain = [&]() {
        mMergedFirstInFile = QFileInfo(FileIn).absoluteFilePath();
        mMergedOutFile.clear();
        mMergedInFile.clear();
        mMergedTrackNum = 0;
        mTotalMergedSamples = 0;
        job.FirstFileForMerging = true;
        job.MergedTrackNum = 1;
        job.TotalMergedSamplesBeg = 0;
    };
    if (mergeMode == 1) {
        if (newFolder) {
            startChain();
        } else {
            // A later piece takes up the names, the track number and the sample position that
            // StartNextInSlot() stored from the piece before. If that one ended at sample 441000,
            // this one begins there; after one finished piece mMergedTrackNum is 1, so the job
            // gets 2.
            job.FirstMergedOutFile = mMergedOutFile;
            job.MergedOutFileName = mMergedInFile;
            job.FirstFileForMerging = false;
            job.MergedTrackNum = int(mMergedTrackNum + 1);
            job.TotalMergedSamplesBeg = mTotalMergedSamples;
        }
        // True when the next input lies in another folder or there is none. A folder with a single
        // input is the first and the last piece at once.
        job.LastFileForMerging = mCurrentInputDir != mNextInputDir;
        job.Merge = true;
        job.FirstMergedInFile = mMergedFirstInFile;
    }
    LogRun(imagePiece ? QStringLiteral("SCF 1.1") : QStringLiteral("SCF 1.2"));
    if (newFolder) {
        job.FirstTrackInFolder = true;
        job.DCSmoothBegFirstTrackOnly = mSettings.DCSmoothBegFirstTrackOnly;
        if (imagePiece) {
            job.ISOFirstTrack = true;
            job.ISOFirstTrackRemoveSilence = mSettings.ISOFirstTrackRemoveSilence;
            job.ISOFirstTrackRemoveSilenceLen_ms = mSettings.ISOFirstTrackRemoveSilenceLen_ms;
        }
    }
    // A merged chain has set these fields already. A gapless one without merging needs the same
    // count of tracks and samples, but not the merged file names.
    if (gapless && mergeMode != 1) {
        if (newFolder) {
            startChain();
        } else {
            job.FirstFileForMerging = false;
            job.MergedTrackNum = int(mMergedTrackNum + 1);
            job.TotalMergedSamplesBeg = mTotalMergedSamples;
        }
        // The last track of a gapless album drains what the converters
        // still hold: without it the album ends short by their delay.
        job.LastFileForMerging = mCurrentInputDir != mNextInputDir;
    }
    if (imagePiece) {
        job.ISOAllTrackRemoveSilence = mSettings.ISOAllTrackRemoveSilence;
        job.ISOSourceFile = FileInOriginal;
    }
    Q_UNUSED(FileIndex);
    Q_UNUSED(FilesCount);
    job.DownMix = mSettings.DownMix;
    job.DownMixMode = mSettings.DownMixMode;
    LogRun(QStringLiteral("Start: Track # ") + QString::number(CuttedFile.TrackNum) + QStringLiteral(" for ") + FileIn);

    // Output folder.
    const int method = ui->LevAdjMethodCmb->currentData().toInt();
    const bool extractToImageDir = mSettings.ExtractFileToISODir
                                   && QFileInfo(FileInOriginal).suffix().toLower().trimmed() == QStringLiteral("iso");
    if (method != 1 && !extractToImageDir && !mMadeFolders->MakePath(destPath)) {
        const TLogLine message = TLogLine()
                                     .Red(tr("Cannot create directory"))
                                     .Text(tr(". Directory name is "))
                                     .Markup(GuideLink(QStringLiteral("/tutorials/output-directory"), tr("too long")))
                                     .Text(tr(". If you rip CD, specify the path on the hard disk (") + destPath
                                           + QStringLiteral(")"));
        LogRun(message);
        mLogResumeList.append(message.Html());
        LogRun(QStringLiteral("Start file fail: dest path creating(") + destPath + QStringLiteral("). Original name=")
               + FileInOriginal);
        return false;
    }

    LogRun(QStringLiteral("SCF 2"));
    for (int i = 0; i < mThreadCount; ++i)
        if (mThreadSlots[i].FileIn == FileIn) {
            LogRun(QStringLiteral("SCF 2.1"));
            return false;
        }

    LogRun(QStringLiteral("SCF 3"));
    if (!mAlbumArtPixmap.isNull()) {
        // The worker reads the picture in its own thread: a QImage, made here.
        job.Artwork = mAlbumArtPixmap.toImage();
        job.ArtworkPictureType = ui->AlbumArtPicTypeCmb->currentIndex();
    }
    job.FileNameTemplate = mSettings.FileNameTemplate;
    LogRun(QStringLiteral("SCF 4"));

    int slot = -1;
    for (int i = 0; i < mThreadCount; ++i) {
        LogRun(QStringLiteral("SCF 4.1 ") + QString::number(i) + QStringLiteral("/") + QString::number(mThreadCount));
        // An empty FileIn marks a free slot. Writing the name here claims it, so from now on each
        // way out with false has to clear the name again, or the slot would stay taken with no job
        // in it.
        if (mThreadSlots[i].FileIn.isEmpty()) {
            LogRun(QStringLiteral("SCF 4.1.1 ") + QString::number(i) + QStringLiteral("/")
                   + QString::number(mThreadCount) + QStringLiteral(" (") + FileIn + QStringLiteral(")"));
            mThreadSlots[i].FileIn = FileIn;
            mThreadSlots[i].FileInOriginal = FileInOriginal;
            slot = i;
            break;
        }
    }
    LogRun(QStringLiteral("SCF 5"));
    if (slot < 0) {
        LogRun(QStringLiteral("Error: all threads busy ") + FileIn);
        return false;
    }
    TThreadSlot& s = mThreadSlots[slot];
    auto refuse = [&s]() {
        s.FileIn.clear();
        return false;
    };

    LogRun(QStringLiteral("SCF 6"));
    // The slot's previous thread must be over before its data is read and it is destroyed below.
    // The wait happens in the window's thread and is limited; if the limit of 60 seconds runs out,
    // the input is refused and the slot given back.
    if (!s.Thread->wait(QDeadlineTimer(sWorkerFinishWait_ms, Qt::CoarseTimer))) {
        LogRun(QStringLiteral("Error: selected threads busy ") + FileIn);
        return refuse();
    }

    LogRun(QStringLiteral("SCF 7"));
    s.ProgressBar->setToolTip(s.FileIn);
    s.ProgressBar->setRange(0, 100);
    s.ProgressBar->setValue(0);
    ui->frameProgress->setMinimumHeight(200);
    // The bars stack in the layout of their frame, which places them as the
    // slot geometry does when the frame has no layout of its own.
    if (!s.ProgressBar->parentWidget() || !s.ProgressBar->parentWidget()->layout())
        s.ProgressBar->setGeometry(SlotBarGeometry(ui->frameProgress->height(), ui->frameProgress->width(),
                                                   mThreadCount, slot));
    SetStatusText(QString());
    ui->ProgressDescLb->setText(mAnalysisPass ? tr("Analysis...") : tr("Conversion..."));
    LogRun(QStringLiteral("SCF 8 ") + FileIn);

    quint64 inPos = 0;
    quint64 outPos = 0;
    // Read while the finished job's data still exists, since Destroy() follows. The converters and
    // positions are kept in the window and given to the next piece of the chain further down.
    s.Thread->GetGaplessData(mGaplessResamplers, mGaplessSDMod, inPos, outPos);
    mGaplessInPos = inPos;
    mGaplessOutPos = outPos;

    CollectAlbumData(slot, FileIn);

    LogRun(QStringLiteral("Stop thread beg '") + s.Thread->GetFileInName() + QStringLiteral("' for '") + FileIn
           + QStringLiteral("'"));
    s.Thread->Destroy();
    LogRun(QStringLiteral("Stop thread end '") + s.Thread->GetFileInName() + QStringLiteral("' for '") + FileIn
           + QStringLiteral("'"));
    mObsoleteFiles.append(s.Thread->GetFileListForDeleting());
    mObsoleteFiles.removeDuplicates();
    if (!mObsoleteFilesTimer.isActive())
        mObsoleteFilesTimer.start();
    LogRun(QStringLiteral("SCF 9 ") + FileIn);

    // Piece record, levels, paths.
    job.CuttedFile = CuttedFile;
    job.LoudR128 = method == 3 ? true : mSettings.LoudR128;
    job.InvertPolarity = false;
    FillJobLevels(job, method, FileIn, FileInOriginal, imagePiece);
    job.OutputAttenuator_dB = method == 0 ? double(mSettings.OutputAttenuator_dB) : 0.0;
    job.FileIn = FileIn;
    job.FileInOriginal = FileInOriginal;
    job.CachePath = RunCacheFolder(*this);
    LogRun(QStringLiteral("SCF 10 ") + FileIn);

    // Codecs and output path.
    if (GetIndexOfNativeExtensionIn(FileIn) < 0) {
        const int k = GetIndexOfAdditionalExtensionIn(mAddExtensionsIn, FileIn);
        if (k < 0) {
            s.FileIn.clear();
            if (QFileInfo(FileInOriginal).suffix().toLower().trimmed() == QStringLiteral("iso")
                && QFileInfo(FileIn).suffix().toLower() == QStringLiteral("dff"))
                ResetCodecs(QString());
            LogRun(QStringLiteral("Start file fail: extension. Original name=") + FileInOriginal);
            return false;
        }
        job.InConverterExeNames.append(mAddExtensionsIn[k].ExeName);
        job.InConverterParams.append(mAddExtensionsIn[k].Params);
        job.InDecompressor.DecompressorExeName = mAddExtensionsIn[k].Decompressor.DecompressorExeName;
        job.InDecompressor.DecompressorParams = mAddExtensionsIn[k].Decompressor.DecompressorParams;
        job.InUnavailableCodecMess = mAddExtensionsIn[k].UnavailableCodecMess;
        job.MissingCodecHelpUrl = GuideUrl(kTroubleshootingPage + QStringLiteral("#missing-decoder")).toString();
    }
    const QString fmt = ui->OutFormatCmb->currentText().trimmed().toLower();
    const QString outBase = destPath + QStringLiteral("/") + QFileInfo(FileIn).fileName();
    job.FileOut = ChangeFileExt(outBase, fmt);
    const bool bitAsInput = ui->OutBitCmb->currentText() == mOutAsInputText;
    const bool rateAsInput = ui->FreqDiskrCmb->currentText() == mOutAsInputText;
    for (const TAdditionalExtensions& entry : mAddExtensionsOut) {
        if (entry.NameExtensionDisplayed.toLower() != fmt)
            continue;
        job.FileOut = ChangeFileExt(outBase, entry.NameExtension);
        job.OutConverterExeNames.append(entry.ExeName);
        job.OutConverterParams.append(entry.Params);
        job.OutMetaWriterExeNames.append(entry.MetaWriterExeName);
        job.OutMetaWriterParams.append(entry.MetaWriterParams);
        // The code lists of the entry are read with the indexes of the two combos, so their order
        // has to match the items. value() gives an empty code for an index outside the list, and
        // the as-input choice yields an empty code too.
        job.OutBitDepthCode = bitAsInput ? QString() : entry.AllowedBitDepthCodes.value(ui->OutBitCmb->currentIndex());
        if (bitAsInput || rateAsInput)
            job.OutCodec = entry;
        job.OutSampleRateCode =
            rateAsInput ? QString() : entry.AllowedSampleRatesCodes.value(ui->FreqDiskrCmb->currentIndex());
        if (rateAsInput)
            for (const QString& caption : entry.AllowedBitDepth)
                job.AllowedBitCodes.append(SampleBitOfCaption(caption));
        break;
    }
    job.FileOut.replace(QStringLiteral("//"), QStringLiteral("/"));
    job.FileOut = TAudioFileWork::NormalizeForFullFilePathName(job.FileOut);
    LogRun(QStringLiteral("SCF 11 ") + FileIn);
    // A string compare misses the input reached through a link, "./" or a
    // hard link, and the worker would overwrite it.
    if (job.FileIn == job.FileOut || TConvThread::IsSameFile(job.FileOut, FileIn)
        || TConvThread::IsSameFile(job.FileOut, FileInOriginal)) {
        LogRun(QStringLiteral("SCF 11.1 ") + FileIn);
        s.FileIn.clear();
        ErrorText = tr("Input and output files are the same. Overwriting disabled") + QStringLiteral(" (") + FileIn
                    + QStringLiteral(")");
        return false;
    }

    // Settings, slot, sample format, rate, gapless, CD album.
    LogRun(QStringLiteral("SCF 12 ") + FileIn);
    FillJobSettings(job);
    job.OutputReservations = mOutputReservations;
    job.MadeFolders = mMadeFolders;
    job.CDDBServerMissing = mCDDBServerMissing;
    job.CDAlbums = mCDAlbums;
    // The slot number travels inside the pointer and comes back as Param in ExternalEvent(). It is
    // a number, not an address, and must not be dereferenced.
    job.Param = reinterpret_cast<void*>(static_cast<quintptr>(slot));
    job.Dither = mSettings.Dither ? 8.0 : -1.0;
    LogRun(QStringLiteral("SCF 13 ") + FileIn);
    int refusedBits = 0;
    const int outBit = OutBitCodeOf(ui->OutBitCmb->currentText(), refusedBits);
    if (outBit < 0) {
        LogRun((refusedBits > 0 ? QStringLiteral("Start file fail: bit depth decode ") + QString::number(refusedBits)
                                : QStringLiteral("Start file fail: bit depth decode"))
               + QStringLiteral(". Original name=") + FileInOriginal);
        return refuse();
    }
    job.OutBit = outBit;
    LogRun(QStringLiteral("SCF 14 ") + FileIn);
    job.OutFreq = rateAsInput ? 0 : SampleRateStrToInt(ui->FreqDiskrCmb->currentText());
    job.Gapless = gapless;
    // A merged output is one stream too: a piece that started with fresh
    // converters would lose the tail the previous piece left in its own,
    // and the output would fall short at every join.
    if ((job.Gapless || job.Merge) && !job.FirstFileForMerging) {
        LogRun(QStringLiteral("Copy prev conversion condition ") + FileIn);
        job.ConvertersList = mGaplessResamplers;
        job.SigmaDeltaMod = mGaplessSDMod;
        job.GaplessInPos = mGaplessInPos;
        job.GaplessOutPos = mGaplessOutPos;
    }
    LogRun(QStringLiteral("Set CD db beg ") + FileIn);
    int accepted = 0;
    // Looks for titles that an earlier job gathered for the folder of this input. cleanPath()
    // drops a trailing slash, so an album kept for /rip/cd1/ still matches the folder /rip/cd1.
    for (const TDomainAlbumData& album : mAlbumList)
        if (!album.ParentFolder.isEmpty()
            && QDir::cleanPath(QFileInfo(album.ParentFolder).absoluteFilePath()) == QFileInfo(FileIn).absolutePath()) {
            job.DomainAlbumData.Copy(album);
            accepted = 1;
            break;
        }
    const TDomainAlbumData& a = job.DomainAlbumData;
    LogRun(QStringLiteral("Set CD db end parent=") + a.ParentFolder + QStringLiteral(" album=") + a.Album
           + QStringLiteral(" performer=") + a.Performer + QStringLiteral(" year=") + a.Year
           + QStringLiteral(" tracks=") + QString::number(a.Tracks.size()) + QStringLiteral(" accepted=")
           + QString::number(accepted) + QStringLiteral(" for (") + FileIn + QStringLiteral(")"));

    LogRun(QStringLiteral("Starting in='") + FileIn + QStringLiteral("' out='") + job.FileOut + QStringLiteral("'"));
    // Wanted before the start: the job's thread takes it as its run begins,
    // whatever the combo was set to during the previous job.
    s.Thread->SetPriorityChoice(mSettings.ProcessingPriority);
    if (!sStartJob(s.Thread, job)) {
        LogRun(QStringLiteral("Error: Starting processing for ") + FileIn);
        return refuse();
    }
    LogRun(QStringLiteral("Started processing for ") + FileIn);
    s.ProgressBar->show();
    // Passes the pause on, so that a job started while the run is paused waits like the others.
    s.Thread->Pause(mPaused);
    LogRun(QStringLiteral("SCF E ") + FileIn);
    return true;
}

// Keeps the CD titles a finished job found, before StartConvertFile() destroys that job's data. An
// album is kept if it has a parent folder and tracks, and the first one for a folder stays: later
// jobs from the same folder do not replace it.
void MainWindow::CollectAlbumData(int Slot, const QString& FileIn)
{
    LogRun(QStringLiteral("Read CD's metadata ") + FileIn);
    TDomainAlbumData album;
    QString text;
    int added = 0;
    if (mThreadSlots[Slot].Thread->GetDomainAlbumData(album)) {
        text = QStringLiteral("CD's metadata readed ") + FileIn;
        if (!album.ParentFolder.isEmpty() && !album.Tracks.isEmpty()) {
            text += QStringLiteral("\nCD's metadata has parent (") + album.ParentFolder + QStringLiteral(") ") + FileIn;
            bool known = false;
            for (const TDomainAlbumData& entry : mAlbumList)
                known = known || entry.ParentFolder == album.ParentFolder;
            if (!known) {
                text += QStringLiteral("\nAdd metadata to list");
                mAlbumList.append(album);
                added = 1;
            } else {
                text += QStringLiteral("\nMetadata in list already");
            }
        }
    }
    text += QStringLiteral("\nTry res append CD db parent=") + album.ParentFolder + QStringLiteral(" album=")
            + album.Album + QStringLiteral(" performer=") + album.Performer + QStringLiteral(" year=") + album.Year
            + QStringLiteral(" tracks=") + QString::number(album.Tracks.size()) + QStringLiteral(" added=")
            + QString::number(added) + QStringLiteral(" for (") + FileIn + QStringLiteral(")");
    LogRun(text);
}

// Sets the gain of the job and whether it only measures. Method 0 uses the field as the gain,
// method 1 measures, and methods 2 and 3 measure in the first pass and apply a gain in the second.
// If method 2 finds no usable peak, the volume is left as the job came with it.
void MainWindow::FillJobLevels(TConvThread::TParams& Job, int Method, const QString& FileIn,
                               const QString& FileInOriginal, bool ImagePiece)
{
    const double target = ui->VolumeEd5->value();
    auto fileRecord = [&]() -> const TMeasurements* {
        // A piece of an image is looked up by its name together with its image, because pieces of
        // different images can have the same name. Another file is identified by its path.
        for (const TMeasurements& m : mMeasurements) {
            if (ImagePiece ? (m.FileName == QFileInfo(FileIn).fileName() && m.ContainerPath == FileInOriginal)
                           : m.FilePath == FileIn)
                return &m;
        }
        return nullptr;
    };
    switch (Method) {
    case 0:
        Job.OutputVolume = target;
        break;
    case 1:
        Job.OutputVolume = target;
        Job.OnlyMeasure = true;
        break;
    case 2:
    case 3:
        if (!mGainPass) {
            Job.OutputVolume = 0.0;
            Job.OnlyMeasure = true;
        } else if (Method == 2) {
            Job.OutputVolume = target;
            bool found = false;
            double peak = 0.0;
            // The domain chooses whose peak counts: 0 the one value kept for the run, 1 that of
            // the group, and else that of the file itself. A shared peak gives its files the same
            // gain and so keeps their levels relative to each other.
            const int domain = ui->LevAdjDomainCmb->currentIndex();
            if (domain == 0) {
                peak = mLevelValue_dB;
                found = true;
            } else if (domain == 1) {
                // A plain file's group is its folder's, never that of a disc
                // image lying in the same folder.
                const int g = MeasurementGroupOf(QFileInfo(FileIn).absolutePath(),
                                                 ImagePiece ? FileInOriginal : QString());
                if (g >= 0) {
                    peak = mMeasurementGroups[g].PeakLevel_dBFS;
                    found = true;
                }
            } else if (const TMeasurements* m = fileRecord()) {
                peak = m->PeakLevel_dBFS;
                found = true;
            }
            // -1000 is no peak at all (nothing measured, or silence): a gain
            // of a thousand dB would turn any sample into full-scale noise.
            found = found && peak > -1000.0;
            if (found) {
                // With the box checked the peak is moved to the target in either direction;
                // without it a file is only made quieter. For a target of -1 and a peak of -4 that
                // is +3 against 0, and for a peak of 0 it is -1 in both cases.
                if (ui->CorrPeakNoOverloadChk->isChecked())
                    Job.OutputVolume = target - peak;
                else
                    Job.OutputVolume = peak > target ? target - peak : 0.0;
            }
        } else {
            Job.OutputVolume = 0.0;
            if (const TMeasurements* m = fileRecord()) {
                Job.OutputVolume = m->Gain_dB;
                Job.OnlyMeasure = false;
            }
        }
        break;
    default:
        break;
    }
}

void MainWindow::FillJobSettings(TConvThread::TParams& Job)
{
    const TSettings& s = mSettings;
    Job.DitheringInvolving = s.DitheringInvolving;
    Job.FlacCompressing = s.FlacCompressing;
    Job.DontDSPForEqualSR = s.DontDSPForEqualSR;
    Job.DCSmooth = s.DCSmooth;
    Job.MinPhaseFilter = s.MinPhaseFilter;
    Job.FilterBandType = s.FilterBandType;
    Job.DSDOutputAtt_dB = double(s.DSDOutputAtt_dB);
    Job.ForceUnknownChunks = s.ForceUnknownChunks;
    Job.ForceNoId3 = s.ForceNoId3;
    Job.ID3PreDataChunk = s.ID3PreDataChunk;
    Job.ForceNoAllChunks = s.ForceNoAllChunks;
    Job.Force32bitFormat = s.Force32bitFormat;
    Job.ForceNo64bitMarkers = s.ForceNo64bitMarkers;
    Job.EncodeId3iTunesCompatible = s.EncodeId3iTunesCompatible;
    Job.PickUpArtworkFile = s.PickUpArtworkFile;
    Job.ReNameLastDirsArtistAlbum = s.ReNameLastDirsArtistAlbum;
    Job.DontLimitPathLen = s.DontLimitPathLen;
    Job.ExtractFileToISODir = s.ExtractFileToISODir;
    Job.MetadataTextEncoding = quint8(s.MetadataTextEncoding);
    Job.MtDataArtworkMaxWidth = s.MtDataArtworkMaxWidth;
    Job.MtDataArtworkMaxHeight = s.MtDataArtworkMaxHeight;
    Job.CDDBNumTrying = s.CDDBNumTrying;
    Job.CDDBFailPhrase1 = s.CDDBFailPhrase1;
    Job.CDDBFailPhrase2 = s.CDDBFailPhrase2;
    Job.CDDBReadingParameters = s.CDDBReadingParameters;
    Job.LunettaExe = s.LunettaExe;
    Job.CDDBServer = s.CDDBServer;
    Job.LunettaParams = s.LunettaParams;
    Job.FastCDRipper = s.FastCDRipper;
    Job.ForceCDx1Speed = s.ForceCDx1Speed;
}

// Returns the sample format code of the caption, 0 for as-input and -1 for a caption that cannot
// be used. RefusedBits is above 0 just for a float of a size that cannot be written: a float
// caption whose first word is 16 gives 16, which the caller puts into the log.
int MainWindow::OutBitCodeOf(const QString& Caption, int& RefusedBits)
{
    RefusedBits = 0;
    int bits = 0;
    bool isFloat = false;
    if (!DecodeBitDepth(bits, isFloat, Caption))
        return -1;
    if (isFloat && bits == 0) {
        // The caption decoder takes a float caption other than 32 or 64
        // bits for "as input"; no writer makes such a float.
        RefusedBits = Caption.section(QLatin1Char(' '), 0, 0).toInt();
        return -1;
    }
    return bits == 0 ? 0 : SampleBitOfCaption(Caption);
}

// ---------------------------------------------------------- worker events

int MainWindow::OverallPercent() const
{
    if (mRunInputs.isEmpty())
        return 0;
    // The files done and the share of each job under way, so a run of one
    // file moves as its job does.
    double done = mFilesDone;
    if (mThreadSlots)
        for (int i = 0; i < mThreadCount; ++i) {
            const TThreadSlot& s = mThreadSlots[i];
            if (!s.FileIn.isEmpty() && s.ProgressBar)
                done += std::clamp(s.ProgressBar->value(), 0, 100) / 100.0;
        }
    return std::clamp(int(done / double(mRunInputs.size()) * 100.0), 0, 100);
}

// Receives the workers' reports: code 10 is progress, code 20 the end of a job, and others are
// ignored. At an end the slot is freed and the result noted; then the pass is cancelled, ended, or
// goes on with the next input in the same slot.
void MainWindow::ExternalEvent(void* Param, int Code, long Progress, int AddCode)
{
    const int slot = int(reinterpret_cast<quintptr>(Param));
    if (slot < 0 || slot >= mThreadCount || !mThreadSlots)
        return;
    TThreadSlot& s = mThreadSlots[slot];
    if (Code == 10) {
        s.ProgressBar->setValue(int(Progress));
        const int overall = OverallPercent();
        ui->progressAllBar->setValue(overall);
        DrawProgressMac(float(overall));
        return;
    }
    if (Code != 20)
        return;
    // A slot without a job: the end of a worker the pass's end stopped,
    // which must not overwrite the status the pass ended with.
    if (s.FileIn.isEmpty()) {
        LogRun(QStringLiteral("End of a stopped job ignored (slot ") + QString::number(slot) + QStringLiteral(")"));
        return;
    }

    s.ProgressBar->hide();
    // Empty when the job ended before it opened an output.
    const QString out = s.Thread->GetResultFileName();
    const QFileInfo outInfo(out);
    LogRun(QStringLiteral("Closed dest after all (")
           + (out.isEmpty() ? QStringLiteral("no output")
                            : out + QStringLiteral(" > ")
                                  + (outInfo.exists() ? QStringLiteral("Size:") + QString::number(outInfo.size())
                                                      : QStringLiteral("not exists")))
           + QStringLiteral(") '") + s.FileIn + QStringLiteral("'"));
    // The overload count is read from the thread now, since the next job in this slot destroys it.
    // A job without an output gets no entry in the list.
    if (!out.isEmpty())
        mClippingList.append(TClippingListEl{out, qint64(s.Thread->GetOverloadCnt())});
    const QString finished = s.FileIn;
    s.FileIn.clear();
    ++mFilesDone;

    // A cancelled job starts no successor and does not call EndPass(). Both pass flags go down, so
    // the next start begins with measuring if the method needs it.
    if (AddCode == TConvThread::EndCancelled) {
        SetStatusText(mMsgCancelledByUser);
        ui->ProgressDescLb->setText(mMsgCancelledByUser);
        ui->ProgressDescCloseBt->show();
        mAnalysisPass = false;
        mGainPass = false;
        LogRun(QStringLiteral("Cancelled by user '") + finished + QStringLiteral("'"));
        return;
    }

    // Runs before the test for the end, so that deselected inputs at the tail of the list are
    // counted as done and the last real job ends the pass.
    while (SkipUnselectedInput()) {
    }
    if (AddCode > 0)
        RemoveBrokenMergeChain(s.Thread);
    // One failed job ends the whole pass: EndPass() stops the jobs of the other slots, and the
    // remaining inputs are not started.
    if (AddCode > 0 || (mFilesDone >= mRunInputs.size() && mConvertRunning)) {
        EndPass(slot, AddCode, finished);
        return;
    }
    // True means that the pass ended inside the call. The overall bar is hidden by then and must
    // not be set again.
    if (mNextFileIndex < mRunInputs.size() && mConvertRunning && StartNextInSlot(slot))
        return;
    const int p = OverallPercent();
    ui->progressAllBar->setValue(p);
    DrawProgressMac(float(p));
}

// Gives the freed slot its next input. What the finished piece leaves for the chain is stored
// first, because StartConvertFile() destroys it. Refused inputs are taken out of the lists until
// one starts or none is left. The result is true just when this call has ended the pass.
bool MainWindow::StartNextInSlot(int Slot)
{
    TConvThread* worker = mThreadSlots[Slot].Thread;
    mMergedOutFile = worker->GetWrittenFileName();
    mMergedInFile = worker->GetMergedOutFileName();
    ++mMergedTrackNum;
    mTotalMergedSamples = worker->GetMergedSamplesEnd();
    // A refused start must not leave the slot idle while inputs remain: no
    // event of this slot would come to start the next one or end the pass.
    while (mNextFileIndex < mRunInputs.size() && mConvertRunning) {
        const int i = mNextFileIndex;
        mNextInputDir = NextInputDirOf(i);
        QString error;
        if (StartConvertFile(mRunInputs[i], mRunAdditionalFiles[i], mRunCuttedFiles[i], i, int(mRunInputs.size()),
                             error)) {
            ++mNextFileIndex;
            return false;
        }
        // Known at once: a later start that succeeds returns from here.
        mRunHadRefusals = true;
        MendMergeChainAfterRefusal(mRunInputs[i]);
        LogRun(QStringLiteral("Error start converting :") + error);
        mLogResumeList.append(QStringLiteral("Error start converting: ") + mRunAdditionalFiles[i]
                              + (error.isEmpty() ? QString() : QStringLiteral(" ") + error));
        // Removing the input brings the next one to index i, so mNextFileIndex stays. With 5
        // inputs, 3 of them done and the fourth refused, the list shrinks to 4 and the fifth input
        // takes the fourth place, so mFilesDone can still reach the size.
        mRunInputs.removeAt(i);
        mRunAdditionalFiles.removeAt(i);
        mRunCuttedFiles.removeAt(i);
        while (SkipUnselectedInput()) {
        }
    }
    // Nothing more to start. Another slot that is still busy will report its own end and close the
    // pass then; if none is, the pass has to be closed here.
    bool busy = false;
    for (int i = 0; i < mThreadCount; ++i)
        busy = busy || !mThreadSlots[i].FileIn.isEmpty();
    if (busy || !mConvertRunning || mFilesDone < mRunInputs.size())
        return false;
    EndPass(Slot, 0);
    return true;
}

// Closes a pass after a job has ended, well or not, and decides what follows: nothing after a
// failure with inputs left, the second pass after measuring for methods 2 and 3, or the completion
// message. Slot is the one whose event led here, and FailedInput names the input for the error
// line.
void MainWindow::EndPass(int Slot, int AddCode, const QString& FailedInput)
{
    ui->progressAllBar->hide();
    ui->ProgressDescCloseBt->show();
    QGuiApplication::setWindowIcon(QIcon(QPixmap(kIconPath)));
    for (int i = 0; i < mThreadCount; ++i)
        mThreadSlots[i].ProgressBar->hide();
    setEnableControls(true);
    QString status;
    if (AddCode == TConvThread::EndFailed) {
        status = tr("File error (see log)");
        if (!FailedInput.isEmpty()) {
            // The line the status points to, last in the view, naming the
            // input; the worker's own lines above it say why.
            status += QLatin1Char('\n') + QFileInfo(FailedInput).fileName();
            LogRun(TLogLine().Red(QStringLiteral("Error: ") + tr("the file could not be converted")
                                  + QStringLiteral(" (") + FailedInput + QStringLiteral(")")));
        }
    }
    else if (AddCode == TConvThread::EndNoMemory)
        status = tr("More memory required");
    else if (mRunHadRefusals)
        status = tr("Some issues are there.\nSee log for details.");
    else
        status = tr("Work completed");
    SetStatusText(status);
    ui->ProgressDescLb->setText(status);
    ui->ProgressDescLb->show();
    if (AddCode == TConvThread::EndFailed) {
        // The error line is in view when the status points to the log: the
        // next flush shows it at the end of the view.
        mShowLogEnd = true;
        const int logTab = SearchTabByName(ui->FileAndInfoTab, tr("Log"));
        if (logTab >= 0)
            ui->FileAndInfoTab->setCurrentIndex(logTab);
    }
    const int method = ui->LevAdjMethodCmb->currentData().toInt();
    // Worked out once, while the pass flags are unchanged, because it governs both the copying
    // here and the clearing of the cache further down.
    const bool copyCondition = OutputPassEnds(method, mGainPass, mAnalysisPass);
    if (copyCondition)
        CopyAdditionalFiles();
    ResetRunControls();
    mConvertRunning = false;
    mPaused = false;
    mGaplessInPos = 0;
    mGaplessOutPos = 0;
    mGaplessResamplers.clear();
    // All threads are told to stop before the first is destroyed, so they can wind down at the
    // same time. Clearing FileIn then makes ExternalEvent() ignore an end report that is still on
    // its way.
    for (int i = 0; i < mThreadCount; ++i)
        mThreadSlots[i].Thread->Terminate(false);
    for (int i = 0; i < mThreadCount; ++i) {
        mThreadSlots[i].Thread->Destroy();
        mThreadSlots[i].FileIn.clear();
    }
    // Done after the threads are destroyed, so no worker is still using a temporary file there. A
    // measuring pass leaves the cache alone, since a second pass is given the same prepared files.
    if (copyCondition)
        ClearCacheDir();
    RemoveEmptyRunFolders();
    mObsoleteFiles.append(mThreadSlots[Slot].Thread->GetFileListForDeleting());
    mObsoleteFiles.removeDuplicates();
    // The box runs its own event loop, in which another pass could end. The flag keeps a second
    // box from opening on top of the first.
    if ((method == 0 || mGainPass) && !mEndOfRunDialogOpen) {
        mEndOfRunDialogOpen = true;
        if (mBatchHasCD) {
            if (mCDDBServerMissing && mCDDBServerMissing->exchange(false))
                LogRun(tr("Warning: no CDDB server is set, so the CD tracks got no titles from a CD "
                          "database. Set one in Settings, page \"CD Ripper/ISO\", field \"CDDB server\"."));
            // The box points to the log: the lines it points to are in view.
            onLogToScreen();
            QMessageBoxCustom box(
                QMessageBox::NoIcon, QString(),
                tr("Check CD ripping results in Log tab<br />Led color: RED - fault ripping, ORANGE - probable "
                   "recovered audio data.")
                    + QStringLiteral(" ")
                    + GuideLink(QStringLiteral("/cd-ripper/visual-cd-rip-error-display"), tr("Read more...")),
                QMessageBox::NoButton, this, Qt::WindowFlags(259));
            box.exec();
        }
        DeleteObsoleteFiles();
        mEndOfRunDialogOpen = false;
    }
    // A pass cut short by a failure goes no further: no level table, no second pass and no
    // completion message.
    if (mFilesDone < mRunInputs.size())
        return;
    if (mGainPass) {
        mAnalysisPass = false;
        mGainPass = false;
    } else if (mAnalysisPass) {
        FillLevelsTable();
    }
    if (!mObsoleteFilesTimer.isActive())
        mObsoleteFilesTimer.start();
    const int levelsTab = SearchTabByName(ui->FileAndInfoTab, mLevelsTabName);
    if (mAnalysisPass && method == 1) {
        if (levelsTab >= 0)
            ui->FileAndInfoTab->setCurrentIndex(levelsTab);
        QMessageBoxCustom box(QMessageBox::NoIcon, QString(), tr("Levels are measured"), QMessageBox::NoButton, this,
                              Qt::WindowFlags(259));
        box.exec();
    }
    const bool gainMethod = method == 2 || method == 3;
    const bool wasAnalysis = mAnalysisPass;
    mAnalysisPass = false;
    if (wasAnalysis && gainMethod) {
        // Leads into the second pass. mGainPass makes the next start keep the measurements, reuse
        // the prepared inputs and apply the gains. mConvertRunning is already false, so a press
        // counts as a start and not as a stop. The return leaves the completion message to the
        // second pass.
        mGainPass = true;
        if (levelsTab >= 0)
            ui->FileAndInfoTab->setCurrentIndex(levelsTab);
        emit sigStartBt_clicked();
        return;
    }
    mGainPass = false;
    LogRun(kConvertingCompleteMessStr);
    LogRun(QString());
    if (method == 1 && levelsTab >= 0)
        ui->FileAndInfoTab->setCurrentIndex(levelsTab);
    if (mSettings.ShowMessEndProc != 0) {
        if (sNotificationsAvailable())
            emit sigNotifyAboutProcessingComplete();
        else
            DisplayMessage(tr("Conversion complete"), 0, true);
    }
}

// Draws the overall progress over the program icon, from row y0 down: a grey band first, then a
// white part from the left. For an icon 128 wide, 50 percent ends at column 127 * 50 / 100 = 63.
// The icon is loaded afresh each time, so an earlier, longer band leaves no trace.
void MainWindow::DrawProgressMac(float Progress)
{
    // Written as a negated range so that a value that is not a number is refused as well.
    if (!(Progress >= 0.0f && Progress <= 100.0f))
        return;
    QPixmap icon(kIconPath);
    const int w = icon.width();
    const int h = icon.height();
    int y0 = int(float(h) * mIconProgressTop);
    if (y0 < 0 || y0 >= h)
        y0 = 0;
    if (h <= 0 || h - 1 <= y0)
        return;
    {
        // The inner block ends the painter before the pixmap is made into an icon; a pixmap should
        // not be copied while it is being painted on.
        QPainter painter(&icon);
        painter.setPen(QColor(100, 100, 100));
        for (int r = y0; r <= h - 2; ++r)
            painter.drawLine(0, r, w - 1, r);
        const int xe = int(double(w - 1) * double(Progress) / 100.0);
        painter.setPen(Qt::white);
        for (int r = y0; r <= h - 2; ++r)
            painter.drawLine(0, r, xe, r);
    }
    QGuiApplication::setWindowIcon(QIcon(icon));
}

void MainWindow::onMeasuredFile(TMeasurements FileMeasurements)
{
    LogRun(QStringLiteral("Append measurement (cnt=") + QString::number(mMeasurements.size()) + QStringLiteral(") ")
           + FileMeasurements.FilePath);
    mMeasurements.append(FileMeasurements);
}

// Writes to the log alone; the bars are moved by ExternalEvent(). A total of 0 gives 0 percent
// instead of a division by zero, and 50 of 200 bytes gives 25%.
void MainWindow::onProgressClbk(qint64 Processed_bytes, qint64 Total_bytes, QString Comm)
{
    const float v = Total_bytes != 0 ? float(Processed_bytes) / float(Total_bytes) * 100.0f : 0.0f;
    LogRun(QStringLiteral("Progress (") + Comm + QStringLiteral("):") + QString::asprintf("%0.0f%%", double(v)));
}

void MainWindow::onNotifyAboutProcessingComplete()
{
    TMacNotification::postNotification(QStringLiteral("Tarnwell"), tr("Conversion complete"));
}
