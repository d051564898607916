#pragma once

#include <QString>

#include <functional>

class QObject;

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications) on the user's session bus.
//
// The bus is only reached at an address the session names: the
// DBUS_SESSION_BUS_ADDRESS variable, else the bus socket in
// XDG_RUNTIME_DIR. Nothing here starts a bus ("autolaunch:" addresses are
// refused), so a session without one simply has no notifications.

// True when the session bus has the service running, or can start it on
// demand (an activatable name). Blocks for the two questions to the bus.
bool DesktopNotificationsAvailable();

struct TDesktopNotification
{
    QString AppName;   // the program's name, as the service lists it
    QString AppIcon;   // icon name of the desktop's theme, or a file URL
    QString Summary;   // the title line
    QString Body;
    QString SoundName; // freedesktop sound theme name; empty: none asked for
};

// Sends the notification and returns at once: no actions, the service's
// default timeout. When the call fails (no bus, no service, an error
// answer) `onError` runs later in `context`'s thread with the error's text,
// unless `context` is gone by then. False when nothing could be sent at
// all; `onError` has then run already.
bool PostDesktopNotification(const TDesktopNotification& notification, QObject* context,
                             const std::function<void(const QString& error)>& onError);
