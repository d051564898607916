// TAiffWork: life cycle, opening, the chunk walk and reading samples.

#include "containers/taiffwork.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Opens an AIFF or AIFF-C file, walks its chunks and hands out decoded samples block by block.
// Create must come first, since opening and reading refuse to run until mCreated is set. OpenFile
// then calls ReadAIFFHeader and ReadChunks, which fill the format fields, mChunks and mId3Frames
// and leave the file at the first sample; ReadData continues from there, with mDataRead_bytes
// counting towards mDataLen_bytes. mContainerSize changes meaning on the way: 12 after the form
// header, the offset of the first sample after the chunk walk.
bool SameId(const char* a, const char* b)
{
    return std::memcmp(a, b, 4) == 0;
}

} // namespace

TAiffWork::TAiffWork(QObject* parent)
    : TAudioFileWork(parent)
{
    mClassName = QStringLiteral("TAiffWork");
}

TAiffWork::~TAiffWork()
{
    Destroy();
}

// ---- static helpers ----

quint32 TAiffWork::BigEndianSize(quint32 hostValue)
{
    return qToBigEndian(hostValue);
}

bool TAiffWork::IsTagChunk(const char* id)
{
    return SameId(id, "ID3 ") || SameId(id, "id3 ");
}

int TAiffWork::GetChunkType(const char* id, int len)
{
    if (id == nullptr || len != 4)
        return 14;
    // The position in this table is the type number that the switches in ReadChunks and
    // CorrectChunks test, so entries keep their order and the loop bound follows their count.
    static const char* const kIds[] = {"FVER", "COMM", "SSND", "MARK", "INST", "MIDI", "AESD",
                                       "APPL", "COMT", "NAME", "AUTH", "(c) ", "ANNO"};
    for (int i = 0; i < 13; ++i)
        if (SameId(id, kIds[i]))
            return i;
    return IsTagChunk(id) ? 13 : 14;
}

int TAiffWork::SwapBytesL(int value)
{
    const quint32 v = static_cast<quint32>(value);
    // 0x12345678 becomes 0x78563412; the work is done unsigned so that a set top bit is not
    // smeared by the right shifts.
    return static_cast<int>(((v & 0xFFu) << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24));
}

short TAiffWork::SwapBytesS(short value)
{
    const quint16 v = static_cast<quint16>(value);
    // The inner cast drops the bits shifted above 16: 0x1234 gives 0x123412, cut to 0x3412.
    return static_cast<short>(static_cast<quint16>((v << 8) | (v >> 8)));
}

bool TAiffWork::LongToFloat80bit754(unsigned char* dst, unsigned int rate)
{
    std::memset(dst, 0, 10);
    if (rate == 0)
        return false;
    // Normalised: the integer bit of the 64-bit mantissa is the rate's top bit.
    int top = 31;
    while ((rate >> top) == 0)
        --top;
    // For 44100 the top bit is 15, so the exponent is 16398 (0x400E) and the mantissa 0xAC44
    // shifted up by 48, giving the bytes 40 0E AC 44 and six zeros.
    const quint16 exponent = static_cast<quint16>(16383 + top);
    const quint64 mantissa = static_cast<quint64>(rate) << (63 - top);
    qToBigEndian(exponent, dst);
    qToBigEndian(mantissa, dst + 2);
    return true;
}

bool TAiffWork::Float80bit754ToRate(const unsigned char* src, unsigned int& rate)
{
    rate = 0;
    const quint16 signExponent = qFromBigEndian<quint16>(src);
    const quint64 mantissa = qFromBigEndian<quint64>(src + 2);
    const int exponent = signExponent & 0x7FFF;
    if ((signExponent & 0x8000) != 0 || exponent == 0x7FFF || mantissa == 0)
        return false;   // negative, infinite or NaN, zero
    // value = mantissa * 2^(exponent - 16383 - 63)
    const int shift = exponent - 16383 - 63;
    if (shift >= 0)
        return false;   // at least 2^63 Hz
    // A shift of exactly -64 still passes: the value is then below 1 Hz but may reach 0.5, which
    // rounds up to 1.
    if (shift < -64)
        return false;   // below 1 Hz at best
    const unsigned s = static_cast<unsigned>(-shift);
    // Shifting a 64-bit value by 64 is undefined in C++, hence the separate case. For 44100 the
    // shift is 48 and 0xAC44 comes back; the last bit shifted out decides the rounding, so 44100.5
    // gives 44101.
    quint64 whole = s == 64 ? 0 : mantissa >> s;
    const bool roundUp = s == 64 ? (mantissa >> 63) != 0 : ((mantissa >> (s - 1)) & 1u) != 0;
    if (roundUp)
        ++whole;
    // Checked after rounding, since that can lift 0 to 1 or push 4294967295.5 past the 32-bit
    // range.
    if (whole == 0 || whole > std::numeric_limits<unsigned int>::max())
        return false;
    rate = static_cast<unsigned int>(whole);
    return true;
}

