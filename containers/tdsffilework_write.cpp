// DSF: writing through the sigma-delta modulator, closing, the header.

#include "containers/tdsffilework.h"

#include "containers/tdsffilework_layout.h"

#include <QtEndian>

#include <cstring>
#include <new>
#include <vector>

using namespace TDsfLayout;

namespace {

// Zero samples per channel that settle the modulator's loop before the first
// real sample: 25 whole block groups of output, so the block position
// afterwards is 0 again.
constexpr unsigned kPreRollSamples = 819200;
// One step is 4,096 bytes of 8 samples, so each pre-roll call yields one whole block per channel
// and 25 calls make up the 819,200 samples.
constexpr unsigned kPreRollStep = 32768;

} // namespace

// ---- format set-up ----

void TDSFFileWork::SetSampleRate(unsigned int rate)
{
    if (!mCreated)
        return;
    mSampleRate = rate;
    // The modulator and the meter keep their own copy of the rate, so a change has to reach both.
    // The meter is set to 32-bit floating point because it measures the doubles, not the 1-bit
    // stream.
    mSigmaDeltaMod.SetSampleRate(rate);
    mMeter.SetSampleRate(rate);
    mMeter.SetBitDepth(32);
    mMeter.SetFloatPointSample(true);
    CorrectChunks();
}

void TDSFFileWork::SetChannels(unsigned short channels)
{
    // Only a writer may choose its channel count. Zero is refused because later code divides by
    // the count.
    if (channels == 0 || !mCreated || !mOpenedForWrite)
        return;
    mChannels = channels;
    mChannelType = ChannelTypeFor(channels);
    mSigmaDeltaMod.SetChannels(channels);
    CorrectChunks();
}

bool TDSFFileWork::CopyChunksFromAnotherFile(TAudioFileWork* source)
{
    if (!mCreated || source == nullptr)
        return false;
    mId3Frames = source->GetID3Frames();
    // A DSF source hands over its whole format. Any other source gives only its ID3 frames and its
    // channel count, so the caller still has to set a DSD rate.
    if (TDSFFileWork* dsf = qobject_cast<TDSFFileWork*>(source)) {
        mChannelType = dsf->mChannelType;
        SetChannels(dsf->GetChannels());
        SetSampleRate(dsf->GetSampleRate());
        SetBitDepth(dsf->GetBitDepth());
        mMetatags = dsf->mMetatags;
    } else if (source->GetChannels() > 0) {
        mChannelType = ChannelTypeFor(source->GetChannels());
        SetChannels(source->GetChannels());
    }
    return true;
}

// Rebuilds the header in memory from the current members and writes nothing to the file. The
// setters call it after each change, and CloseFile calls it once the data and tag lengths are
// final.
bool TDSFFileWork::CorrectChunks()
{
    if (!mCreated)
        return false;
    std::memcpy(mHeader, "DSD ", 4);
    // This is the length of the first chunk, which is why "fmt " starts at offset 28. The 52 bytes
    // of "fmt " then lead to "data" at offset 80.
    Put64(mHeader, 4, 28);
    if (mParams.ForceNoId3)
        mId3Frames.clear();
    // The header counts a tag only once it has been written whole
    // (AppendID3Data sets mId3TagSize then).
    Put64(mHeader, 12, mDataLen_bytes + mId3TagSize + kHeaderSize);
    Put64(mHeader, 20, mId3TagSize > 0 ? mDataLen_bytes + kHeaderSize : 0);
    std::memcpy(mHeader + 28, "fmt ", 4);
    Put64(mHeader, 32, 52);
    Put32(mHeader, 40, 1);
    Put32(mHeader, 44, 0);
    // The type is derived anew only when the count in the header differs from the current one. For
    // an unchanged count the type already in mChannelType stays.
    if (qFromLittleEndian<quint32>(mHeader + 52) != mChannels) {
        mChannelType = ChannelTypeFor(mChannels);
        Put32(mHeader, 52, mChannels);
    }
    Put32(mHeader, 48, mChannelType);
    Put32(mHeader, 56, mSampleRate);
    Put32(mHeader, 60, 1);
    Put64(mHeader, 64, mChannels > 0 ? mSamplesPerChannel : 0);
    Put32(mHeader, 72, kBlockSize);
    Put32(mHeader, 76, 0);
    std::memcpy(mHeader + 80, "data", 4);
    // The chunk size counts its own 12 bytes of name and size. AddOrReplaceID3Data subtracts them
    // again to find the end of the samples.
    Put64(mHeader, 84, mDataLen_bytes + 12);
    return true;
}

