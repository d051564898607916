#include "engine/dsp/tmeasure1770.h"

#include <algorithm>
#include <vector>

namespace {

TGateLoudness1770::TParams GateParams(const TMeasure1770::TParams &params, std::uint32_t blockMs,
                                      double overlap)
{
    TGateLoudness1770::TParams gate;
    gate.BitDepth = params.BitDepth;
    gate.FloatPoint = params.FloatPoint;
    gate.SampleRate = params.SampleRate;
    gate.BlockLength_ms = blockMs;
    gate.Overlap = overlap;
    gate.ChannelLabels = params.ChannelLabels;
    gate.TempPath = params.TempPath;
    return gate;
}

} // namespace

bool TMeasure1770::Create(TParams params)
{
    if (mCreated)
        return false;
    mParams = params;
    mFeedRefused = false;
    // Maxima of an earlier stream must not hide those of this one.
    mMaxMomentary = -100.0f;
    mMaxShortTerm = -100.0f;
    if (!mMomentaryGate.Create(GateParams(mParams, 400, 0.75))
        || !mShortTermGate.Create(GateParams(mParams, 3000, 0.66))) {
        mMomentaryGate.Destroy();
        mShortTermGate.Destroy();
        mHasMaxMomentary = false;
        mHasMaxShortTerm = false;
        return false;
    }
    mCreated = true;
    return true;
}

bool TMeasure1770::Destroy()
{
    mCreated = false;
    mMomentaryGate.Destroy();
    mShortTermGate.Destroy();
    mHasMaxMomentary = false;
    mHasMaxShortTerm = false;
    mFeedRefused = false;
    return true;
}

// Both gates share one K-weighting: the momentary gate weighs each chunk and
// the short-term gate takes its weighted rows (the same filters on the same
// samples would give the same values).
bool TMeasure1770::AddInputSamples(double **channels, unsigned long channelCount, unsigned long count)
{
    if (!mCreated)
        return false;
    std::vector<double *> &rows = mChunkRows;
    rows.resize(channels ? channelCount : 0);
    unsigned long done = 0;
    do {
        const unsigned long chunk = std::min(count - done, TGateLoudness1770::MaxChunk);
        for (unsigned long c = 0; c < rows.size(); ++c)
            rows[c] = channels[c] ? channels[c] + done : nullptr;
        double **from = channels ? rows.data() : nullptr;
        if (!mMomentaryGate.AddInputSamples(from, channelCount, chunk)
            || !mShortTermGate.AddWeightedSamples(chunk > 0 ? mMomentaryGate.WeightedRows() : from, channelCount,
                                                  chunk)) {
            mFeedRefused = true;
            return false;
        }
        for (const float value : mMomentaryGate.NewBlockLoudness()) {
            if (value > mMaxMomentary) {
                mMaxMomentary = value;
                mHasMaxMomentary = true;
            }
        }
        for (const float value : mShortTermGate.NewBlockLoudness()) {
            if (value > mMaxShortTerm) {
                mMaxShortTerm = value;
                mHasMaxShortTerm = true;
            }
        }
        done += chunk;
    } while (done < count);
    return true;
}

void TMeasure1770::GetIntegratedParams(TGateLoudness1770::TLoudnessParams &out)
{
    out.IntegratedValid = false;
    out.RangeValid = false;
    if (!mCreated)
        return;
    // Values from part of a stream would pass for the whole file's.
    if (mFeedRefused || !mMomentaryGate.IsDataComplete() || !mShortTermGate.IsDataComplete())
        return;
    mShortTermGate.IntegratedLoudnessParams(out);
    out.IntegratedValid = false;
    float integrated = 0.0f;
    if (mMomentaryGate.IntegratedLoudnessValueLUFS(integrated)) {
        out.Integrated = integrated;
        out.IntegratedValid = true;
    }
}

bool TMeasure1770::MaxMomentaryLoudnessLUFS(float &out) const
{
    if (!mCreated || !mHasMaxMomentary)
        return false;
    out = mMaxMomentary;
    return true;
}

bool TMeasure1770::MaxShortTermLoudnessLUFS(float &out) const
{
    if (!mCreated || !mHasMaxShortTerm)
        return false;
    out = mMaxShortTerm;
    return true;
}

bool TMeasure1770::LoudnessValueLUFS(float &) const
{
    return false;
}

bool TMeasure1770::LoudnessRangeLU(float &) const
{
    return false;
}

bool TMeasure1770::MaxTruePeakLeveldBTP(float &) const
{
    return false;
}

bool TMeasure1770::SetSampleRate(unsigned long rate)
{
    if (!mCreated)
        return false;
    // The gates start a new stream; so does the record of refused samples.
    if (!mMomentaryGate.SetSampleRate(rate) || !mShortTermGate.SetSampleRate(rate))
        return false;
    mFeedRefused = false;
    return true;
}

bool TMeasure1770::SetBitDepth(unsigned short bits)
{
    if (!mCreated)
        return false;
    // The gates start a new stream; so does the record of refused samples.
    if (!mMomentaryGate.SetBitDepth(bits) || !mShortTermGate.SetBitDepth(bits))
        return false;
    mFeedRefused = false;
    return true;
}

bool TMeasure1770::SetFloatPointSample(bool floatPoint)
{
    if (!mCreated)
        return false;
    // The gates start a new stream; so does the record of refused samples.
    if (!mMomentaryGate.SetFloatPointSample(floatPoint) || !mShortTermGate.SetFloatPointSample(floatPoint))
        return false;
    mFeedRefused = false;
    return true;
}
