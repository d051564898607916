#include "app/window/mainwindow.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPixmap>

// The album picture of the "Album Art" tab: one picture for every output of
// a batch (StartConvertFile hands it to each job with the tab's picture
// type), kept scaled to the largest size within the artwork limits. It is
// replaced only by a picture that could be read and removed only by the
// label's "Remove picture"; a cancelled dialog keeps it.

void MainWindow::on_AlbumArtPicOpenBt_pressed()
{
    QImage picture;
    QString fileName;
    if (AskPictureFile(picture, fileName)) {
        // Enlarged too when smaller than the limits.
        mAlbumArtPixmap = QPixmap::fromImage(picture).scaled(mSettings.MtDataArtworkMaxWidth,
                                                             mSettings.MtDataArtworkMaxHeight, Qt::KeepAspectRatio,
                                                             Qt::SmoothTransformation);
        // The label shows what the outputs get, fitted to its own size.
        ui->AlbumArtLb->setPixmap(mAlbumArtPixmap);
    }
    ui->AlbumArtPicOpenBt->setFocus(Qt::OtherFocusReason);
    ui->MtEdFileNameCmb->setFocus(Qt::OtherFocusReason);
}

void MainWindow::ConnectAlbumArtMenu()
{
    ui->AlbumArtLb->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->AlbumArtLb, &QWidget::customContextMenuRequested, this, &MainWindow::onAlbumArtContextMenu);
}

void MainWindow::onAlbumArtContextMenu(const QPoint& Pos)
{
    QMenu menu(this);
    QAction* remove = menu.addAction(tr("Remove picture"));
    remove->setEnabled(!mAlbumArtPixmap.isNull());
    if (menu.exec(ui->AlbumArtLb->mapToGlobal(Pos)) == remove)
        RemoveAlbumArtPicture();
}

void MainWindow::RemoveAlbumArtPicture()
{
    mAlbumArtPixmap = QPixmap();
    ui->AlbumArtLb->clear();
    ui->AlbumArtLb->setText(mDropPictureText);
}
