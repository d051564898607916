/*
 * Lets the user pick one of several album entries from a combo box and lists the tracks of the
 * current one; the caller fills the dialog first and reads the chosen position afterwards.
 */
#include "app/cd/tselectlunettadlg.h"

#include "app/window/dialogstyle.h"

#include "ui_tselectlunettadlg.h"

#include <QTableWidgetItem>

TSelectLunettaDlg::TSelectLunettaDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_TSelectLunettaDlg)
{
    ui->setupUi(this);
    SetDialogStyle(this);
}

TSelectLunettaDlg::~TSelectLunettaDlg()
{
    delete ui;
}

void TSelectLunettaDlg::SetAlbumsList(QList<TDomainAlbumData>& albums)
{
    // Stored before the box is filled: adding the first item makes it current and runs the slot,
    // which reads mAlbums.
    mAlbums = albums;
    ui->CDDBentryCmb->clear();
    for (const TDomainAlbumData& album : mAlbums)
        ui->CDDBentryCmb->addItem(album.Album + QStringLiteral(" / ") + album.Performer);
}

int TSelectLunettaDlg::GetCDDatabaseEntryNum() const
{
    return ui->CDDBentryCmb->currentIndex();
}

void TSelectLunettaDlg::on_CDDBentryCmb_currentIndexChanged(int index)
{
    if (index < 0 || index >= mAlbums.size())
        return;
    const QList<TAudioMetatags>& tracks = mAlbums.at(index).Tracks;
    ui->AlbumContentTable->setRowCount(int(tracks.size()));
    for (int i = 0; i < tracks.size(); ++i)
        ui->AlbumContentTable->setItem(i, 0, new QTableWidgetItem(tracks.at(i).Title));
}
