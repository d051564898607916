#pragma once

#include "engine/dsp/tfilebufftmp.h"
#include "engine/dsp/tstreamfilteriir.h"
#include "engine/records/tloudnessparams.h"

#include "tsmartpointerarr.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

// One block size of the ITU-R BS.1770 loudness meter: K-weighting of every
// channel, mean squares over overlapping blocks, block loudness, and a
// temporary file of block records from which the gated results are computed
// at the end, so that any stream length needs bounded memory.
//
// Samples are planar doubles at the stream's full scale: 2^(bits-1) for
// integer samples, 1.0 for floating point. Loudness values are in LUFS,
// ranges in LU.
class TGateLoudness1770
{
public:
    struct TParams
    {
        std::uint16_t BitDepth = 0;
        bool FloatPoint = false;
        std::uint32_t SampleRate = 0;      // Hz
        std::uint32_t BlockLength_ms = 0;
        double Overlap = 0.75;             // share of a block shared with the next
        QList<QString> ChannelLabels;      // "LF" "RF" "CF" "SW" "LR" "RR", one per channel
        QString TempPath = QStringLiteral("%TEMP%");  // empty: no block file, no gated results
    };

    // The six channels a block record carries; -1 (NotConsidered) otherwise.
    enum TConsideredChNum { NotConsidered = -1, LF = 0, RF = 1, CF = 2, SW = 3, LR = 4, RR = 5 };

    // One block in memory and in the block file: 56 bytes, host byte order.
    struct TConciderMeasure
    {
        float Loudness = 0.0f;         // LUFS
        std::uint32_t Reserved = 0;    // always 0, so no undefined bytes reach the file
        double MeanSquare[6] = {};     // LF RF CF SW LR RR; 0.0 for a channel the stream lacks
    };

    // One 1 LU bin of the loudness-range histogram.
    struct TLoudnessHistElement
    {
        qint64 Key = 0;     // block loudness rounded half away from zero
        double Sum = 0.0;   // sum of the loudness of the blocks in the bin
        qint64 Count = 0;
    };

    static_assert(sizeof(TConciderMeasure) == 56, "block record layout");

    // The result record, kept with the records so that they need no meter.
    using TLoudnessParams = ::TLoudnessParams;

    // Published K-weighting biquads for 48 kHz (a0 = 1 implied).
    static constexpr double ShelfA48k[2] = {-1.69065929318241, 0.73248077421585};
    static constexpr double ShelfB48k[3] = {1.53512485958697, -2.69169618940638, 1.19839281085285};
    static constexpr double HighPassA48k[2] = {-1.99004745483398, 0.99007225036621};
    static constexpr double HighPassB48k[3] = {1.0, -2.0, 1.0};

    TGateLoudness1770() = default;
    ~TGateLoudness1770() { Destroy(); }
    TGateLoudness1770(const TGateLoudness1770 &) = delete;
    TGateLoudness1770 &operator=(const TGateLoudness1770 &) = delete;

    bool Create(TParams params);
    bool Destroy();
    // Each re-creates the gate with one set-up field changed: all measured
    // data and the block file are lost.
    bool Reset();
    bool SetSampleRate(unsigned long rate);
    bool SetBitDepth(unsigned short bits);
    bool SetFloatPointSample(bool floatPoint);

    bool AddInputSamples(double **channels, unsigned long channelCount, unsigned long count);
    // The same for samples that are already K-weighted, for example by
    // another gate of the same set-up: the weighted rows of a gate's latest
    // call of at most one chunk (65536 samples per channel) are WeightedRows,
    // valid until its next call.
    bool AddWeightedSamples(const double *const *weighted, unsigned long channelCount, unsigned long count);
    const double *const *WeightedRows() const { return mFiltered.data(); }
    static constexpr unsigned long MaxChunk = 65536;

    // The loudness of every block stored by the latest feeding call; the list
    // is emptied by this call.
    QList<float> LoudnessValueLUFS();
    const QList<float> &NewBlockLoudness() const { return mNewBlockLoudness; }

    bool IntegratedLoudnessValueLUFS(float &out);
    void IntegratedLoudnessParams(TLoudnessParams &out);

    // False once samples were refused or block records failed to reach the
    // block file: gated results would then describe part of the stream only,
    // so none are reported.
    bool IsDataComplete() const { return mDataComplete; }

    TConsideredChNum ConsideredChNumByInputCh(int channel) const;
    static double GetChannelWeight(TConsideredChNum channel);

    bool CreateInputBuff(unsigned long channelCount, unsigned long samples);
    void DestroyInputBuff();
    void SetRemain(unsigned long n);

    unsigned long GetSampleRate() const { return mCreated ? mParams.SampleRate : 0; }
    unsigned short GetBitDepth() const { return mCreated ? mParams.BitDepth : 0; }
    bool IsFloatPointSample() const { return mCreated && mParams.FloatPoint; }
    bool IsCreated() const { return mCreated; }
    float RelativeGate() const { return mRelativeGate; }
    unsigned long BlockLength() const { return mBlockLength; }
    unsigned long HopLength() const { return mHopLength; }
    QString BlockFileName() const { return mBlockFile.FileName(); }

    static bool IsSupportedSampleRate(std::uint32_t rate);
    // Re-derives a biquad designed for fsOrig for the rate fs through its
    // analog prototype (bilinear transform with the prototype's warping).
    // a = {a1, a2}, b = {b0, b1, b2}, replaced in place; false for other shapes.
    static bool CalcFilterCoeffs(QList<double> &a, QList<double> &b, double fs, double fsOrig);

private:
    struct TPassSums
    {
        double MeanSquareSum[6] = {};
        qint64 Blocks = 0;
    };

    bool SetChannelsWeights();
    bool CreateFilters();
    bool Feed(const double *const *channels, unsigned long channelCount, unsigned long count, bool weigh);
    bool ProcessChunk(double **channels, std::uint32_t count, bool weigh);
    // Sums the records whose loudness lies above gate; optionally bins them.
    // False when the file cannot be read to its end.
    bool GatedPass(float gate, TPassSums &sums, QList<TLoudnessHistElement> *histogram);
    static double WeightedMean(const TPassSums &sums);
    bool FirstPass();

    bool mCreated = false;
    TParams mParams;
    std::vector<TSmartPointerArr<double>> mInput;  // K-weighted samples not yet consumed
    unsigned long mInputCapacity = 0;
    unsigned long mInputCount = 0;
    double mFullScaleSq = 1.0;
    unsigned long mBlockLength = 0;
    unsigned long mHopLength = 0;
    QList<double> mWeights;
    std::vector<TConsideredChNum> mConsidered;     // per input channel
    QList<float> mNewBlockLoudness;
    QList<TStreamFilterIIR> mShelfFilters;
    QList<TStreamFilterIIR> mHighPassFilters;
    std::vector<const double *> mFiltered;         // per channel, into the filters' buffers
    std::vector<double *> mChunkRows;              // per channel, the caller's rows at a chunk
    QList<TConciderMeasure> mPendingRecords;       // reused between calls
    float mRelativeGate = -100.0f;
    bool mDataComplete = true;
    TFileBuffTmp<TConciderMeasure> mBlockFile;
};
