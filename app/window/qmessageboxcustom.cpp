#include "app/window/qmessageboxcustom.h"

#include "app/window/accessiblenames.h"
#include "app/window/dialogstyle.h"

#include <QTextDocument>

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

void QMessageBoxCustom::showEvent(QShowEvent* event)
{
    // Qt names a box without a title by its text, markup and all. The text
    // is final when the box is shown; a name given by the caller stays.
    if (accessibleName().isEmpty() || accessibleName() == mNameFromText) {
        const bool rich = textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()));
        mNameFromText = windowTitle().isEmpty() && rich ? PlainTextOf(text()) : QString();
        setAccessibleName(mNameFromText);
    }
    QMessageBox::showEvent(event);
}
