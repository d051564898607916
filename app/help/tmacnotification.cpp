#include "app/help/tmacnotification.h"

#include "app/window/qmessageboxcustom.h"
#include "containers/tlogfilemltthread.h"
#include "platform/desktopnotifications.h"

#include <QApplication>
#include <QDateTime>
#include <QMetaObject>
#include <QWidget>

namespace {

// The main window, which owns the log view; null before it exists.
QWidget* LogWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("MainWindow"))
            return widget;
    return nullptr;
}

void ReportFailure(const QString& error)
{
    const QString line = QStringLiteral("Desktop notification failed: ") + error;
    QWidget* window = LogWindow();
    if (!window || !QMetaObject::invokeMethod(window, "onLogMessage", Qt::DirectConnection, Q_ARG(QString, line),
                                              Q_ARG(QDateTime, QDateTime::currentDateTime())))
        gGeneralLog.WriteTextDate(line);
    // Not modal: the batch is over and nothing waits for an answer.
    auto* box = new QMessageBoxCustom(QMessageBox::Warning, QCoreApplication::applicationName(), line,
                                      QMessageBox::Ok, window);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setObjectName(QStringLiteral("NotificationFailureBox"));
    box->show();
}

} // namespace

void TMacNotification::postNotification(QString title, QString text)
{
    TDesktopNotification notification;
    notification.AppName = QStringLiteral("Tarnwell");
    // The icon the program's desktop entry installs into the icon theme.
    notification.AppIcon = QStringLiteral("tarnwell");
    notification.Summary = title;
    notification.Body = text;
    notification.SoundName = QStringLiteral("complete");
    PostDesktopNotification(notification, qApp, ReportFailure);
}
