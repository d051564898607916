#include "app/window/mainwindow.h"

#include "app/cd/tselectlunettadlg.h"
#include "app/control/additionalfiles.h"
#include "app/control/cachefolder.h"
#include "app/control/obsoletefiles.h"
#include "app/input/convertinputgroup.h"
#include "app/window/guidehost.h"
#include "app/window/qmessageboxcustom.h"
#include "containers/tlogfilemltthread.h"
#include "engine/tconvthread.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QProgressBar>

// The window's side of a run: stop and the clean-up of obsolete files (the
// run itself: mainwindow_run.cpp, the level controls: mainwindow_levels.cpp).

QString MainWindow::CacheFolder()
{
    return mSettings.CacheDir.isEmpty() ? GetCachPathStatic() : mSettings.CacheDir;
}

QString MainWindow::GetCachPath()
{
    if (mSettings.CacheDir.isEmpty())
        mSettings.CacheDir = GetCachPathStatic();
    // One folder per process: every window of it shares the folder.
    static TCacheFolder owned;
    return owned.Take(mSettings.CacheDir);
}

void MainWindow::ClearCacheDir()
{
    gGeneralLog.WriteMessDate(QStringLiteral("Clear Cache Dir"));
    // The name masks act only in the program's own folder, never in the
    // folder the user chose, which others may use as well.
    const QString owned = GetCachPath();
    if (owned.isEmpty()) {
        gGeneralLog.WriteTextDate(QStringLiteral("No cache folder of our own in ") + CacheFolder()
                                  + QStringLiteral(": nothing deleted"));
        return;
    }
    TCacheFolder::ClearOwned(owned);
    ClearEditArtCache();
    mScanMetaData.ClearCache(owned);
}

void MainWindow::DeleteObsoleteFiles()
{
    if (!mConstructed)
        return;
    if (DeleteObsoleteEntries(GetCachPath(), mObsoleteFiles, mObsoleteDirs)) {
        if (!mObsoleteFilesTimer.isActive())
            mObsoleteFilesTimer.start();
    } else if (mObsoleteFilesTimer.isActive()) {
        mObsoleteFilesTimer.stop();
    }
}

void MainWindow::onDeleteObsoleteFiles()
{
    DeleteObsoleteFiles();
}

void MainWindow::StopConvert()
{
    // Pressed while a CD database entry dialog is open: that dialog runs
    // below this call and its worker waits for it. The workers are told to
    // stop, the dialog goes, and the stop comes again from the main loop.
    mWindingDown = true;
    if (mEntryDialog) {
        if (mThreadSlots)
            for (int i = 0; i < mThreadCount; ++i)
                if (mThreadSlots[i].Thread)
                    mThreadSlots[i].Thread->Terminate(false);
        mEntryDialog->reject();
        QMetaObject::invokeMethod(this, [this] { StopConvert(); }, Qt::QueuedConnection);
        return;
    }
    LogRun(QStringLiteral("Stop processing beg"));
    mConvertRunning = false;
    try {
        // A run stopped before its inputs were prepared (a desktop open
        // event): the check and the preparation end too, and what they
        // still hand over is dropped, so nothing starts the stopped run
        // again.
        if (mPreCheckRunning) {
            mPreCheckRunning = false;
            mCheckBeforeConvert.Destroy();
        }
        if (mConvertInputGroup)
            mConvertInputGroup->Terminate();
        if (mThreadSlots) {
            const int n = ui->GaplessAlbChk->isChecked() ? qMin(1, mThreadCount) : mThreadCount;
            for (int i = 0; i < n; ++i)
                mThreadSlots[i].Thread->Terminate(false);
            for (int i = 0; i < n; ++i) {
                TThreadSlot& s = mThreadSlots[i];
                WaitForWorker(s.Thread);
                mObsoleteFiles.append(s.Thread->GetFileListForDeleting());
                mObsoleteFiles.removeDuplicates();
                if (!mObsoleteFilesTimer.isActive())
                    mObsoleteFilesTimer.start();
                s.ProgressBar->setValue(0);
                s.ProgressBar->hide();
            }
            RemoveBrokenMergeChain(nullptr);
        }
        ResetRunControls();
        mPaused = false;
        // A measuring run stopped before any worker reported leaves no end
        // event to clear these, and the next run would keep the stopped
        // run's measurements.
        mAnalysisPass = false;
        mGainPass = false;
        SetStatusText(QString());
        ui->ProgressDescLb->setText(tr("Conversion aborted"));
        ui->progressAllBar->setValue(0);
        ui->progressAllBar->hide();
        QGuiApplication::setWindowIcon(QIcon(QPixmap(QStringLiteral(":/new/prefix1/TarnwellIcon.png"))));
        setEnableControls(true);
        mGaplessInPos = 0;
        mGaplessOutPos = 0;
        mGaplessResamplers.clear();
        if (mThreadSlots)
            for (int i = 0; i < mThreadCount; ++i)
                mThreadSlots[i].Thread->Destroy();
        ClearCacheDir();
        RemoveEmptyRunFolders();
    } catch (...) {
        LogRun(QStringLiteral("Stop processing: exception"));
    }
    mWindingDown = false;
    LogRun(QStringLiteral("Stop processing end"));
}

