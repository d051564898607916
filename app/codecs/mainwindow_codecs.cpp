#include "app/window/mainwindow.h"

#include "app/codecs/inputcodectable.h"
#include "app/window/qmessageboxcustom.h"
#include "containers/filework.h"
#include "engine/records/bitdepthcaptions.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

// The codec tables as far as the window holds them. Reading and writing the
// table files and downloading codec programs come with the external codec
// tools; until then the tables live in memory and no download starts.

namespace {

// The formats the program writes itself, at the head of the output table.
const char* const kNativeOutFormats[] = {"WAV", "FLAC", "AIFF", "AIF", "RF64", "DSF"};
constexpr int kNativeOutCount = 6;

} // namespace

QString MainWindow::GetExtOutIniFileNameObsolete()
{
    return GetDataLocationPath() + QStringLiteral("/extentions_out.ini");
}

QString MainWindow::GetExtOutIniFileName()
{
    return GetDataLocationPath() + QStringLiteral("/extensions_out.ini");
}

QString MainWindow::GetExtOutIniTemplateFileName()
{
    return QStringLiteral(":/templates/extensions_out.ini");
}

QString MainWindow::GetExtInIniFileName()
{
    return GetDataLocationPath() + QStringLiteral("/extensions_in.ini");
}

QString MainWindow::GetExtInIniTemplateFileName()
{
    return QStringLiteral(":/templates/extensions_in.ini");
}

void MainWindow::LoadAddOutExtentions(bool Reload, QString InPath, QString OutPath)
{
    Q_UNUSED(Reload);
    Q_UNUSED(OutPath);
    if (!mExtInUnwritten)
        AdditionalExtentionsInRead(mAddExtensionsIn, InPath);
    LogNotAvailable(QStringLiteral("Reading the output codec table"));
    // The external entries kept in memory follow the native formats.
    QList<TAdditionalExtensions> external;
    for (const TAdditionalExtensions& entry : mAddExtensionsOut)
        if (!entry.GroupName.isEmpty())
            external << entry;

    mSettingsLocked = true;
    ui->OutFormatCmb->clear();
    for (const char* format : kNativeOutFormats)
        ui->OutFormatCmb->addItem(QString::fromLatin1(format));
    mSettingsLocked = false;
    mAddExtensionsOut = QList<TAdditionalExtensions>(kNativeOutCount);
    for (const TAdditionalExtensions& entry : external) {
        mAddExtensionsOut << entry;
        ui->OutFormatCmb->addItem(entry.NameExtensionDisplayed);
    }

    if (mFormatActionGroup)
        mFormatActionGroup->deleteLater();
    if (mMenuFormat)
        mMenuFormat->clear();
    mFormatActionGroup = new QActionGroup(this);
    mFormatActionGroup->setExclusive(true);
    for (int i = 0; i < ui->OutFormatCmb->count(); ++i) {
        QAction* action = mFormatActionGroup->addAction(ui->OutFormatCmb->itemText(i));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, &MainWindow::on_FileFormatMenu);
        if (mMenuFormat)
            mMenuFormat->addAction(action);
    }
    OutBitAssignMenu();
    FreqDiskrMenu();
}

void MainWindow::on_FileFormatMenu()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const int item = ui->OutFormatCmb->findText(action->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item >= 0)
        ui->OutFormatCmb->setCurrentIndex(item);
}

void MainWindow::CheckCodecsForDownloading()
{
    // No codec table is read yet, so no decoder can be missing.
}

void MainWindow::StartDownloadCodec(QString DisplayName, QString ExePath, QString DownloadURL,
                                    QString UnavailableMessage)
{
    Q_UNUSED(ExePath);
    Q_UNUSED(DownloadURL);
    Q_UNUSED(UnavailableMessage);
    if (mHoldCodecDownloads || mCodecDownloadRunning)
        return;
    LogNotAvailable(QStringLiteral("Codec download (") + DisplayName + QStringLiteral(")"));
}

bool MainWindow::AdditionalExtentionsOutSave(QList<TAdditionalExtensions>& List, QString Path)
{
    Q_UNUSED(Path);
    if (mExtOutModified) {
        // The table was reset: its template comes back at the next start.
        mExtOutModified = false;
        return true;
    }
    mAddExtensionsOut = List;
    LogNotAvailable(QStringLiteral("Writing the output codec table"));
    return false;
}

