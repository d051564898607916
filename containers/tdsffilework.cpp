// DSF: life cycle, format, opening, the header and reading.

#include "containers/tdsffilework.h"

#include "containers/tdsffilework_layout.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace TDsfLayout;

namespace {

// This is 32768 samples, the smallest unit ReadData delivers. Callers learn it from
// GetBlockForRead_smpls and must offer at least that many frames.
constexpr unsigned kSamplesPerBlock = 8 * 4096; // 1-bit samples per channel block
// More channels than any DSD layout has; refusing them bounds the buffers a
// hostile header can ask for.
constexpr quint32 kMaxChannels = 64;

} // namespace

TDSFFileWork::TDSFFileWork(QObject* parent)
    : TAudioFileWork(parent)
{
    ResetHeader();
    mFloatPoint = true;
    mClassName = QStringLiteral("TDSFFileWork");
}

TDSFFileWork::~TDSFFileWork()
{
    // Closing comes first, while the buffers and the modulator still exist.
    CloseFile();
    mCreated = false;
    mBlockGroupsDone = 0;
    FreeBuffers();
    mSigmaDeltaMod.Destroy();
}

quint32 TDSFFileWork::ChannelTypeFor(unsigned channels)
{
    // Indexed by the channel count. The value 5 is never produced: 4 channels give 4, 5 give 6 and
    // 6 give 7. Nine or more share 10.
    static const quint32 kTypes[] = {0, 1, 2, 3, 4, 6, 7, 8, 9};
    return channels < 9 ? kTypes[channels] : 10;
}

// Builds the header of a file without samples. The chunk sizes include their own headers, which
// fixes the offsets: "fmt " starts at 28 and "data" at 28 + 52 = 80. An empty data chunk therefore
// has size 12, not 0.
void TDSFFileWork::ResetHeader()
{
    std::memset(mHeader, 0, sizeof mHeader);
    std::memcpy(mHeader, "DSD ", 4);
    Put64(mHeader, 4, 28);
    std::memcpy(mHeader + 28, "fmt ", 4);
    Put64(mHeader, 32, 52);
    Put32(mHeader, 40, 1);
    Put32(mHeader, 44, 0);
    Put32(mHeader, kBitsPerSample, 1);
    Put32(mHeader, kBlockSizeField, kBlockSize);
    std::memcpy(mHeader + 80, "data", 4);
    Put64(mHeader, kDataSize, 12);
}

// The sizes are reset along with the pointers because ReadData decides by mReadBuffSize whether to
// allocate. Calling it again is harmless.
void TDSFFileWork::FreeBuffers()
{
    delete[] mReadBuff;
    mReadBuff = nullptr;
    mReadBuffSize = 0;
    delete[] mConvBuff;
    mConvBuff = nullptr;
    mConvBuffSize = 0;
    TruncBuff();
}

bool TDSFFileWork::Create(TParams* params, QList<QString>* errs)
{
    if (errs)
        errs->clear();
    // An object that is already created is refused, so Destroy has to come before a second Create.
    if (params == nullptr || mCreated)
        return false;
    mBlockGroupsDone = 0;
    mParams = *params;
    TSigmaDeltaMod::TParams mod;
    mod.Channels = 0;
    mod.SampleRate = 0;
    mod.BlockSize_bytes = kBlockSize;
    mod.Gain_dB = mParams.DSDOutputAtt_dB;
    mSigmaDeltaMod.Destroy();
    // mCreated is still false here, so a failure leaves the object unusable and the other methods
    // refuse to work.
    if (!mSigmaDeltaMod.Create(mod))
        return false;
    ResetHeader();
    mSampleType = 0;
    mChannels = 0;
    mChannelMask = 0;
    mSampleRate = 0;
    mContainerSize = 0;
    mSamplesPerChannel = 0;
    mOpenedForWrite = false;
    mReadWrite = false;
    mDataLen_bytes = 0;
    mDataRead_bytes = 0;
    mDataEnd_bytes = 0;
    mBitDepth = 1;
    mFloatPoint = true;
    // Full scale is the modulator's 0 dB level, not 1.0, and the level statistics are related to
    // it.
    mFullScale = TSigmaDeltaMod::GetLevel0dB();
    mRF64 = false;
    mClippedSamples = 0;
    mChunks.clear();
    mId3TagSize = 0;
    mChannelType = 0;
    mSkipLastBlockWrite = false;
    mPreRollDone = false;
    ClearIoError();
    mCreated = true;
    return true;
}

