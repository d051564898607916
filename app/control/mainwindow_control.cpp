#include "app/window/mainwindow.h"

#include "app/control/cachefolder.h"
#include "app/control/obsoletefiles.h"
#include "containers/tlogfilemltthread.h"
#include "engine/tconvthread.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QFileInfo>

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
    // No run starts yet, so there is nothing to stop but the flag.
    mConvertRunning = false;
}

void MainWindow::on_PauseBt_clicked(bool checked)
{
    Q_UNUSED(checked);
    LogNotAvailable(QStringLiteral("Pause"));
}

void MainWindow::on_ProgressDescCloseBt_clicked()
{
}

void MainWindow::on_ProcessPriorCmb_currentIndexChanged(int index)
{
    // 0 to 6 are QThread's priorities from idle to time-critical; the
    // inherit value (7) and an emptied combo (-1) change nothing.
    if (index < QThread::IdlePriority || index > QThread::TimeCriticalPriority || !mConvThreads)
        return;
    for (int i = 0; i < mThreadCount; ++i)
        if (mConvThreads[i].isRunning())
            mConvThreads[i].setPriority(static_cast<QThread::Priority>(index));
}

void MainWindow::onLowDiskSpace(bool TempFolder, QString Message)
{
    Q_UNUSED(TempFolder);
    Q_UNUSED(Message);
}
