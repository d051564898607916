// Helper of the notification tests, started by them with a mode:
//   bus      prints its session bus address (it runs inside
//            dbus-run-session) and lives until its standard input closes;
//   answer   registers a notification service on the session bus that
//            answers every Notify with a fresh id;
//   error    the same service answering every Notify with an error;
//   hold     the same service keeping every call unanswered until a line
//            arrives on its standard input ("answered <count>" then).
// A service prints "ready" once it owns its name and "notify <count>" for
// every call it receives.

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QSocketNotifier>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>
#include <unistd.h>

namespace {

void Say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

class TFakeNotifications : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit TFakeNotifications(const QString& mode)
        : mMode(mode)
    {
    }

    void AnswerHeld()
    {
        for (const QDBusMessage& call : mHeld)
            QDBusConnection::sessionBus().send(call.createReply(QVariant::fromValue(quint32(++mCount))));
        mHeld.clear();
        Say("answered " + QByteArray::number(mCount));
    }

public slots:
    quint32 Notify(const QString& appName, quint32 replacesId, const QString& appIcon, const QString& summary,
                   const QString& body, const QStringList& actions, const QVariantMap& hints, qint32 timeout)
    {
        Q_UNUSED(appName);
        Q_UNUSED(replacesId);
        Q_UNUSED(appIcon);
        Q_UNUSED(summary);
        Q_UNUSED(body);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        Q_UNUSED(timeout);
        Say("notify " + QByteArray::number(mCount + mHeld.size() + 1));
        if (mMode == QStringLiteral("error")) {
            sendErrorReply(QStringLiteral("org.freedesktop.Notifications.Error.Refused"),
                           QStringLiteral("the test service refuses notifications"));
            return 0;
        }
        if (mMode == QStringLiteral("hold")) {
            setDelayedReply(true);
            mHeld.append(message());
            return 0;
        }
        return ++mCount;
    }

    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("sound")}; }

private:
    QString mMode;
    quint32 mCount = 0;
    QList<QDBusMessage> mHeld;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    if (mode == QStringLiteral("bus")) {
        Say(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
            char buffer[256];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                app.quit();
        });
        return app.exec();
    }
    if (mode != QStringLiteral("answer") && mode != QStringLiteral("error") && mode != QStringLiteral("hold"))
        return 2;
    QDBusConnection bus = QDBusConnection::sessionBus();
    TFakeNotifications service(mode);
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                            QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
        return 1;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &service] {
        char buffer[256];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
        else
            service.AnswerHeld();
    });
    Say("ready");
    return app.exec();
}

#include "notifyhelper.moc"
