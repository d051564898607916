#pragma once

#include "engine/dsp/tgateloudness1770.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

// Loudness of a stream of planar double samples after ITU-R BS.1770: the
// integrated loudness (absolute gate -70 LUFS, relative gate -10 LU) from
// 400 ms blocks, a loudness range from 3 s blocks, and the highest momentary
// and short-term loudness seen. One meter per file object, used by the thread
// that uses that object. Each gate keeps a block file in TempPath while the
// meter is created; Destroy deletes both.
class TMeasure1770
{
public:
    struct TParams
    {
        std::uint16_t BitDepth = 0;     // bits of the integer samples fed
        bool FloatPoint = false;        // samples are floating point, full scale 1.0
        std::uint32_t SampleRate = 0;   // Hz
        QList<QString> ChannelLabels;   // "LF" "RF" "CF" "SW" "LR" "RR" ("OT" cannot be measured)
        QString TempPath = QStringLiteral("%TEMP%");  // empty: maxima only, no gated results
    };

    TMeasure1770() = default;
    ~TMeasure1770() = default;
    TMeasure1770(const TMeasure1770 &) = delete;
    TMeasure1770 &operator=(const TMeasure1770 &) = delete;

    bool Create(TParams params);
    bool Destroy();

    // False when not created or when the samples are refused (wrong channel
    // count, allocation failure). A refused call leaves the stream incomplete,
    // and GetIntegratedParams then reports no value.
    bool AddInputSamples(double **channels, unsigned long channelCount, unsigned long count);

    void GetIntegratedParams(TGateLoudness1770::TLoudnessParams &out);
    bool MaxMomentaryLoudnessLUFS(float &out) const;
    bool MaxShortTermLoudnessLUFS(float &out) const;
    // Not measured by this meter: always false.
    bool LoudnessValueLUFS(float &out) const;
    bool LoudnessRangeLU(float &out) const;
    bool MaxTruePeakLeveldBTP(float &out) const;

    bool SetSampleRate(unsigned long rate);
    bool SetBitDepth(unsigned short bits);
    bool SetFloatPointSample(bool floatPoint);
    unsigned long GetSampleRate() const { return mCreated ? mParams.SampleRate : 0; }
    unsigned short GetBitDepth() const { return mCreated ? mParams.BitDepth : 0; }
    bool IsFloatPointSample() const { return mCreated && mParams.FloatPoint; }
    bool IsCreated() const { return mCreated; }

    // The two gates, for inspection (block file names, lengths).
    const TGateLoudness1770 &MomentaryGate() const { return mMomentaryGate; }
    const TGateLoudness1770 &ShortTermGate() const { return mShortTermGate; }

private:
    bool mCreated = false;
    TParams mParams;
    TGateLoudness1770 mMomentaryGate;   // 400 ms blocks, overlap 0.75
    TGateLoudness1770 mShortTermGate;   // 3000 ms blocks, overlap 0.66
    float mMaxMomentary = -100.0f;      // LUFS
    float mMaxShortTerm = -100.0f;      // LUFS
    bool mHasMaxMomentary = false;
    bool mHasMaxShortTerm = false;
    bool mFeedRefused = false;
    std::vector<double *> mChunkRows;   // the caller's rows at a chunk
};
