/*
 * Shows a message in a label, passes clicked links to the desktop, and remembers whether the
 * settings button closed the dialog.
 */
#include "app/codecs/tmessdialog.h"

#include "app/window/dialogstyle.h"

#include "ui_tmessdialog.h"

#include <QDesktopServices>
#include <QUrl>

TMessDialog::TMessDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_TMessDialog)
{
    ui->setupUi(this);
    // The form's white background gives way to the program's skin.
    setStyleSheet(QString());
    SetDialogStyle(this);
}

TMessDialog::~TMessDialog()
{
    delete ui;
}

void TMessDialog::SetTextMess(QString text)
{
    ui->label_1->setText(text);
}

void TMessDialog::on_label_1_linkActivated(const QString& link)
{
    QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode));
}

void TMessDialog::on_OpenSettingsBt_clicked()
{
    // Set before closing, so whoever waited for the dialog finds the flag ready.
    mOpenSettings = true;
    close();
}
