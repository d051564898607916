#pragma once

#include "platform/cd/readcdtoc.h"

#include <QDir>
#include <QFile>
#include <QString>

// Makes `runtime` the session's runtime folder (XDG_RUNTIME_DIR, owner-only)
// and mounts a simulated audio CD in it: the volumes folder the program takes
// for a disc holds the drive's table-of-contents marker. Returns the disc's
// folder, empty when a step failed.
inline QString MountSimulatedAudioCd(const QString& runtime)
{
    if (!QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                            | QFileDevice::ExeOwner))
        return {};
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString folder = runtime + QStringLiteral("/tarnwell/Volumes/Audio CD");
    if (!QDir().mkpath(folder))
        return {};
    QFile marker(folder + QLatin1Char('/') + CDTocMarkerName());
    if (!marker.open(QIODevice::WriteOnly) || marker.write("sim:/nowhere\n") < 0)
        return {};
    return folder;
}
