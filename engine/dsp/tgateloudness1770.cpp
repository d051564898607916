/*
 * Turns planar samples into gated loudness in two stages. While a stream is fed, Feed cuts the
 * input into chunks and ProcessChunk filters them, joins them to the samples held in mInput,
 * measures each complete block and appends the blocks above the absolute gate to mBlockFile. When
 * a result is asked for, FirstPass reads those records to set mRelativeGate, and a second
 * GatedPass with that gate gives the integrated value or the loudness range. Create must succeed
 * before feeding, and the gated results also need a block file and mDataComplete still true.
 */
#include "engine/dsp/tgateloudness1770.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Samples are K-weighted and consumed in chunks of at most this many per
// channel, which bounds the channel arrays to one block plus one chunk
// whatever the caller hands in at once. Block boundaries do not depend on
// the chunking.
const unsigned long kMaxChunk = TGateLoudness1770::MaxChunk;

// Records read back per read call (56,000 bytes).
const std::uint32_t kReadRecords = 1000;

// In LUFS, and a block must lie strictly above it. ProcessChunk applies it before a record is
// stored, so quieter blocks never take up room in the file.
const double kAbsoluteGate = -70.0;

// Sum of squares with eight running sums in a fixed order: the adds do not
// wait on each other, and a block's sum depends only on its samples.
double SumOfSquares(const double *x, unsigned long n)
{
    double s[8] = {};
    unsigned long j = 0;
    for (; j + 8 <= n; j += 8)
        for (int k = 0; k < 8; ++k)
            s[k] += x[j + k] * x[j + k];
    // The tail of at most seven samples goes into the first sum. A 3000 ms block at 44100 Hz has
    // 132300 samples, which leaves 4 for this loop.
    for (; j < n; ++j)
        s[0] += x[j] * x[j];
    return ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
}

// The match is exact and case-sensitive. A label outside the six gives NotConsidered, and
// SetChannelsWeights then makes Create fail rather than skip the channel.
TGateLoudness1770::TConsideredChNum ConsideredByLabel(const QString &label)
{
    if (label == QLatin1String("LF"))
        return TGateLoudness1770::LF;
    if (label == QLatin1String("RF"))
        return TGateLoudness1770::RF;
    if (label == QLatin1String("CF"))
        return TGateLoudness1770::CF;
    if (label == QLatin1String("SW"))
        return TGateLoudness1770::SW;
    if (label == QLatin1String("LR"))
        return TGateLoudness1770::LR;
    if (label == QLatin1String("RR"))
        return TGateLoudness1770::RR;
    return TGateLoudness1770::NotConsidered;
}

} // namespace

bool TGateLoudness1770::IsSupportedSampleRate(std::uint32_t rate)
{
    static const std::uint32_t rates[] = {44100,   48000,   88200,    96000,    176400,
                                          192000,  352800,  384000,   705600,   768000,
                                          2822400, 5644800, 11289600, 22579200, 45158400};
    return std::find(std::begin(rates), std::end(rates), rate) != std::end(rates);
}