unsigned int TAiffWork::Float80bit754ToLong(const unsigned char* src)
{
    unsigned int rate = 0;
    return Float80bit754ToRate(src, rate) ? rate : 0;
}

// ---- life cycle ----

void TAiffWork::FreeChunks()
{
    // mChunks owns the payload arrays, so a record that has been appended must not have its Data
    // freed elsewhere. A null Data needs no test, as delete[] ignores it.
    for (TChunk& chunk : mChunks)
        delete[] chunk.Data;
    mChunks.clear();
}

void TAiffWork::ResetFormat()
{
    mBitDepth = 0;
    mFullScale = 0.0;
    mSampleType = 0;
    mContainerSize = 0;
    mFloatPoint = false;
    mRF64 = false;
    mChannels = 0;
    mChannelMask = 0;
    mDataLen_bytes = 0;
    mDataRead_bytes = 0;
    TruncBuff();
}

// Refuses null parameters and an object that is already created; the parameters are copied, so the
// caller's structure may change afterwards.
bool TAiffWork::Create(TParams* params, QList<QString>* errs)
{
    if (errs)
        errs->clear();
    if (mCreated || params == nullptr)
        return false;
    mParams = *params;
    // The length is given because the literal holds zero bytes; those four are the size field that
    // CorrectChunks fills in.
    std::memcpy(mFormHeader, "FORM\0\0\0\0AIFF", 12);
    mAIFC = false;
    mLittleEndianSamples = false;
    mSoundOffset = 0;
    mSoundBlockSize = 0;
    mOpenedForWrite = false;
    mReadWrite = false;
    mClippedSamples = 0;
    mSampleRate = 0;
    mFilePos = 0;
    mId3ChunkPos = 0;
    mId3ChunkFullSize = 0;
    ResetFormat();
    FreeChunks();
    ClearIoError();
    mCreated = true;
    return true;
}

bool TAiffWork::Destroy()
{
    // Comes first because CloseFile does nothing once mCreated is false, and a written file would
    // then miss its final sizes and tag.
    CloseFile();
    return TAudioFileWork::Destroy();
}

void TAiffWork::Fail(QList<QString>* errs, const char* format)
{
    if (errs)
        errs->append(MessageMake(QString::fromLatin1(format), mParams.FileName));
}

// ---- opening and reading the structure ----

bool TAiffWork::ReadAIFFHeader()
{
    if (!mCreated || !mFile.seek(0))
        return false;
    if (mFile.read(reinterpret_cast<char*>(mFormHeader), 12) != 12)
        return false;
    // The form type is checked only where an existing file is read. The size in bytes 4 to 7 is
    // not compared with the real length.
    if (!mOpenedForWrite || mReadWrite) {
        mRF64 = false;
        if (!SameId(reinterpret_cast<char*>(mFormHeader), "FORM"))
            return false;
        const char* form = reinterpret_cast<char*>(mFormHeader) + 8;
        if (!SameId(form, "AIFF") && !SameId(form, "AIFC"))
            return false;
        mAIFC = SameId(form, "AIFC");
    }
    mContainerSize = 12;
    return true;
}

