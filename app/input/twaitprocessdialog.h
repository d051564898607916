#pragma once

#include <QDialog>

class Ui_TWaitProcessDialog;

// A notice that a long scan of folders is under way, with an OK button.
// Nothing in the program opens it.
class TWaitProcessDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TWaitProcessDialog(QWidget* parent = nullptr);
    ~TWaitProcessDialog() override;

    Ui_TWaitProcessDialog* ui = nullptr;
};
