#pragma once

#include <QtGlobal>

// One session of a disc's full table of contents. The three numbers that
// come from the session's A0, A1 and A2 descriptors stay 0 until such a
// descriptor is seen.
struct TCDSessionDesc
{
    qint32 SessionNum = 0;  // one of the range the TOC header names
    qint32 FirstTrack = 0;  // PMIN of point A0
    qint32 LastTrack = 0;   // PMIN of point A1
    qint32 LeadOut = 0;     // first lead-out sector (point A2), counted like TCDTrackDesc::FirstSector
};
