#pragma once

#include "ostrand.h"
#include "ostrand_global.h"

#include <QString>

#include <cstdint>

namespace OstrandChains {
struct TMemberDesc;
}

// Converts one channel of 64-bit floating-point samples from InSampleRate to
// OutSampleRate through a chain of up to 20 stages chosen by input rate,
// output rate, filter kind and phase; on the way it maps the input's full
// scale to the output's and applies gain, polarity and dither.
//
// Built in two steps (constructor, then Create). Copy construction and
// assignment duplicate the whole state (every stage's history and the output
// held back for the next call), so a copy fed the next block continues
// exactly as its source would: that carries a gapless album across files.
class OSTRAND_EXPORT TConverter1Ch
{
public:
    static constexpr int StageCount = 20;

    // The filter kinds, the values of TParams::FilterType. FP and FPtrans run
    // FFT block filters (blocks of up to 131072 samples, a look-ahead of tens
    // of milliseconds); FPtrans also plays 440 Hz as 432 Hz.
    enum TFilterKind : std::int32_t { KindPlain = 0, KindFs2 = 1, KindFs100 = 2, KindFP = 3, KindFPtrans = 4 };
    static constexpr bool IsFFTKind(std::int32_t filterType)
    {
        return filterType == KindFP || filterType == KindFPtrans;
    }

    struct TParams
    {
        std::int32_t InSampleRate = 0;         // Hz
        std::int32_t OutSampleRate = 44100;    // Hz; callers always set it
        std::int64_t SpareWord = 512;          // carried along, unused
        std::int32_t OutBitDepth = 0;          // 16, 24, 32, 64 (1 from float input)
        std::int32_t InBitDepth = 0;           // 16, 24, 32, 64; float: 32 or 64
        std::int32_t InFloatPoint = 0;         // non-zero: full scale 1.0
        std::int32_t OutFloatPoint = 0;        // non-zero: full scale 1.0
        double DitherLevel = -1.0;             // negative: no dither noise
        std::int32_t DitheringInvolving = 0;   // dither depth 0..99
        bool BypassEqualRates = true;          // equal rates: scale (and dither) only
        bool MinPhase = false;                 // honoured by FilterType 0 only
        std::int32_t FilterType = KindPlain;   // a TFilterKind
        bool SpareFlag1 = true;                // carried along, unused
        bool SpareFlag2 = false;               // carried along, unused
        bool InvertPolarity = false;
        double Gain_dB = 0.0;
        double DSDLevel_dB = 0.0;              // added to the chain gain of DSD-rate inputs
        // Input samples the stream will bring, as the caller knows them
        // before it starts (0: unknown, a stream that may go on). A table
        // stage takes the block form only where that pays for its creation
        // within the stream; unknown, it takes it wherever it pays per
        // output. Added last, so the fields before keep their places.
        std::uint64_t ExpectedInFrames = 0;
    };

    TConverter1Ch();
    TConverter1Ch(const TConverter1Ch &other);
    TConverter1Ch &operator=(const TConverter1Ch &other);
    ~TConverter1Ch();

    // Sets up formats, gain and dither and builds the stage chain. False,
    // with the reason in ErrorText where there is one, otherwise.
    bool Create(TParams &params);
    // Releases every stage and the held-back output; always true.
    bool Destroy();

    // Converts count samples of in and writes up to capacity samples to out
    // (out may be in). Returns the number written, or -1 when a buffer could
    // not grow: the stream is then broken (ErrorText says so) and every later
    // call returns -1 until Destroy. Samples that do not fit capacity are held
    // and written first by the next call, so nothing is lost; a call writes at
    // most 2^31 - 1 samples.
    std::int32_t Convert4(double *out, std::uint64_t capacity, const double *in, std::uint64_t count);
    // Ends a file of a stream that goes on (a gapless album's track): the
    // stages in the block form give the outputs their pairs of blocks still
    // wait for, each through the stages after it, so that the chain keeps
    // back no more than it would with the direct sums (the filters' own
    // delay). Writes up to capacity samples to out as Convert4 does (those
    // that do not fit are held for the next call; Convert4 with no input
    // writes them) and returns the count, or -1 as Convert4 does. Every
    // sample that the stream gives after it differs from an unsettled
    // stream's by rounding only, and the total count is the same.
    std::int32_t Settle(double *out, std::uint64_t capacity);
    // x plus its signal-proportional dither noise.
    double NoiseGen(double x);

