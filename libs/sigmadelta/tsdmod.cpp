/*
 * Keeps the state of a multi-channel engine: it creates, copies, resizes and resets the
 * per-channel arrays together with the rate, gain and block settings. mCreated gates the public
 * calls, so until Create succeeds the setters return false and the state getters give 0. Create
 * accepts a zero rate or channel count, which SetSampleRate and SetChannels can supply afterwards.
 * Destroy and assignment both go through ResetAll, after which Create is allowed again.
 */
#include "tsdmod.h"

#include <algorithm>
#include <cmath>

const double TSDMod::mThreshold_dB = -0.4;
const double TSDMod::mDelta = 4.0;
// Linear form of the dB value above, 10^(-0.4/20) or about 0.955; it must stay below
// mThreshold_dB, since statics in one file are initialised in order.
const double TSDMod::mThreshold = TSDMod::Convert_dB(TSDMod::mThreshold_dB);

TSDMod::TSDMod() = default;

TSDMod::TSDMod(const TSDMod &other)
{
    *this = other;
}

TSDMod &TSDMod::operator=(const TSDMod &other)
{
    // Without this check ResetAll would wipe the source before it is copied.
    if (this == &other)
        return *this;
    ResetAll();
    if (!other.mCreated)
        return *this;
    if (!CopyFrom(other))
        ResetAll();
    return *this;
}

TSDMod::~TSDMod()
{
    Destroy();
}

// A copy stands only when it is complete and consistent: a source that has
// not converted anything yet (empty input store) or whose per-channel arrays
// disagree copies as a reset engine.
bool TSDMod::CopyFrom(const TSDMod &other)
{
    mCreated = true;
    bool copied = true;
    // Copy stands left of &&, so each array is still copied after an earlier one has failed; the
    // result is judged once at the end.
    for (int i = 0; i < DelayLength; ++i)
        copied = mState[i].Copy(other.mState[i]) && copied;
    copied = mOverloadCounters.Copy(other.mOverloadCounters) && copied;
    mPosInBlock = other.mPosInBlock;
    mChannels = other.mChannels;
    mSampleRate = other.mSampleRate;
    mBlockSize = other.mBlockSize;
    mGain = other.mGain;
    mLeftover = other.mLeftover;
    copied = mInput.Copy(other.mInput) && copied;
    copied = mPartialBlock.Copy(other.mPartialBlock) && copied;
    copied = mCurrentBytes.Copy(other.mCurrentBytes) && copied;
    std::copy(other.mC, other.mC + DelayLength, mC);
    std::copy(other.mD, other.mD + DelayLength, mD);

    if (!copied)
        return false;
    const std::uint32_t channels = mState[0].Size;
    if (channels == 0)
        return false;
    for (int i = 1; i < DelayLength; ++i) {
        if (mState[i].Size != channels)
            return false;
    }
    // A source whose rate is still 0 fails here too, so it copies as a reset engine.
    return mOverloadCounters.Size == channels && mCurrentBytes.Size == channels
        && mChannels == channels && mInput.Rows == channels && IsValidSampleRate(mSampleRate);
}

void TSDMod::ResetAll()
{
    mCreated = false;
    ResetMemory();
    mPosInBlock = 0;
    mLeftover = 0;
    mChannels = 0;
    mSampleRate = 0;
    mBlockSize = DefaultBlockSize;
    mGain = 0.0;
}

// Refuses an engine that already exists; Destroy has to come first. A negative gain is stored as
// 0. On failure mCreated stays false, so the getters keep returning 0 although fields were already
// set.
bool TSDMod::Create(TSigmaDeltaMod::TParams &params)
{
    if (mCreated)
        return false;
    mChannels = params.Channels;
    mSampleRate = params.SampleRate;
    mBlockSize = params.BlockSize_bytes;
    // Written so that NaN also ends up as 0.
    mGain = params.Gain_dB > 0.0 ? params.Gain_dB : 0.0;
    mPosInBlock = 0;
    mLeftover = 0;
    if (mSampleRate != 0 && !SetFiltersBySampleRate())
        return false;
    if (mChannels != 0 && !SetArraysByChannels())
        return false;
    mCreated = true;
    return true;
}

