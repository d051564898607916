/*
 * Starts the update and news check, handles its results, hands a downloaded installer to the user
 * and runs the tools dialog. StartUpdate plans a check and passes it to mUpdater, while version,
 * news and installer results each have their own onResult method. mUserUpdateCheck links the two
 * halves: it marks a check the user asked for, whose outcome is then reported even when there is
 * nothing new. mSettings carries the dates and choices from one check to the next.
 */
#include "app/window/mainwindow.h"

#include "app/tools/installerplace.h"
#include "app/tools/newsitems.h"
#include "app/tools/tnewverdialog.h"
#include "app/tools/ttoolsdialog.h"
#include "app/tools/tupdater.h"
#include "app/tools/updatecheckplan.h"
#include "app/window/guidehost.h"
#include "app/window/qmessageboxcustom.h"
#include "ui_mainwindow.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>

// Updates, news and the tools dialog.

void MainWindow::StartUpdate()
{
    // The plan weighs both settings against the user's request. When it says not to run, the
    // current tab stays as it is too.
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
        const bool started = mUpdater->Create(params);
        const bool noServer = params.VerURL.isEmpty();
        // A failed start is reported only if the user asked and the address is the reason. An
        // automatic check stays silent here.
        if (!started && mUserUpdateCheck && (noServer || !TUpdater::UsableAddress(params.VerURL))) {
            // Without a usable server nothing was asked; the user who asked
            // is told so.
            const QString text = noServer ? tr("No update server is configured.")
                                          : tr("Update server must use https: ") + mSettings.UpdateServer.toHtmlEscaped();
            QMessageBoxCustom box(QMessageBox::NoIcon, tr("Version info"), text, QMessageBox::Ok, this);
            box.exec();
            // No result will follow to release the controls, so it is done here.
            setEnableControls(true);
            ui->StartBt->setEnabled(true);
        }
    } else {
        LogNotAvailable(QStringLiteral("Update and news checks"));
    }
    ui->FileAndInfoTab->setCurrentIndex(1);
}

void MainWindow::onStartUpdate()
{
    // The flag has to be set before StartUpdate, which feeds it to the plan; NeedUpdate and the
    // version result read it as well.
    mUserUpdateCheck = true;
    StartUpdate();
}

bool MainWindow::NeedUpdate()
{
    // This is more than a query: the answer can carry a replacement for the stored date, which is
    // taken over whether or not the result is due.
    const TUpdateDue due = UpdateResultDue(mSettings.CheckUpdPeriod, mSettings.DateLastCheckUpdate, mUserUpdateCheck,
                                           QDateTime::currentDateTime());
    if (!due.StoreDate.isEmpty())
        mSettings.DateLastCheckUpdate = due.StoreDate;
    return due.Present;
}

QString MainWindow::GetContentStr(QString Data, QString Tag)
{
    return NewsFieldContent(Data, Tag);
}

bool MainWindow::DecodeDateTime(QDateTime& Result, QString Text)
{
    return DecodeNewsDateTime(Result, Text);
}

QString MainWindow::GetContent(QString, QString)
{
    return QString();
}

void MainWindow::ConnectInfoBrowser()
{
    // News come from the network: the page opens no link itself.
    ui->InfoBrowser->setOpenLinks(false);
    ui->InfoBrowser->setOpenExternalLinks(false);
    // UniqueConnection keeps a repeated call from connecting twice, which would handle each click
    // twice.
    connect(ui->InfoBrowser, &QTextBrowser::anchorClicked, this, &MainWindow::onInfoLinkClicked, Qt::UniqueConnection);
}

void MainWindow::onInfoLinkClicked(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // openUrl hands a link to whatever program the system has for its scheme, so only web links
    // with a host pass. A "file:" or "mailto:" link is just logged.
    if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        QDesktopServices::openUrl(url);
    else
        onLogMessage(QStringLiteral("Link not opened: ") + url.toString(), QDateTime::currentDateTime());
}

