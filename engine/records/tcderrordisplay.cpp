/*
 * Keeps a bounded, position-ordered list of places in a track's audio data where reading met
 * trouble, and converts those places into sample numbers, channels and times. A map takes marks
 * only after Create has allocated its slots; the four adders then go through Mark, which asks
 * PosError for a slot and sets one flag in it. The append position and the count together decide
 * where the next mark lands, and the getters read only entries below that count. Copies duplicate
 * the slots along with the counters and track details.
 */
#include "engine/records/tcderrordisplay.h"

#include <algorithm>
#include <cstdio>

TCDErrorDisplay::TCDErrorDisplay(const TCDErrorDisplay& other)
{
    CopyContent(other);
}

TCDErrorDisplay& TCDErrorDisplay::operator=(const TCDErrorDisplay& other)
{
    if (this != &other)
        CopyContent(other);
    return *this;
}

TCDErrorDisplay::~TCDErrorDisplay()
{
    Destroy();
}

bool TCDErrorDisplay::Create(TParams& params)
{
    // A ready map is refused, so it has to go through Destroy before it can be set up for another
    // track.
    if (mReady || params.SampleRate < 1)
        return false;
    mOverflow = false;
    mLastByte = 0;
    mLastBytePositionInArr = 0;
    mFileName = params.FileName;
    mChannels = params.Channels;
    mFileSize = params.FileSize;
    mSampleRate = params.SampleRate;
    // Create reuses a block that is large enough: the slots must be free.
    TCDAudioByte* entries = mErrors.Create(static_cast<std::uint32_t>(mMaxErrorsCnt));
    if (!entries) {
        mErrors.Create(0);
        return false;
    }
    std::fill(entries, entries + mErrors.Size, TCDAudioByte());
    mReady = true;
    return true;
}

bool TCDErrorDisplay::Destroy()
{
    // The append position and the count keep their old values here; the getters hide them behind
    // the ready flag and Create sets them back to zero.
    mReady = false;
    mErrors.Create(0);
    return true;
}

bool TCDErrorDisplay::CopyContent(const TCDErrorDisplay& source)
{
    if (&source == this)
        return true;
    // Dropping the old content first means a failed copy leaves this map not ready, never half old
    // and half new.
    Destroy();
    if (!mErrors.Copy(source.mErrors)) {
        mErrors.Create(0);
        return false;
    }
    mReady = source.mReady;
    mOverflow = source.mOverflow;
    mLastBytePositionInArr = source.mLastBytePositionInArr;
    mMaxErrorsCnt = source.mMaxErrorsCnt;
    mLastByte = source.mLastByte;
    mFileName = source.mFileName;
    mChannels = source.mChannels;
    mFileSize = source.mFileSize;
    mSampleRate = source.mSampleRate;
    return true;
}

qint64 TCDErrorDisplay::PosError(qint64 pos)
{
    if (!mErrors.Data)
        return -1;
    // The append position starts at 0, so a first mark at byte 0 would fail the greater-than test;
    // the second condition lets it in. On a fresh map, marks at 100, 100 and 40 return 0, 0 and
    // -1.
    if (pos > mLastByte || (pos == 0 && mLastByte == 0)) {
        if (mLastBytePositionInArr >= mMaxErrorsCnt || mLastBytePositionInArr >= qint64(mErrors.Size)) {
            mOverflow = true;
            return -1;
        }
        // A slot beyond a rolled-back count still holds the abandoned
        // attempt's flags; the entry starts clean.
        TCDAudioByte& slot = mErrors.Data[mLastBytePositionInArr];
        slot = TCDAudioByte();
        slot.BytePos = pos;
        mLastByte = pos;
        return mLastBytePositionInArr++;
    }
    if (mLastBytePositionInArr > 0 && mErrors.Data[mLastBytePositionInArr - 1].BytePos == pos)
        return mLastBytePositionInArr - 1;
    return -1;
}

void TCDErrorDisplay::Mark(qint64 pos, TFlag flag)
{
    if (!mReady)
        return;
    const qint64 index = PosError(pos);
    if (index < 0)
        return;
    TCDAudioByte& entry = mErrors.Data[index];
    // Flags are only ever switched on, so an entry marked by several adders gathers all their
    // kinds.
    switch (flag) {
    case FlagRead: entry.ReadError = true; break;
    case FlagC2: entry.C2Error = true; break;
    case FlagFatal: entry.FatalError = true; break;
    case FlagRecovered: entry.RecoveredError = true; break;
    }
}

