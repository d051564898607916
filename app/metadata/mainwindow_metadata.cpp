#include "app/window/mainwindow.h"

#include "app/control/cachefolder.h"
#include "app/metadata/artworkcachebudget.h"
#include "app/tools/tsearchdlg.h"
#include "app/window/qmessageboxcustom.h"
#include "app/window/ramsize.h"
#include "platform/programlauncher.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QStandardPaths>
#include <QUrl>

// The metadata side of the window: the album picture, the picture labels'
// sizes and the comment table's copy work; reading, editing and saving tags
// come with the metadata editor.

void MainWindow::adjustMtEdAlbumArt()
{
    const int previewSide = height() / 5;
    ui->MtEdPictureLb->setFixedSize(previewSide, previewSide);
    if (QWidget* page = ui->AlbumArtLb->parentWidget()) {
        const int side = qMin(static_cast<int>(page->width() * 0.9), static_cast<int>(page->height() * 0.4));
        ui->AlbumArtLb->setFixedSize(side, side);
    }
}

qint64 (*MainWindow::sRAMSize)() = GetRAMSize;

qint64 MainWindow::GetRAMSizeForMeataArtworkCache_bytes(int percent)
{
    return ArtworkCacheBudget_bytes(percent, sRAMSize());
}

void MainWindow::ClearEditArtCache()
{
    const QString owned = GetCachPath();
    if (!owned.isEmpty())
        TCacheFolder::RemoveTree(owned + QStringLiteral("/editarts"));
}