bool TDSFFileWork::Destroy()
{
    CloseFile();
    mBlockGroupsDone = 0;
    return TAudioFileWork::Destroy();
}

unsigned short TDSFFileWork::GetBitDepth()
{
    // Callers see the decoded samples, which are floating point, and not the stored 1-bit form
    // kept in mBitDepth. The setters ignore their argument because this format is fixed.
    return mCreated ? 32 : 0;
}

void TDSFFileWork::SetBitDepth(unsigned short)
{
}

bool TDSFFileWork::IsFloatPointSample()
{
    return true;
}

void TDSFFileWork::SetFloatPointSample(bool)
{
}

unsigned int TDSFFileWork::GetBlockForRead_smpls()
{
    return mCreated ? kSamplesPerBlock : 0;
}

quint64 TDSFFileWork::GetDataLen_smpls()
{
    // The count lives in the header bytes, not in a field of its own. For reading, ReadDSDHeader
    // has already limited it to what the file can hold.
    return mCreated ? Get64(mHeader, kSampleCount) : 0;
}

bool TDSFFileWork::CreateChunks()
{
    return mCreated;
}

bool TDSFFileWork::ReadChunks(QList<QString>*)
{
    // No chunks are collected for this container. The list is just emptied, and the result tells
    // only whether the object is created.
    mChunks.clear();
    return mCreated;
}

// ---- opening and the header ----

bool TDSFFileWork::OpenFile(bool write, bool readWrite, QList<QString>* errs)
{
    if (!mCreated)
        return false;
    if (errs)
        errs->clear();
    ClearIoError();
    mFile.setFileName(mParams.FileName);
    // Shared way out for failures: it adds the message, closes the file, resets the object through
    // Destroy and returns false. The object needs a new Create before another attempt.
    auto fail = [&](const char* format) {
        if (errs)
            errs->append(MessageMake(QString::fromLatin1(format), mParams.FileName));
        // A failed opening must not finish the file as a writer would.
        mFile.close();
        Destroy();
        return false;
    };
    // When only measuring, a writer gets no file at all, so an existing one is neither opened nor
    // truncated.
    if (!(mParams.OnlyMeasure && write)) {
        QIODevice::OpenMode mode = QIODevice::ReadOnly;
        if (write)
            mode = (readWrite ? QIODevice::ReadWrite : QIODevice::WriteOnly | QIODevice::Truncate)
                   | QIODevice::Unbuffered;
        if (!mFile.open(mode))
            return fail("Impossible to open file (%s)");
    }
    // Must be set before ReadDSDHeader, which stops early for a writer and leaves the sample count
    // and the tag alone.
    mOpenedForWrite = write;
    mReadWrite = readWrite;
    if (!mParams.OnlyMeasure) {
        if (write) {
            if (!mParams.ForceNoId3)
                mId3Frames = mParams.Id3Frames;
            if (readWrite) {
                if (!ReadDSDHeader())
                    return fail("Error read header of file (%s)");
                // Continue after the whole block groups the file really
                // holds; the old tag goes.
                const quint64 group = static_cast<quint64>(mChannels) * kBlockSize;
                mDataLen_bytes = ClampDataLenToFile(kHeaderSize, mDataLen_bytes);
                // Appending has to start on a group boundary, or the channel blocks would be out
                // of step. A trailing partial group is dropped. ReadDSDHeader has refused zero
                // channels, so the divisor is not 0.
                mDataLen_bytes -= mDataLen_bytes % group;
                if (mDataLen_bytes == 0)
                    return fail("Error data len of file (%s)");
                // Eight 1-bit samples per byte, shared among the channels: 81920 bytes in 2
                // channels hold 327680 samples each. The header's count is used when it is
                // smaller, because the last block may be partly padding.
                const quint64 held = mDataLen_bytes * 8 / mChannels;
                mSamplesPerChannel = qMin(Get64(mHeader, kSampleCount), held);
                if (!mFile.resize(static_cast<qint64>(kHeaderSize + mDataLen_bytes))
                    || !mFile.seek(static_cast<qint64>(kHeaderSize + mDataLen_bytes)))
                    return fail("Error data len of file (%s)");
            }
        } else if (!ReadDSDHeader()) {
            return fail("Error read header of file (%s)");
        }
    }
    return true;
}