bool TDSFFileWork::SaveAllChunksNoData(QList<QString>* errs)
{
    if (errs)
        errs->clear();
    if (!mCreated || !mOpenedForWrite || mParams.OnlyMeasure || !mFile.isOpen())
        return false;
    // Always writes at offset 0, so the call from CloseFile replaces an earlier provisional header
    // with the final counts.
    if (!SeekFile(0) || !WriteFileBytes(mHeader, kHeaderSize)) {
        if (errs)
            errs->append(MessageMake(QStringLiteral("Write ERROR of file (%s)"), mParams.FileName));
        return false;
    }
    mContainerSize = kHeaderSize;
    return true;
}

// ---- modulator hand-over ----

bool TDSFFileWork::GetSigmaDeltaMod(TSigmaDeltaMod& out)
{
    out = mSigmaDeltaMod;
    return true;
}

bool TDSFFileWork::GetSigmaDeltaModForNextFile(TSigmaDeltaMod& out)
{
    out = mSigmaDeltaMod;
    // The same last byte as LastWriteData makes, into the buffer it fills
    // anew at close; only the state it leaves is kept.
    if (out.GetChannels() == 0 || (out.GetInputBitsCnt() > 0 && FlushModulator(out) < 0)) {
        // A caller that ignores the result then holds an empty modulator, which SetSigmaDeltaMod
        // refuses because it has no channels.
        out = TSigmaDeltaMod();
        return false;
    }
    // The unfinished block is written by this file, so the next file has to start its first block
    // at position 0.
    out.ResetPosInBlock();
    return true;
}

bool TDSFFileWork::SetSigmaDeltaMod(TSigmaDeltaMod& in)
{
    // The state fits only a stream of the same rate and channel count, so SetSampleRate and
    // SetChannels have to come before this call.
    if (in.GetChannels() == 0 || in.GetSampleRate() != mSampleRate || in.GetChannels() != mChannels)
        return false;
    mSigmaDeltaMod = in;
    // The loop arrives settled from the preceding file. A pre-roll would push 819,200 zeros
    // between the two pieces and break the continuity of the stream.
    mPreRollDone = true;
    return true;
}

// ---- writing ----

bool TDSFFileWork::ResizeConvBuff(quint64 bytes)
{
    if (bytes <= mConvBuffSize && mConvBuff != nullptr)
        return true;
    // The old content is not carried over, so callers have to size the buffer before they fill it.
    // After a failure the pointer is null and the size 0, so the next call starts from a clean
    // state.
    delete[] mConvBuff;
    mConvBuff = nullptr;
    mConvBuffSize = 0;
    // The conversion calls take the buffer size as an unsigned int, so a larger buffer could not
    // be described to them.
    if (bytes == 0 || bytes > 0xFFFFFFFFu)
        return false;
    mConvBuff = new (std::nothrow) unsigned char[bytes];
    if (mConvBuff == nullptr)
        return false;
    mConvBuffSize = bytes;
    return true;
}

