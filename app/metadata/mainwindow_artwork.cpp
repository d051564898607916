#include "app/window/mainwindow.h"

#include "app/metadata/picturefile.h"
#include "app/window/filedialogrun.h"
#include "app/window/qmessageboxcustom.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>

// The metadata editor's picture: the picture of the type chosen in
// MtEdPicTypeCmb of the row the panel shows (mMetaEditRow), loaded from a
// file, dropped on MtEdPictureLb or removed from its context menu. Every
// change goes into that row's tag model (its picture file into the
// edited-picture folder) and reaches the file when the row is saved. A
// picture is never stored into a row the panel does not show, and neither a
// cancelled dialog nor an unreadable file changes one.

QString MainWindow::EditArtPath()
{
    return GetCachPath() + QStringLiteral("/editarts");
}

bool MainWindow::LoadPictureFromMetatags(int Row, int PictureType)
{
    if (Row < 0 || Row >= mMetaTagEditors.size())
        return false;
    mMetaPicturePath.clear();
    QImage picture;
    QString format;
    // Types are 0 to 20; anything else has no picture.
    const bool found = PictureType >= 0 && PictureType <= 127
        && mMetaTagEditors[Row].GetPixmap(picture, format, static_cast<char>(PictureType)) && !picture.isNull();
    if (!found) {
        ui->MtEdPictureLb->clear();
        ui->MtEdPictureLb->setText(mDropPictureText);
        return true;
    }
    mMetaPicturePath = QStringLiteral(".") + format;
    QPixmap shown = QPixmap::fromImage(picture);
    // A label not laid out yet has no size to fit: it fits the picture
    // itself once it has one.
    const QSize side = ui->MtEdPictureLb->size();
    if (!side.isEmpty())
        shown = shown.scaled(side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ui->MtEdPictureLb->setPixmap(shown);
    return true;
}

void MainWindow::on_MtEdPicTypeCmb_currentIndexChanged(int index)
{
    // The row the panel shows, whose pictures a load, drop or removal
    // changes; the table's current row may be another one after a rebuild.
    LoadPictureFromMetatags(mMetaEditRow, index);
}

bool MainWindow::MetaEditRowForPicture()
{
    if (mMetaEditRow >= 0 && mMetaEditRow < mMetaTagEditors.size()
        && mMetaEditRow < ui->InFilesList->rowCount())
        return true;
    if (mpLabel)
        mpLabel->setText(tr("No file is shown in the metadata editor: the picture is not stored"));
    return false;
}

bool MainWindow::AskPictureFile(QImage& Picture, QString& FileName)
{
    QFileDialog dialog(this, QString(), QString(), QString());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters({tr("All supported files") + QStringLiteral(" (*.jpg *.jpeg *.png *.gif)"),
                           tr("JPEG files (*.jpg)"), tr("JPEG files (*.jpeg)"), tr("PNG files (*.png)"),
                           tr("GIF files (*.gif)")});
    dialog.setDefaultSuffix(QStringLiteral("png"));
    if (!mSettings.LastPicDir.isEmpty() && !mSettingsLocked)
        dialog.setDirectory(mSettings.LastPicDir);
    QStringList files;
    if (!RunFileDialog(dialog, files))
        return false;
    mSettings.LastPicDir = dialog.directory().absolutePath();
    if (files.isEmpty())
        return false;
    // Only the first of several files chosen.
    QString reason;
    if (!ReadPictureFile(files.first(), Picture, reason)) {
        QMessageBoxCustom box(QMessageBox::Warning, QStringLiteral("Warning"),
                              tr("The picture cannot be read: ") + files.first().toHtmlEscaped()
                                  + QStringLiteral("<br />") + reason.toHtmlEscaped(),
                              QMessageBox::Ok, this);
        box.exec();
        return false;
    }
    FileName = files.first();
    return true;
}

void MainWindow::on_MtEdPicOpenBt_pressed()
{
    if (ui->InFilesList->rowCount() == 0 || ui->MtEdPicTypeCmb->count() == 0)
        return;
    if (MetaEditRowForPicture()) {
        QImage picture;
        QString fileName;
        const int type = ui->MtEdPicTypeCmb->currentIndex();
        if (AskPictureFile(picture, fileName) && type >= 0) {
            mMetaPicturePath = fileName;
            mMetaTagEditors[mMetaEditRow].SetPixmap(&picture, StorablePictureFormat(QFileInfo(fileName).suffix()),
                                                    static_cast<char>(type), EditArtPath());
            ui->MtEdPictureLb->setPixmap(QPixmap::fromImage(picture));
        }
    }
    ui->AlbumArtPicOpenBt->setFocus(Qt::OtherFocusReason);
    ui->MtEdFileNameCmb->setFocus(Qt::OtherFocusReason);
}

void MainWindow::MetadataPictureUpdated(QImage& Image, QString FileName)
{
    // FileName is the format the label asks for ("PNG").
    onLogMessage(QStringLiteral("Update picture event ") + QString::number(Image.width()) + QStringLiteral(" x ")
                     + QString::number(Image.height()),
                 QDateTime::currentDateTime());
    if (ui->InFilesList->rowCount() == 0)
        return;
    const QPixmap picture = QPixmap::fromImage(Image);
    onLogMessage(QStringLiteral("Update picture event 2 ") + QString::number(picture.width())
                     + QStringLiteral(" x ") + QString::number(picture.height()),
                 QDateTime::currentDateTime());
    if (!picture.isNull())
        onLogMessage(QStringLiteral("Update picture event 3"), QDateTime::currentDateTime());
    if (!MetaEditRowForPicture()) {
        // The label shows what it was given; the empty panel has no picture.
        ui->MtEdPictureLb->clear();
        ui->MtEdPictureLb->setText(mDropPictureText);
        return;
    }
    const int type = ui->MtEdPicTypeCmb->currentIndex();
    if (!picture.isNull() && type >= 0)
        mMetaTagEditors[mMetaEditRow].SetPixmap(&Image, StorablePictureFormat(FileName), static_cast<char>(type),
                                                EditArtPath());
    mMetaArtworkChanged = true;
}

void MainWindow::ConnectMtEdPictureMenu()
{
    ui->MtEdPictureLb->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->MtEdPictureLb, &QWidget::customContextMenuRequested, this, &MainWindow::onMtEdPictureContextMenu);
}

void MainWindow::onMtEdPictureContextMenu(const QPoint& Pos)
{
    QMenu menu(this);
    QAction* remove = menu.addAction(tr("Remove picture"));
    const int type = ui->MtEdPicTypeCmb->currentIndex();
    QImage picture;
    QString format;
    remove->setEnabled(mMetaEditRow >= 0 && mMetaEditRow < mMetaTagEditors.size() && type >= 0
                       && mMetaTagEditors[mMetaEditRow].GetPixmap(picture, format, static_cast<char>(type)));
    if (menu.exec(ui->MtEdPictureLb->mapToGlobal(Pos)) == remove)
        RemoveMetadataPicture();
}

void MainWindow::RemoveMetadataPicture()
{
    const int type = ui->MtEdPicTypeCmb->currentIndex();
    if (type < 0 || !MetaEditRowForPicture())
        return;
    const QImage none;
    mMetaTagEditors[mMetaEditRow].SetPixmap(&none, QString(), static_cast<char>(type), EditArtPath());
    mMetaPicturePath.clear();
    ui->MtEdPictureLb->clear();
    ui->MtEdPictureLb->setText(mDropPictureText);
    mMetaArtworkChanged = true;
}
