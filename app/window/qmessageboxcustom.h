#pragma once

#include <QMessageBox>

// Every pop-up message of the program: a QMessageBox in the dialog style,
// on a light grey ground when built with its texts. Callers build it on the
// stack and run exec().
class QMessageBoxCustom : public QMessageBox
{
public:
    explicit QMessageBoxCustom(QWidget* parent = nullptr);
    QMessageBoxCustom(QMessageBox::Icon icon, const QString& title, const QString& text,
                      QMessageBox::StandardButtons buttons = QMessageBox::NoButton, QWidget* parent = nullptr,
                      Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    ~QMessageBoxCustom() override;
};