    // 10^(dB/20).
    double Convert_dB(double dB) const;

    // The most samples the next Convert4 of count input samples can have to
    // write (held samples included): a capacity of this size never holds any.
    std::uint64_t MaxOutputCount(std::uint64_t count) const;
    // The most output samples' worth of received signal that the chain keeps
    // inside between calls; feeding zeros of that length flushes it.
    std::uint64_t HeldBackBound() const;
    // Samples currently held back for the next call.
    std::uint64_t HeldOutputCount() const { return HeldCount; }

    // Read-only views for diagnostics and tests.
    bool IsCreated() const { return Created != 0; }
    const TParams &GetParams() const { return Params; }
    double GetGainFactor() const { return GainFactor; }
    double GetDitherAmp() const { return DitherAmp; }
    double GetInFullScale() const { return InFullScale; }
    double GetOutFullScale() const { return OutFullScale; }
    double GetTransRatio() const { return TransRatio; }
    const Ostrand &GetStage(int k) const { return Stages[k]; }
    const Ostrand *GetStagePtr(int k) const { return StagePtr[k]; }

    // The chain run in two parts on two threads, as the worker's channel
    // threads do with long blocks: one thread runs RunStages(0, split, ...)
    // on each piece of PieceLength() input samples in turn and hands its
    // output over; the other runs RunStages(split, CreatedStages(), ...) on
    // every handed-over piece (empty ones too) and TakePiece, between
    // BeginPieces and EndPieces. Each stage then sees the calls Convert4
    // would make, so the samples are Convert4's. Only the second thread
    // touches the held output; each touches only its own stages.
    struct TPieceCall
    {
        double *Out = nullptr;
        std::uint64_t Limit = 0;
        std::uint64_t Written = 0;
    };
    // Stages the chain has (0 for the equal-rate bypass or before Create).
    int CreatedStages() const;
    std::uint64_t PieceLength() const;
    // The most samples stages 0 .. stages - 1 give for one piece.
    std::uint64_t PieceOutputBound(int stages) const;
    // False when Convert4 would not run the chain (not created, the bypass, a
    // broken stream): Convert4 answers such a call itself.
    bool BeginPieces(TPieceCall &call, double *out, std::uint64_t capacity) const;
    // Runs stages first .. last - 1 on n samples at p; p and n then give
    // their output (inside the last stage). False when a stage lost the
    // block: the caller ends the call with FailPieces(true).
    bool RunStages(int first, int last, const double *&p, std::uint64_t &n);
    // Gain and dither of a piece the chain gave, to out or held back. False
    // when the held output could not grow: end with FailPieces(false).
    bool TakePiece(TPieceCall &call, const double *p, std::uint64_t n);
    // What Convert4 returns.
    std::int32_t EndPieces(TPieceCall &call);
    // Breaks the stream as Convert4 does on a failure; returns -1.
    std::int32_t FailPieces(bool stage);

    // Name of the chain routine Create calls for these, or null when the
    // input rate has none.
    static const char *FilterInName(std::int32_t inSampleRate, std::int32_t filterType);

    QString ErrorText;

private:
    bool SetUpFormats();
    bool FilterIn(const OstrandChains::TMemberDesc &member);
    void InitStagePointers();
    void ReserveStages();
    bool HoldOutput(const double *source, std::uint64_t count);
    bool Take(TPieceCall &call, const double *p, std::uint64_t n, bool overlapping);
    void ScaleInto(double *out, const double *source, std::uint64_t count);
    std::int32_t Deliver(double *out, std::uint64_t limit, const double *fresh, std::uint64_t freshCount,
                         std::uint64_t written);

    std::int32_t Created = 0;
    TParams Params;
    Ostrand Stages[StageCount];
    Ostrand *StagePtr[StageCount];
    double GainFactor = 1.0;
    double DitherAmp = 0.0;
    double InFullScale = 1.0;
    double OutFullScale = 1.0;
    double TransRatio = 55.0 / 54.0;

    // Output the caller's capacity could not take yet, already scaled and
    // dithered: HeldCount samples from HeldBuf[HeldStart].
    double *HeldBuf = nullptr;
    std::uint64_t HeldCapacity = 0;
    std::uint64_t HeldStart = 0;
    std::uint64_t HeldCount = 0;
    bool StreamBroken = false;
};
