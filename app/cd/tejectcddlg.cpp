/*
 * Offers the volumes found by one scan as a list, where each item's text is the very path passed
 * to the eject call.
 */
#include "app/cd/tejectcddlg.h"

#include "app/window/qmessageboxcustom.h"
#include "platform/cd/cdvolumes.h"

#include "ui_tejectcddlg.h"

#include <QListWidgetItem>

TEjectCDDlg::TEjectCDDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_TEjectCDDlg)
{
    ui->setupUi(this);
    mVolumes = ScanCDDevices();
    for (const QString& volume : mVolumes)
        ui->CDList->addItem(volume);
}

TEjectCDDlg::~TEjectCDDlg()
{
    delete ui;
}

void TEjectCDDlg::on_CDList_itemClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    QList<QString> errors;
    if (!EjectVolume(item->text(), errors)) {
        // The collected messages appear one per line; the general sentence is used when the
        // failure left none.
        QMessageBoxCustom box(QMessageBox::Warning, tr("Eject CD"),
                              errors.isEmpty() ? tr("The disc could not be ejected") : errors.join(QLatin1Char('\n')),
                              QMessageBox::Ok, this);
        box.exec();
    }
    // Closes after a failure too, so another try starts with a fresh scan.
    close();
}