bool TAiffWork::OpenFile(bool write, bool readWrite, QList<QString>* errs)
{
    if (!mCreated)
        return false;
    if (errs)
        errs->clear();
    ClearIoError();
    mFile.setFileName(mParams.FileName);
    mOpenedForWrite = write;
    mReadWrite = readWrite;
    // A failed opening must not finish the file as a writer would.
    auto fail = [&](const char* format) {
        Fail(errs, format);
        // Closed before Destroy, because CloseFile rewrites the header and chunks of a file that
        // is still open for writing.
        mFile.close();
        Destroy();
        return false;
    };
    if (!(mParams.OnlyMeasure && write)) {
        QIODevice::OpenMode mode = QIODevice::ReadOnly;
        if (write)
            mode = (readWrite ? QIODevice::ReadWrite : QIODevice::WriteOnly | QIODevice::Truncate)
                   | QIODevice::Unbuffered;
        if (!mFile.open(mode)) {
            if (errs)
                errs->append(MessageMake(QStringLiteral("Error read header of file (%s)"), mParams.FileName)
                             + mFile.errorString());
            Destroy();
            return false;
        }
    }
    if (!mParams.OnlyMeasure && (!write || readWrite)) {
        if (!ReadAIFFHeader())
            return fail("Error read header of file (%s)");
        if (!ReadChunks(errs))
            return fail("Error read chunks of file (%s)");
        if (write) {
            // Samples are appended after the existing ones, which end where
            // the file really ends at the latest. Only files laid out as this
            // writer lays them out are continued: big-endian samples right
            // after the SSND fields.
            const quint64 frameBytes = static_cast<quint64>(mChannels) * BytesPerSample(mSampleType);
            if (frameBytes > 0)
                mDataLen_bytes -= mDataLen_bytes % frameBytes;   // a torn last frame goes
            if (mDataLen_bytes == 0 || mSoundOffset != 0 || mLittleEndianSamples)
                return fail("Error data len of file (%s)");
            mFilePos = mContainerSize + mDataLen_bytes;
            // Cuts off what follows the samples, an old tag included. ReadChunks has decoded that
            // tag into mId3Frames, from which CloseFile encodes it again unless ForceNoId3 is set.
            if (!mFile.resize(static_cast<qint64>(mFilePos)) || !mFile.seek(static_cast<qint64>(mFilePos)))
                return fail("Error data len of file (%s)");
        }
    }
    if (!mParams.ForceNoId3)
        ReadMultiCDDB(mParams.FileName, mParams.CDDBFile);
    return true;
}

// Expects the file at the start of the payload. The bytes stay in chunk.Data and belong to the
// caller. When the read fails the text is empty, but pos and the file still move past the payload.
QString TAiffWork::GetDataTextChunk(TChunk& chunk, unsigned int& pos)
{
    const qint64 start = mFile.pos();
    pos += chunk.Size;
    if (!ReadChunkData(chunk, nullptr)) {
        mFile.seek(start + chunk.Size);
        return QString();
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(chunk.Data), static_cast<int>(chunk.Size));
}

bool TAiffWork::TakeSoundChunk(quint64 chunkStart, quint32 size, QList<QString>* errs)
{
    unsigned char fields[8];
    if (!mFile.seek(static_cast<qint64>(chunkStart + 8)) || mFile.read(reinterpret_cast<char*>(fields), 8) != 8
        || size < 8) {
        Fail(errs, "Read ERROR of file (%s)");
        return false;
    }
    mSoundOffset = qFromBigEndian<quint32>(fields);
    mSoundBlockSize = qFromBigEndian<quint32>(fields + 4);
    // The first sample lies `offset` bytes after the two fields.
    if (mSoundOffset > size - 8) {
        Fail(errs, "Read ERROR of file (%s)");
        return false;
    }
    // 16 is the chunk header plus the two fields. A chunk at 38 with offset 0 and size 1008 puts
    // the first sample at 54 and leaves 1000 bytes, less if the file ends sooner.
    mContainerSize = chunkStart + 16 + mSoundOffset;
    mDataLen_bytes = ClampDataLenToFile(mContainerSize, size - 8 - mSoundOffset);
    return true;
}

qint64 TAiffWork::ScanFor(const char* id)
{
    const qint64 size = mFile.size();
    if (!mFile.seek(12))
        return -1;
    QByteArray window;
    qint64 windowStart = 12;
    QByteArray block;
    for (;;) {
        block = mFile.read(64 * 1024);
        if (block.isEmpty())
            return -1;
        window.append(block);
        const int at = window.indexOf(QByteArray(id, 4));
        // The first hit decides, even if those four bytes lie inside another chunk; it must leave
        // room for an 8-byte header, which lets callers subtract without wrapping.
        if (at >= 0) {
            const qint64 offset = windowStart + at;
            return offset + 8 <= size ? offset : -1;
        }
        // Keep the last bytes so that an id split between reads is found.
        const int keep = window.size() < 3 ? window.size() : 3;
        // After a first full block of 65536 bytes the window start moves from 12 to 65545; three
        // bytes are one fewer than an id, so no complete id is carried over.
        windowStart += window.size() - keep;
        window = window.right(keep);
    }
}