// Checks the parameters, then acquires the block file, the lengths and the filters. mCreated is
// set last, so a gate that failed half-way refuses feeding, and each failure after the first
// checks goes through Destroy, which also removes a block file already made.
bool TGateLoudness1770::Create(TParams params)
{
    if (mCreated)
        return false;
    mParams = params;
    if (mParams.BitDepth == 0 || mParams.BlockLength_ms == 0 || mParams.ChannelLabels.isEmpty())
        return false;
    if (!IsSupportedSampleRate(mParams.SampleRate))
        return false;
    // An overlap of 1 or more would never advance to the next block.
    if (!(mParams.Overlap >= 0.0 && mParams.Overlap < 1.0)) {
        Destroy();
        return false;
    }
    if (!SetChannelsWeights()) {
        Destroy();
        return false;
    }
    if (!mParams.TempPath.isEmpty()) {
        typename TFileBuffTmp<TConciderMeasure>::TParams fileParams;
        fileParams.Folder = mParams.TempPath;
        if (!mBlockFile.Create(fileParams)) {
            Destroy();
            return false;
        }
    }
    // Both lengths are in samples per channel, rounded to the nearest. 400 ms at 48000 Hz gives a
    // block of 19200, and an overlap of 0.75 a hop of 0.25 * 19200 = 4800.
    mBlockLength = (unsigned long)(mParams.BlockLength_ms / 1000.0 * mParams.SampleRate + 0.5);
    mHopLength = (unsigned long)((1.0 - mParams.Overlap) * double(mBlockLength) + 0.5);
    // A hop of 0 would keep the block loop in ProcessChunk from advancing. The upper limit keeps
    // one block plus one chunk within the 32-bit count that CreateInputBuff passes to the arrays.
    if (mHopLength == 0 || mBlockLength == 0 || mBlockLength > 0xFFFFFFFFul - kMaxChunk) {
        Destroy();
        return false;
    }
    if (!CreateFilters()) {
        Destroy();
        return false;
    }
    mFiltered.assign(size_t(mParams.ChannelLabels.size()), nullptr);
    mChunkRows.assign(size_t(mParams.ChannelLabels.size()), nullptr);
    if (mParams.FloatPoint) {
        mFullScaleSq = 1.0;
    } else {
        // 32767^2 at 16 bits: the largest positive sample, not 2^15.
        const double fullScale = std::ldexp(1.0, int(mParams.BitDepth) - 1) - 1.0;
        mFullScaleSq = fullScale * fullScale;
    }
    mRelativeGate = -100.0f;
    mDataComplete = true;
    mCreated = true;
    return true;
}

// Fills mWeights and mConsidered in input channel order, so the caller may order channels freely:
// labels "RF", "LF" give mConsidered = {1, 0}. A repeated label is refused because both channels
// would write the same MeanSquare slot of a record.
bool TGateLoudness1770::SetChannelsWeights()
{
    mWeights.clear();
    mConsidered.clear();
    const QList<QString> &labels = mParams.ChannelLabels;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (labels.indexOf(labels[i], i + 1) >= 0)
            return false;
        const TConsideredChNum channel = ConsideredByLabel(labels[i]);
        if (channel == NotConsidered)
            return false;
        mWeights.append(GetChannelWeight(channel));
        mConsidered.push_back(channel);
    }
    return true;
}

// The published coefficients are used as they are at 48000 Hz and re-derived for other rates. Each
// channel gets its own pair of filters, because the output of an IIR filter depends on the earlier
// samples of that channel.
bool TGateLoudness1770::CreateFilters()
{
    QList<double> shelfA(std::begin(ShelfA48k), std::end(ShelfA48k));
    QList<double> shelfB(std::begin(ShelfB48k), std::end(ShelfB48k));
    QList<double> highPassA(std::begin(HighPassA48k), std::end(HighPassA48k));
    QList<double> highPassB(std::begin(HighPassB48k), std::end(HighPassB48k));
    if (mParams.SampleRate != 48000) {
        if (!CalcFilterCoeffs(shelfA, shelfB, mParams.SampleRate, 48000)
            || !CalcFilterCoeffs(highPassA, highPassB, mParams.SampleRate, 48000))
            return false;
    }
    TStreamFilterIIR::TParams shelf{shelfA, shelfB, 1};
    TStreamFilterIIR::TParams highPass{highPassA, highPassB, 1};
    mShelfFilters.clear();
    mHighPassFilters.clear();
    for (qsizetype i = 0; i < mParams.ChannelLabels.size(); ++i) {
        mShelfFilters.append(TStreamFilterIIR());
        mHighPassFilters.append(TStreamFilterIIR());
        if (!mShelfFilters.last().Create(&shelf) || !mHighPassFilters.last().Create(&highPass))
            return false;
    }
    return true;
}

