#include "app/window/destdirdialog.h"

#include "ui_destdirdialog.h"

DestDirDialog::DestDirDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_DestDirDialog)
{
    ui->setupUi(this);
    // A blank sheet of its own: no style sheet of the parent reaches it.
    setStyleSheet(QStringLiteral(" "));
}

DestDirDialog::~DestDirDialog()
{
    delete ui;
}
