#pragma once

#include <QtGlobal>

// A cue-sheet position: minutes, seconds and frames of 1/75 second.
// All three are -1 when the time is unset.
class TCueTime
{
public:
    qint32 Min = -1;
    qint32 Sec = -1;
    qint32 Frames = -1;

    bool IsValid() const { return Min >= 0 && Sec >= 0 && Frames >= 0; }

    // Sample position at the given rate; -1 when unset. The single-precision
    // steps are deliberate: the cue splitter cuts with the same arithmetic, so
    // both sides agree to the sample even where an exact computation would not.
    // A position beyond the 64-bit range (a huge minute count at a rate of
    // tens of MHz) is held at its bound, where a plain conversion would be
    // undefined.
    qint64 ToSamples(int sampleRate) const
    {
        if (!IsValid())
            return -1;
        const double frameSeconds = static_cast<double>(static_cast<float>(Frames)) / 75.0;
        const float seconds = static_cast<float>(frameSeconds + (Min * 60.0 + Sec));
        const float rate = static_cast<float>(sampleRate);
        const double samples = static_cast<double>(seconds) * static_cast<double>(rate) + 0.5;
        return static_cast<qint64>(qBound(-kSampleBound, samples, kSampleBound));
    }

    // The largest double below 2^63: every value up to it converts to qint64.
    static constexpr double kSampleBound = 9223372036854774784.0;
};
