#include "engine/records/tcdtrackdesc.h"

void SetCDTrackFlags(TCDTrackDesc& track, int control)
{
    struct Flags
    {
        quint8 Channels;
        bool PreEmphasis;
        bool CopyPermitted;
        bool DataTrack;
    };
    // Bit 0 pre-emphasis, bit 1 copy permitted, bit 2 data, bit 3 four
    // channels; a data track has neither emphasis nor four channels, so those
    // combinations describe nothing.
    static const Flags kTable[16] = {
        {2, false, false, false}, {2, true, false, false}, {2, false, true, false}, {2, true, true, false},
        {0, false, false, true},  {0, false, false, false}, {0, false, true, true}, {0, false, false, false},
        {4, false, false, false}, {4, true, false, false}, {4, false, true, false}, {4, true, true, false},
        {0, false, false, false}, {0, false, false, false}, {0, false, false, false}, {0, false, false, false},
    };
    const Flags& flags = kTable[control & 0x0F];
    track.Channels = flags.Channels;
    track.PreEmphasis = flags.PreEmphasis;
    track.CopyPermitted = flags.CopyPermitted;
    track.DataTrack = flags.DataTrack;
}
