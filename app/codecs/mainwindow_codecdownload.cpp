/*
 * Takes one codec offer from the question to the user up to a checked file on disk.
 * StartDownloadCodec refuses or asks, stores the offer in the members and starts the worker; the
 * progress and error handlers report to the label and the log; onDownloadFinished checks the file
 * and hands it to the installation. mCodecDownloadRunning holds off a second offer from the start
 * of the worker until EndUnArchiving clears it. A download that fails after its start also ends in
 * EndUnArchiving, by way of EndCodecDownloadFailed, so the state is reset and the queue goes on in
 * one place.
 */
#include "app/window/mainwindow.h"

#include "app/codecs/codecdownload.h"
#include "app/codecs/necessarycodecs.h"
#include "app/control/cachefolder.h"
#include "app/help/sitepages.h"
#include "platform/net/tdownloadfile.h"
#include "app/window/guidehost.h"
#include "app/window/qmessageboxcustom.h"
#include "ui_mainwindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QUrl>

// Asking for a missing codec and downloading it. A configured address is
// fetched only over https and only when its table entry gives the file's
// SHA-256; the worker keeps the body only on a match, and the file is hashed
// once more before it is handed to the installation. The entry's kind (codec
// or metadata writer) is looked up when the download starts and kept with
// it, so the installation updates the column the download was for.

namespace {

// Used both to build the target and to check the finished file, so the two always mean the same
// folder.
QString DownloadsFolderOf(const QString& cacheFolder)
{
    return cacheFolder + QStringLiteral("/downloads");
}

// exec runs an event loop, so other slots of the window can run before this returns.
void ShowCodecBox(QMessageBox::Icon icon, const QString& title, const QString& html,
                  QMessageBox::StandardButtons buttons = QMessageBox::Ok)
{
    QMessageBoxCustom box(icon, title, html, buttons, nullptr);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}

} // namespace

