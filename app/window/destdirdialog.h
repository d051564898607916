#pragma once

#include <QDialog>

class Ui_DestDirDialog;

// A fixed-size message with two buttons, meant for choosing a folder. Its
// buttons are connected to nothing: the opener fills MessageLb and
// connects them. Nothing opens it yet.
class DestDirDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DestDirDialog(QWidget* parent = nullptr);
    ~DestDirDialog() override;

    Ui_DestDirDialog* Form() const { return ui; }

private:
    Ui_DestDirDialog* ui = nullptr;
};