bool TDSFFileWork::ReadDSDHeader()
{
    if (!mCreated || !mFile.seek(0))
        return false;
    mRF64 = false;
    mDataLen_bytes = 0;
    mDataRead_bytes = 0;
    mDataEnd_bytes = 0;
    if (mFile.read(reinterpret_cast<char*>(mHeader), kHeaderSize) != static_cast<qint64>(kHeaderSize))
        return false;
    if (std::memcmp(mHeader, "DSD ", 4) != 0 || std::memcmp(mHeader + 28, "fmt ", 4) != 0)
        return false;
    const quint32 channels = Get32(mHeader, kChannelCount);
    const quint64 dataSize = Get64(mHeader, kDataSize);
    // The declared size includes the 12-byte chunk header, so anything smaller would wrap around
    // in the subtraction below.
    if (channels == 0 || channels > kMaxChannels || dataSize < 12)
        return false;
    mDataLen_bytes = dataSize - 12;
    mSampleRate = Get32(mHeader, kSamplingFrequency);
    mChannels = static_cast<quint16>(channels);
    mChannelType = Get32(mHeader, kChannelType);
    mContainerSize = kHeaderSize;
    // For a writer OpenFile does the remaining work: it clamps the data length and cuts off the
    // old tag.
    if (mOpenedForWrite)
        return true;

    const quint64 fileSize = static_cast<quint64>(mFile.size());
    quint64 metadata = Get64(mHeader, kMetadataOffset);
    // An offset beyond the file or inside the header is treated as no tag, and the data then runs
    // to the end of the file.
    if (metadata > fileSize || metadata < kHeaderSize)
        metadata = 0;
    const quint64 end = metadata != 0 ? metadata : fileSize;
    const quint64 maxSamples = (end - kHeaderSize) / channels * 8;
    // Corrects the copy in memory only. Later reads and GetDataLen_smpls rely on this count.
    if (Get64(mHeader, kSampleCount) > maxSamples)
        Put64(mHeader, kSampleCount, maxSamples);
    const quint64 tagLength = metadata != 0 ? fileSize - metadata : 0;
    const quint64 group = static_cast<quint64>(channels) * kBlockSize;
    const quint64 area = fileSize - tagLength - kHeaderSize;
    // Only whole groups are readable, so mDataEnd_bytes is a multiple of the group size. Both read
    // methods depend on that when they divide by it.
    mDataEnd_bytes = area - area % group;
    if (tagLength > 0) {
        // A tag the size of the file: refuse what cannot be a tag rather
        // than allocating it.
        if (tagLength > 0x7FFFFFFFu || !mFile.seek(static_cast<qint64>(metadata)))
            return false;
        QByteArray tag = mFile.read(static_cast<qint64>(tagLength));
        if (static_cast<quint64>(tag.size()) != tagLength)
            return false;
        QString err;
        DecodeId3Tag(mId3Frames, reinterpret_cast<const unsigned char*>(tag.constData()),
                     static_cast<unsigned>(tag.size()), err);
        // Reading the tag moved the file position, and sample reading expects to start right
        // behind the header.
        if (!mFile.seek(static_cast<qint64>(kHeaderSize)))
            return false;
    }
    return true;
}

// ---- reading ----

