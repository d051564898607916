#include "app/window/mainwindow.h"

void MainWindow::adjustMtEdAlbumArt()
{
}

qint64 MainWindow::GetRAMSizeForMeataArtworkCache_bytes(int percent)
{
    Q_UNUSED(percent);
    return 0;
}

void MainWindow::CreateMetaTagEditorList()
{
}

void MainWindow::SetInFileTableRowByMetadata(int row)
{
    Q_UNUSED(row);
}

void MainWindow::MetadataToInterface(int row)
{
    Q_UNUSED(row);
}

void MainWindow::onScanned()
{
}

void MainWindow::Scanned_progress_perc_sig(float Percent)
{
    Q_UNUSED(Percent);
}

void MainWindow::MetadataPictureUpdated(QImage& Image, QString FileName)
{
    Q_UNUSED(Image);
    Q_UNUSED(FileName);
}

void MainWindow::AlbumArtPicUpdated(QImage& Image, QString FileName)
{
    Q_UNUSED(Image);
    Q_UNUSED(FileName);
}

void MainWindow::onCopyMtEdCommTabl()
{
}

void MainWindow::onShowContextMenu(const QPoint& Pos)
{
    Q_UNUSED(Pos);
}

void MainWindow::on_MtEdSaveBt_pressed()
{
}

void MainWindow::on_MtEdCancelBt_pressed()
{
}

void MainWindow::on_MtEdPicOpenBt_pressed()
{
}

void MainWindow::on_AlbumArtPicOpenBt_pressed()
{
}

void MainWindow::on_SearchSongInfoBt_clicked()
{
    LogNotAvailable(QStringLiteral("Song information search"));
}

void MainWindow::on_RightTab_currentChanged(int index)
{
    Q_UNUSED(index);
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