// Needs mContainerSize at the first chunk, as ReadAIFFHeader leaves it. COMM is required; a
// missing tag or SSND is searched for through the raw bytes, and a file without sound still
// succeeds with zero data bytes. On success mChunks ends with its only SSND record.
bool TAiffWork::ReadChunks(QList<QString>* errs)
{
    if (!mCreated)
        return false;
    if (errs)
        errs->clear();
    FreeChunks();
    mId3Frames.clear();
    mDataLen_bytes = 0;
    mDataRead_bytes = 0;
    mId3ChunkPos = 0;
    mId3ChunkFullSize = 0;
    const quint64 fileSize = static_cast<quint64>(mFile.size());
    quint64 pos = mContainerSize;
    bool commSeen = false;
    bool soundSeen = false;
    bool tagSeen = false;
    TChunk sound;
    std::memcpy(sound.Id, "SSND", 4);

    for (;;) {
        if (!mFile.seek(static_cast<qint64>(pos)))
            break;
        unsigned char header[8];
        if (mFile.read(reinterpret_cast<char*>(header), 8) != 8)
            break;
        const quint64 chunkStart = pos;
        TChunk chunk;
        std::memcpy(chunk.Id, header, 4);
        chunk.Size = qFromBigEndian<quint32>(header + 4);
        pos += 8;
        // Worked out in 64 bits, so a size near 0xFFFFFFFF cannot wrap, and before the switch,
        // whose cases turn chunk.Size big-endian. A break inside the switch only leaves that case;
        // the walk then goes on from this offset.
        const quint64 payloadEnd = pos + chunk.Size;
        switch (GetChunkType(chunk.Id, 4)) {
        case 1: { // COMM
            commSeen = true;
            if (!ReadChunkData(chunk, errs))
                break;
            // AIFF-C needs the four bytes of compression type at offset 18 but not the name behind
            // them, hence 22 rather than kCommAifc.
            const quint32 need = mAIFC ? kCommAiff + 4 : kCommAiff;
            if (chunk.Size < need) {
                delete[] chunk.Data;
                Fail(errs, "Unknown format of aiff-file (%s)");
                return false;
            }
            const unsigned char* p = chunk.Data;
            // The frame count in bytes 2 to 5 is passed over; the length comes from SSND and the
            // real file size.
            mChannels = qFromBigEndian<quint16>(p);
            mBitDepth = qFromBigEndian<quint16>(p + 6);
            unsigned int rate = 0;
            if (!Float80bit754ToRate(p + 8, rate)) {
                // The record is not in mChunks yet, so each early return has to free the payload
                // itself.
                delete[] chunk.Data;
                Fail(errs, "Unsupported sample rate of aiff-file (%s)");
                return false;
            }
            mSampleRate = rate;
            mFloatPoint = false;
            mLittleEndianSamples = false;
            if (mAIFC) {
                const char* type = reinterpret_cast<const char*>(p + 18);
                if (SameId(type, "sowt")) {
                    mLittleEndianSamples = true;
                } else if (SameId(type, "fl32") || SameId(type, "FL32")) {
                    mFloatPoint = true;
                    mBitDepth = 32;
                } else if (SameId(type, "fl64") || SameId(type, "FL64")) {
                    mFloatPoint = true;
                    mBitDepth = 64;
                } else {
                    delete[] chunk.Data;
                    Fail(errs, "Unsupported AIFFC format (%s)");
                    return false;
                }
            }
            // For integers this is the magnitude of the most negative sample, 32768 at 16 bits.
            mFullScale = mFloatPoint ? 1.0 : std::ldexp(1.0, mBitDepth - 1);
            mSampleType = GetSampleType();
            if (mChannels == 0 || mSampleType == 0) {
                delete[] chunk.Data;
                Fail(errs, "Unknown format of aiff-file (%s)");
                return false;
            }
            chunk.Size = BigEndianSize(chunk.Size);
            mChunks.append(chunk);
            break;
        }
        case 2: // SSND
            // Later SSND chunks are ignored. The record is held back and appended after the walk,
            // so it follows the others.
            if (!soundSeen) {
                if (!TakeSoundChunk(chunkStart, chunk.Size, errs))
                    return false;
                sound.Size = BigEndianSize(chunk.Size);
                soundSeen = true;
            }
            break;
        case 9: case 10: case 11: case 12: { // text chunks
            unsigned int textPos = 0;
            GetDataTextChunk(chunk, textPos);
            if (chunk.Data != nullptr) {
                chunk.Size = BigEndianSize(chunk.Size);
                mChunks.append(chunk);
            }
            break;
        }
        case 13: // tag
            if (!tagSeen) {
                tagSeen = true;
                if (ReadChunkData(chunk, errs)) {
                    QString err;
                    DecodeId3Tag(mId3Frames, chunk.Data, chunk.Size, err);
                    mId3ChunkPos = chunkStart;
                    mId3ChunkFullSize = static_cast<quint64>(chunk.Size) + 8;
                    std::memcpy(chunk.Id, "id3 ", 4);
                    chunk.Size = BigEndianSize(chunk.Size);
                    mChunks.append(chunk);
                }
            }
            break;
        default:
            break;
        }
        if (payloadEnd > fileSize)
            break;   // the chunk runs past the end: nothing follows it
        pos = payloadEnd;
        if (!mFile.seek(static_cast<qint64>(pos)))
            break;
        // The payload size is derived again from the offsets because chunk.Size may be big-endian
        // by now.
        pos += SkipPadByte(payloadEnd - chunkStart - 8);
    }

    if (!commSeen) {
        Fail(errs, "Unknown format of aiff-file (%s)");
        return false;
    }
    // The walk misses a tag that lies behind a chunk with a wrong size. A scanned hit may be
    // chance bytes, so its size must fit the file and it is kept only if it decodes; mId3ChunkPos
    // stays 0 for it.
    if (!tagSeen) {
        const qint64 at = ScanFor("ID3 ");
        unsigned char header[8];
        if (at >= 0 && mFile.seek(at) && mFile.read(reinterpret_cast<char*>(header), 8) == 8) {
            TChunk chunk;
            std::memcpy(chunk.Id, "id3 ", 4);
            chunk.Size = qFromBigEndian<quint32>(header + 4);
            if (chunk.Size <= fileSize - static_cast<quint64>(at) - 8 && ReadChunkData(chunk, nullptr)) {
                QString err;
                if (DecodeId3Tag(mId3Frames, chunk.Data, chunk.Size, err)) {
                    chunk.Size = BigEndianSize(chunk.Size);
                    mChunks.append(chunk);
                } else {
                    delete[] chunk.Data;
                }
            }
        }
    }
    if (!soundSeen) {
        const qint64 at = ScanFor("SSND");
        unsigned char header[8];
        if (at >= 0 && mFile.seek(at) && mFile.read(reinterpret_cast<char*>(header), 8) == 8) {
            const quint32 size = qFromBigEndian<quint32>(header + 4);
            if (!TakeSoundChunk(static_cast<quint64>(at), size, errs))
                return false;
            sound.Size = BigEndianSize(size);
            soundSeen = true;
        }
    }
    // Nothing to play: ReadData then returns 0, and OpenFile refuses to continue writing such a
    // file.
    if (!soundSeen) {
        mContainerSize = fileSize;
        mDataLen_bytes = 0;
    }
    mFile.seek(static_cast<qint64>(mContainerSize));
    mChunks.append(sound);
    return true;
}

