#pragma once

#include "tsmartpointerarr2d.h"

// Mixes a 5-channel (L R C Ls Rs) or 6-channel (L R C LFE Ls Rs) block of
// planar doubles down to a stereo pair. One mixer per job, used by one thread.
class TDownMixer
{
public:
    struct TParams
    {
        // Level of each kind of contribution to an output channel, in dB:
        // 0 front same side, 1 surround same side, 2 spare, 3 LFE, 4 centre,
        // 5 master (applied to the sum), 6 front opposite side, 7 surround
        // opposite side, 8 spare. Entries 0-5 at -99 dB or below mute;
        // entries 6-8 never do (-100 dB is a factor of 0.00001).
        float Levels_dB[9] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -100.0f, -100.0f, -100.0f};
        int InChannels = 0;   // 5 or 6
        int OutChannels = 0;  // rows of the output; the mix fills two, so 2

        // Front pair only: L to left, R to right.
        void FrontPair();
        // Both fronts, both surrounds, centre and LFE on both sides, -3 dB.
        void Mode1();
        // Same-side fronts and surrounds, centre and LFE, -2.5 dB.
        void Mode2();
    };

    TDownMixer();
    ~TDownMixer() = default;
    TDownMixer(const TDownMixer &) = delete;
    TDownMixer &operator=(const TDownMixer &) = delete;

    bool Create(TParams &params);
    bool Destroy();

    // The two mixed rows (left first), owned by the mixer and valid until the
    // next call, Destroy or destruction; null for a channel count other than
    // the created one, an uncreated mixer, n <= 0 or a failed allocation.
    double **DownMix(double **in, int channels, int n);

    static double TimesTodB(double x);
    static double Convert_dB(double x);

    double Gain(int entry) const { return entry >= 0 && entry < 9 ? Gains[entry] : 0.0; }
    bool IsCreated() const { return mCreated; }

private:
    double Gains[9];
    TSmartPointerArr2D<double> OutBuffer;
    TParams mParams;
    // Input channel of L, R, Ls, Rs, spare, spare, LFE, C; -1 = absent.
    int ChannelIndex[8];
    bool mCreated = false;
};
