#include "tsdmod.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Mean absolute input level (of the clipped samples, before scaling) above
// which a call counts as loud for the overload guard.
constexpr double LoudMean = 0.64;
// Loud calls in a row that pass unattenuated.
constexpr long long LoudCallsAllowed = 10;

// One run of the loop over a set of channels; all byte offsets in bytes.
struct TLoopRun
{
    const double *C;              // decision weights c0 .. c7
    const double *D;              // next-state weights d0 .. d7
    double K;                     // feedback magnitude
    double *const *Input;         // one row per channel, scaled samples
    double *State[8];             // s0 .. s7, one element per channel
    unsigned char *Out;
    unsigned char *Store;         // unfinished group, channel j at j * BlockSize
    unsigned char *CurrentBytes;  // one per channel
    std::size_t BlockSize;
    std::size_t Channels;
    std::size_t Position;         // bytes per channel already in the first group
    int Bytes;                    // bytes per channel to produce (8 samples each)
};

// Runs Lanes channels side by side so that their independent loops overlap in
// the processor: one channel alone is bound by the latency of its chain of
// additions. The additions keep the order of the loop's definition exactly
// (no reassociation), so the bit stream does not depend on Lanes.
template <int Lanes, bool EightStates>
void ModulateLanes(const TLoopRun &run, std::size_t first)
{
    double s[Lanes][8];
    const double *x[Lanes];
    for (int lane = 0; lane < Lanes; ++lane) {
        for (int i = 0; i < 8; ++i)
            s[lane][i] = run.State[i][first + lane];
        x[lane] = run.Input[first + lane];
    }
    const double c0 = run.C[0], c1 = run.C[1], c2 = run.C[2], c3 = run.C[3];
    const double c4 = run.C[4], c5 = run.C[5], c6 = run.C[6], c7 = run.C[7];
    const double d0 = run.D[0], d1 = run.D[1], d2 = run.D[2], d3 = run.D[3];
    const double d4 = run.D[4], d5 = run.D[5], d6 = run.D[6], d7 = run.D[7];
    const double plusK = run.K;
    const double minusK = -run.K;

    const std::size_t blockSize = run.BlockSize;
    std::size_t position = run.Position;
    std::size_t groupOffset = 0;  // (group * Channels) * BlockSize
    unsigned char last[Lanes];
    for (int lane = 0; lane < Lanes; ++lane)
        last[lane] = run.CurrentBytes[first + lane];

    for (int b = 0; b < run.Bytes; ++b) {
        unsigned bits[Lanes] = {};
        for (int bit = 0; bit < 8; ++bit) {
            for (int lane = 0; lane < Lanes; ++lane) {
                double *t = s[lane];
                double p = c1 * t[1] + c0 * t[0];
                p = p + c2 * t[2];
                p = p + c3 * t[3];
                p = p + c4 * t[4];
                p = p + c5 * t[5];
                p = p + c6 * t[6];
                if (EightStates)
                    p = p + c7 * t[7];
                p = p + x[lane][8 * b + bit];
                const bool one = p >= 0.0;
                bits[lane] |= unsigned(one) << bit;
                double q = d1 * t[1] + d0 * t[0];
                q = q + d2 * t[2];
                q = q + d3 * t[3];
                q = q + d4 * t[4];
                q = q + d5 * t[5];
                q = q + d6 * t[6];
                if (EightStates)
                    q = q + d7 * t[7];
                // The eighth state shifts at every rate: a later switch to
                // DSD64 finds it as the loop left it.
                t[7] = t[6];
                t[6] = t[5];
                t[5] = t[4];
                t[4] = t[3];
                t[3] = t[2];
                t[2] = t[1];
                t[1] = t[0];
                t[0] = (p + (one ? minusK : plusK)) + q;
            }
        }
        for (int lane = 0; lane < Lanes; ++lane) {
            const std::size_t channel = first + lane;
            const auto byte = static_cast<unsigned char>(bits[lane]);
            run.Out[groupOffset + channel * blockSize + position] = byte;
            run.Store[channel * blockSize + position] = byte;
            last[lane] = byte;
        }
        if (++position == blockSize) {
            position = 0;
            groupOffset += run.Channels * blockSize;
        }
    }

    for (int lane = 0; lane < Lanes; ++lane) {
        for (int i = 0; i < 8; ++i)
            run.State[i][first + lane] = s[lane][i];
        run.CurrentBytes[first + lane] = last[lane];
    }
}

// The states weighted by `w`, summed in the order ModulateLanes sums them:
// the order is part of the bit stream.
template <bool EightStates>
inline double WeightedStates(const double *w, const double *t)
{
    double sum = w[1] * t[1] + w[0] * t[0];
    sum = sum + w[2] * t[2];
    sum = sum + w[3] * t[3];
    sum = sum + w[4] * t[4];
    sum = sum + w[5] * t[5];
    sum = sum + w[6] * t[6];
    if (EightStates)
        sum = sum + w[7] * t[7];
    return sum;
}

