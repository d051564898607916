#include "app/window/mainwindow.h"

#include "app/cd/tselectlunettadlg.h"
#include "app/input/convertinputgroup.h"
#include "app/window/twebinfodialog.h"
#include "containers/tlogfilemltthread.h"
#include "engine/tconvthread.h"
#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QProgressBar>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>

// The first show, which needs a shown window and a running event loop, and
// the teardown of the workers, which ends every thread before its object.

QList<int> MainWindow::RescuedSplitterSizes(const QList<int>& Sizes)
{
    if (Sizes.size() != 2)
        return Sizes;
    const int left = Sizes.at(0);
    const int right = Sizes.at(1);
    // Exactly one pane collapsed: a third of the visible width goes right.
    if ((left == 0) == (right == 0))
        return Sizes;
    const int visible = left > 0 ? left : right;
    if (visible <= 0)
        return Sizes;
    const int x = int(visible * 0.33);
    return {visible - x, x};
}

void MainWindow::KeepSplitterAcrossPages()
{
    // A page lays itself out (and takes the skin's fonts) when first shown:
    // each page of both sides is shown once, so the panels' minimum widths
    // count every page from the start. The border then stays where it is;
    // the splitter moves it only for a minimum width or the user.
    mHandleTabChange = false;
    for (QTabWidget* tabs : {ui->FileAndInfoTab, ui->RightTab}) {
        const int current = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page)
            tabs->setCurrentIndex(page);
        tabs->setCurrentIndex(current);
    }
    mHandleTabChange = true;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ui->MainSplitter->setSizes(ui->MainSplitter->sizes());
}

void MainWindow::ShowWin()
{
    const QList<int> sizes = ui->MainSplitter->sizes();
    const QList<int> rescued = RescuedSplitterSizes(sizes);
    if (rescued != sizes)
        ui->MainSplitter->setSizes(rescued);

    if (mSettings.CheckInfo == 0) {
        ui->InfoBrowser->insertHtml(
            tr("<p>To read tips, advices and others, in Settings &gt; Misc &gt; check <strong>Read tips, advices "
               "and others into &#34;Your Info&#34; tab of Tarnwell</strong></p>"));
    } else if (mSettings.CheckInfo < 0) {
        TWebInfoDialog dialog(nullptr);
        dialog.SetCheckNews(false);
        dialog.SetCheckUpdates(mSettings.CheckUpdPeriod != 3 && !mSettings.DateLastCheckUpdate.isEmpty());
        // However it closes, the boxes are the answer.
        dialog.exec();
        mSettings.CheckInfo = dialog.GetCheckNews() ? 1 : 0;
        mSettings.CheckUpdPeriod = dialog.GetCheckUpdates() ? 1 : 3;
    }

    StartUpdate();

    if (ui->FileAndInfoTab->count() >= 2) {
        mHandleTabChange = false;
        ui->FileAndInfoTab->setCurrentIndex(ui->FileAndInfoTab->count() - 1);
        ui->FileAndInfoTab->setCurrentIndex(0);
        mHandleTabChange = true;
    }

    gGeneralLog.WriteMessDate(QStringLiteral("Set skin"));
    SetSkin();

    resizeEvent(nullptr);

    mHoldCodecDownloads = false;
    OutFormatCmbcurrentIndexChanged(ui->OutFormatCmb->currentIndex());
    adjustMtEdAlbumArt();

    const int levels = SearchTabByName(ui->FileAndInfoTab, mLevelsTabName);
    if (levels >= 0 && ui->FileAndInfoTab->isTabEnabled(levels)) {
        mHandleTabChange = false;
        ui->FileAndInfoTab->setCurrentIndex(levels);
        mHandleTabChange = true;
    }
    ui->FileAndInfoTab->setCurrentIndex(0);
    KeepSplitterAcrossPages();

    // Still pending: the geometry read at start-up goes back unchanged.
    WriteSettings(QString());
    mFirstShowPending = false;

    QGuiApplication::setWindowIcon(QPixmap(QStringLiteral(":/new/prefix1/TarnwellIcon.png")));
}

void MainWindow::Destroy()
{
    delete mConvertInputGroup;
    mConvertInputGroup = nullptr;

    mDirFileScaner.Destroy();

    if (mObsoleteFilesTimer.isActive())
        mObsoleteFilesTimer.stop();

    mWindingDown = true;
    if (mThreadSlots && mThreadCount > 0) {
        // All asked first, so they wind down together; then each awaited.
        for (int i = 0; i < mThreadCount; ++i)
            if (mThreadSlots[i].Thread)
                mThreadSlots[i].Thread->Terminate(false);
        if (mEntryDialog)
            mEntryDialog->reject();
        for (int i = 0; i < mThreadCount; ++i) {
            if (!mThreadSlots[i].Thread)
                continue;
            WaitForWorker(mThreadSlots[i].Thread);
            mObsoleteFiles.append(mThreadSlots[i].Thread->GetFileListForDeleting());
            mObsoleteFiles.removeDuplicates();
        }
    }

    DeleteObsoleteFiles();
    ClearCacheDir();

    delete mSettingsStore;
    mSettingsStore = nullptr;

    if (mThreadSlots) {
        for (int i = 0; i < mThreadCount; ++i) {
            delete mThreadSlots[i].ProgressBar;
            mThreadSlots[i].ProgressBar = nullptr;
        }
        delete[] mThreadSlots;
        mThreadSlots = nullptr;
    }
    delete[] mConvThreads;
    mConvThreads = nullptr;
    mThreadCount = 0;
}