bool TGateLoudness1770::CalcFilterCoeffs(QList<double> &a, QList<double> &b, double fs, double fsOrig)
{
    if (a.size() != 2 || b.size() != 3 || !(fs > 0.0) || !(fsOrig > 0.0))
        return false;
    // Copies are taken first because a and b are overwritten below while the formulas still need
    // the old values.
    const double a1 = a[0], a2 = a[1];
    const double b0 = b[0], b1 = b[1], b2 = b[2];
    // Undoes the bilinear transform. K is the tangent of the prewarped corner angle, pi * f0 /
    // fsOrig, and Vh, Vb and Vl are the high, band and low gains of the prototype; Vl is the gain
    // at 0 Hz and Vh the gain at half the sample rate. For the 48 kHz shelf K is about 0.1105, a
    // corner near 1682 Hz, with Vl = 1 and Vh about 1.585, or +4 dB.
    const double K = std::sqrt((1.0 + a1 + a2) / (1.0 - a1 + a2));
    const double KoverQ = 2.0 * (1.0 - a2) / (1.0 - a1 + a2);
    const double Q = K / KoverQ;
    const double Vh = (b0 - b1 + b2) / (1.0 - a1 + a2);
    const double Vb = (b0 - b2) / (1.0 - a2);
    const double Vl = (b0 + b1 + b2) / (1.0 + a1 + a2);
    // Keeps the corner at the same frequency in Hz: the angle is scaled by the ratio of the rates
    // and warped again. Going from 48000 to 96000 Hz halves the angle, so the shelf's K of 0.1105
    // becomes about 0.0551.
    const double Kn = std::tan(std::atan(K) * fsOrig / fs);
    const double Kn2 = Kn * Kn;
    // D is the new a0 before scaling. Dividing by it makes a0 equal to 1, as the two-element a
    // implies.
    const double D = 1.0 + Kn / Q + Kn2;
    a[0] = 2.0 * (Kn2 - 1.0) / D;
    a[1] = (1.0 - Kn / Q + Kn2) / D;
    b[0] = (Vh + Vb * Kn / Q + Vl * Kn2) / D;
    b[1] = 2.0 * (Vl * Kn2 - Vh) / D;
    b[2] = (Vh - Vb * Kn / Q + Vl * Kn2) / D;
    return true;
}

bool TGateLoudness1770::Destroy()
{
    mCreated = false;
    DestroyInputBuff();
    mBlockFile.Destroy();
    mShelfFilters.clear();
    mHighPassFilters.clear();
    mWeights.clear();
    mConsidered.clear();
    mFiltered.clear();
    mChunkRows.clear();
    mNewBlockLoudness.clear();
    mPendingRecords.clear();
    mRelativeGate = -100.0f;
    mDataComplete = true;
    return true;
}

bool TGateLoudness1770::Reset()
{
    if (!mCreated)
        return false;
    const TParams params = mParams;
    Destroy();
    return Create(params);
}

// Destroy runs before Create checks the new rate, so a rate that Create refuses leaves the gate
// uncreated and its measured data gone. The other setters follow the same order.
bool TGateLoudness1770::SetSampleRate(unsigned long rate)
{
    if (!mCreated || rate > 0xFFFFFFFFul)
        return false;
    TParams params = mParams;
    params.SampleRate = std::uint32_t(rate);
    Destroy();
    return Create(params);
}

bool TGateLoudness1770::SetBitDepth(unsigned short bits)
{
    if (!mCreated)
        return false;
    TParams params = mParams;
    params.BitDepth = bits;
    Destroy();
    return Create(params);
}

bool TGateLoudness1770::SetFloatPointSample(bool floatPoint)
{
    if (!mCreated)
        return false;
    TParams params = mParams;
    params.FloatPoint = floatPoint;
    Destroy();
    return Create(params);
}

TGateLoudness1770::TConsideredChNum TGateLoudness1770::ConsideredChNumByInputCh(int channel) const
{
    if (!mCreated || channel < 0 || channel >= mParams.ChannelLabels.size())
        return NotConsidered;
    return ConsideredByLabel(mParams.ChannelLabels[channel]);
}

double TGateLoudness1770::GetChannelWeight(TConsideredChNum channel)
{
    switch (channel) {
    case LF:
    case RF:
    case CF:
        return 1.0;
    case LR:
    case RR:
        return 1.41;
    default:
        return 0.0;
    }
}

