#include "app/window/qmessageboxcustom.h"

#include "app/window/dialogstyle.h"

QMessageBoxCustom::QMessageBoxCustom(QWidget* parent)
    : QMessageBox(parent)
{
    SetDialogStyle(this);
}

QMessageBoxCustom::QMessageBoxCustom(QMessageBox::Icon icon, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons, QWidget* parent,
                                     Qt::WindowFlags flags)
    : QMessageBox(icon, title, text, buttons, parent, flags)
{
    setStyleSheet(QStringLiteral("background:#e4e4e4;"));
    SetDialogStyle(this);
}

QMessageBoxCustom::~QMessageBoxCustom() = default;
