/*
 * Passes the path of a file-open event on as a signal, then gives every event to the base class.
 */
#include "app/window/qcustomapplication.h"

#include <QFileOpenEvent>

QCustomApplication::QCustomApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool QCustomApplication::event(QEvent* event)
{
    if (event->type() == QEvent::FileOpen)
        emit FileOpened(static_cast<QFileOpenEvent*>(event)->file());
    return QApplication::event(event);
}