// Returns without a word while downloads are held or one is running. An offer that cannot be
// downloaded is explained in a box and the next queued one is started; an accepted offer leaves
// here with the worker running and ends later in onDownloadFinished.
void MainWindow::StartDownloadCodec(QString DisplayName, QString ExePath, QString DownloadURL,
                                    QString UnavailableMessage)
{
    if (mHoldCodecDownloads || mCodecDownloadRunning)
        return;
    if (UnavailableMessage.isEmpty())
        UnavailableMessage = tr("For this file format, automatic codec downloading and installing is required.");
    if (DownloadURL.trimmed().isEmpty()) {
        // Debian brings the programs: the message names the package, and
        // nothing is fetched.
        LogCodecLine(QStringLiteral("Need codec (") + ExePath + QStringLiteral("): ") + UnavailableMessage);
        ShowCodecBox(QMessageBox::NoIcon, QStringLiteral("Need codec (") + ExePath + QLatin1Char(')'),
                     QStringLiteral("<div>") + UnavailableMessage.toHtmlEscaped() + QStringLiteral("</div>"));
        // No download was started, so EndUnArchiving will not come to move the queue on.
        StartNextQueuedCodec();
        return;
    }
    // Strict parsing makes a malformed address invalid instead of repairing it, and the check
    // below then refuses it.
    const QUrl url(DownloadURL.trimmed(), QUrl::StrictMode);
    // The entry that offers this program at this address gives the checksum
    // and the column to install into.
    QString sha256;
    bool metaWriter = false;
    // Input entries are searched before output entries, and within an entry the codec column
    // before the metadata writer. An entry without a well-formed checksum is passed over, so a
    // later one with the same program and address can still supply it. Without a match sha256
    // stays empty, which leads to the refusal below.
    for (const TAdditionalExtensions& entry : mAddExtensionsIn + mAddExtensionsOut) {
        if (entry.ExeName == ExePath && entry.DownloadURL == DownloadURL && IsSha256Text(entry.DownloadSHA256)) {
            sha256 = entry.DownloadSHA256;
            metaWriter = false;
            break;
        }
        if (entry.MetaWriterExeName == ExePath && entry.MetaWriterDownloadURL == DownloadURL
            && IsSha256Text(entry.MetaWriterDownloadSHA256)) {
            sha256 = entry.MetaWriterDownloadSHA256;
            metaWriter = true;
            break;
        }
    }
    QString refusal;
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        refusal = tr("Only https addresses are downloaded.");
    else if (sha256.isEmpty())
        refusal = tr("The download cannot be verified: the codec table gives no SHA-256 for it.");
    if (!refusal.isEmpty()) {
        LogCodecLine(QStringLiteral("Error: Codec download refused (") + DownloadURL + QStringLiteral("): ") + refusal);
        ShowCodecBox(QMessageBox::Warning, QStringLiteral("Need codec (") + ExePath + QLatin1Char(')'),
                     QStringLiteral("<div>") + UnavailableMessage.toHtmlEscaped()
                         + QStringLiteral("</div><div><br />") + refusal.toHtmlEscaped() + QStringLiteral("<br />(")
                         + DownloadURL.toHtmlEscaped() + QStringLiteral(")</div>"));
        StartNextQueuedCodec();
        return;
    }

    LogCodecLine(QStringLiteral("Need start download codec (") + DownloadURL + QLatin1Char(')'));
    {
        QMessageBoxCustom ask(QMessageBox::NoIcon, QStringLiteral("Need download codec (") + ExePath + QLatin1Char(')'),
                              QStringLiteral("<div>") + UnavailableMessage.toHtmlEscaped()
                                  + QStringLiteral("</div><div><br />(") + DownloadURL.toHtmlEscaped()
                                  + QStringLiteral(")</div>"),
                              QMessageBox::Ok | QMessageBox::Cancel, nullptr);
        ask.setWindowFlags(ask.windowFlags() | Qt::WindowStaysOnTopHint);
        ask.setDefaultButton(QMessageBox::Ok);
        // Cancel leads to a second question. OK there continues as if the first had been accepted;
        // another Cancel leaves before any download state was changed.
        if (ask.exec() != QMessageBox::Ok) {
            QMessageBoxCustom again(QMessageBox::Warning, tr("Conversion is impossible"),
                                    tr("<span style=\"color:red;\">Conversion is impossible</span><br /> Do you want "
                                       "to automatically download and install codec?"),
                                    QMessageBox::Ok | QMessageBox::Cancel, nullptr);
            again.setWindowFlags(again.windowFlags() | Qt::WindowStaysOnTopHint);
            if (again.exec() != QMessageBox::Ok)
                return;
        }
    }
    // The questions ran event loops: another offer may have started meanwhile.
    if (mCodecDownloadRunning)
        return;

    LogCodecLine(QStringLiteral("Start download codec (") + DownloadURL + QLatin1Char(')'));
    const int logTab = SearchTabByName(ui->FileAndInfoTab, QStringLiteral("Log"));
    if (logTab >= 0)
        ui->FileAndInfoTab->setCurrentIndex(logTab);
    mDownloadFile->Destroy();

    // A fresh folder of our own cache folder takes the file, under a name
    // that cannot leave it.
    const QString cache = GetCachPath();
    QString target;
    if (!cache.isEmpty()) {
        // If the old folder cannot be removed or the new one cannot be made, target stays empty
        // and the start below counts as failed.
        const QString downloads = DownloadsFolderOf(cache);
        if (TCacheFolder::RemoveTree(downloads) && QDir().mkpath(downloads))
            target = downloads + QLatin1Char('/') + SafeDownloadFileName(url);
    }

    // Stored before Create, so that every report of the worker finds the values of this download.
    // EndUnArchiving later uses mCodecExePath to find the table entries to update.
    mCodecDownloadName = DisplayName;
    mCodecExePath = ExePath;
    mCodecDownloadURL = DownloadURL;
    mCodecDownloadFile = target;
    mDownloadForMetaWriter = metaWriter;
    // Lower-cased because onDownloadFinished compares it with the file's hash letter by letter.
    mDownloadSha256 = sha256.toLower();
    mDownloadErrorReported = false;
    mDownloadOk = false;
    // Below any real count, so the first report, at 0 megabytes, is logged too.
    mDownloadLoggedMegabytes = -1;
    mDownloadProgressText.clear();
    mDownloadEndPending = false;
    setEnableControlsForCodecsDownload(false);
    mCodecDownloadRunning = true;

    TDownloadFile::TParams params;
    params.URL = url.toString(QUrl::FullyEncoded);
    params.FileName = target;
    params.Sha256 = mDownloadSha256;
    // Create is reached only with a target and a network manager. A failed start releases the
    // controls and the running flag here, because EndUnArchiving is not called for it.
    if (target.isEmpty() || !mDownloadFile->NetworkManager() || !mDownloadFile->Create(params)) {
        LogCodecLine(QStringLiteral("Error start downloader of codec (") + DownloadURL + QLatin1Char(')'));
        mCodecExePath.clear();
        mCodecDownloadFile.clear();
        mDownloadErrorReported = false;
        mDownloadOk = false;
        setEnableControlsForCodecsDownload(true);
        mCodecDownloadRunning = false;
        return;
    }
    LogCodecLine(QStringLiteral("Started downloader of codec (") + DownloadURL + QLatin1Char(')'));
}