bool TDSFFileWork::InitDemData(QList<QString>*)
{
    if (!mCreated)
        return false;
    if (mPreRollDone)
        return true;
    // 1-bit input is only re-blocked and has no loop to settle, so the step is marked as done
    // without running.
    if (mParams.DirectCopy) {
        mPreRollDone = true;
        return true;
    }
    if (!mSigmaDeltaMod.IsValidSampleRate(mSampleRate) || mChannels == 0)
        return false;
    std::vector<double> zeros;
    std::vector<double*> inputs;
    try {
        zeros.assign(kPreRollStep, 0.0);
        // The channels all point to the same block of zeros, which is enough because every input
        // sample is the same.
        inputs.assign(mChannels, zeros.data());
    } catch (const std::bad_alloc&) {
        return false;
    }
    const long long need = mSigmaDeltaMod.OutputBytesNeeded(kPreRollStep);
    if (need <= 0 || !ResizeConvBuff(static_cast<quint64>(need)))
        return false;
    // The output is overwritten by each turn and never goes to the file; only the state left in
    // the modulator matters. The block position returns to 0, so the first real sample begins a
    // block.
    for (unsigned done = 0; done < kPreRollSamples; done += kPreRollStep)
        mSigmaDeltaMod.MultiBitToOneBit(mConvBuff, static_cast<unsigned>(mConvBuffSize), inputs.data(), mChannels,
                                        kPreRollStep);
    mPreRollDone = true;
    return true;
}

// Writes groups from the start of mConvBuff and counts them as full. One group of two channels is
// 8,192 bytes, and 8,192 * 8 / 2 adds 32,768 samples per channel. The counters move only after a
// successful write, and LastWriteData corrects the sample count for a padded group.
bool TDSFFileWork::WriteGroups(unsigned groups)
{
    const quint64 bytes = static_cast<quint64>(groups) * mChannels * kBlockSize;
    if (!WriteFileBytes(mConvBuff, bytes))
        return false;
    mDataLen_bytes += bytes;
    mSamplesPerChannel += bytes * 8 / mChannels;
    return true;
}

// The result is the number of samples per channel that reached the file, not the number taken in.
// After the pre-roll, a first call with 20,000 frames returns 0 and a second one returns 32,768,
// while 7,232 samples wait in the modulator. A return of 0 is therefore not proof of an error.
unsigned int TDSFFileWork::WriteData(double** buffers, unsigned short channels, unsigned int frames,
                                     QList<QString>* errs)
{
    if (errs)
        errs->clear();
    if (!mCreated || frames == 0 || buffers == nullptr || channels != mChannels || channels == 0
        || mBitDepth == 0 || !mFile.isOpen() || HasIoError())
        return 0;
    if (!mPreRollDone)
        InitDemData(errs);
    const long long need = mSigmaDeltaMod.OutputBytesNeeded(frames);
    if (need <= 0 || !ResizeConvBuff(static_cast<quint64>(need)))
        return 0;
    int groups = 0;
    if (mParams.DirectCopy) {
        groups = mSigmaDeltaMod.OneBitToOneBit(mConvBuff, static_cast<unsigned>(mConvBuffSize), buffers, channels,
                                               frames);
    } else {
        const double limit = TSigmaDeltaMod::GetLevel0dB();
        // Samples beyond the 0 dB level are counted but passed on unchanged. 1-bit input skips
        // this, since only its sign carries meaning.
        for (unsigned c = 0; c < channels; ++c)
            for (unsigned i = 0; i < frames; ++i)
                if (buffers[c][i] > limit || buffers[c][i] < -limit)
                    ++mClippedSamples;
        groups = mSigmaDeltaMod.MultiBitToOneBit(mConvBuff, static_cast<unsigned>(mConvBuffSize), buffers,
                                                 channels, frames);
    }
    mBlockGroupsDone = groups > 0 ? static_cast<quint32>(groups) : 0;
    // No group is complete yet; the samples stay in the modulator until later input or
    // LastWriteData fills the block.
    if (groups <= 0)
        return 0;
    const quint64 before = mSamplesPerChannel;
    if (!WriteGroups(static_cast<unsigned>(groups))) {
        if (errs)
            errs->append(MessageMake(QStringLiteral("Write ERROR of file (%s)"), mParams.FileName));
        return 0;
    }
    return static_cast<unsigned>(mSamplesPerChannel - before);
}