// Makes room for samples values per channel in total, counting those already held. The new arrays
// are filled completely before the swap, so a failed allocation leaves the held samples and the
// capacity as they were.
bool TGateLoudness1770::CreateInputBuff(unsigned long channelCount, unsigned long samples)
{
    if (!mCreated || channelCount == 0 || channelCount != (unsigned long)mParams.ChannelLabels.size())
        return false;
    if (mInputCapacity >= samples && mInput.size() == channelCount)
        return true;
    if (samples > 0xFFFFFFFFul)
        return false;
    // Fewer than one block stays held between calls and a call adds at most
    // one chunk, so one block plus one chunk is all that is ever needed. Up
    // to a block the arrays grow geometrically, so that feeding a few samples
    // at a time does not copy them on every call; past it they take the
    // bound at once.
    unsigned long capacity = std::max(samples, mBlockLength + kMaxChunk);
    // With a block of 19200 and small feeds the capacity goes 4096, 8192, 16384, 19200, and then
    // straight to 19200 + 65536 = 84736.
    if (samples <= mBlockLength)
        capacity = std::min(mBlockLength, std::max(samples, std::max(2 * mInputCapacity, 4096ul)));
    std::vector<TSmartPointerArr<double>> grown(channelCount);
    for (unsigned long c = 0; c < channelCount; ++c) {
        if (!grown[c].Create(std::uint32_t(capacity)))
            return false;
        if (c < mInput.size() && mInputCount > 0)
            std::copy(mInput[c].Data, mInput[c].Data + mInputCount, grown[c].Data);
    }
    mInput.swap(grown);
    mInputCapacity = capacity;
    return true;
}

void TGateLoudness1770::DestroyInputBuff()
{
    mInput.clear();
    mInputCapacity = 0;
    mInputCount = 0;
}

// Here n is the number of samples to drop from the front of every channel, not the number to keep.
// The kept part can overlap its new place, which is why memmove is used.
void TGateLoudness1770::SetRemain(unsigned long n)
{
    if (n >= mInputCount) {
        mInputCount = 0;
        return;
    }
    const unsigned long kept = mInputCount - n;
    for (auto &row : mInput)
        std::memmove(row.Data, row.Data + n, kept * sizeof(double));
    mInputCount = kept;
}

bool TGateLoudness1770::AddInputSamples(double **channels, unsigned long channelCount, unsigned long count)
{
    return Feed(channels, channelCount, count, true);
}

bool TGateLoudness1770::AddWeightedSamples(const double *const *weighted, unsigned long channelCount,
                                           unsigned long count)
{
    return Feed(weighted, channelCount, count, false);
}

// Validates all the rows before any is processed, so a refused call does not put some channels
// ahead of others. Null rows are accepted when count is 0. A refusal on a created gate clears
// mDataComplete, which blocks the gated results until the gate is created again.
bool TGateLoudness1770::Feed(const double *const *channels, unsigned long channelCount, unsigned long count,
                             bool weigh)
{
    if (!mCreated)
        return false;
    if (!channels || channelCount != (unsigned long)mParams.ChannelLabels.size()) {
        mDataComplete = false;
        return false;
    }
    for (unsigned long c = 0; c < channelCount; ++c) {
        if (!channels[c] && count > 0) {
            mDataComplete = false;
            return false;
        }
    }
    // Cleared once per feeding call and not per chunk, so that the list gathers the blocks of all
    // its chunks.
    mNewBlockLoudness.clear();
    double **rows = mChunkRows.data();
    unsigned long done = 0;
    while (done < count) {
        const unsigned long chunk = std::min(count - done, kMaxChunk);
        // The cast drops const only to share one row type with the unweighted path. With weigh
        // false ProcessChunk just reads these rows.
        for (unsigned long c = 0; c < channelCount; ++c)
            rows[c] = const_cast<double *>(channels[c]) + done;
        if (!ProcessChunk(rows, std::uint32_t(chunk), weigh)) {
            mDataComplete = false;
            return false;
        }
        done += chunk;
    }
    return true;
}

