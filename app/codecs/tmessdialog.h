#pragma once

#include <QDialog>
#include <QString>

class Ui_TMessDialog;

// "Codec unavailable": a message that may carry links, "Open settings..."
// and Ok. Links open in the desktop's handler and leave the dialog open;
// "Open settings..." closes it with mOpenSettings set. Not shown by the
// program yet.
class TMessDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TMessDialog(QWidget* parent = nullptr);
    ~TMessDialog() override;

    void SetTextMess(QString text);

    bool mOpenSettings = false;

private slots:
    void on_label_1_linkActivated(const QString& link);
    void on_OpenSettingsBt_clicked();

private:
    Ui_TMessDialog* ui;
};
