#pragma once

#include <QMessageBox>

// Every pop-up message of the program: a QMessageBox in the dialog style,
// on a light grey ground when built with its texts. Callers build it on the
// stack and run exec(). A screen reader gets a rich text without its markup.
class QMessageBoxCustom : public QMessageBox
{
public:
    explicit QMessageBoxCustom(QWidget* parent = nullptr);
    QMessageBoxCustom(QMessageBox::Icon icon, const QString& title, const QString& text,
                      QMessageBox::StandardButtons buttons = QMessageBox::NoButton, QWidget* parent = nullptr,
                      Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    ~QMessageBoxCustom() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The name last made from the text; see showEvent.
    QString mNameFromText;
};