unsigned int TDSFFileWork::ReadData(double** buffers, unsigned short channels, unsigned int frames,
                                    QList<QString>* errs)
{
    if (errs)
        errs->clear();
    // A request below one block is refused because each channel's samples lie together in a whole
    // block, so a smaller piece could not be taken from all channels in sequence.
    if (!mCreated || frames == 0 || buffers == nullptr || channels != mChannels || channels == 0
        || mOpenedForWrite || mDataRead_bytes >= mDataEnd_bytes || frames < kSamplesPerBlock)
        return 0;
    const quint64 group = static_cast<quint64>(channels) * kBlockSize;
    // Only whole groups are read: 70000 frames allow 2 groups, or 65536 samples per channel.
    quint64 groups = frames / kSamplesPerBlock;
    const quint64 left = (mDataEnd_bytes - mDataRead_bytes) / group;
    if (groups > left)
        groups = left;
    const quint64 bytes = groups * group;
    if (bytes == 0 || bytes > 0x7FFFFFFFu)
        return 0;
    if (mReadBuffSize < static_cast<int>(bytes)) {
        delete[] mReadBuff;
        // Cleared before allocating, so that a failed allocation does not leave a size that
        // belongs to no buffer.
        mReadBuffSize = 0;
        mReadBuff = new (std::nothrow) unsigned char[bytes];
        if (mReadBuff == nullptr)
            return 0;
        mReadBuffSize = static_cast<int>(bytes);
    }
    const quint64 got = ReadAllData(mReadBuff, static_cast<unsigned long>(bytes), nullptr);
    if (got < group || got % group != 0)
        return 0;
    const double amp = TSigmaDeltaMod::GetAmp();
    const quint64 total = Get64(mHeader, kSampleCount);
    unsigned result = 0;
    for (quint64 g = 0; g < got / group; ++g) {
        const quint64 consumed = mDataRead_bytes / group * kSamplesPerBlock;
        const quint64 remaining = total > consumed ? total - consumed : 0;
        // The last group can be partly padding. With 40000 samples in total the first group gives
        // 32768 and the second 7232.
        const unsigned count = remaining < kSamplesPerBlock ? static_cast<unsigned>(remaining) : kSamplesPerBlock;
        for (unsigned c = 0; c < channels; ++c) {
            // Blocks alternate by channel within a group. With 2 channels, group 1 and channel 1
            // lead to block 3.
            const unsigned char* block = mReadBuff + (g * channels + c) * kBlockSize;
            double* out = buffers[c] + g * kSamplesPerBlock;
            // The lowest bit of a byte is the earliest sample: i = 10 reads bit 2 of byte 1. A set
            // bit becomes +amp, a clear one -amp.
            for (unsigned i = 0; i < count; ++i)
                out[i] = ((block[i >> 3] >> (i & 7)) & 1u) ? amp : -amp;
        }
        // Must advance inside the loop, since the next group works out its remaining samples from
        // it.
        mDataRead_bytes += group;
        result = count;
    }
    return result;
}

// Hands out the stored bytes unconverted, still in channel blocks. `out` must have room for
// `count` groups. It shares the read position with ReadData, so each continues where the other
// stopped.
unsigned int TDSFFileWork::ReadBlockGroups(unsigned char* out, unsigned int count)
{
    if (!mCreated || out == nullptr || mChannels == 0 || mOpenedForWrite || mDataRead_bytes >= mDataEnd_bytes)
        return 0;
    const quint64 group = static_cast<quint64>(mChannels) * kBlockSize;
    const quint64 groups = std::min<quint64>(count, (mDataEnd_bytes - mDataRead_bytes) / group);
    const quint64 bytes = groups * group;
    if (bytes == 0 || bytes > 0xFFFFFFFFu)
        return 0;
    const quint64 got = ReadAllData(out, static_cast<unsigned long>(bytes), nullptr);
    // A short read ends the data: what follows would be out of step.
    mDataRead_bytes = got == bytes ? mDataRead_bytes + got : mDataEnd_bytes;
    // An incomplete last group is left out of the result, although its bytes are already in `out`.
    return static_cast<unsigned int>(got / group);
}
