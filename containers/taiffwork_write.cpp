// TAiffWork: the format and chunk list of a file being written, the header
// and chunks around the samples, writing samples, and the close.

#include "containers/taiffwork.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// Builds a file of form header, COMM, SSND and tag, streams samples into it and completes the
// sizes at the end. CreateChunks makes the empty records, the setters pass each format change
// through CorrectChunks, and SaveAllChunksNoData must then lay down the header and leave the file
// at the sample start before WriteData appends. mDataLen_bytes links the steps: WriteData raises
// it, and CloseFile runs CorrectChunks and SaveAllChunksNoData once more so that sizes, frame
// count and tag match it.
constexpr quint64 kMaxAiffData = 2147483647u;   // larger data cannot be described by 32-bit sizes

} // namespace

// ---- format set-up ----

void TAiffWork::SetSampleRate(unsigned int rate)
{
    if (!mCreated)
        return;
    mSampleRate = rate;
    mMeter.SetSampleRate(rate);
    CorrectChunks();
}

void TAiffWork::SetBitDepth(unsigned short bits)
{
    if (!mCreated)
        return;
    mBitDepth = bits;
    // Depth and float flag both decide this value, so each of the two setters recomputes it and
    // the sample type, and either may come first.
    mFullScale = mFloatPoint ? 1.0 : std::ldexp(1.0, bits - 1);
    mSampleType = GetSampleType();
    mMeter.SetBitDepth(bits);
    CorrectChunks();
}

void TAiffWork::SetFloatPointSample(bool floatPoint)
{
    if (!mCreated)
        return;
    mFloatPoint = floatPoint;
    mFullScale = floatPoint ? 1.0 : std::ldexp(1.0, mBitDepth - 1);
    mSampleType = GetSampleType();
    // Floating point is stored as AIFF-C, so this also switches the form type and the longer COMM.
    mAIFC = floatPoint;
    mMeter.SetFloatPointSample(floatPoint);
    CorrectChunks();
}

// ---- building and writing the structure ----

bool TAiffWork::CreateChunks()
{
    if (!mCreated)
        return false;
    FreeChunks();
    ClearFormat();
    TChunk comm;
    std::memcpy(comm.Id, "COMM", 4);
    const unsigned char zeros[kCommAiff] = {};
    CreateChunkData(comm, zeros, kCommAiff, nullptr);
    comm.Size = BigEndianSize(kCommAiff);
    mChunks.append(comm);
    TChunk sound;
    std::memcpy(sound.Id, "SSND", 4);
    // Just the offset and block size fields; no samples yet.
    sound.Size = BigEndianSize(8);
    mChunks.append(sound);
    return true;
}

bool TAiffWork::CopyChunksFromAnotherFile(TAudioFileWork* source)
{
    if (!mCreated || source == nullptr)
        return false;
    mId3Frames = source->GetID3Frames();
    // Whatever the source, the output is rebuilt as FORM, COMM, SSND, tag:
    // only the format and the tags are taken over.
    if (!CreateChunks())
        return false;
    // The setters come after CreateChunks because they fill in the COMM record it made.
    SetChannels(source->GetChannels());
    SetSampleRate(source->GetSampleRate());
    SetBitDepth(source->GetBitDepth());
    SetFloatPointSample(source->IsFloatPointSample());
    if (TAiffWork* aiff = qobject_cast<TAiffWork*>(source))
        mMetatags = aiff->mMetatags;
    return true;
}

bool TAiffWork::EncodeTag(unsigned char*& data, unsigned int& length)
{
    data = nullptr;
    length = 0;
    if (mId3Frames.isEmpty() || mParams.ForceNoId3)
        return false;
    if (mBitDepth == 16) {
        for (TId3FrameDecoded& frame : mId3Frames) {
            if (frame.Id == QLatin1String("TALB")) {
                // At 25 characters the test no longer matches, so repeated calls add one space
                // only.
                if (frame.Text.size() == 24)
                    frame.Text += QLatin1Char(' ');
                break;
            }
        }
    }
    return EncodeId3Tag(data, length, mId3Frames, mParams.EncodeId3iTunesCompatible,
                        static_cast<char>(mParams.MetadataTextEncoding), mParams.MtDataArtworkMaxWidth,
                        mParams.MtDataArtworkMaxHeight, mParams.ArtworkFormat)
           && length > 0;
}