void MainWindow::CopyAdditionalFiles()
{
    if (mSettings.CopyAddFiles == 0)
        return;
    TAdditionalFilesRequest request;
    request.OriginalFiles = mRunAdditionalFiles;
    request.Filter = mSettings.CopyAddFilesFilter;
    request.ExtractFileToISODir = mSettings.ExtractFileToISODir;
    request.OutputFolderOf = [this](const QString& In) {
        QString unused;
        return GetOutFilePathInt(In, unused);
    };
    for (const QString& line : CopyAdditionalFilesOf(request))
        onLogMessageNative(line, QDateTime::currentDateTime());
}

void MainWindow::on_PauseBt_clicked(bool checked)
{
    if (!mConvertRunning)
        return;
    mPaused = checked;
    ui->PauseBt->setText(checked ? tr("Continue") : tr("Pause"));
    if (!mThreadSlots)
        return;
    for (int i = 0; i < mThreadCount; ++i)
        if (!mThreadSlots[i].FileIn.isEmpty() && mThreadSlots[i].Thread->isRunning())
            mThreadSlots[i].Thread->Pause(checked);
}

void MainWindow::on_ProgressDescCloseBt_clicked()
{
    ui->ProgressDescLb->hide();
    ui->ProgressTimeLb->hide();
    ui->ProgressDescCloseBt->hide();
}

void MainWindow::on_ProcessPriorCmb_currentIndexChanged(int index)
{
    // The positions are the choices of platform/threadpriority.h (7: the
    // application thread's values); an emptied combo (-1) changes nothing.
    // Only the running jobs take it: the next job starts with the setting.
    if (index < 0 || !mConvThreads || !mThreadSlots)
        return;
    for (int i = 0; i < mThreadCount; ++i)
        if (!mThreadSlots[i].FileIn.isEmpty() && mThreadSlots[i].Thread->isRunning())
            mThreadSlots[i].Thread->SetPriorityChoice(index);
}

void MainWindow::onLowDiskSpace(bool TempFolder, QString Message)
{
    // One stop request per run: the stop clears the flag, and a second
    // request queued behind the first would find no run and start one.
    if (mConvertRunning && !mStoppedForDiskSpace) {
        mStoppedForDiskSpace = true;
        emit sigStartBt_clicked();
    }
    if (!mLowDiskSpaceText.isEmpty())
        return;
    mLowDiskSpaceText = Message;
    QString advice;
    if (TempFolder) {
        const QUrl guide = GuideUrl(QStringLiteral("/tutorials/output-directory"));
        const QString more = guide.isValid() && !guide.isEmpty()
                                 ? QStringLiteral("<a href=\"") + guide.toString().toHtmlEscaped()
                                       + QStringLiteral("\">") + tr("Read more...") + QStringLiteral("</a>")
                                 : tr("Read more...");
        advice = tr(" It's temporary folder issue. You can set other temporary directory in <b>Settings</b> window "
                    "&gt; <b>Misc</b> &gt; <b>Directory for temporary files</b> field.<br />Also <b>too long output "
                    "file name</b> may cause the issue.")
                 + QStringLiteral(" ") + more;
    }
    QMessageBoxCustom box(QMessageBox::Critical, tr("Error"),
                          QStringLiteral("<div>") + Message + advice + QStringLiteral("</div>"), QMessageBox::Ok,
                          nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    box.exec();
}
