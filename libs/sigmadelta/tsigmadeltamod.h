#pragma once

#include "pellmor_global.h"

#include <QString>

class TSDMod;

// The sigma-delta modulator that libPellmor exports: multi-bit PCM at a DSD
// rate in, 1-bit samples out, packed in the sample-data layout of a DSF file.
//
// Output layout: block groups of Channels blocks of BlockSize_bytes bytes each,
// channel 0's block first. Eight 1-bit samples per byte, the earliest sample in
// bit 0. A 1 bit reads back as +GetAmp(), a 0 bit as -GetAmp().
//
// Every conversion call writes, from index 0 of `out`:
//   1. the block group the previous call left unfinished (re-emitted),
//   2. completed with this call's bytes, then further complete groups,
//   3. then the new unfinished group, from byte result * Channels *
//      BlockSize_bytes on, holding GetPosInBlock() bytes of each channel's
//      block (channel j's bytes at j * BlockSize_bytes within the group).
// The result is the number of complete groups at the start of `out`; write
// result * Channels * BlockSize_bytes bytes. At the end of a stream take the
// GetPosInBlock() bytes of each channel's block of the unfinished group and
// fill the blocks up yourself.
//
// Size `out` with OutputBytesNeeded(count): a call given less returns 0 and
// changes nothing, so it can be repeated with a larger buffer.
//
// Input samples that do not complete a byte (up to 7 per channel) are kept for
// the next call, so a stream can be fed in pieces of any size. Feed a stream
// through one of the two paths only: the kept samples are stored as the path
// took them (scaled loop input, or the raw 1-bit values). Copy
// construction and assignment copy the whole stream state: a copy fed the next
// block continues exactly as its source would have (gapless hand-over). Not
// thread-safe: one object is used by one thread at a time.
class PELLMOR_EXPORT TSigmaDeltaMod
{
public:
    struct TParams
    {
        unsigned short Channels = 0;       // 0: set later with SetChannels
        unsigned SampleRate = 0;           // Hz, a DSD rate; 0: set later with SetSampleRate
        unsigned BlockSize_bytes = 4096;   // bytes per channel block; DSF uses 4096
        double Gain_dB = 0.0;              // modulator level control; negative counts as 0
    };

    // Free text for the caller; never read by the library, empty in a copy
    // and left alone by assignment.
    QString Label;

    // Spreads a conversion's channels over threads: Run calls
    // task(context, i) once for every i from 0 to tasks - 1, several at once
    // on threads of its own, and returns when all have returned. Width: the
    // threads it runs tasks on, the caller's included.
    class TChannelRunner
    {
    public:
        virtual int Width() const = 0;
        virtual void Run(int tasks, void (*task)(void *context, int index), void *context) = 0;

    protected:
        ~TChannelRunner() = default;
    };

    TSigmaDeltaMod();
    TSigmaDeltaMod(const TSigmaDeltaMod &other);
    TSigmaDeltaMod &operator=(const TSigmaDeltaMod &other);
    ~TSigmaDeltaMod();

    // Releases the engine; everything answers 0 or false until Create.
    // Always true.
    bool Destroy();
    // False when already created, when the rate is neither 0 nor a DSD rate,
    // or when memory runs out.
    bool Create(TParams &params);

    // True for 2822400, 5644800, 11289600, 22579200 and 45158400 Hz.
    bool IsValidSampleRate(unsigned rate) const;
    unsigned GetSampleRate() const;
    bool SetSampleRate(unsigned rate);
    unsigned GetChannels() const;
    bool SetChannels(unsigned short channels);

    // Abandons the unfinished block group: the next call starts a new group
    // and re-emits nothing.
    void ResetPosInBlock();
    // Bytes per channel in the unfinished block group (0 .. BlockSize_bytes - 1).
    int GetPosInBlock() const;
    // Input samples per channel kept for the next call (0 .. 7).
    int GetInputBitsCnt() const;
    // Size in bytes of the stored unfinished group (Channels * BlockSize_bytes
    // once a conversion has run, 0 before).
    int GetOutputBytesCnt() const;

    // Bytes of `out` that a conversion of `count` new samples per channel
    // needs: ceil((GetPosInBlock() + (GetInputBitsCnt() + count) / 8)
    // / BlockSize_bytes) * Channels * BlockSize_bytes (integer division inside),
    // valid for both conversion paths. -1 when no conversion can run (no
    // engine, not created, no channels, block size 0, more than 2^31 - 1 bytes
    // per block group, or count above 2^31 - 8).
    long long OutputBytesNeeded(unsigned count) const;

    // Modulates `count` new PCM samples of each channel (in[j] points to
    // channel j's samples, full scale +-GetLevel0dB(); louder values are
    // clipped, NaN counts as 0). Returns the complete block groups written to
    // `out` (outLen bytes). Returns 0 and changes nothing when not created,
    // when no rate is set, when `channels` differs from GetChannels(), when
    // outLen < OutputBytesNeeded(count) or when memory runs out.
    int MultiBitToOneBit(unsigned char *out, unsigned outLen, double **in,
                         unsigned short channels, unsigned count);
    // Re-blocks `count` samples per channel that already are 1-bit (a value
    // >= 0.0 is a 1 bit) into the same layout, without modulation; works at
    // any rate. Same results and refusals as MultiBitToOneBit, except that
    // it needs no rate.
    int OneBitToOneBit(unsigned char *out, unsigned outLen, double **in,
                       unsigned short channels, unsigned count);

    // Ends a multi-bit stream inside a byte: modulates the kept input samples
    // (GetInputBitsCnt(), fewer than 8) into one more byte per channel, the
    // bits above them modulated from silence, and leaves the loop as it
    // stands after the last kept sample, with nothing kept. A copy that
    // carries on into another file then continues the modulation exactly,
    // each sample in one file only. Output and result as a conversion; size
    // `out` with OutputBytesNeeded(8 - GetInputBitsCnt()). Without kept
    // samples it only re-emits the unfinished group and returns 0. For the
    // multi-bit path only (1-bit input has no loop: pad it with 0 bits).
    int FlushInputBits(unsigned char *out, unsigned outLen);

    static double GetLevel0dB();
    static double GetAmp();

    // MultiBitToOneBit modulates the channels on the runner's threads (null:
    // all on the calling thread), with the same bits. Not owned; a copy
    // starts without one and an assignment keeps its own.
    void SetChannelRunner(TChannelRunner *runner) { mRunner = runner; }

private:
    TSDMod *mEngine = nullptr;  // owning; null only after Destroy or a failed allocation
    TChannelRunner *mRunner = nullptr;

    void Init();
};