// The coefficients stay loaded; Create or SetSampleRate loads them again.
void TSDMod::Destroy()
{
    ResetAll();
}

// Channels added to arrays that already held values start from zero, like the
// channels of a new engine; the channels that remain keep their state.
bool TSDMod::SetArraysByChannels()
{
    if (mChannels == 0)
        return false;
    const auto resize = [this](auto &array) {
        // Read before the array is resized, as it marks where the added channels begin: going from
        // 2 to 6 channels zeroes entries 2 to 5, while going from 6 to 2 zeroes nothing.
        const std::uint32_t before = array.Size;
        auto *data = array.ReCreateSaveData(mChannels);
        if (!data)
            return false;
        for (std::uint32_t j = before; j < mChannels; ++j)
            data[j] = 0;
        return true;
    };
    if (!resize(mOverloadCounters) || !resize(mCurrentBytes))
        return false;
    for (auto &state : mState) {
        if (!resize(state))
            return false;
    }
    // Leftover samples of added channels are silence.
    const std::uint32_t rows = std::min<std::uint32_t>(mChannels, mInput.RowCapacity);
    // Both bounds are clipped to the allocated capacity, so the fill stays inside the input store
    // even when that is still empty.
    const std::uint32_t columns = std::min<std::uint32_t>(std::uint32_t(mLeftover), mInput.ColumnCapacity);
    for (std::uint32_t r = mInput.Rows; r < rows; ++r)
        std::fill(mInput.Data[r], mInput.Data[r] + columns, 0.0);
    return true;
}

void TSDMod::ResetMemory()
{
    for (auto &state : mState)
        state.Create(0);
    mOverloadCounters.Create(0);
    mInput.Create(0, 0);
    mPartialBlock.Create(0);
    mCurrentBytes.Create(0);
    mChannels = 0;
    mSampleRate = 0;
}

bool TSDMod::IsValidSampleRate(unsigned rate)
{
    // The accepted rates are 64, 128, 256, 512 and 1024 times 44100 Hz.
    switch (rate) {
    case 2822400:
    case 5644800:
    case 11289600:
    case 22579200:
    case 45158400:
        return true;
    default:
        return false;
    }
}

unsigned TSDMod::GetSampleRate() const
{
    return mCreated ? mSampleRate : 0;
}

bool TSDMod::SetSampleRate(unsigned rate)
{
    if (!mCreated || !IsValidSampleRate(rate))
        return false;
    // Stored first because SetFiltersBySampleRate takes no argument.
    mSampleRate = rate;
    return SetFiltersBySampleRate();
}

unsigned TSDMod::GetChannels() const
{
    return mCreated ? mChannels : 0;
}

bool TSDMod::SetChannels(unsigned short channels)
{
    if (!mCreated)
        return false;
    mChannels = channels;
    return SetArraysByChannels();
}

void TSDMod::ResetPosInBlock()
{
    if (mCreated)
        mPosInBlock = 0;
}

int TSDMod::GetPosInBlock() const
{
    return mCreated ? mPosInBlock : 0;
}

int TSDMod::GetInputBitsCnt() const
{
    // Counts leftover input samples per channel, despite the name.
    return mCreated ? mLeftover : 0;
}

int TSDMod::GetOutputBytesCnt() const
{
    return mCreated ? int(mPartialBlock.Size) : 0;
}

double TSDMod::Convert_dB(double x)
{
    // Amplitude ratio, not power: 20 dB gives 10 and 0 dB gives 1.
    return std::pow(10.0, x / 20.0);
}

double TSDMod::GetLevel0dB()
{
    return 1.0;
}

double TSDMod::GetAmp()
{
    return 2.0;
}
