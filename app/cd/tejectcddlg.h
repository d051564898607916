#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QListWidgetItem;
class Ui_TEjectCDDlg;

// Lists the CD volume folders (full paths), read once when built; a click
// ejects that disc and closes the dialog. A failed eject is shown in a
// message box first.
class TEjectCDDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TEjectCDDlg(QWidget* parent = nullptr);
    ~TEjectCDDlg() override;

private slots:
    void on_CDList_itemClicked(QListWidgetItem* item);

private:
    QList<QString> mVolumes;
    Ui_TEjectCDDlg* ui;
};
