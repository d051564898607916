#pragma once

#include <QString>

// The desktop notification at the end of a batch: posted to the desktop's
// notification service without waiting. A failure is logged and its text
// shown in a box that does not block the window.
class TMacNotification
{
public:
    TMacNotification() = default;

    static void postNotification(QString title, QString text);
};