bool MainWindow::AdditionalExtentionsInSave(QList<TAdditionalExtensions>& List, QString Path)
{
    Q_UNUSED(Path);
    if (mExtInModified) {
        mExtInModified = false;
        return true;
    }
    mAddExtensionsIn = List;
    mExtInUnwritten = true;
    LogNotAvailable(QStringLiteral("Writing the input codec table"));
    return false;
}

bool MainWindow::AdditionalExtentionsInRead(QList<TAdditionalExtensions>& List, QString Path)
{
    if (Path.isEmpty()) {
        Path = GetExtInIniFileName();
        EnsureCodecTable(Path, GetExtInIniTemplateFileName());
    }
    List = ReadInputCodecTable(Path);
    return true;
}

bool MainWindow::ResetAdditionalExtentionsIn()
{
    const bool removed = QFile::remove(GetExtInIniFileName());
    mExtInModified = true;
    mExtInUnwritten = false;
    return removed;
}

bool MainWindow::ResetAdditionalExtentionsOut()
{
    const bool removed = QFile::remove(GetExtOutIniFileName());
    mExtOutModified = true;
    on_OutBitCmb_currentIndexChanged(0);
    return removed;
}

QString MainWindow::EncodeBitDepth(int bits, bool isFloat)
{
    return EncodeBitDepthCaption(bits, isFloat);
}

int MainWindow::GetIndexOfNativeExtensionIn(QString Path)
{
    // The input classes: WAV and RF64 0, FLAC 1, AIFF and AIF 2, DSF 3.
    const int type = GetFileType(Path);
    switch (type) {
    case 0:
    case 6:
        return 0;
    case 1:
    case 2:
    case 3:
        return type;
    default:
        return -1;
    }
}

int MainWindow::GetIndexOfAdditionalExtensionIn(QList<TAdditionalExtensions>& Table, QString Path)
{
    if (GetIndexOfNativeExtensionIn(Path) >= 0)
        return -1;
    const QString suffix = QFileInfo(Path).suffix().toLower();
    for (int i = 0; i < Table.size(); ++i)
        if (Table[i].NameExtension.toLower() == suffix)
            return i;
    return -1;
}

bool MainWindow::IsGroupFileIn(QList<TAdditionalExtensions>& Table, QString Path)
{
    return IsGroupFile(Table, Path);
}

bool MainWindow::ResetCodecs(QString Text)
{
    if (mCodecsResetDone)
        return true;
    if (Text.isEmpty())
        Text = tr("It is recommended to reset the codecs.<br />Reset input and output codecs? (Yes-recommended)");
    QMessageBoxCustom ask(QMessageBox::Information, tr("Codecs"), Text, QMessageBox::Yes | QMessageBox::No, this);
    ask.setDefaultButton(QMessageBox::Yes);
    if (ask.exec() != QMessageBox::Yes)
        return false;
    ResetAdditionalExtentionsIn();
    ResetAdditionalExtentionsOut();
    QMessageBoxCustom restart(QMessageBox::Information, tr("Restart software"),
                              QStringLiteral("Restart the software now"), QMessageBox::Ok, this);
    restart.exec();
    mCodecsResetDone = true;
    onLogMessageNative(QStringLiteral("Wx242039h"), QDateTime::currentDateTime());
    close();
    return true;
}

void MainWindow::on_ResetCodecs()
{
    QMessageBoxCustom ask(QMessageBox::Critical, tr("WARNING: Reset all codecs"),
                          tr("WARNING: This action can cause necessity to download codecs again.<br />If you use "
                             "non-latest version, <strong>downloading inability</strong> may happen.<br /><span "
                             "style=\"color:#FF0000;\">DO YOU WANT RESET ALL CODECS?</span>"),
                          QMessageBox::Yes | QMessageBox::No, nullptr);
    if (ask.exec() == QMessageBox::No)
        return;
    ResetAdditionalExtentionsIn();
    ResetAdditionalExtentionsOut();
    onLogMessageNative(QStringLiteral("Wx3312697h"), QDateTime::currentDateTime());
    close();
}

void MainWindow::onDownloadFinished(bool Success, QString FileName)
{
    Q_UNUSED(Success);
    Q_UNUSED(FileName);
}

void MainWindow::onDownloadUpdProgress(qint64 Received, qint64 Total)
{
    Q_UNUSED(Received);
    Q_UNUSED(Total);
}

void MainWindow::onDownloadErrorAppear(QString Error)
{
    Q_UNUSED(Error);
}
