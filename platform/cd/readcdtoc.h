#pragma once

#include "engine/records/cdfulltoc.h"
#include "platform/cd/cddevice.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Name of the marker that a CD volume folder holds. Line 1 names the drive
// ("device=" + device string, "/dev/srN" or "sim:<folder>"), line 2 the disc
// ("toc=" + SHA-256 of the drive's full TOC reply, lower-case hex).
inline QString CDTocMarkerName()
{
    return QStringLiteral(".TOC.plist");
}

// Reads the marker in the folder of `path`. False when it is missing or its
// first line names no drive; `deviceString` then holds what that line gave.
// `tocHash` is empty when the marker names no disc.
bool ReadCDTocMarker(const QString& path, QString& deviceString, QByteArray& tocHash);

// The conversion worker's TOC reader. Reads the full TOC from `device`, or,
// when `device` is null, from the drive that the marker in the folder of
// `path` names (opened for this call and closed before it returns). Appends
// session and track records (the caller clears the lists), rebuilds `rawTOC`
// and appends one diagnostic line per step to `messages`. On false the lists
// are as the caller gave them and `rawTOC` is empty.
//
// A marker whose "toc=" line does not match the drive's disc fails at the
// open ("Disc changed in '<device>'"): the drive then holds another disc
// than the one the volume folder was made for.
bool ReadCDTOC(CdDevice* device, const QString& path, QList<TCDSessionDesc>& sessions,
               QList<TCDTrackDesc>& tracks, QByteArray& rawTOC, QList<QString>& messages);

// One full-TOC read from an open drive through the parser with `options`
// (the CD metadata tool passes TCDTocOptions::Tool). A non-empty `tocHash`
// (a marker's) must match the reply.
bool ReadCDTOC(CdDevice& device, QList<TCDSessionDesc>& sessions, QList<TCDTrackDesc>& tracks,
               QByteArray& rawTOC, QList<QString>& messages, const TCDTocOptions& options,
               const QByteArray& tocHash = QByteArray());