void TCDErrorDisplay::AddReadedError(qint64 pos)
{
    Mark(pos, FlagRead);
}

void TCDErrorDisplay::AddDetectedC2Error(qint64 pos)
{
    Mark(pos, FlagC2);
}

void TCDErrorDisplay::AddFatalError(qint64 pos)
{
    Mark(pos, FlagFatal);
}

void TCDErrorDisplay::AddRecoveredErrors(qint64 pos)
{
    Mark(pos, FlagRecovered);
}

qint64 TCDErrorDisplay::GetLastByte() const
{
    return mReady ? mLastByte : -1;
}

qint64 TCDErrorDisplay::GetLastBytePositionInArr() const
{
    return mReady ? mLastBytePositionInArr : -1;
}

// A rollback needs this and SetLastBytePositionInArr together. With a checkpoint of byte 100 and
// count 1, and later marks up to 500, restoring the count alone would still drop a mark at 200,
// because PosError compares it with 500.
void TCDErrorDisplay::SetLastByte(qint64 value)
{
    if (value >= 0 && mReady)
        mLastByte = value;
}

void TCDErrorDisplay::SetLastBytePositionInArr(qint64 value)
{
    // The capacity itself is accepted, since a full map reports exactly that count at a
    // checkpoint.
    if (value >= 0 && mReady && value <= mMaxErrorsCnt)
        mLastBytePositionInArr = value;
}

bool TCDErrorDisplay::IsCorrect() const
{
    return mReady && mLastBytePositionInArr > 0;
}

qint64 TCDErrorDisplay::GetErrCnt() const
{
    return mReady ? mLastBytePositionInArr : 0;
}

bool TCDErrorDisplay::ValidIndex(qint64 index) const
{
    return mReady && mErrors.Data && index >= 0 && index < mLastBytePositionInArr && index < qint64(mErrors.Size);
}

// The pointer leads into this map's own slots, so it must not be used after Destroy or after
// another map is assigned to this one.
const TCDErrorDisplay::TCDAudioByte* TCDErrorDisplay::GetCDError(qint64 index) const
{
    return ValidIndex(index) ? &mErrors.Data[index] : nullptr;
}

QString TCDErrorDisplay::GetFileName() const
{
    return mReady ? mFileName : QString();
}

qint64 TCDErrorDisplay::GetNumByte(qint64 index) const
{
    if (!ValidIndex(index) || mChannels < 1)
        return -1;
    return mErrors.Data[index].BytePos;
}

qint64 TCDErrorDisplay::GetNumSample(qint64 index) const
{
    if (!ValidIndex(index) || mChannels < 1)
        return -1;
    return mErrors.Data[index].BytePos / 2 / mChannels;
}

bool TCDErrorDisplay::GetNumSampleChannel(qint64& sample, qint32& channel, qint64 index) const
{
    if (!ValidIndex(index) || mChannels < 1)
        return false;
    const qint64 pos = mErrors.Data[index].BytePos;
    // A frame takes two bytes per channel. For byte 10 in stereo, sample is 10 / 4 = 2 and channel
    // is (10 - 8) / 2 = 1, the second channel.
    sample = pos / (2 * qint64(mChannels));
    channel = static_cast<qint32>((pos - sample * 2 * mChannels) / 2);
    return true;
}

QString TCDErrorDisplay::GetTime(qint64 index) const
{
    if (!ValidIndex(index) || mChannels < 1 || mSampleRate < 1)
        return QString();
    const qint64 frame = mErrors.Data[index].BytePos / 2 / mChannels;
    if (frame < 0)
        return QString();
    // Fractions of a millisecond are cut off. 3785500 ms gives s = 3785 and m = 63, printed as
    // 01:03:05.500.
    const qint64 ms = static_cast<qint64>(double(frame) / double(mSampleRate) * 1000.0);
    const qint64 s = ms / 1000;
    const qint64 m = s / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(m / 60),
                  static_cast<long long>(m % 60), static_cast<long long>(s - m * 60),
                  static_cast<long long>(ms % 1000));
    return QString::fromLatin1(text);
}

qint64 TCDErrorDisplay::GetAudioDataInFileSize_bytes() const
{
    return mReady ? mFileSize : 0;
}

qint64 TCDErrorDisplay::GetAudioDataInFileSize_smpl() const
{
    if (!mReady || mChannels < 1)
        return 0;
    return mFileSize / (2 * qint64(mChannels));
}
