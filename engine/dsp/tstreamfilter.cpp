/*
 * Slides a symmetric window over a signal that arrives in pieces and delivers one weighted sum per
 * Step samples. Create copies the coefficients and primes mHistory with half a filter length of
 * zeros. Outside bypass, Filter appends its input there, computes the windows that fit and moves
 * the unused tail to the front for the next call. GetRemainData ends a stream through the same
 * path. Results land in mOut, which a later call overwrites or replaces.
 */
#include "engine/dsp/tstreamfilter.h"

#include <algorithm>

bool TStreamFilter::Create(TParams *params)
{
    // The upper limits keep BlockSize + NumTaps at 83,886,080 or less, so the 32-bit sum below
    // cannot wrap.
    if (mCreated || !params || params->BlockSize <= 0 || params->NumTaps <= 0 || !params->Taps
        || params->Step <= 0 || params->NumTaps > (1 << 24) || params->BlockSize > (1 << 26))
        return false;
    mParams = *params;
    mEven = mParams.NumTaps % 2 == 0;
    const auto capacity = std::uint32_t(mParams.BlockSize) + std::uint32_t(mParams.NumTaps);
    if (!mTaps.Create(std::uint32_t(mParams.NumTaps)) || !mHistory.Create(capacity)
        || !mOut.Create(capacity)) {
        Destroy();
        return false;
    }
    std::copy(mParams.Taps, mParams.Taps + mParams.NumTaps, mTaps.Data);
    mParams.Taps = mTaps.Data;
    // These zeros centre the first window of an odd filter on the first input sample: 5 taps give
    // 2 zeros, and the centre is x[2].
    mHistoryCount = std::uint32_t(HalfLength());
    std::fill(mHistory.Data, mHistory.Data + mHistoryCount, 0.0);
    mBypassPhase = 0;
    mSkip = 0;
    mEnd = false;
    mBypass = false;
    mCreated = true;
    return true;
}

bool TStreamFilter::Destroy()
{
    mCreated = false;
    mHistory.Create(0);
    mOut.Create(0);
    mTaps.Create(0);
    mHistoryCount = 0;
    mBypassPhase = 0;
    mSkip = 0;
    mEnd = false;
    mBypass = false;
    return true;
}

bool TStreamFilter::ResizeBuffers(unsigned long samples)
{
    if (!mCreated || samples > 0x7FFFFFFFul)
        return false;
    if (mHistory.Capacity >= samples && mOut.Capacity >= samples)
        return true;
    mHistory.Size = mHistoryCount;
    if (!mHistory.ReCreateSaveData(std::uint32_t(samples)))
        return false;
    TSmartPointerArr<double> out;
    if (!out.Create(std::uint32_t(samples)))
        return false;
    mOut = std::move(out);
    return true;
}

int TStreamFilter::Filter(double **out, const double *in, int count)
{
    if (count <= 0 || !mCreated || !out || !in)
        return 0;
    const int n = mParams.NumTaps;
    const int step = mParams.Step;
    if (mBypass) {
        if (!ResizeBuffers((unsigned long)count))
            return 0;
        int produced = 0;
        std::uint32_t i = mBypassPhase;
        for (; i < std::uint32_t(count); i += std::uint32_t(step))
            mOut.Data[produced++] = in[i];
        // With Step 3, a call of 4 samples picks in[0] and in[3] and leaves i at 6; the phase of 2
        // makes the next call start at its own in[2].
        mBypassPhase = i - std::uint32_t(count);
        *out = mOut.Data;
        return produced;
    }
    const int half = mEven ? n / 2 : (n - 1) / 2;
    const bool flush = count <= half;
    const unsigned long needed = (unsigned long)mHistoryCount + (unsigned long)count
                                 + (flush ? (unsigned long)half : 0ul);
    if (!ResizeBuffers(needed))
        return 0;
    // Taken only after ResizeBuffers, which may move the history to new storage.
    double *x = mHistory.Data;
    std::copy(in, in + count, x + mHistoryCount);
    mHistoryCount += std::uint32_t(count);
    if (flush) {
        std::fill(x + mHistoryCount, x + mHistoryCount + half, 0.0);
        mHistoryCount += std::uint32_t(half);
        mEnd = true;
    }
    const double *h = mTaps.Data;
    int produced = 0;
    std::uint32_t p = mSkip;
    for (; p + std::uint32_t(n) <= mHistoryCount; p += std::uint32_t(step)) {
        double sum = 0.0;
        for (int m = 0; m < half; ++m)
            sum += (x[p + m] + x[p + n - 1 - m]) * h[m];
        if (!mEven)
            sum += x[p + half] * h[half];
        mOut.Data[produced++] = sum;
    }
    // Keep everything from the first window not yet computed, so the next
    // call continues with the same output phase and repeats no output; a
    // window start beyond the history is carried as samples to skip.
    if (p >= mHistoryCount) {
        // With 3 taps, Step 5 and 4 samples held, p goes from 0 to 5, so one sample of the next
        // call is skipped.
        mSkip = p - mHistoryCount;
        mHistoryCount = 0;
    } else {
        // With 5 taps, Step 1 and 10 samples held, p stops at 6 and the last 4 samples stay.
        const std::uint32_t keep = mHistoryCount - p;
        std::copy(x + p, x + mHistoryCount, x);
        mHistoryCount = keep;
        mSkip = 0;
    }
    *out = mOut.Data;
    return produced;
}

int TStreamFilter::GetRemainData(double **out)
{
    // The single zero is there to make count 1, which takes the flush branch in Filter for any
    // filter of two or more taps.
    const double zero = 0.0;
    return Filter(out, &zero, 1);
}

void TStreamFilter::Bypass(bool on)
{
    if (mCreated)
        mBypass = on;
}

bool TStreamFilter::GetBypass() const
{
    return mCreated && mBypass;
}