void MainWindow::CreateMetaTagEditorList()
{
    mMetaEditRow = -1;
    ClearEditArtCache();
    mMetaTagEditors.clear();
    for (int row = 0; row < ui->InFilesList->rowCount(); ++row) {
        TMetaTagEditor model;
        TMetaTagEditor::TParams params;
        const QTableWidgetItem* item = ui->InFilesList->item(row, 0);
        params.FileName = item ? item->text() : QString();
        params.ForceNo64bitMarkers = mSettings.ForceNo64bitMarkers;
        params.ID3PreDataChunk = mSettings.ID3PreDataChunk;
        model.Create(params);
        mMetaTagEditors << model;
    }
    mMetaTagEditorsSaved = mMetaTagEditors;
    mScanMetaData.Destroy();
    connect(&mScanMetaData, &TScanMetaData::ISOImgInfoRead_sig, this, &MainWindow::onISOImgInfoRead,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    TScanMetaData::TParams scan;
    scan.MetaTagEditorList = mMetaTagEditors;
    scan.CachePath = GetCachPath();
    scan.MtDataArtworkMaxWidth = mSettings.MtDataArtworkMaxWidth;
    scan.MtDataArtworkMaxHeight = mSettings.MtDataArtworkMaxHeight;
    scan.CueCodec = mSettings.Encoding.isEmpty() ? QStringLiteral("Local") : mSettings.Encoding;
    scan.LunettaExe = mSettings.LunettaExe;
    scan.LunettaParams = mSettings.LunettaParams;
    scan.MetaArtworkRAMCache_bytes = GetRAMSizeForMeataArtworkCache_bytes(mSettings.MetaArtworkRAMCache);
    mScanMetaData.Create(scan);
}

void MainWindow::SetInFileTableRowByMetadata(int row)
{
    // Stand-in until tags are read: the tag columns of the row are empty.
    if (row < 0 || row >= mMetaTagEditors.size() || row >= ui->InFilesList->rowCount())
        return;
    for (int column = 1; column <= 8 && column < ui->InFilesList->columnCount(); ++column)
        ui->InFilesList->setItem(row, column, new QTableWidgetItem());
}

void MainWindow::MetadataToInterface(int row)
{
    Q_UNUSED(row);
}

void MainWindow::onScanned()
{
}

void MainWindow::onISOImgInfoRead(QString FileName, TSISOImgInfo Info)
{
    for (QList<TMetaTagEditor>* models : {&mMetaTagEditors, &mMetaTagEditorsSaved})
        for (TMetaTagEditor& model : *models)
            if (model.GetFilePathName() == FileName)
                model.SetISOImgInfo(Info);
}

void MainWindow::Scanned_progress_perc_sig(float Percent)
{
    Q_UNUSED(Percent);
}

void MainWindow::MetadataPictureUpdated(QImage& Image, QString FileName)
{
    Q_UNUSED(FileName);
    onLogMessage(QStringLiteral("Update picture event ") + QString::number(Image.width()) + QStringLiteral(" x ")
                     + QString::number(Image.height()),
                 QDateTime::currentDateTime());
    if (ui->InFilesList->rowCount() == 0)
        return;
    LogNotAvailable(QStringLiteral("Pictures of the metadata editor"));
}

void MainWindow::AlbumArtPicUpdated(QImage& Image, QString FileName)
{
    Q_UNUSED(FileName);
    onLogMessage(QStringLiteral("Update album artwork pic event ") + QString::number(Image.width())
                     + QStringLiteral(" x ") + QString::number(Image.height()),
                 QDateTime::currentDateTime());
    const QPixmap picture = QPixmap::fromImage(Image);
    onLogMessage(QStringLiteral("Update album artwork pic event 2 ") + QString::number(picture.width())
                     + QStringLiteral(" x ") + QString::number(picture.height()),
                 QDateTime::currentDateTime());
    if (picture.isNull())
        return;
    onLogMessage(QStringLiteral("Update album artwork pic event 3"), QDateTime::currentDateTime());
    mAlbumArtPixmap = picture.scaled(mSettings.MtDataArtworkMaxWidth, mSettings.MtDataArtworkMaxHeight,
                                     Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void MainWindow::onCopyMtEdCommTabl()
{
    const int row = ui->MtEdCommTable->currentRow();
    if (row < 0 || row >= ui->MtEdCommTable->rowCount())
        return;
    const QTableWidgetItem* item = ui->MtEdCommTable->item(row, 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("album catalog ") + (item ? item->text() : QString()),
                                          QClipboard::Clipboard);
}

void MainWindow::onShowContextMenu(const QPoint& Pos)
{
    if (!mActCopy)
        return;
    QMenu menu(this);
    menu.addAction(mActCopy);
    menu.exec(ui->MtEdCommTable->mapToGlobal(Pos));
}

void MainWindow::on_MtEdSaveBt_pressed()
{
    LogNotAvailable(QStringLiteral("Save tags"));
}

void MainWindow::on_MtEdCancelBt_pressed()
{
    LogNotAvailable(QStringLiteral("Cancel tag changes"));
}

void MainWindow::on_MtEdPicOpenBt_pressed()
{
    LogNotAvailable(QStringLiteral("Load picture"));
}

void MainWindow::on_AlbumArtPicOpenBt_pressed()
{
    LogNotAvailable(QStringLiteral("Load album picture"));
}

void MainWindow::on_SearchSongInfoBt_clicked()
{
    QString request;
    QString browser;
    bool found = false;
    {
        TSearchDlg dialog(nullptr);
        dialog.SetAlbumName(ui->MtEdAlbumCmb->currentText());
        dialog.SetTrackName(ui->MtEdTrackCmb->currentText());
        dialog.SetPerformer(ui->MtEdArtistCmb->currentText());
        dialog.mSearchEngineFileName = GetSearchEngineFileName();
        found = dialog.GetSearchRequest(request, browser);
    }
    if (!found || request.isEmpty())
        return;

    // No shell: the request must be a web address, and it reaches the
    // browser as its one argument (an address never begins with "-").
    const QUrl url(request, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QMessageBoxCustom box(QMessageBox::Warning, QStringLiteral("Warning"),
                              tr("Not a web address: ") + request.toHtmlEscaped(), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    QString program;
    const QString name = browser.trimmed();
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo info(name);
        if (info.isFile() && info.isExecutable())
            program = info.absoluteFilePath();
    } else if (!name.isEmpty()) {
        program = QStandardPaths::findExecutable(name);
    }
    // No browser, or one this system does not have (a path from another
    // system): the desktop's default browser.
    if (program.isEmpty()) {
        QDesktopServices::openUrl(url);
        return;
    }
    QString error;
    if (!StartDetachedProgram(program, {url.toString(QUrl::FullyEncoded)}, &error)) {
        QMessageBoxCustom box(QMessageBox::Warning, QStringLiteral("Warning"),
                              tr("The web browser could not be started: ") + program.toHtmlEscaped()
                                  + QStringLiteral("<br />") + error.toHtmlEscaped(),
                              QMessageBox::Ok, this);
        box.exec();
    }
}

void MainWindow::on_RightTab_currentChanged(int index)
{
    Q_UNUSED(index);
    adjustMtEdAlbumArt();
}

void MainWindow::on_MtEdFileNameSourceCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
}

void MainWindow::on_MtEdTrackSourceCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
}

void MainWindow::on_MtEdArtworkSourceCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
}

void MainWindow::on_MtEdPicTypeCmb_currentIndexChanged(int index)
{
    Q_UNUSED(index);
}

void MainWindow::on_MtEdFileNameCmb_currentTextChanged(const QString& text)
{
    Q_UNUSED(text);
}

void MainWindow::on_MtEdTrackCmb_currentTextChanged(const QString& text)
{
    Q_UNUSED(text);
}

void MainWindow::on_MtEdArtistCmb_currentTextChanged(const QString& text)
{
    Q_UNUSED(text);
}

void MainWindow::on_MtEdTrackNumEd_textChanged(const QString& text)
{
    Q_UNUSED(text);
}

void MainWindow::on_InFilesList_itemSelectionChanged()
{
}
