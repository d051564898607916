#pragma once

#include <QDialog>

class QAbstractButton;
class Ui_TWebInfoDialog;

// The first-run question: may the program check for updates, and may it
// read the maker's tips and news into the "Your Info" page. The caller
// reads the two boxes however the dialog was closed.
class TWebInfoDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TWebInfoDialog(QWidget* parent = nullptr);
    ~TWebInfoDialog() override;

    void SetCheckUpdates(bool Check);
    void SetCheckNews(bool Check);
    bool GetCheckUpdates() const;
    bool GetCheckNews() const;

private slots:
    // The Apply button sends neither accepted nor rejected; any button
    // closes the dialog.
    void on_buttonBox_clicked(QAbstractButton* button);

private:
    Ui_TWebInfoDialog* ui = nullptr;
};
