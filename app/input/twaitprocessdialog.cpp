/*
 * Builds the dialog from its generated form and deletes the form object with the dialog.
 */
#include "app/input/twaitprocessdialog.h"

#include "ui_twaitprocessdialog.h"

TWaitProcessDialog::TWaitProcessDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_TWaitProcessDialog)
{
    ui->setupUi(this);
    setStyleSheet(QStringLiteral(" "));
}

TWaitProcessDialog::~TWaitProcessDialog()
{
    delete ui;
}
