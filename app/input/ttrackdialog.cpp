/*
 * Shows one area's tracks as a checkable list and turns the check states back into Selected flags.
 * SetChannelNumber stores the wanted kind of area, SetAreas copies the areas and fills label and
 * list, and GetAreas reads the list back into that copy. Filling and reading both ask GetAreaIdx
 * which area is meant, so the channel choice has to stay the same from SetAreas to GetAreas.
 */
#include "app/input/ttrackdialog.h"

#include "app/window/dialogstyle.h"
#include "ui_ttrackdialog.h"

#include <QListWidgetItem>

namespace {

constexpr int Ticked = Qt::Checked;       // 2
constexpr int NotTicked = Qt::Unchecked;  // 0

} // namespace

TTrackDialog::TTrackDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_TTrackDialog)
{
    ui->setupUi(this);
    SetDialogStyle(this);
    ui->AreaSelCmb->hide();
}

TTrackDialog::~TTrackDialog()
{
    delete ui;
}

void TTrackDialog::SetChannelNumber(int Channels, bool OnlySelected)
{
    mMultichannel = Channels != 2;
    mOnlySelected = OnlySelected;
}

void TTrackDialog::SetAreas(QList<TSISOImgArea>& Areas)
{
    mAreas = Areas;
    AreasToDisplay();
    AreaTrackToDisplay();
}

// Takes the first area of the wanted kind. For areas of 2 and 6 channels and a wish for 6, the
// result is 1; with the 2-channel area alone it is 0, or -1 under mOnlySelected.
int TTrackDialog::GetAreaIdx()
{
    if (mAreas.isEmpty())
        return -1;
    for (int i = 0; i < mAreas.size(); ++i)
        if ((mAreas[i].ChannelNumber != 2) == mMultichannel)
            return i;
    return mOnlySelected ? -1 : 0;
}

void TTrackDialog::AreasToDisplay()
{
    if (!mShowAreaLabel) {
        ui->AreaSelLb->setText(QString());
        return;
    }
    QString text;
    if (mMultichannel)
        text = mOnlySelected ? tr("Multich only") : tr("Multich");
    else
        text = mOnlySelected ? tr("Stereo only") : tr("Stereo");
    const int idx = GetAreaIdx();
    // Names the kind of the area really shown, which differs from the wish when the first area
    // stands in.
    if (idx >= 0 && idx < mAreas.size())
        text += mAreas[idx].ChannelNumber == 2 ? tr("(Stereo here)") : tr("(Multich here)");
    ui->AreaSelLb->setText(text);
    ui->AreaSelLb->setToolTip(tr("Selected in the software Settings > [CD-ripper / ISO]"));
}

void TTrackDialog::AreaTrackToDisplay()
{
    const int idx = GetAreaIdx();
    if (idx < 0 || idx >= mAreas.size())
        return;
    // Row i stands for track i, which GetAreas relies on; rows are appended to whatever the list
    // holds.
    for (const TSISOImgTrack& track : mAreas[idx].Tracks) {
        auto* item = new QListWidgetItem(QString::asprintf("%02d - ", track.TrackNumber) + track.Title);
        item->setData(Qt::CheckStateRole, track.Selected ? Ticked : NotTicked);
        ui->TrackList->addItem(item);
    }
}

void TTrackDialog::GetAreas(QList<TSISOImgArea>& Areas)
{
    const int idx = GetAreaIdx();
    if (idx < 0 || idx >= mAreas.size())
        return;
    QList<TSISOImgTrack>& tracks = mAreas[idx].Tracks;
    // Keeps item(i) below from returning null for a track without a row.
    if (tracks.size() != ui->TrackList->count())
        return;
    for (int i = 0; i < tracks.size(); ++i)
        tracks[i].Selected = ui->TrackList->item(i)->data(Qt::CheckStateRole).toInt() == Ticked;
    Areas = mAreas;
}

void TTrackDialog::on_SelAllBt_clicked()
{
    SetAllChecked(true);
}

void TTrackDialog::on_UnSelAllBt_clicked()
{
    SetAllChecked(false);
}

void TTrackDialog::SetAllChecked(bool checked)
{
    for (int i = 0; i < ui->TrackList->count(); ++i)
        ui->TrackList->item(i)->setData(Qt::CheckStateRole, checked ? Ticked : NotTicked);
}