bool TDSFFileWork::WriteBlockGroups(const unsigned char* groups, unsigned int count, quint64 samples)
{
    if (!mCreated || groups == nullptr || count == 0 || mChannels == 0 || !mFile.isOpen() || !mOpenedForWrite
        || HasIoError() || !mParams.DirectCopy)
        return false;
    const quint64 perGroup = kBlockSize * 8;
    // The sample count has to end inside the last group: three groups accept 65,537 to 98,304. The
    // other conditions make sure the file ends on a full group and the modulator holds no samples
    // that belong before these.
    if (samples > count * perGroup || samples <= (count - 1) * perGroup || mSamplesPerChannel % perGroup != 0
        || mSigmaDeltaMod.GetPosInBlock() != 0 || mSigmaDeltaMod.GetInputBitsCnt() != 0)
        return false;
    const quint64 bytes = static_cast<quint64>(count) * mChannels * kBlockSize;
    if (!WriteFileBytes(groups, bytes))
        return false;
    mDataLen_bytes += bytes;
    // Whole blocks go to the file, but only the real samples are counted. After a group that is
    // not full the count is no multiple of 32,768, so the check above refuses further groups.
    mSamplesPerChannel += samples;
    return true;
}

// Ends the stream of `modulator` on a whole byte: the input samples it keeps
// go into one more byte, its other bits silence. Fills mConvBuff as a
// conversion does and returns the complete groups at its start (-1 on
// failure).
int TDSFFileWork::FlushModulator(TSigmaDeltaMod& modulator)
{
    const int pendingBits = modulator.GetInputBitsCnt();
    // With 3 samples waiting, 5 more complete the byte. With none waiting the pad is 0 and the
    // call only brings out the unfinished group.
    const unsigned pad = pendingBits > 0 ? 8u - static_cast<unsigned>(pendingBits) : 0u;
    const long long need = modulator.OutputBytesNeeded(pad);
    if (need <= 0 || !ResizeConvBuff(static_cast<quint64>(need)))
        return -1;
    if (!mParams.DirectCopy)
        return modulator.FlushInputBits(mConvBuff, static_cast<unsigned>(mConvBuffSize));
    // 1-bit input has no loop state to keep: 0 bits fill the byte. A call
    // with no new samples re-emits the unfinished group at index 0.
    std::vector<double> fill(8, -1.0);
    // Eight values are enough because the pad is at most 7, and the channels can share them. A
    // value below 0 becomes a 0 bit.
    std::vector<double*> inputs(mChannels, fill.data());
    return modulator.OneBitToOneBit(mConvBuff, static_cast<unsigned>(mConvBuffSize), inputs.data(), mChannels,
                                    pad);
}

// Writes what the modulator still holds as a last, zero-filled group. It works on mSigmaDeltaMod
// itself, whereas GetSigmaDeltaModForNextFile flushes a copy, so a hand-over has to be taken
// before this runs.
bool TDSFFileWork::LastWriteData(QList<QString>*)
{
    if (!mCreated || mChannels == 0)
        return false;
    // Input samples that do not fill a byte yet are this file's: they end
    // its last byte, the bits after them not counted.
    const int pendingBits = mSigmaDeltaMod.GetInputBitsCnt();
    // This has to be computed before the flush, which changes both values. A position of 904 bytes
    // with 3 waiting samples gives 7,232 + 3 = 7,235.
    const quint64 realSamples = 8ull * static_cast<quint64>(mSigmaDeltaMod.GetPosInBlock()) + pendingBits;
    if (realSamples == 0)
        return true;
    const int groups = FlushModulator(mSigmaDeltaMod);
    if (groups < 0)
        return false;
    const quint64 samplesBefore = mSamplesPerChannel;
    // The flushed byte can complete the block. From position 4,095 with waiting samples, one full
    // group comes out and the position returns to 0, so no padded group follows.
    if (groups > 0 && !WriteGroups(static_cast<unsigned>(groups)))
        return false;
    const int pos = mSigmaDeltaMod.GetPosInBlock();
    if (pos > 0) {
        // The unfinished group lies behind the complete ones, but WriteGroups writes from the
        // start of the buffer, so it is moved there first.
        unsigned char* group = mConvBuff + static_cast<quint64>(groups) * mChannels * kBlockSize;
        if (groups > 0)
            std::memmove(mConvBuff, group, static_cast<size_t>(mChannels) * kBlockSize);
        // The bytes after the position may be left over from earlier use of the buffer. At
        // position 905 the remaining 3,191 bytes of each channel's block are cleared.
        for (unsigned c = 0; c < mChannels; ++c)
            std::memset(mConvBuff + c * kBlockSize + pos, 0, kBlockSize - static_cast<size_t>(pos));
        if (!WriteGroups(1))
            return false;
    }
    // WriteGroups has added 32,768 for the padded group; this replaces that with the real count,
    // 7,235 in the example above.
    mSamplesPerChannel = samplesBefore + realSamples;
    mSigmaDeltaMod.ResetPosInBlock();
    return true;
}

