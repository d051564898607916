/*
 * Keeps the clipboard shortcuts out of the list's own key handling.
 */
#include "app/window/qcustomlistwidget.h"

#include <QKeyEvent>

QCustomListWidget::QCustomListWidget(QWidget* parent)
    : QListWidget(parent)
{
}

void QCustomListWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Paste)) {
        // An ignored key event goes on to the parent widget.
        event->ignore();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}