// Shows every report in the label but logs only changes, which keeps the log short. With no size
// known, 1572864 bytes show as "Downloaded 1536 KB" and count as megabyte 1.
void MainWindow::onDownloadUpdProgress(qint64 Received, qint64 Total)
{
    if (Total <= 0) {
        // No size announced: the kilobytes so far, logged once per megabyte.
        const QString text = tr("Downloaded ") + QString::number(Received / 1024) + QStringLiteral(" KB");
        mpLabel->setText(text);
        mpLabel->setToolTip(text);
        const qint64 megabytes = Received / (1024 * 1024);
        if (megabytes != mDownloadLoggedMegabytes) {
            mDownloadLoggedMegabytes = megabytes;
            LogCodecLine(text);
        }
        return;
    }
    // The cast cuts the fraction: 2 of 3 bytes give 66, and 100 appears only at the end. Total is
    // above zero here, so the division is defined.
    const int percent = int(float(Received) / float(Total) * 100.0f);
    const QString label = tr("Downloaded ") + QString::number(percent) + QLatin1Char('%');
    mpLabel->setText(label);
    mpLabel->setToolTip(label);
    const QString logText = tr("Download codec ") + QString::number(percent) + QLatin1Char('%');
    if (logText != mDownloadProgressText) {
        mDownloadProgressText = logText;
        LogCodecLine(logText);
    }
}

// Each box runs an event loop in which further errors can arrive. Such a nested call only appends
// its report and returns, and the outermost call shows them all.
void MainWindow::onDownloadErrorAppear(QString Error)
{
    // Makes onDownloadFinished take the failure path even if the worker reports success.
    mDownloadErrorReported = true;
    QString report = tr("Download error(s): ") + Error.toHtmlEscaped();
    const QUrl help = GuideUrl(kTroubleshootingPage);
    if (!help.isEmpty())
        report += tr("<br />Read more ") + QStringLiteral("<a href=\"") + help.toString(QUrl::FullyEncoded)
                  + QStringLiteral("\">") + tr("here &gt;&gt;") + QStringLiteral("</a>");
    mpLabel->setText(report);
    mpLabel->setToolTip(report);
    LogCodecLine(report);
    // One box after the other, in the order of the reports, and the end of
    // the download after the last.
    mDownloadErrorQueue.append(report);
    if (mShowingDownloadErrors)
        return;
    mShowingDownloadErrors = true;
    while (!mDownloadErrorQueue.isEmpty()) {
        QMessageBoxCustom box(QMessageBox::Critical, tr("Error"), mDownloadErrorQueue.takeFirst(), QMessageBox::Ok,
                              nullptr);
        box.exec();
    }
    // Must be cleared before the stored end is replayed, or onDownloadFinished would only store it
    // again.
    mShowingDownloadErrors = false;
    if (mDownloadEndPending) {
        mDownloadEndPending = false;
        onDownloadFinished(mPendingDownloadSuccess, mPendingDownloadFile);
    }
}

void MainWindow::onDownloadFinished(bool Success, QString FileName)
{
    // An end that arrives when no download is running, for instance after a failed start, is
    // ignored.
    if (!mCodecDownloadRunning)
        return;
    if (mShowingDownloadErrors) {
        mDownloadEndPending = true;
        mPendingDownloadSuccess = Success;
        mPendingDownloadFile = FileName;
        return;
    }
    // Set ahead of the checks, because EndUnArchiving installs only when it is true; each failure
    // below takes it back through EndCodecDownloadFailed.
    mDownloadOk = true;
    if (mDownloadErrorReported || !Success) {
        EndCodecDownloadFailed(tr("Codec download error"));
        return;
    }
    // The worker checked the body; the file is checked as it lies now, in
    // our folder, right before anything of it is unpacked or run.
    const QString downloads = DownloadsFolderOf(GetCachPath());
    // The file must lie directly in the downloads folder and be the very path stored at the start.
    const bool ours = QFileInfo(FileName).absolutePath() == QFileInfo(downloads).absoluteFilePath()
                      && QFileInfo(FileName).absoluteFilePath() == QFileInfo(mCodecDownloadFile).absoluteFilePath();
    if (!ours || FileSha256(FileName) != mDownloadSha256) {
        LogCodecLine(QStringLiteral("Error: Checksum mismatch (") + FileName + QLatin1Char(')'));
        EndCodecDownloadFailed(tr("Codec download error"));
        return;
    }
    const QString status = tr("Codec installing...");
    mpLabel->setText(status);
    mpLabel->setToolTip(status);
    LogCodecLine(status);
    // The running flag stays set during the installation, and EndUnArchiving clears it.
    if (mCodecInstaller)
        mCodecInstaller(GetCachPath(), FileName);
    else
        Unarchive(GetCachPath(), FileName);
}

// mDownloadOk has to be false before EndUnArchiving runs: that skips the installation and keeps
// this status in the label instead of an installation result.
void MainWindow::EndCodecDownloadFailed(const QString& Status)
{
    mDownloadErrorReported = false;
    mDownloadOk = false;
    mUnarchivedFile.clear();
    mpLabel->setText(Status);
    mpLabel->setToolTip(Status);
    LogCodecLine(Status);
    EndUnArchiving();
}
