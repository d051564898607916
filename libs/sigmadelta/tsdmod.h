#pragma once

#include "tsigmadeltamod.h"
#include "tsmartpointerarr.h"
#include "tsmartpointerarr2d.h"

// The modulator engine behind TSigmaDeltaMod (see there for the output layout
// and the call contract). A single-bit loop per channel with a delay line of
// seven past loop states (eight at 2822400 Hz) and one loop-filter coefficient
// set per DSD rate. All stream state (delay lines, overload counters, input
// samples not yet modulated, the unfinished block group and the position in
// it) persists across calls and is copied whole by assignment.
class TSDMod
{
public:
    static const double mThreshold_dB;  // -0.4 dB
    static const double mDelta;         // 4.0, the quantiser step before gain
    static const double mThreshold;     // Convert_dB(mThreshold_dB), set at load

    TSDMod();
    TSDMod(const TSDMod &other);
    TSDMod &operator=(const TSDMod &other);
    ~TSDMod();

    bool Create(TSigmaDeltaMod::TParams &params);
    void Destroy();
    bool SetFiltersBySampleRate();
    bool SetArraysByChannels();
    void ResetMemory();

    static bool IsValidSampleRate(unsigned rate);
    unsigned GetSampleRate() const;
    bool SetSampleRate(unsigned rate);
    unsigned GetChannels() const;
    bool SetChannels(unsigned short channels);
    void ResetPosInBlock();
    int GetPosInBlock() const;
    int GetInputBitsCnt() const;
    int GetOutputBytesCnt() const;

    // Bytes a conversion of `count` new samples per channel writes; -1 when
    // no conversion can run (see TSigmaDeltaMod::OutputBytesNeeded).
    long long OutputBytesNeeded(int count) const;

    int PCMMultiBitToPCMOneBit(unsigned char *out, int outLen, double **in, short channels, int count,
                               TSigmaDeltaMod::TChannelRunner *runner = nullptr);
    int OneBitToOneBit(unsigned char *out, int outLen, double **in, short channels, int count);
    int FlushInputBits(unsigned char *out, int outLen);

    static double Convert_dB(double x);
    static double GetLevel0dB();
    static double GetAmp();

private:
    static constexpr int DelayLength = 8;
    static constexpr unsigned DefaultBlockSize = 4096;

    bool mCreated = false;
    double mC[DelayLength] = {};  // decision weights of s0 .. s7
    double mD[DelayLength] = {};  // next-state weights of s0 .. s7
    TSmartPointerArr<double> mState[DelayLength];   // s0 (newest) .. s7, one element per channel
    TSmartPointerArr<long long> mOverloadCounters;  // signed run length of loud (+) or quiet (-) calls
    int mPosInBlock = 0;                            // bytes per channel in the unfinished group
    unsigned short mChannels = 0;
    unsigned mSampleRate = 0;                       // Hz; 0 = not set
    unsigned mBlockSize = DefaultBlockSize;         // bytes per channel block
    double mGain = 0.0;                             // dB, >= 0
    int mLeftover = 0;                              // samples per channel at the front of mInput
    TSmartPointerArr2D<double> mInput;              // channels x samples: leftover, then this call's
    TSmartPointerArr<unsigned char> mPartialBlock;  // unfinished group; channel j at j * block size
    TSmartPointerArr<unsigned char> mCurrentBytes;  // byte being assembled, one per channel

    void ResetAll();
    bool CopyFrom(const TSDMod &other);
    int EffectivePosition() const;
    bool StateArraysReady() const;
    long long BytesNeeded(int position, long long samples) const;
    bool ReserveStores(long long samples);
    void MoveLeftoverToFront(int total, int modulated);

    struct TChannelWork;
    void GuardChannel(unsigned j, const double *x, int count);
    void RunChannels(const TChannelWork &work, unsigned first, unsigned last);
    static void RunChannelTask(void *context, int index);
};