// Rebuilds mChunks and the FORM size from the current fields: one COMM and one SSND stay, text
// chunks are dropped and a fresh tag goes last. Nothing is written to disk, so it may be called
// repeatedly.
bool TAiffWork::CorrectChunks()
{
    if (!mCreated)
        return false;
    std::memcpy(mFormHeader, "FORM", 4);
    quint64 total = 12;
    QList<TChunk> kept;
    bool haveComm = false;
    bool haveSound = false;
    for (TChunk& chunk : mChunks) {
        switch (GetChunkType(chunk.Id, 4)) {
        case 1: {
            delete[] chunk.Data;
            chunk.Data = nullptr;
            const quint32 size = mAIFC ? kCommAifc : kCommAiff;
            unsigned char payload[kCommAifc] = {};
            qToBigEndian<quint16>(mChannels, payload);
            quint32 frames = 0;
            // 1000 data bytes at 16 bits and 2 channels give 250 frames; the test keeps the
            // divisor above zero.
            if (mBitDepth >= 8 && mChannels > 0)
                frames = static_cast<quint32>(mDataLen_bytes / (static_cast<quint64>(mBitDepth / 8) * mChannels));
            qToBigEndian<quint32>(frames, payload + 2);
            qToBigEndian<quint16>(mBitDepth, payload + 6);
            LongToFloat80bit754(payload + 8, mSampleRate);
            // The two zero bytes left behind the type are the empty compression name.
            if (mAIFC)
                std::memcpy(payload + 18, mBitDepth == 64 ? "FL64" : "FL32", 4);
            if (haveComm)
                break;   // one COMM only
            CreateChunkData(chunk, payload, size, nullptr);
            chunk.Size = BigEndianSize(size);
            total += 8 + size;
            kept.append(chunk);
            haveComm = true;
            break;
        }
        case 2:
            if (haveSound)
                break;
            chunk.Size = BigEndianSize(static_cast<quint32>(mDataLen_bytes + 8));
            // The pad byte counts here but not in the chunk's own size: 1001 data bytes give a
            // size of 1009 and add 1018.
            total += 16 + PaddedSize(mDataLen_bytes);
            kept.append(chunk);
            haveSound = true;
            break;
        default:
            delete[] chunk.Data;
            break;
        }
    }
    // Payload pointers move over with the records; those of dropped records were freed above.
    mChunks = kept;
    mSoundOffset = 0;
    mSoundBlockSize = 0;
    // One tag chunk, last, encoded from the current frames.
    unsigned char* data = nullptr;
    unsigned int length = 0;
    if (EncodeTag(data, length)) {
        TChunk tag;
        std::memcpy(tag.Id, "id3 ", 4);
        tag.Data = data;
        tag.Size = BigEndianSize(length);
        mChunks.append(tag);
        // Written only behind sample data (SaveAllChunksNoData).
        if (mDataLen_bytes > 0)
            total += 8 + PaddedSize(length);
    }
    // The FORM size leaves out its own id and size field: 1000 data bytes in plain AIFF without a
    // tag make 1054 bytes and a size of 1046.
    qToBigEndian<quint32>(static_cast<quint32>(total - 8), mFormHeader + 4);
    mFilePos = total;
    return true;
}