// One channel's last byte of a stream: `kept` samples of x (1 .. 7) for
// real, the state `s` left as it is after them; the byte's other bits from
// silence on a scratch copy of the loop. Same arithmetic, in the same order,
// as ModulateLanes.
template <bool EightStates>
unsigned char ModulateTailByte(double (&s)[8], const double *c, const double *d, double k, const double *x,
                               int kept)
{
    double t[8];
    std::copy(s, s + 8, t);
    unsigned bits = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const double p = WeightedStates<EightStates>(c, t) + (bit < kept ? x[bit] : 0.0);
        const bool one = p >= 0.0;
        bits |= unsigned(one) << bit;
        const double q = WeightedStates<EightStates>(d, t);
        t[7] = t[6];
        t[6] = t[5];
        t[5] = t[4];
        t[4] = t[3];
        t[3] = t[2];
        t[2] = t[1];
        t[1] = t[0];
        t[0] = (p + (one ? -k : k)) + q;
        if (bit + 1 == kept)
            std::copy(t, t + 8, s);
    }
    return static_cast<unsigned char>(bits);
}

// Channels first .. last - 1, two at a time.
template <bool EightStates>
void ModulateRange(const TLoopRun &run, std::size_t first, std::size_t last)
{
    for (; first + 2 <= last; first += 2)
        ModulateLanes<2, EightStates>(run, first);
    if (first < last)
        ModulateLanes<1, EightStates>(run, first);
}

void Modulate(const TLoopRun &run, bool eightStates, std::size_t first, std::size_t last)
{
    if (eightStates)
        ModulateRange<true>(run, first, last);
    else
        ModulateRange<false>(run, first, last);
}

// Clipping that also maps NaN to silence: one NaN would otherwise poison the
// loop states for the rest of the stream.
inline double ClipUnit(double x)
{
    if (x > 1.0)
        return 1.0;
    if (x >= -1.0)
        return x;
    return x < -1.0 ? -1.0 : 0.0;
}

} // namespace

// The position counts only while the unfinished group really is in the store
// (it is not after the channel count grew, or before the first conversion).
int TSDMod::EffectivePosition() const
{
    if (mPosInBlock <= 0 || std::uint32_t(mPosInBlock) >= mBlockSize)
        return 0;
    if (mPartialBlock.Size < std::uint64_t(mBlockSize) * mChannels)
        return 0;
    return mPosInBlock;
}

long long TSDMod::BytesNeeded(int position, long long samples) const
{
    const long long blockSize = mBlockSize;
    const long long bytesPerChannel = position + samples / 8;
    const long long groups = (bytesPerChannel + blockSize - 1) / blockSize;
    return groups * blockSize * mChannels;
}

long long TSDMod::OutputBytesNeeded(int count) const
{
    if (!mCreated || mChannels == 0 || mBlockSize == 0 || count < 0 || count > INT_MAX - 8)
        return -1;
    // Keeps every byte index and the store's size within int.
    if (static_cast<long long>(mBlockSize) * mChannels > INT_MAX)
        return -1;
    return BytesNeeded(EffectivePosition(), static_cast<long long>(mLeftover) + count);
}

// Grows the input store (keeping the leftover samples) and sizes the
// unfinished-group store before any state of the call changes, so that a
// failure leaves the stream as it was.
bool TSDMod::ReserveStores(long long samples)
{
    if (samples > 0 && !mInput.ReCreateSaveData(mChannels, static_cast<std::uint32_t>(samples)))
        return false;
    return mPartialBlock.ReCreateSaveData(mBlockSize * mChannels) != nullptr;
}

void TSDMod::MoveLeftoverToFront(int total, int modulated)
{
    const int rest = total - modulated;
    if (rest > 0 && modulated > 0) {
        for (unsigned j = 0; j < mChannels; ++j)
            std::memmove(mInput.Data[j], mInput.Data[j] + modulated, sizeof(double) * std::size_t(rest));
    }
    mLeftover = rest;
}

// False after a SetChannels whose allocations failed part of the way.
bool TSDMod::StateArraysReady() const
{
    for (const auto &state : mState) {
        if (state.Size < mChannels)
            return false;
    }
    return mOverloadCounters.Size >= mChannels && mCurrentBytes.Size >= mChannels;
}

// One conversion as its channel tasks see it.
struct TSDMod::TChannelWork
{
    TSDMod *Mod = nullptr;
    double **In = nullptr;
    int Count = 0;
    unsigned char *Out = nullptr;
    int Position = 0;
    int Bytes = 0;
    bool EightStates = false;
    int Tasks = 1;
    TLoopRun Run{};
};

