/*
 * Keeps both answers only in the form's check boxes.
 */
#include "app/window/twebinfodialog.h"

#include "app/window/dialogstyle.h"
#include "ui_twebinfodialog.h"

TWebInfoDialog::TWebInfoDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_TWebInfoDialog)
{
    ui->setupUi(this);
    SetDialogStyle(this);
}

TWebInfoDialog::~TWebInfoDialog()
{
    // Frees the struct of pointers; the widgets go with their parent, the dialog.
    delete ui;
}

void TWebInfoDialog::SetCheckUpdates(bool Check)
{
    ui->UpdateChk->setChecked(Check);
}

void TWebInfoDialog::SetCheckNews(bool Check)
{
    ui->NewsChk->setChecked(Check);
}

bool TWebInfoDialog::GetCheckUpdates() const
{
    return ui->UpdateChk->isChecked();
}

bool TWebInfoDialog::GetCheckNews() const
{
    return ui->NewsChk->isChecked();
}

// setupUi connects this slot by name, so it must match the button box's object name.
void TWebInfoDialog::on_buttonBox_clicked(QAbstractButton* button)
{
    Q_UNUSED(button);
    close();
}
