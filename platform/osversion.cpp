/*
 * Builds the wanted macOS version and lets Qt's version comparison decide, once other systems are
 * ruled out.
 */
#include "platform/osversion.h"

#include <QOperatingSystemVersion>

bool OSVerMoreOrEqualThan(int major, int minor)
{
    const QOperatingSystemVersion current = QOperatingSystemVersion::current();
    if (current.type() != QOperatingSystemVersion::MacOS)
        return false;
    // A minor left in place would still be compared: (-1, 5) would fail on 14.2.
    if (major < 0)
        minor = -1;
    const QOperatingSystemVersion wanted(QOperatingSystemVersion::MacOS, major, minor);
    return current >= wanted;
}