// Scaling and overload guard of channel j's new samples.
void TSDMod::GuardChannel(unsigned j, const double *x, int count)
{
    const double inputScale = (mSampleRate == 2822400 || mSampleRate == 45158400) ? 2.0 * mThreshold : 2.0;
    static const double attenuation = Convert_dB(-0.5);
    long long &counter = mOverloadCounters.Data[j];
    if (count == 0) {
        // A call without new samples counts as quiet.
        if (counter > LLONG_MIN)
            --counter;
        return;
    }
    double *row = mInput.Data[j] + mLeftover;
    double sum = 0.0;
    for (int k = 0; k < count; ++k) {
        const double clipped = ClipUnit(x[k]);
        row[k] = inputScale * clipped;
        sum += std::fabs(clipped);
    }
    if (sum / count > LoudMean) {
        if (counter < 0) {
            counter = 1;
        } else {
            if (counter >= LoudCallsAllowed) {
                for (int k = 0; k < count; ++k)
                    row[k] = row[k] * attenuation;
            }
            if (counter < LLONG_MAX)
                ++counter;
        }
    } else if (counter > LLONG_MIN) {
        --counter;
    }
}

// Channels first .. last - 1 of one conversion: guard, the unfinished group
// re-emitted, the loop.
void TSDMod::RunChannels(const TChannelWork &work, unsigned first, unsigned last)
{
    const std::size_t blockSize = mBlockSize;
    for (unsigned j = first; j < last; ++j) {
        GuardChannel(j, work.Count > 0 ? work.In[j] : nullptr, work.Count);
        if (work.Position > 0)
            std::memcpy(work.Out + j * blockSize, mPartialBlock.Data + j * blockSize, std::size_t(work.Position));
    }
    if (work.Bytes > 0)
        Modulate(work.Run, work.EightStates, first, last);
}

// Task i of Tasks: an equal share of the channels, in order.
void TSDMod::RunChannelTask(void *context, int index)
{
    const TChannelWork &work = *static_cast<const TChannelWork *>(context);
    const unsigned channels = work.Mod->mChannels;
    const unsigned first = unsigned(std::uint64_t(channels) * unsigned(index) / unsigned(work.Tasks));
    const unsigned last = unsigned(std::uint64_t(channels) * unsigned(index + 1) / unsigned(work.Tasks));
    work.Mod->RunChannels(work, first, last);
}

int TSDMod::PCMMultiBitToPCMOneBit(unsigned char *out, int outLen, double **in, short channels, int count,
                                   TSigmaDeltaMod::TChannelRunner *runner)
{
    if (!mCreated || mChannels == 0 || channels != mChannels || !IsValidSampleRate(mSampleRate)
        || !StateArraysReady())
        return 0;
    const long long needed = OutputBytesNeeded(count);
    if (needed < 0 || needed > outLen || (needed > 0 && !out))
        return 0;
    if (count > 0) {
        if (!in)
            return 0;
        for (unsigned j = 0; j < mChannels; ++j) {
            if (!in[j])
                return 0;
        }
    }
    // Taken before the stores grow: a store that grows for added channels
    // does not hold the unfinished group of all of them.
    const int position = EffectivePosition();
    const int total = mLeftover + count;
    if (!ReserveStores(total))
        return 0;

    mPosInBlock = position;
    const std::size_t blockSize = mBlockSize;
    const int bytes = total / 8;
    TChannelWork work;
    work.Mod = this;
    work.In = in;
    work.Count = count;
    work.Out = out;
    work.Position = position;
    work.Bytes = bytes;
    work.EightStates = mSampleRate == 2822400;
    TLoopRun &run = work.Run;
    if (bytes > 0) {
        run.C = mC;
        run.D = mD;
        run.K = mDelta / (mThreshold * Convert_dB(-mGain));
        run.Input = mInput.Data;
        for (int i = 0; i < DelayLength; ++i)
            run.State[i] = mState[i].Data;
        run.Out = out;
        run.Store = mPartialBlock.Data;
        run.CurrentBytes = mCurrentBytes.Data;
        run.BlockSize = blockSize;
        run.Channels = mChannels;
        run.Position = std::size_t(position);
        run.Bytes = bytes;
    }
    // Every channel's scaling, unfinished group and loop touch only its own
    // rows, state and bytes, so channels may run on different threads.
    const int width = runner && mChannels >= 2 ? std::min<int>(runner->Width(), mChannels) : 1;
    work.Tasks = std::max(1, width);
    if (work.Tasks > 1)
        runner->Run(work.Tasks, &TSDMod::RunChannelTask, &work);
    else
        RunChannels(work, 0, mChannels);
    const long long reached = static_cast<long long>(position) + bytes;
    mPosInBlock = int(reached % mBlockSize);
    MoveLeftoverToFront(total, bytes * 8);
    return int(reached / mBlockSize);
}

