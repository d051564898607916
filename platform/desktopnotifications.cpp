/*
 * Asks the session bus whether a notification service can be reached, and sends it Notify calls
 * without waiting for the answer. Both entry points go through SessionConnection, which keeps one
 * named connection and compares the address it was made for with the environment at every call.
 * The availability question blocks its caller, while posting leaves the answer to a watcher object
 * that reports an error later and then deletes itself.
 */
#include "platform/desktopnotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kConnectionName = QStringLiteral("tarnwell-notifications");
// The two bus questions of the predicate wait at most this long each.
constexpr int kQuestionTimeout_ms = 2000;

// Held over the comparison, the disconnect and the connect together, so that two threads cannot
// replace the named connection at the same time.
QMutex gConnectionMutex;
// Set only after a successful connect; empty means that no live connection is recorded.
QString gConnectedAddress; // guarded by gConnectionMutex

// The session bus address without starting anything; empty when the
// session has no bus or names one that would be autolaunched.
QString SessionBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").trimmed();
    if (!address.isEmpty()) {
        // Each of the ';'-separated alternatives is tried by the library;
        // one autolaunch among them could start a bus.
        for (const QString& alternative : address.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (alternative.trimmed().startsWith(QStringLiteral("autolaunch:")))
                return QString();
        return address;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return QString();
    // With XDG_RUNTIME_DIR at /run/user/1000 the result is unix:path=/run/user/1000/bus, provided
    // something other than a folder exists there.
    const QString socket = runtime + QStringLiteral("/bus");
    const QFileInfo info(socket);
    if (!info.exists() || info.isDir())
        return QString();
    return QStringLiteral("unix:path=") + socket;
}

// The program's own connection to the session bus, made again when the
// address changed; not connected when there is no bus.
QDBusConnection SessionConnection()
{
    const QString address = SessionBusAddress();
    QMutexLocker lock(&gConnectionMutex);
    if (address != gConnectedAddress) {
        QDBusConnection::disconnectFromBus(kConnectionName);
        gConnectedAddress.clear();
    }
    // No connection is registered under the name at this point, so the object returned reports
    // that it is not connected.
    if (address.isEmpty())
        return QDBusConnection(kConnectionName);
    // While the address is unchanged the name is still registered, and Qt hands back the existing
    // connection instead of opening another.
    QDBusConnection connection = QDBusConnection::connectToBus(address, kConnectionName);
    if (connection.isConnected()) {
        gConnectedAddress = address;
    } else {
        // A failed connection keeps its name; drop it so the next call
        // tries again.
        QDBusConnection::disconnectFromBus(kConnectionName);
    }
    // After a failure the object still carries its lastError, which PostDesktopNotification puts
    // into its message.
    return connection;
}

} // namespace

bool DesktopNotificationsAvailable()
{
    QDBusConnection connection = SessionConnection();
    if (!connection.isConnected())
        return false;
    const QString bus = QStringLiteral("org.freedesktop.DBus");
    const QString busPath = QStringLiteral("/org/freedesktop/DBus");
    QDBusMessage hasOwner = QDBusMessage::createMethodCall(bus, busPath, bus, QStringLiteral("NameHasOwner"));
    hasOwner << kService;
    const QDBusMessage owned = connection.call(hasOwner, QDBus::Block, kQuestionTimeout_ms);
    if (owned.type() == QDBusMessage::ReplyMessage && !owned.arguments().isEmpty()
        && owned.arguments().first().toBool())
        return true;
    // Asked whenever the first question brought no clear yes, a timeout included, so the caller
    // can be held for about 4 s in all.
    const QDBusMessage activatable = connection.call(
        QDBusMessage::createMethodCall(bus, busPath, bus, QStringLiteral("ListActivatableNames")), QDBus::Block,
        kQuestionTimeout_ms);
    return activatable.type() == QDBusMessage::ReplyMessage && !activatable.arguments().isEmpty()
           && activatable.arguments().first().toStringList().contains(kService);
}

bool PostDesktopNotification(const TDesktopNotification& notification, QObject* context,
                             const std::function<void(const QString& error)>& onError)
{
    QDBusConnection connection = SessionConnection();
    if (!connection.isConnected()) {
        // Here the callback runs inside this call, in the caller's thread, and `context` plays no
        // part.
        if (onError)
            onError(QStringLiteral("No session bus: ") + connection.lastError().message());
        return false;
    }
    QVariantMap hints;
    if (!notification.SoundName.isEmpty())
        hints.insert(QStringLiteral("sound-name"), notification.SoundName);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Order and integer types have to match the Notify signature susssasa{sv}i: the 0 replaces no
    // earlier notification, and -1 leaves the timeout to the service.
    call << notification.AppName << quint32(0) << notification.AppIcon << notification.Summary << notification.Body
         << QStringList() << hints << qint32(-1);
    const QDBusPendingCall pending = connection.asyncCall(call);
    // As a child of `context` the watcher dies with it, and the callback with the watcher. Qt
    // wants parent and child in one thread, so `context` has to live in the calling one.
    auto* watcher = new QDBusPendingCallWatcher(pending, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [onError](QDBusPendingCallWatcher* finished) {
                         // The typed reply also turns an answer without the expected quint32 into
                         // an error.
                         const QDBusPendingReply<quint32> reply = *finished;
                         if (reply.isError() && onError)
                             onError(reply.error().name() + QStringLiteral(": ") + reply.error().message());
                         finished->deleteLater();
                     });
    return true;
}
