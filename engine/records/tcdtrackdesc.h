#pragma once

#include <QtGlobal>

// One track of a disc's full table of contents.
struct TCDTrackDesc
{
    quint8 SessionNum = 0;  // session byte of the track's descriptor
    quint8 TrackNum = 0;    // the descriptor's point
    // Counted from the start of the program area: P-MSF 00:02:00 is sector 0.
    // Negative for a descriptor that points into the lead-in.
    qint32 FirstSector = 0;
    quint8 Channels = 0;  // 2 or 4 for audio, 0 for data or an unknown control value
    bool PreEmphasis = false;
    bool CopyPermitted = false;
    bool DataTrack = false;
};

// Sets Channels, PreEmphasis, CopyPermitted and DataTrack from the control
// nibble (the low four bits of a descriptor's ADR/control byte). Control
// values that no disc should carry (5, 7, 12 to 15) give all four zero.
void SetCDTrackFlags(TCDTrackDesc& track, int control);