bool TDSFFileWork::AppendID3Data(QList<QString>* errs)
{
    // Starting from zero means that any early return leaves a header that mentions no tag.
    mId3TagSize = 0;
    if (mId3Frames.isEmpty() || mParams.ForceNoId3)
        return true;
    unsigned char* tag = nullptr;
    unsigned int length = 0;
    if (!EncodeId3Tag(tag, length, mId3Frames, mParams.EncodeId3iTunesCompatible,
                      static_cast<char>(mParams.MetadataTextEncoding), mParams.MtDataArtworkMaxWidth,
                      mParams.MtDataArtworkMaxHeight, mParams.ArtworkFormat)
        || length == 0) {
        delete[] tag;
        return false;
    }
    const quint64 at = kHeaderSize + mDataLen_bytes;
    const bool written = SeekFile(at) && WriteFileBytes(tag, length);
    delete[] tag;
    if (!written) {
        // Removes a partly written tag so that the file ends with the sample data again.
        mFile.resize(static_cast<qint64>(at));
        if (errs)
            errs->append(MessageMake(QStringLiteral("Write ERROR of file (%s)"), mParams.FileName));
        return false;
    }
    mId3TagSize = length;
    return true;
}

// The order matters: the last group fixes the data length, which fixes where the tag starts, and
// only then can the header be filled in and written. The members are reset after that because the
// header is built from them.
bool TDSFFileWork::CloseFile()
{
    if (!mCreated)
        return false;
    bool result = true;
    if (mFile.isOpen()) {
        if (mOpenedForWrite && !mParams.OnlyMeasure) {
            // When the next piece continues this one, the unfinished block stays out of this file,
            // which then holds whole groups only.
            if (!HasIoError() && !mSkipLastBlockWrite)
                LastWriteData(nullptr);
            if (!HasIoError())
                AppendID3Data(nullptr);
            CorrectChunks();
            SaveAllChunksNoData(nullptr);
            // The file ends with the sample data and the tag.
            if (!mFile.resize(static_cast<qint64>(kHeaderSize + mDataLen_bytes + mId3TagSize)))
                SetIoError(QStringLiteral("cannot set the file length"));
            if (HasIoError())
                result = false;
        }
        mFile.close();
    }
    mDataEnd_bytes = 0;
    mChunks.clear();
    mMetatags.Reset();
    mId3Frames.clear();
    // With the bit depth and channel count at 0, WriteData refuses input until a format has been
    // set again.
    mBitDepth = 0;
    FreeBuffers();
    mSampleType = 0;
    mContainerSize = 0;
    mDataLen_bytes = 0;
    mDataRead_bytes = 0;
    mChannels = 0;
    mChannelMask = 0;
    mFloatPoint = true;
    mRF64 = false;
    mSigmaDeltaMod.Destroy();
    return result;
}
