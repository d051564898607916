#pragma once

// Integrated loudness and loudness range of one measured file, as the meter
// reports them and TMeasurements carries them; known to the meter's users as
// TGateLoudness1770::TLoudnessParams. A value counts only when its flag is set.
struct TLoudnessParams
{
    float Integrated = 0.0f;     // LUFS
    bool IntegratedValid = false;
    float Range = 0.0f;          // LU
    bool RangeValid = false;
};