// ---- samples ----

unsigned int TAiffWork::ReadData(double** buffers, unsigned short channels, unsigned int frames,
                                 QList<QString>* errs)
{
    if (errs)
        errs->clear();
    if (!mCreated || channels != mChannels || channels == 0 || frames == 0 || buffers == nullptr
        || mOpenedForWrite)
        return 0;
    const unsigned bytesPerSample = BytesPerSample(mSampleType);
    if (bytesPerSample == 0 || !ResizeBuff(frames))
        return 0;
    const quint64 frameBytes = static_cast<quint64>(channels) * bytesPerSample;
    const quint64 left = mDataLen_bytes > mDataRead_bytes ? mDataLen_bytes - mDataRead_bytes : 0;
    quint64 want = static_cast<quint64>(frames) * frameBytes;
    // Only whole frames are asked for: with 6-byte frames and 1000 bytes left, 996.
    if (want > left)
        want = left - left % frameBytes;
    if (want == 0)
        return 0;
    const quint64 got = ReadAllData(mBuff, static_cast<unsigned long>(want), nullptr);
    // Counts what was really read, a torn frame included, so that it stays in step with the file
    // position; only whole frames are decoded and returned.
    mDataRead_bytes += got;
    const unsigned whole = static_cast<unsigned>(got / frameBytes);
    DecodeSamples(mSampleType, !mLittleEndianSamples, false, mBuff, channels, whole, buffers);
    return whole;
}