int TSDMod::OneBitToOneBit(unsigned char *out, int outLen, double **in, short channels, int count)
{
    if (!mCreated || mChannels == 0 || channels != mChannels)
        return 0;
    const long long needed = OutputBytesNeeded(count);
    if (needed < 0 || needed > outLen || (needed > 0 && !out))
        return 0;
    if (count > 0) {
        if (!in)
            return 0;
        for (unsigned j = 0; j < mChannels; ++j) {
            if (!in[j])
                return 0;
        }
    }
    const int position = EffectivePosition();
    const std::uint32_t bytesBefore = mCurrentBytes.Size;
    if (!mCurrentBytes.ReCreateSaveData(mChannels))
        return 0;
    for (std::uint32_t j = bytesBefore; j < mChannels; ++j)
        mCurrentBytes.Data[j] = 0;
    const int total = mLeftover + count;
    if (!ReserveStores(total))
        return 0;

    for (unsigned j = 0; j < mChannels && count > 0; ++j)
        std::memcpy(mInput.Data[j] + mLeftover, in[j], sizeof(double) * std::size_t(count));

    mPosInBlock = position;
    const std::size_t blockSize = mBlockSize;
    for (unsigned j = 0; j < mChannels && position > 0; ++j)
        std::memcpy(out + j * blockSize, mPartialBlock.Data + j * blockSize, std::size_t(position));

    const int bytes = total / 8;
    const std::size_t groupBytes = blockSize * mChannels;
    for (unsigned j = 0; j < mChannels && bytes > 0; ++j) {
        const double *row = mInput.Data[j];
        std::size_t at = std::size_t(position);
        std::size_t groupOffset = 0;
        unsigned char byte = 0;
        for (int b = 0; b < bytes; ++b) {
            unsigned bits = 0;
            for (int bit = 0; bit < 8; ++bit)
                bits |= unsigned(row[8 * b + bit] >= 0.0) << bit;
            byte = static_cast<unsigned char>(bits);
            out[groupOffset + j * blockSize + at] = byte;
            mPartialBlock.Data[j * blockSize + at] = byte;
            if (++at == blockSize) {
                at = 0;
                groupOffset += groupBytes;
            }
        }
        mCurrentBytes.Data[j] = byte;
    }
    const long long reached = static_cast<long long>(position) + bytes;
    mPosInBlock = int(reached % mBlockSize);
    MoveLeftoverToFront(total, bytes * 8);
    return int(reached / mBlockSize);
}

int TSDMod::FlushInputBits(unsigned char *out, int outLen)
{
    if (!mCreated || mChannels == 0 || !IsValidSampleRate(mSampleRate) || !StateArraysReady())
        return 0;
    const int kept = mLeftover;
    const long long needed = OutputBytesNeeded(kept > 0 ? 8 - kept : 0);
    if (needed < 0 || needed > outLen || (needed > 0 && !out))
        return 0;
    if (kept > 0 && (mInput.Rows < mChannels || mInput.Columns < std::uint32_t(kept)))
        return 0;
    const int position = EffectivePosition();
    if (!ReserveStores(0))
        return 0;
    mPosInBlock = position;
    const std::size_t blockSize = mBlockSize;
    for (unsigned j = 0; j < mChannels && position > 0; ++j)
        std::memcpy(out + j * blockSize, mPartialBlock.Data + j * blockSize, std::size_t(position));
    if (kept == 0)
        return 0;
    const double k = mDelta / (mThreshold * Convert_dB(-mGain));
    const bool eightStates = mSampleRate == 2822400;
    for (unsigned j = 0; j < mChannels; ++j) {
        double s[8];
        for (int i = 0; i < DelayLength; ++i)
            s[i] = mState[i].Data[j];
        const unsigned char byte = eightStates ? ModulateTailByte<true>(s, mC, mD, k, mInput.Data[j], kept)
                                               : ModulateTailByte<false>(s, mC, mD, k, mInput.Data[j], kept);
        for (int i = 0; i < DelayLength; ++i)
            mState[i].Data[j] = s[i];
        out[j * blockSize + std::size_t(position)] = byte;
        mPartialBlock.Data[j * blockSize + std::size_t(position)] = byte;
        mCurrentBytes.Data[j] = byte;
    }
    const long long reached = static_cast<long long>(position) + 1;
    mPosInBlock = int(reached % mBlockSize);
    mLeftover = 0;
    return int(reached / mBlockSize);
}