bool TGateLoudness1770::ProcessChunk(double **channels, std::uint32_t count, bool weigh)
{
    const unsigned long channelCount = (unsigned long)mParams.ChannelLabels.size();
    for (unsigned long c = 0; c < channelCount; ++c) {
        if (!weigh) {
            // Already weighted rows are used in place, so WeightedRows then points into the
            // caller's memory.
            mFiltered[c] = channels[c];
            continue;
        }
        double *shelved = nullptr;
        double *weighted = nullptr;
        if (mShelfFilters[c].FilterFormII(&shelved, channels[c], int(count)) != int(count)
            || mHighPassFilters[c].FilterFormII(&weighted, shelved, int(count)) != int(count))
            return false;
        mFiltered[c] = weighted;
    }
    if (!CreateInputBuff(channelCount, mInputCount + count))
        return false;
    for (unsigned long c = 0; c < channelCount; ++c)
        std::copy(mFiltered[c], mFiltered[c] + count, mInput[c].Data + mInputCount);
    mInputCount += count;

    // Pending records are per chunk, since they are written out below; keeping them would store
    // the same blocks twice.
    mPendingRecords.clear();
    const double denominator = double(mBlockLength) * mFullScaleSq;
    // Measures each block that is complete and steps by one hop. With 65536 samples held, a block
    // of 19200 and a hop of 4800, blocks start at 0 to 43200, ten in all; start ends at 48000 and
    // 17536 samples remain for the next chunk.
    unsigned long start = 0;
    while (start + mBlockLength <= mInputCount) {
        TConciderMeasure record;
        double weightedSum = 0.0;
        for (unsigned long c = 0; c < channelCount; ++c) {
            // Dividing by the full scale squared makes the mean square relative to full scale, so
            // the stored records do not depend on the bit depth.
            const double meanSquare = SumOfSquares(mInput[c].Data + start, mBlockLength) / denominator;
            record.MeanSquare[mConsidered[c]] = meanSquare;
            weightedSum += meanSquare * mWeights[qsizetype(c)];
        }
        // Digital silence gives a sum of 0, for which the logarithm has no finite value. A
        // weighted sum of 0.5 gives -3.01 - 0.691 = -3.70 LUFS.
        if (weightedSum > 0.0) {
            const double loudness = 10.0 * std::log10(weightedSum) - 0.691;
            record.Loudness = float(loudness);
            if (loudness > kAbsoluteGate) {
                mPendingRecords.append(record);
                mNewBlockLoudness.append(float(loudness));
            }
        }
        start += mHopLength;
    }
    if (mBlockFile.IsOpen() && !mPendingRecords.isEmpty()) {
        // A short write does not fail the feeding call: block values go on being delivered, and
        // only the gated results are withheld.
        if (mBlockFile.Write(mPendingRecords) != mPendingRecords.size())
            mDataComplete = false;
    }
    SetRemain(start);
    return true;
}

QList<float> TGateLoudness1770::LoudnessValueLUFS()
{
    if (!mCreated)
        return {};
    QList<float> values = mNewBlockLoudness;
    mNewBlockLoudness.clear();
    return values;
}

// Reads the whole file from the start in batches, so memory does not grow with the stream length.
// Both evaluations call it twice, because the relative gate is known only after a full pass.
bool TGateLoudness1770::GatedPass(float gate, TPassSums &sums, QList<TLoudnessHistElement> *histogram)
{
    sums = TPassSums();
    TConciderMeasure *buffer = mBlockFile.ReadBuffer(kReadRecords);
    if (!buffer || !mBlockFile.Rewind())
        return false;
    bool complete = true;
    for (;;) {
        const qint64 got = mBlockFile.Read(buffer, kReadRecords);
        if (got < 0) {
            complete = false;
            break;
        }
        if (got == 0)
            break;
        for (qint64 r = 0; r < got; ++r) {
            const TConciderMeasure &record = buffer[r];
            // Written as a negation so that a NaN loudness is skipped too.
            if (!(record.Loudness > gate))
                continue;
            for (int k = 0; k < 6; ++k)
                sums.MeanSquareSum[k] += record.MeanSquare[k];
            ++sums.Blocks;
            if (!histogram)
                continue;
            // -23.4 goes to bin -23 and -23.5 to bin -24. Bins are appended in order of first
            // appearance, so a caller that needs them by loudness must sort them.
            const qint64 key = std::llround(double(record.Loudness));
            auto bin = std::find_if(histogram->begin(), histogram->end(),
                                    [key](const TLoudnessHistElement &e) { return e.Key == key; });
            if (bin != histogram->end()) {
                bin->Sum += double(record.Loudness);
                ++bin->Count;
            } else {
                histogram->append({key, double(record.Loudness), 1});
            }
        }
        if (got < qint64(kReadRecords))
            break;
    }
    // Feeding after an evaluation appends to the end of the file.
    if (!mBlockFile.SeekToEnd())
        complete = false;
    return complete;
}