void MainWindow::onResultInfoRequest(QString Info)
{
    if (mSettings.CheckInfo == 0)
        return;
    // The tab is looked up by name, and a negative index means it is not there. Leaving here keeps
    // ReadDataList unchanged, so the news is not recorded as read without being shown.
    const int tab = SearchTabByName(ui->FileAndInfoTab, mInfoTabName);
    if (tab < 0)
        return;
    ui->InfoBrowser->clear();
    const TNewsPage news = BuildNewsPage(Info, mSettings.ReadDataList, QDateTime::currentDateTime());
    // Only the dates not read yet wait for the visit of the page.
    mShownInfoItems = news.NewDates;
    ui->InfoBrowser->insertHtml(news.Page);
    mSettings.ReadDataList = news.ReadDataList;
    if (!news.NewDates.isEmpty()) {
        const QPixmap led(QStringLiteral(":/new/prefix1/Led On.png"));
        ui->FileAndInfoTab->setTabIcon(
            tab, QIcon(led.scaled(led.width() / 2, led.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
}

void MainWindow::onResultVersionRequest(QString CurrentVer, QString LatestVerInYourFamily, QString LatestVer,
                                        QString VerDesc)
{
    // NeedUpdate judges by the previous DateLastCheckUpdate, so it must run before the date is
    // overwritten below. A result that is not due is dropped without a trace.
    if (!NeedUpdate())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    mSettings.DateLastCheckUpdate = now.toString(Qt::TextDate);
    // The new date is written out before a dialog can hold up the method.
    WriteSettings(QString());
    onLogMessage(QStringLiteral("Version > ") + CurrentVer + QStringLiteral(" > ") + LatestVerInYourFamily
                     + QStringLiteral(" > ") + LatestVer,
                 now);
    mVersion = TUpdater::VersionNumberToNum(CurrentVer);
    mLatestVersion = TUpdater::VersionNumberToNum(LatestVerInYourFamily);
    // Only the latest version in the user's own family counts. With 1.2 installed, 1.2 latest in
    // the family and 2.0 latest overall, this dialog does not open.
    if (mLatestVersion > mVersion) {
        TNewVerDialog dialog(nullptr);
        dialog.SetCurrentVersion(CurrentVer);
        dialog.SetLastVersion(LatestVer);
        dialog.SetInfo(VerDesc);
        dialog.SetYourLastVersion(LatestVerInYourFamily);
        dialog.DisplayInfo();
        dialog.exec();
        ui->FileAndInfoTab->setCurrentIndex(1);
        if (mpLabel) {
            mpLabel->setText(tr("Download installer"));
            mpLabel->setToolTip(tr("Download installer"));
        }
        if (dialog.mDownloadLatest)
            emit StartDownloadInstaller(true);
        return;
    }
    // An automatic check that finds nothing newer ends silently.
    if (mUserUpdateCheck) {
        QMessageBoxCustom box(QMessageBox::NoIcon, tr("Version info"), tr("You have the latest version") + QLatin1Char(' '),
                              QMessageBox::Ok, this);
        box.exec();
        setEnableControls(true);
        ui->StartBt->setEnabled(true);
    }
}

void MainWindow::onResultDownloadInstaller(QString InstallerFile, QString Error)
{
    // Both failures, download and move, end here. The box shows rich text, so the reason is
    // escaped, while the caption already holds its own entities. Without a guide address the
    // caption appears as plain text instead of a link.
    auto showError = [this](const QString& reason) {
        const QUrl help = GuideUrl(QStringLiteral("/content/how-update-tarnwell#trouble-updating"));
        const QString caption = tr("what can be done &gt;&gt;");
        const QString link = help.isEmpty() ? caption
                                            : QStringLiteral("<a href=\"") + help.toString(QUrl::FullyEncoded)
                                                  + QStringLiteral("\">") + caption + QStringLiteral("</a>");
        QMessageBoxCustom box(QMessageBox::Critical, tr("Installer download error"),
                              tr("Installer download error.<br />") + reason.toHtmlEscaped() + tr("<br />Read about ")
                                  + link,
                              QMessageBox::Ok, this);
        box.setTextFormat(Qt::RichText);
        box.exec();
        setEnableControls(true);
        ui->StartBt->setEnabled(true);
    };

    // An empty file name is the sign of failure; Error is used only then.
    if (InstallerFile.isEmpty()) {
        showError(Error);
        return;
    }
    QMessageBoxCustom box(QMessageBox::NoIcon, tr("Installer successfully downloaded"),
                          tr("Installer successfully downloaded. Close application and install?"),
                          QMessageBox::Ok | QMessageBox::Cancel, this);
    // Declining leaves the downloaded file where it is and gives the controls back.
    if (box.exec() != QMessageBox::Ok) {
        setEnableControls(true);
        ui->StartBt->setEnabled(true);
        return;
    }
    // Nothing downloaded is run: the verified archive goes to the user's
    // download folder, which is opened for them.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QString target;
    QString error;
    // An empty download location also ends up here as an error. The target can differ from the
    // original name, as in "setup (2).zip", so later steps must use target.
    if (!MoveIntoFolder(InstallerFile, folder, &target, &error)) {
        showError(error);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(target).absolutePath()));
    onLogMessageNative(QStringLiteral("Uj6146579r"), QDateTime::currentDateTime());
    close();
}

void MainWindow::onDownloadUpdProgress(qint64 Recieved, qint64 Total, bool InstallerDownloading)
{
    if (!InstallerDownloading)
        return;
    QString percent = QStringLiteral("--");
    // An unknown or zero total keeps "--" and avoids a division by zero. Adding 0.5 rounds to the
    // nearest percent: 2 of 3 bytes gives 67.
    if (Total > 0)
        percent = QString::number(qint64(double(Recieved) / double(Total) * 100.0 + 0.5));
    onLogMessage(QStringLiteral("Download installer ") + percent + QStringLiteral("% (") + QString::number(Recieved)
                     + QLatin1Char('/') + QString::number(Total) + QLatin1Char(')'),
                 QDateTime::currentDateTime());
}

void MainWindow::on_ToolsBt_clicked()
{
    // The dialog has no parent to delete it, so the delete at the end is needed whether or not
    // Create succeeds.
    TToolsDialog* dialog = new TToolsDialog(nullptr);
    TToolsDialog::TParams params;
    params.LastDirectory = mSettings.LastDir;
    params.AdditionalExtensions = mAddExtensionsIn;
    // The dialog gets a pointer to the window's own list, not a copy.
    params.ClippingList = &mClippingList;
    params.ClippingTableState = mSettings.ClippingTableState;
    dialog->SetDownMixEnabled(mSettings.DownMix);
    dialog->SetDownMixMode(mSettings.DownMixMode);
    if (dialog->Create(params)) {
        dialog->exec();
        // The result of exec() is not looked at, so these values are taken over however the dialog
        // was closed. They must be read before the delete.
        mSettings.ClippingTableState = dialog->getClippingTableState();
        mSettings.LastDir = dialog->GetLastDirectory();
        mSettings.DownMix = dialog->GetDownMixEnabled();
        mSettings.DownMixMode = dialog->GetDownMixMode();
        if (dialog->IsSentFoundFilesToInputList()) {
            // The order matters: pending tag edits are saved while their rows still exist, then
            // the list is replaced, and the tag editor list is built last from the new rows.
            SaveTagEditsBeforeListChange();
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
