#include "app/window/mainwindow.h"

#include "app/tools/ttoolsdialog.h"
#include "app/tools/tupdater.h"
#include "app/tools/updatecheckplan.h"
#include "ui_mainwindow.h"

#include <QTabWidget>

// Updates, news and the tools dialog. The checks themselves and the news
// page come with them; the updater says so in the log.

void MainWindow::StartUpdate()
{
    const TUpdateCheckPlan plan = PlanUpdateCheck(mSettings.CheckUpdPeriod, mSettings.CheckInfo, mUserUpdateCheck);
    if (!plan.Run)
        return;
    if (mUpdater) {
        mUpdater->Destroy();
        TUpdater::TParams params;
        params.SetServer(mSettings.UpdateServer);
        params.ChecksumURL = mSettings.UpdateChecksumURL;
        params.CachePath = CacheFolder();
        params.CheckVersion = plan.CheckVersion;
        params.CheckNews = plan.CheckNews;
        mUpdater->Create(params);
    } else {
        LogNotAvailable(QStringLiteral("Update and news checks"));
    }
    ui->FileAndInfoTab->setCurrentIndex(1);
}

void MainWindow::onStartUpdate()
{
    mUserUpdateCheck = true;
    StartUpdate();
}

void MainWindow::onResultInfoRequest(QString Info)
{
    Q_UNUSED(Info);
}

void MainWindow::onResultVersionRequest(QString CurrentVer, QString LatestVerInYourFamily, QString LatestVer,
                                        QString VerDesc)
{
    Q_UNUSED(CurrentVer);
    Q_UNUSED(LatestVerInYourFamily);
    Q_UNUSED(LatestVer);
    Q_UNUSED(VerDesc);
}

void MainWindow::onResultDownloadInstaller(QString InstallerFile, QString Error)
{
    Q_UNUSED(InstallerFile);
    Q_UNUSED(Error);
}

void MainWindow::onDownloadUpdProgress(qint64 Recieved, qint64 Total, bool InstallerDownloading)
{
    Q_UNUSED(Recieved);
    Q_UNUSED(Total);
    Q_UNUSED(InstallerDownloading);
}

void MainWindow::on_ToolsBt_clicked()
{
    TToolsDialog* dialog = new TToolsDialog(nullptr);
    TToolsDialog::TParams params;
    params.LastDirectory = mSettings.LastDir;
    params.AdditionalExtensions = mAddExtensionsIn;
    params.ClippingList = &mClippingList;
    params.ClippingTableState = mSettings.ClippingTableState;
    dialog->SetDownMixEnabled(mSettings.DownMix);
    dialog->SetDownMixMode(mSettings.DownMixMode);
    if (dialog->Create(params)) {
        dialog->exec();
        mSettings.ClippingTableState = dialog->getClippingTableState();
        mSettings.LastDir = dialog->GetLastDirectory();
        mSettings.DownMix = dialog->GetDownMixEnabled();
        mSettings.DownMixMode = dialog->GetDownMixMode();
        if (dialog->IsSentFoundFilesToInputList()) {
            InFilesListClear();
            InFilesListInsertRows(dialog->GetFindedFiles());
            CreateMetaTagEditorList();
        }
        // The mode shown in the status bar follows DownMix and DownMixMode.
        SetDownmixMode();
        ShowSettingsInStatus();
    }
    delete dialog;
}
