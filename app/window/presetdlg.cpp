/*
 * Edits a list of presets in place: what the form changes goes straight into mPresets, so closing
 * the dialog takes nothing back. A list row and its preset are tied by the Id in the row's user
 * data, and the slots find their preset through currentItem. PresetsToInterface fills the form and
 * thereby starts some of these slots itself.
 */
#include "app/window/presetdlg.h"

#include "app/window/dialogstyle.h"
#include "app/window/qmessageboxcustom.h"
#include "ui_presetdlg.h"

#include <QListWidgetItem>

PresetDlg::PresetDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_PresetDlg)
{
    // setupUi also connects the on_... slots by object name, so a widget and its slots have to be
    // renamed together.
    ui->setupUi(this);
    SetDialogStyle(this);
}

PresetDlg::~PresetDlg()
{
    delete ui;
}

void PresetDlg::PresetsToInterface()
{
    ui->PresetLst->clear();
    for (int i = 0; i < mPresets.size(); ++i) {
        auto* row = new QListWidgetItem(mPresets.at(i).Name, ui->PresetLst);
        row->setData(Qt::UserRole, mPresets.at(i).Id);
        if (mPresets.at(i).Id == mCurrentId) {
            mSelectedIndex = i;
            row->setSelected(true);
        }
    }
    // Without a match for mCurrentId the index keeps its old value, at first -1, which leaves name
    // and favourite untouched.
    if (mSelectedIndex < 0 || mSelectedIndex >= ui->PresetLst->count())
        return;
    // Read before the name field and the current row start their slots,
    // which may look the preset up again.
    const QString name = mPresets.at(mSelectedIndex).Name;
    const int favorite = mPresets.at(mSelectedIndex).Favorite;
    ui->PresetNameEd->setText(name);
    ui->PresetLst->setCurrentRow(mSelectedIndex);
    QRadioButton* const favorites[] = {ui->Fav0RBt, ui->Fav1RBt, ui->Fav2RBt, ui->Fav3RBt};
    // The current row is set by now, so a newly checked button's slot finds this preset: Favorite
    // 2 checks Fav2RBt, which stores 2 again and frees slot 2 elsewhere.
    if (favorite >= 0 && favorite <= 3)
        favorites[favorite]->setChecked(true);
    else
        ui->FavNoRBt->setChecked(true);
}

// Takes over the row order; a preset whose Id has no row is dropped.
void PresetDlg::PresetsFromInterface()
{
    QList<TItem> ordered;
    for (int row = 0; row < ui->PresetLst->count(); ++row) {
        const QString id = ui->PresetLst->item(row)->data(Qt::UserRole).toString();
        for (const TItem& preset : std::as_const(mPresets))
            if (preset.Id == id)
                ordered.append(preset);
    }
    mPresets = ordered;
}

int PresetDlg::currentItem()
{
    const QListWidgetItem* row = ui->PresetLst->currentItem();
    if (!row)
        return -1;
    mCurrentId = row->data(Qt::UserRole).toString();
    for (int i = 0; i < mPresets.size(); ++i)
        if (mPresets.at(i).Id == mCurrentId)
            return i;
    return -1;
}

void PresetDlg::SetFavorites(int slot)
{
    const int current = currentItem();
    if (current < 0)
        return;
    // If slot 1 goes to A while B holds it, B drops to -1 and is marked Changed; A is not marked.
    for (int i = 0; i < mPresets.size(); ++i) {
        if (i == current) {
            mPresets[i].Favorite = slot;
        } else if (mPresets.at(i).Favorite == slot) {
            mPresets[i].Favorite = -1;
            mPresets[i].Changed = true;
        }
    }
}

void PresetDlg::SetDeleteButtonInvisible()
{
    ui->DelBt->setVisible(false);
}

void PresetDlg::EditedPresetSync() {}

void PresetDlg::on_PresetNameEd_textChanged(const QString& text)
{
    const int current = currentItem();
    if (current >= 0)
        mPresets[current].Name = text;
}

void PresetDlg::on_FavNoRBt_toggled(bool checked)
{
    // Choosing another button unchecks this one and fires toggled(false); without the test that
    // would write -1 too.
    if (!checked)
        return;
    const int current = currentItem();
    if (current >= 0)
        mPresets[current].Favorite = -1;
}

void PresetDlg::on_Fav0RBt_toggled(bool checked)
{
    if (checked)
        SetFavorites(0);
}

void PresetDlg::on_Fav1RBt_toggled(bool checked)
{
    if (checked)
        SetFavorites(1);
}

void PresetDlg::on_Fav2RBt_toggled(bool checked)
{
    if (checked)
        SetFavorites(2);
}

void PresetDlg::on_Fav3RBt_toggled(bool checked)
{
    if (checked)
        SetFavorites(3);
}

void PresetDlg::MoveCurrent(int step)
{
    const int row = ui->PresetLst->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= ui->PresetLst->count())
        return;
    // takeItem hands the item to this code, insertItem gives it back. The target counts rows after
    // the removal: from row 0 of 2, step 1 inserts at the end.
    QListWidgetItem* item = ui->PresetLst->takeItem(row);
    ui->PresetLst->insertItem(target, item);
    ui->PresetLst->setCurrentRow(target);
    if (row < mPresets.size() && target < mPresets.size())
        mPresets.move(row, target);
}

void PresetDlg::on_PresetMoveUpBt_clicked()
{
    MoveCurrent(-1);
}

void PresetDlg::on_PresetMoveDownBt_clicked()
{
    MoveCurrent(1);
}

void PresetDlg::on_DelBt_clicked()
{
    QMessageBoxCustom box(QMessageBox::NoIcon, tr("Delete preset"),
                          tr("Do you want to delete preset? [") + mPresetName + tr("]"),
                          QMessageBox::Yes | QMessageBox::No, this);
    if (box.exec() != QMessageBox::Yes)
        return;
    const int current = currentItem();
    if (current >= 0)
        mPresets.removeAt(current);
    mDeleted = true;
    close();
}

void PresetDlg::on_SaveBt_clicked()
{
    // mSaved tells this from on_CloseBt_clicked, since both end in close().
    mSaved = true;
    close();
}

void PresetDlg::on_CloseBt_clicked()
{
    close();
}