// The caller must make sure that Blocks is not 0. The slots follow the record order, not the input
// order, and the weights here must agree with GetChannelWeight, which was used for the block
// loudness.
double TGateLoudness1770::WeightedMean(const TPassSums &sums)
{
    // Fixed weights per considered channel: LF RF CF 1.0, SW 0, LR RR 1.41.
    const double *s = sums.MeanSquareSum;
    const double weighted = ((((s[LF] + s[RF]) + s[CF]) + 0.0 * s[SW]) + 1.41 * s[LR]) + 1.41 * s[RR];
    return weighted / double(sums.Blocks);
}

bool TGateLoudness1770::FirstPass()
{
    TPassSums sums;
    if (!GatedPass(float(kAbsoluteGate), sums, nullptr) || sums.Blocks == 0)
        return false;
    const double mean = WeightedMean(sums);
    if (mean <= 0.0) {
        mRelativeGate = float(kAbsoluteGate);
        return false;
    }
    // Ten LU below the loudness of the mean: a mean of 0.01 gives -20 - 0.691 - 10 = -30.691. For
    // quiet material this can fall below -70, but the absolute gate still holds because the file
    // has no blocks under it.
    mRelativeGate = float(10.0 * std::log10(mean) - 0.691 - 10.0);
    return true;
}

// Averages mean squares and takes the logarithm once at the end; averaging the block loudness
// values would give a different result. out is written only on success. It can be called in
// mid-stream, since GatedPass leaves the file positioned at its end.
bool TGateLoudness1770::IntegratedLoudnessValueLUFS(float &out)
{
    if (!mCreated || !mDataComplete || !mBlockFile.IsOpen() || mBlockFile.Size() == 0)
        return false;
    if (!FirstPass())
        return false;
    TPassSums sums;
    if (!GatedPass(mRelativeGate, sums, nullptr) || sums.Blocks == 0)
        return false;
    const double mean = WeightedMean(sums);
    if (mean <= 0.0)
        return false;
    out = float(10.0 * std::log10(mean) - 0.691);
    return true;
}

void TGateLoudness1770::IntegratedLoudnessParams(TLoudnessParams &out)
{
    // Cleared first, so that each early return below reports no result.
    out.IntegratedValid = false;
    out.RangeValid = false;
    if (!mCreated || !mDataComplete || !mBlockFile.IsOpen() || mBlockFile.Size() == 0)
        return;
    if (!FirstPass())
        return;
    TPassSums sums;
    QList<TLoudnessHistElement> bins;
    if (!GatedPass(mRelativeGate, sums, &bins))
        return;
    const qint64 n = sums.Blocks;
    // A range needs at least two bins; with fewer, both flags stay false.
    if (bins.size() < 2 || n <= 0)
        return;
    const double mean = WeightedMean(sums);
    if (mean > 0.0) {
        out.Integrated = float(10.0 * std::log10(mean) - 0.691);
        out.IntegratedValid = true;
    }
    std::sort(bins.begin(), bins.end(),
              [](const TLoudnessHistElement &x, const TLoudnessHistElement &y) { return x.Key < y.Key; });
    // The value of the bin before the one at which the running share first
    // exceeds the percentile (bin 0 when that is the first one), no
    // interpolation.
    auto percentile = [&bins, n](double share) {
        qint64 running = 0;
        qsizetype crossing = bins.size() - 1;
        for (qsizetype i = 0; i < bins.size(); ++i) {
            running += bins[i].Count;
            if (double(running) / double(n) > share) {
                crossing = i;
                break;
            }
        }
        // With bins -30, -24 and -20 holding 3, 15 and 2 blocks, the running shares are 0.15, 0.9
        // and 1.0. The share 0.1 is passed at bin 0, which is used itself; 0.95 is passed at bin
        // 2, so bin 1 is used. The range is the mean of bin -24 less that of bin -30, about 6 LU.
        const TLoudnessHistElement &bin = bins[crossing == 0 ? 0 : crossing - 1];
        return float(bin.Sum / double(bin.Count));
    };
    const float low = percentile(0.1);
    const float high = percentile(0.95);
    if (low > high)
        return;
    out.Range = high - low;
    out.RangeValid = true;
}