bool TAiffWork::SaveAllChunksNoData(QList<QString>* errs)
{
    if (errs)
        errs->clear();
    if (!mCreated || !mOpenedForWrite || mParams.OnlyMeasure || !mFile.isOpen())
        return false;
    std::memcpy(mFormHeader + 8, mAIFC ? "AIFC" : "AIFF", 4);
    mContainerSize = 0;
    mFilePos = 0;
    if (!SeekFile(0) || !WriteFileBytes(mFormHeader, 12))
        return false;
    mContainerSize = 12;
    mFilePos = 12;
    quint64 dataStart = 0;
    for (TChunk& chunk : mChunks) {
        TChunkHeader header;
        std::memcpy(header.Id, chunk.Id, 4);
        header.Size = chunk.Size;
        const int type = GetChunkType(chunk.Id, 4);
        if (type == 13) {
            // Before any sample exists the tag would lie where they go.
            std::memcpy(header.Id, "ID3 ", 4);
            // CorrectChunks counts the tag in the FORM size only when there is sample data, so the
            // two conditions must change together.
            if (mDataLen_bytes == 0 && dataStart != 0)
                continue;
        }
        if (!SaveChunkHeader(&header))
            return false;
        if (type == 2) {
            const unsigned char fields[8] = {};
            if (!SaveChunkData(fields, 8))
                return false;
            // Existing samples are skipped, not rewritten; the pad byte and tag follow them.
            dataStart = mContainerSize;
            if (!SeekFile(dataStart + mDataLen_bytes))
                return false;
            mFilePos += mDataLen_bytes;
            if (mDataLen_bytes > 0 && !SaveChunkPad(mDataLen_bytes))
                return false;
        } else {
            const quint32 size = qFromBigEndian(chunk.Size);
            if (chunk.Data != nullptr && !SaveChunkData(chunk.Data, size))
                return false;
            if (!SaveChunkPad(size))
                return false;
        }
    }
    const quint64 end = mFilePos;
    if (dataStart != 0) {
        mContainerSize = dataStart;
        // Cuts off whatever an earlier, longer tail left behind the last chunk.
        if (mDataLen_bytes > 0 && !mFile.resize(static_cast<qint64>(end))) {
            SetIoError(QStringLiteral("cannot set the file length"));
            return false;
        }
        // Later samples go after the existing ones.
        if (!SeekFile(dataStart + mDataLen_bytes))
            return false;
    }
    return !HasIoError();
}

bool TAiffWork::CloseFile()
{
    if (!mCreated)
        return false;
    bool result = true;
    if (mFile.isOpen()) {
        if (mOpenedForWrite) {
            // mRF64 carries the news from WriteData that the data outgrew the limit; the file is
            // closed first and then removed.
            const bool tooLarge = mRF64;
            mRF64 = false;
            // Must precede the save, which writes the sizes computed here from the final data
            // length.
            CorrectChunks();
            SaveAllChunksNoData(nullptr);
            // Flushed before closing so that a late write failure still reaches the result.
            if (!mFile.flush())
                SetIoError(QStringLiteral("flush failed"));
            mFile.close();
            if (tooLarge) {
                mFile.remove();
                result = false;
            }
            if (HasIoError())
                result = false;
        } else {
            mFile.close();
        }
    }
    FreeChunks();
    ResetFormat();
    return result;
}

// ---- samples ----

unsigned int TAiffWork::WriteData(double** buffers, unsigned short channels, unsigned int frames,
                                  QList<QString>* errs)
{
    if (errs)
        errs->clear();
    // After an I/O error further blocks are refused instead of being placed behind a gap.
    if (!mCreated || channels != mChannels || channels == 0 || frames == 0 || buffers == nullptr
        || !mFile.isOpen() || HasIoError())
        return 0;
    const unsigned bytesPerSample = BytesPerSample(mSampleType);
    if (bytesPerSample == 0 || !ResizeBuff(frames))
        return 0;
    // Widened before multiplying, so a large block cannot wrap 32 bits.
    const quint64 bytes = static_cast<quint64>(frames) * channels * bytesPerSample;
    mClippedSamples += EncodeSamples(mSampleType, true, false, buffers, channels, frames, mBuff);
    if (!WriteFileBytes(mBuff, bytes)) {
        if (errs)
            errs->append(MessageMake(QStringLiteral("Write ERROR of file (%s)"), mParams.FileName));
        return 0;
    }
    // Raised only after a successful write, as the sizes in the header come from it.
    mDataLen_bytes += bytes;
    mFilePos += bytes;
    // Writing goes on past the limit; CloseFile acts on the flag.
    mRF64 = mDataLen_bytes > kMaxAiffData;
    return frames;
}
