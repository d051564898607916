// TWavWork: construction, opening, the chunk walk and the samples of a file
// being read.

#include "containers/twavwork.h"

#include "containers/tlistinfochunk.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Works at any alignment and on any host byte order, so fields can be taken straight out of a byte
// buffer.
quint32 Le32(const unsigned char* p) { return qFromLittleEndian<quint32>(p); }
quint16 Le16(const unsigned char* p) { return qFromLittleEndian<quint16>(p); }

// A chunk id for the log: bytes outside printable ASCII (a damaged file)
// show as '?', never as control characters in the log file.
QString Id4(const char* id)
{
    QString text;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>(id[i]);
        text += (c >= 0x20 && c < 0x7F) ? QLatin1Char(char(c)) : QLatin1Char('?');
    }
    return text;
}

// Decimal and hex side by side: 44 gives "44/h2C".
QString DecHex(quint64 v) { return QString::number(v) + QStringLiteral("/h") + QString::number(v, 16).toUpper(); }

} // namespace

TWavWork::TWavWork()
{
    mClassName = QStringLiteral("TWavWork");
}

TWavWork::TWavWork(QString fileName)
    : TWavWork()
{
    mWavParams.FileName = fileName;
    mParams.FileName = fileName;
}

TWavWork::~TWavWork()
{
    // CloseFile comes before the flag is cleared and the chunks are freed, so it still finds both
    // as they were.
    CloseFile();
    mCreated = false;
    FreeChunks();
}

// mChunks owns its payloads through raw pointers, so entries dropped in another way than here or
// in RemoveChunkAt would leak. The data chunk's null pointer is fine for delete[].
void TWavWork::FreeChunks()
{
    for (TChunk& chunk : mChunks)
        delete[] chunk.Data;
    mChunks.clear();
}

// The index has to be valid. The payload is freed first, since the pointer is gone once the entry
// is removed.
void TWavWork::RemoveChunkAt(int index)
{
    delete[] mChunks[index].Data;
    mChunks.removeAt(index);
}

// The list is touched after CreateChunkData has succeeded, so a failure leaves mChunks as it was.
// id has to point at 4 bytes and needs no closing zero.
bool TWavWork::InsertChunk(int index, const char* id, const void* payload, quint32 size)
{
    TChunk chunk;
    std::memcpy(chunk.Id, id, 4);
    chunk.Size = size;
    if (!CreateChunkData(chunk, payload, size, nullptr))
        return false;
    mChunks.insert(index, chunk);
    return true;
}

// Takes over the parameters and resets the state for one file; it opens nothing, that is
// OpenFile's part. An object already created is refused, so Destroy has to come between two files.
// errs is cleared even when the call is refused.
bool TWavWork::Create(TAudioFileWork::TParams* params, QList<QString>* errs)
{
    if (errs)
        errs->clear();
    if (mCreated || params == nullptr)
        return false;
    // Callers hand a TWavWork::TParams; a plain base record gets the WAV
    // defaults for the rest.
    if (TParams* wav = dynamic_cast<TParams*>(params))
        mWavParams = *wav;
    else {
        mWavParams = TParams();
        // The cast assigns the base part alone and leaves the WAV defaults set above in place.
        static_cast<TAudioFileWork::TParams&>(mWavParams) = *params;
    }
    if (mWavParams.PlainHeader)
        mWavParams.Force32bitFormat = true;
    // Copied after the PlainHeader rule, so both records agree on the outcome.
    mParams = mWavParams;
    mDomainAlbumData.clear();
    std::memcpy(mRiffHeader.Id, "RIFF", 4);
    mRiffHeader.Size = 0;
    std::memcpy(mRiffHeader.Form, "WAVE", 4);
    mSampleType = 0;
    mFullScale = 0.0;
    mFormatTaken = false;
    mOpenedForWrite = false;
    mReadWrite = false;
    mSampleRate = 0;
    mBitDepth = 0;
    mFloatPoint = false;
    mRF64 = false;
    mChannels = 0;
    mDataLen_bytes = 0;
    mDataRead_bytes = 0;
    mContainerSize = 0;
    mFilePos = 0;
    mClippedSamples = 0;
    FreeChunks();
    mMarkers.clear();
    mLayout.clear();
    mMeasurements.clear();
    ClearIoError();
    mCreated = true;
    return true;
}

// The payloads in mChunks are not freed in this method; the next Create and the destructor call
// FreeChunks for that.
bool TWavWork::Destroy()
{
    CloseFile();
    mCreated = false;
    return true;
}

// Ids are compared byte by byte, so letter case and the trailing space count: "fmt " is ctFmt,
// while "FMT " ends as ctOther. The JUNK and ID3 ids are taken in two spellings.
TWavWork::TChunkType TWavWork::GetChunkType(const char* code, int length)
{
    if (code == nullptr || length != 4)
        return ctOther;
    const auto is = [code](const char* c) { return std::memcmp(code, c, 4) == 0; };
    if (is("fmt ")) return ctFmt;
    if (is("smpl")) return ctSmpl;
    if (is("cue ")) return ctCue;
    if (is("labl")) return ctLabl;
    if (is("plst")) return ctPlst;
    if (is("bext")) return ctBext;
    if (is("data")) return ctData;
    if (is("ds64")) return ctDs64;
    if (is("JUNK") || is("junk")) return ctJunk;
    if (is("r64m")) return ctR64m;
    if (is("LIST")) return ctList;
    if (is("id3 ") || is("ID3 ")) return ctId3;
    if (is("DGDA")) return ctDgda;
    return ctOther;
}

// The first match wins, and -1 stands for "not found" as well as "not created". The search covers
// mChunks, not the file: a bext or JUNK chunk that ReadChunksInt merely passed over is not found.
int TWavWork::FindChunk(TChunkType type)
{
    if (!mCreated)
        return -1;
    for (int i = 0; i < mChunks.size(); ++i)
        if (GetChunkType(mChunks[i].Id, 4) == type)
            return i;
    return -1;
}

// Three ways to open. Without write, the header and chunks are read and the file stands at the
// first sample. With write alone, the file is truncated. With write and readWrite, the existing
// file is parsed and positioned behind its last sample, so that new samples continue it. readWrite
// without write is a plain read.
bool TWavWork::OpenFile(bool write, bool readWrite, QList<QString>* errs)
{
    if (!mCreated)
        return false;
    if (errs)
        errs->clear();
    const QString& name = mParams.FileName;
    mFile.setFileName(name);
    ClearIoError();
    mTrailingLeftOut = false;
    mLayout.clear();
    mDs64PayloadPos = 0;
    mDataHeaderPos = 0;
    mDeclaredDataLen_bytes = 0;

    // A measuring run that would write opens no file: the whole block is skipped and the flags at
    // the end are still set.
    if (!(mParams.OnlyMeasure && write)) {
        QIODevice::OpenMode mode = QIODevice::ReadOnly;
        if (write && !readWrite)
            mode = QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered;
        else if (write)
            mode = QIODevice::ReadWrite | QIODevice::Unbuffered;
        if (!mFile.open(mode)) {
            const QString error = mFile.errorString();
            Log(QStringLiteral("Error open file: '") + error + QStringLiteral("' '") + name + QStringLiteral("'"));
            if (errs)
                errs->append(QStringLiteral("Impossible to open file (") + name + QStringLiteral(") ") + error);
            Destroy();
            return false;
        }
        if (write) {
            if (!mParams.ForceNoId3)
                mId3Frames = mParams.Id3Frames;
            if (readWrite) {
                Log(QStringLiteral("Read header A '") + name + QStringLiteral("'"));
                // After a Create mOpenedForWrite is still false here, so ReadRIFFHeader tests the
                // id and sets mRF64 just as it does for a file being read.
                if (!ReadRIFFHeader(errs)) {
                    if (errs)
                        errs->append(MessageMake(QStringLiteral("Error read header of file (%s)"), name));
                    Destroy();
                    return false;
                }
                Log(QStringLiteral("Read chunks A '") + name + QStringLiteral("'"));
                if (!ReadChunksInt(errs)) {
                    if (errs)
                        errs->append(MessageMake(QStringLiteral("Error read chunks of file (%s)"), name));
                    Destroy();
                    return false;
                }
                // A declared length beyond the end of the file would make the
                // close write sizes for samples that are not there.
                mDataLen_bytes = ClampDataLenToFile(mContainerSize, mDataLen_bytes);
                // Appending needs a data chunk with at least one byte of samples; a file whose
                // data chunk is empty is refused.
                if (mDataLen_bytes == 0 || mDataHeaderPos == 0) {
                    if (errs)
                        errs->append(MessageMake(QStringLiteral("Error data len of file (%s)"), name));
                    Destroy();
                    return false;
                }
                // Whatever follows the last sample, pad byte and later chunks included, is cut off
                // so that new samples join on directly. With samples from byte 44 and 1000 bytes
                // of them, the file is cut to 1044 bytes. Chunks the walk kept are still in
                // mChunks.
                mFilePos = mContainerSize + mDataLen_bytes;
                Log(QStringLiteral("Curr data size A ") + QString::number(mFilePos) + QStringLiteral(" '") + name
                    + QStringLiteral("'"));
                if (!mFile.resize(static_cast<qint64>(mFilePos)) || !SeekFile(mFilePos)) {
                    if (errs)
                        errs->append(MessageMake(QStringLiteral("Error data len of file (%s)"), name));
                    Destroy();
                    return false;
                }
            }
        } else {
            Log(QStringLiteral("Read header R '") + name + QStringLiteral("'"));
            if (!ReadRIFFHeader(errs)) {
                if (errs)
                    errs->append(MessageMake(QStringLiteral("Error read header of file (%s)"), name));
                Destroy();
                return false;
            }
            Log(QStringLiteral("Read chunks A '") + name + QStringLiteral("'"));
            if (!ReadChunksInt(errs))
                return false;
            // Without a usable fmt chunk there is no format to read samples by.
            if (mChannels == 0 || mSampleRate == 0 || mBitDepth == 0) {
                if (errs)
                    errs->append(MessageMake(QStringLiteral("Unsupported type of file (%s)"), name));
                Destroy();
                return false;
            }
        }
    }
    if (!mParams.ForceNoId3) {
        Log(QStringLiteral("Read CDDB F '") + name + QStringLiteral("'"));
        ReadMultiCDDB(name, mParams.CDDBFile);
    }
    // Set at the end, once the steps above have succeeded; ReadRawFrames refuses to work while
    // mOpenedForWrite is true.
    mOpenedForWrite = write;
    mReadWrite = readWrite;
    mClosing = false;
    Log(QStringLiteral("File is opened '") + name + QStringLiteral("'"));
    return true;
}

// Reads id, size and form, 12 bytes in all, and leaves mFilePos behind them, where the chunk walk
// begins. A file shorter than that gives false.
bool TWavWork::ReadRIFFHeader(QList<QString>* errs)
{
    if (!mCreated)
        return false;
    unsigned char bytes[12];
    if (!mFile.seek(0) || mFile.read(reinterpret_cast<char*>(bytes), 12) != 12)
        return false;
    std::memcpy(mRiffHeader.Id, bytes, 4);
    mRiffHeader.Size = Le32(bytes + 4);
    std::memcpy(mRiffHeader.Form, bytes + 8, 4);
    if (!mOpenedForWrite) {
        mRF64 = std::memcmp(mRiffHeader.Id, "RF64", 4) == 0;
        if (std::memcmp(mRiffHeader.Id, "RIFF", 4) != 0 && !mRF64 && std::memcmp(mRiffHeader.Id, "WAVE", 4) != 0)
            return false;
    }
    // Provisional: ReadChunksInt moves mContainerSize to the first sample byte when it meets the
    // data chunk.
    mContainerSize = 12;
    mFilePos = 12;
    if (errs) {
        const quint64 size = static_cast<quint64>(mFile.size());
        errs->append(QStringLiteral(" File len=") + DecHex(size) + QStringLiteral("\n ****** RIFF_HDR.ID=")
                     + Id4(mRiffHeader.Id) + QStringLiteral(" Len=") + QString::number(mRiffHeader.Size)
                     + QStringLiteral("/h") + QString::number(mRiffHeader.Size, 16) + QStringLiteral(" Offset=12/hC"));
    }
    return true;
}

// The walk starts at mFilePos, so ReadRIFFHeader has to come first.
bool TWavWork::ReadChunks(QList<QString>* errs)
{
    return ReadChunksInt(errs);
}

// Checks the chunk in full before it sets a member, so a refused chunk leaves the earlier format
// in place. With report false, or without errs, it fails without a message.
bool TWavWork::TakeFormatFromFmt(const TChunk& chunk, bool report, QList<QString>* errs)
{
    // A fmt chunk shorter than 16 bytes holds no usable format.
    if (chunk.Data == nullptr || chunk.Size < 16) {
        if (report && errs)
            errs->append(MessageMake(QStringLiteral("Unsupported type of file (%s)"), mParams.FileName));
        return false;
    }
    const unsigned char* p = chunk.Data;
    const quint16 tag = Le16(p);
    if (tag != 1 && tag != 2 && tag != 3 && tag != 0xFFFE) {
        if (report && errs)
            errs->append(MessageMake(QStringLiteral("Unsupported type of file (%s)"), mParams.FileName));
        return false;
    }
    // Tag 3 is IEEE float. Under the extensible tag 0xFFFE the real format is the 16-byte GUID at
    // offset 24, which is looked at when the chunk has the full 40 bytes; a shorter extensible
    // chunk is taken as integer.
    bool floatPoint = tag == 3;
    if (tag == 0xFFFE && chunk.Size >= 40) {
        if (std::memcmp(p + 24, kFloatSubformat, 16) == 0) {
            floatPoint = true;
        } else if (std::memcmp(p + 24, kPcmSubformat, 16) != 0) {
            // Compressed or vendor data behind the extensible tag: read as
            // integers it would come out as noise.
            if (report && errs)
                errs->append(MessageMake(QStringLiteral("Unsupported type of file (%s)"), mParams.FileName));
            return false;
        }
    }
    // Offsets of the standard fmt layout. The byte rate and block align at 8 to 13 are passed
    // over, as frame sizes come from sample type and channel count.
    mChannels = Le16(p + 2);
    mSampleRate = Le32(p + 4);
    mBitDepth = Le16(p + 14);
    mFloatPoint = floatPoint;
    if (chunk.Size >= 40)
        mChannelMask = Le32(p + 20);
    // The magnitude that stands for full level: 16 bits give 2^15 = 32768, 24 bits give 8388608,
    // float samples use 1.0. The test keeps a depth of 0 from giving 2^-1.
    mFullScale = mFloatPoint ? 1.0 : std::ldexp(1.0, mBitDepth > 0 ? mBitDepth - 1 : 0);
    mSampleType = GetSampleType();
    return true;
}

// Walks the chunks from mFilePos. A turn reads an 8-byte header, notes the place in mLayout, loads
// the payload, lets the switch take what it needs and then moves the payload to mChunks or frees
// it. A header that cannot be read in full is the normal end. False comes before Create and for a
// bad fmt or cue chunk; damage elsewhere ends the walk early but still gives true.
bool TWavWork::ReadChunksInt(QList<QString>* errs)
{
    if (!mCreated)
        return false;
    FreeChunks();
    mLayout.clear();
    const QString& name = mParams.FileName;
    const QString quotedName = QStringLiteral("'") + name + QStringLiteral("'");
    QString description;
    bool dataSeen = false;
    bool id3Seen = false;
    bool ds64Seen = false;
    mDataHeaderPos = 0;
    mDeclaredDataLen_bytes = 0;
    mDs64PayloadPos = 0;
    mListChunkPos = mId3ChunkPos = mListChunkFullSize = mId3ChunkFullSize = 0;
    // The RIFF size leaves out its own 8 bytes of id and size: 1036 means the form ends at byte
    // 1044. The 64-bit sum keeps a size of 0xFFFFFFFF from wrapping.
    const quint64 riffEnd = static_cast<quint64>(mRiffHeader.Size) + 8;

    for (;;) {
        unsigned char header[8];
        const quint64 headerPos = mFilePos;
        if (!mFile.seek(static_cast<qint64>(headerPos)) || mFile.read(reinterpret_cast<char*>(header), 8) != 8)
            break;
        TChunk chunk;
        std::memcpy(chunk.Id, header, 4);
        chunk.Size = Le32(header + 4);
        mFilePos += 8;
        const QString text = QStringLiteral("\n *** off=") + DecHex(headerPos) + QStringLiteral(" ID=")
                             + Id4(chunk.Id) + QStringLiteral(" sz=") + DecHex(chunk.Size);
        Log(text + QStringLiteral(" ") + quotedName);
        description += text;

        // mLayout records where chunks sit in the file, also for those whose payload is dropped
        // below; mChunks holds just the kept ones.
        TChunkPlace place;
        std::memcpy(place.Id, chunk.Id, 4);
        place.HeaderPos = headerPos;
        place.Size = chunk.Size;

        const TChunkType type = GetChunkType(chunk.Id, 4);
        // Samples are stepped over, not loaded, since they may be larger than memory. ReadData and
        // ReadRawFrames fetch them later.
        if (type == ctData) {
            Log(QStringLiteral("Chunk DATA ") + quotedName);
            mContainerSize = mFilePos;
            mDataHeaderPos = headerPos;
            // RF64: the length from ds64 (0 when none came before).
            if (!mRF64)
                mDataLen_bytes = chunk.Size;
            // The declared length is only a claim: a cut file, a streaming
            // writer's 0xFFFFFFFF or a hostile ds64 value would otherwise give
            // a sample count the file does not hold, and the worker would pad
            // the output with silence up to it.
            mDeclaredDataLen_bytes = mDataLen_bytes;
            mDataLen_bytes = ClampDataLenToFile(mContainerSize, mDataLen_bytes);
            dataSeen = true;
            place.Size = mDataLen_bytes;
            mFilePos += mDataLen_bytes;
            // RIFF pads a chunk of odd length with one byte, so 1001 bytes of samples take up
            // 1002. The seek comes first, so SkipPadByte is called with the file at the end of the
            // samples.
            if (mFile.seek(static_cast<qint64>(mFilePos)))
                mFilePos += SkipPadByte(mDataLen_bytes);
            place.End = mFilePos;
            mLayout.append(place);
            // The entry has no payload; it marks where the samples stand among the kept chunks.
            chunk.Data = nullptr;
            mChunks.append(chunk);
            Log(QStringLiteral("Chunk processed ") + quotedName);
            continue;
        }

        // Indexed by TChunkType, so the entries must follow the order of that enum, and a new type
        // needs its own entry here. A null leads to the general log line with the chunk's id.
        static const char* const kLabels[] = {"Chunk FMT ", nullptr, "Chunk CUE ", "Chunk LABL ", nullptr,
                                              "Chunk BEXT ", nullptr, "Chunk DS64 ", "Chunk JUNK ",
                                              "Chunk RM64 ", "Chunk LIST ", "Chunk ID3 ", "Chunk DGDA ", nullptr};
        if (kLabels[type] != nullptr)
            Log(QString::fromLatin1(kLabels[type]) + quotedName);
        else
            Log(QStringLiteral("Chunk [") + Id4(chunk.Id) + QStringLiteral("] ") + quotedName);

        const quint64 fileSize = static_cast<quint64>(mFile.size());
        // The first test keeps the subtraction from wrapping below zero, which would let a huge
        // size through.
        if (fileSize < mFilePos || chunk.Size > fileSize - mFilePos) {
            // A payload beyond the end of the file: damaged or cut; the walk
            // ends and the chunk is not kept.
            Log(QStringLiteral("Chunk processed ") + quotedName);
            break;
        }
        const bool read = ReadChunkData(chunk, nullptr);
        // Advances by the declared size whether or not the payload was loaded, so one failed read
        // costs that chunk alone and the walk stays in step.
        mFilePos += chunk.Size;
        if (!mFile.seek(static_cast<qint64>(mFilePos)))
            break;
        mFilePos += SkipPadByte(chunk.Size);
        place.End = mFilePos;
        mLayout.append(place);
        if (!read) {
            Log(QStringLiteral("Chunk processed ") + quotedName);
            continue;
        }

        // From here this turn owns chunk.Data: it passes to mChunks, is freed after the switch, or
        // is freed before an early return. A new return inside the switch has to free it too.
        bool keep = false;
        switch (type) {
        case ctFmt: {
            if (!TakeFormatFromFmt(chunk, true, errs)) {
                delete[] chunk.Data;
                return false;
            }
            description += (chunk.Size == 40 ? QStringLiteral(" [40] SR=")
                                             : QStringLiteral(" [") + QString::number(chunk.Size) + QStringLiteral("] SR="))
                           + QString::number(mSampleRate) + QStringLiteral(" CHS=") + QString::number(mChannels)
                           + QStringLiteral(" TY=") + QString::number(Le16(chunk.Data)) + QStringLiteral(" BT=")
                           + QString::number(mBitDepth) + QStringLiteral(" CHM=h") + QString::number(mChannelMask, 16);
            keep = true;
            break;
        }
        // These stay in mLayout, but their payload is freed.
        case ctDgda:
        case ctJunk:
        case ctBext:
            break;
        case ctDs64:
            // Counts once, and just for an RF64 header whose size field holds one of the two
            // marker values. The 28 bytes are the fixed part that is read below; a shorter body is
            // ignored.
            if (std::memcmp(mRiffHeader.Id, "RF64", 4) == 0
                && (mRiffHeader.Size == 0xFFFFFFFFu || mRiffHeader.Size == 0x0FFFFFFFu) && chunk.Size >= 28
                && !ds64Seen) {
                const unsigned char* p = chunk.Data;
                mRF64 = true;
                ds64Seen = true;
                // The low word comes first in the file: high 1 and low 0 give 4294967296 bytes.
                // The data branch clamps and uses this value, so it takes effect when ds64 stands
                // before data.
                mDataLen_bytes = (static_cast<quint64>(Le32(p + 12)) << 32) | Le32(p + 8);
                mDs64PayloadPos = headerPos + 8;
                std::memcpy(mDs64Body, p, 28);
                description += QStringLiteral("\nRSH=") + QString::number(Le32(p + 4)) + QStringLiteral(" RSL=")
                               + QString::number(Le32(p)) + QStringLiteral(" DSH=") + QString::number(Le32(p + 12))
                               + QStringLiteral(" DSL=") + QString::number(Le32(p + 8)) + QStringLiteral(" SCH=")
                               + QString::number(Le32(p + 20)) + QStringLiteral(" SCL=") + QString::number(Le32(p + 16))
                               + QStringLiteral(" TBL=") + QString::number(Le32(p + 24));
                keep = true;
            }
            break;
        case ctCue: {
            const quint32 count = chunk.Size >= 4 ? Le32(chunk.Data) : 0;
            // A cue point takes 24 bytes after the 4-byte count. A count of 2 fits a size of 52,
            // since 48 / 24 = 2, but not 76, which holds 3. The size test comes first because
            // chunk.Size - 4 would wrap for a shorter chunk.
            if (chunk.Size < 4 || count != (chunk.Size - 4) / 24) {
                if (errs)
                    errs->append(MessageMake(QStringLiteral("CUE bad size into file (%s)"), name));
                delete[] chunk.Data;
                return false;
            }
            description += QStringLiteral(" CCNT=") + QString::number(count) + QStringLiteral(" RCCNT=")
                           + QString::number((chunk.Size - 4) / 24);
            keep = true;
            break;
        }
        case ctLabl:
            // The text begins after the 4-byte cue id. Its length is bounded by the payload, as
            // the closing zero may be absent.
            if (chunk.Size >= 4)
                description += QStringLiteral(" CID=") + QString::number(Le32(chunk.Data)) + QStringLiteral(" TX(")
                               + QString::fromUtf8(reinterpret_cast<const char*>(chunk.Data + 4),
                                                   static_cast<int>(qstrnlen(reinterpret_cast<const char*>(chunk.Data + 4),
                                                                             chunk.Size - 4)))
                               + QStringLiteral(")");
            keep = true;
            break;
        case ctR64m:
            // A later r64m chunk replaces the markers of an earlier one, even when it is too short
            // to hold an entry.
            mMarkers.clear();
            if (chunk.Size >= TMarkerEntry64::kSize) {
                // The division drops an incomplete entry at the end: with entries of 320 bytes, a
                // payload of 700 gives 2 markers.
                const quint32 n = chunk.Size / TMarkerEntry64::kSize;
                description += QStringLiteral(" MRKS=") + QString::number(n);
                for (quint32 i = 0; i < n; ++i) {
                    TMarkerEntry64 m;
                    m.FromBytes(chunk.Data + static_cast<size_t>(i) * TMarkerEntry64::kSize);
                    mMarkers.append(m);
                }
            }
            keep = true;
            break;
        case ctList:
            // The result is not needed: another list type leaves the tags as they are, and the
            // chunk is kept either way.
            TListInfoChunk::DecodeListChunk(chunk, mMetatags);
            // The first LIST chunk sets the position. Zero can stand for "none yet" because the
            // RIFF header occupies byte 0. The full size adds the 8 header bytes.
            if (mListChunkPos == 0) {
                mListChunkPos = headerPos;
                mListChunkFullSize = static_cast<quint64>(chunk.Size) + 8;
            }
            keep = true;
            break;
        case ctId3:
            // The first tag is decoded and kept; later ones are freed. Its id is rewritten to one
            // spelling, so an "ID3 " chunk goes on as "id3 ".
            if (!id3Seen) {
                id3Seen = true;
                std::memcpy(chunk.Id, "id3 ", 4);
                QString message;
                DecodeId3Tag(mId3Frames, chunk.Data, chunk.Size, message);
                if (errs)
                    errs->append(message);
                mId3ChunkPos = headerPos;
                mId3ChunkFullSize = static_cast<quint64>(chunk.Size) + 8;
                keep = true;
            }
            break;
        default: // smpl, plst, other
            // Kept on request, and then just when the chunk ends inside the RIFF form. With
            // riffEnd at 1044, a header at 1000 with 36 payload bytes ends at 1044 and passes; 37
            // bytes do not.
            keep = mParams.ForceUnknownChunks && headerPos + 8 + chunk.Size <= riffEnd;
            break;
        }
        if (keep)
            mChunks.append(chunk);
        else
            delete[] chunk.Data;
        Log(QStringLiteral("Chunk processed ") + quotedName);
    }

    // Back to the first sample, because ReadData and ReadRawFrames read on from the current
    // position without a seek of their own.
    if (dataSeen)
        mFile.seek(static_cast<qint64>(mContainerSize));
    Log(QStringLiteral("Store ID3 ") + quotedName);
    // INFO tags are a fallback: they become frames when no ID3 frame is there yet, so an ID3 tag
    // takes precedence over them.
    if (mId3Frames.isEmpty())
        CopyChunkListDataToID3(mId3Frames, mMetatags);
    Log(QStringLiteral("Chunks are processed ") + quotedName);
    if (errs)
        errs->append(description);
    // True even when no fmt or data chunk was met; OpenFile tests afterwards for what it needs.
    return true;
}

// ---- samples ----

unsigned int TWavWork::ReadData(double** buffers, unsigned short channels, unsigned int frames, QList<QString>* errs)
{
    if (errs)
        errs->clear();
    // A return of 0 stands for unusable arguments as well as for the end of the samples. The
    // caller's channel count must equal the file's, since the decoder works with mChannels.
    if (!mCreated || channels != mChannels || channels == 0 || buffers == nullptr)
        return 0;
    const unsigned bytes = BytesPerSample(mSampleType);
    if (bytes == 0)
        return 0;
    const quint64 frameBytes = static_cast<quint64>(bytes) * mChannels;
    if (!ResizeBuff(frames))
        return 0;
    quint64 wanted = frameBytes * frames;
    // Limits the read to the data chunk, so chunks behind it are not taken for samples. In 16-bit
    // stereo a frame is 4 bytes: 1000 frames want 4000, and with 1200 left, 1200 are read and 300
    // frames returned.
    const quint64 left = mDataLen_bytes > mDataRead_bytes ? mDataLen_bytes - mDataRead_bytes : 0;
    if (wanted > left)
        wanted = left;
    const quint64 got = ReadAllData(mBuff, static_cast<unsigned long>(wanted), nullptr);
    mDataRead_bytes += got;
    // Bytes of an incomplete last frame count as read but are not decoded: 1202 bytes still give
    // 300 frames.
    const unsigned int whole = static_cast<unsigned int>(got / frameBytes);
    DecodeSamples(mSampleType, false, true, mBuff, mChannels, whole, buffers);
    return whole;
}

quint64 TWavWork::GetDeclaredDataLen_smpls() const
{
    if (!mCreated || mChannels == 0 || mBitDepth < 8)
        return 0;
    // Uses the length from before the clamp, so a caller can compare it with what the file holds.
    // 1000 bytes in 16-bit stereo give 1000 / 2 / 2 = 250. The depth test above keeps the last
    // divisor from being 0.
    return mDeclaredDataLen_bytes / mChannels / (mBitDepth / 8);
}

// Zero until a format has been taken, which ReadRawFrames treats as nothing to read.
unsigned int TWavWork::FrameBytes() const
{
    return BytesPerSample(mSampleType) * mChannels;
}

// Hands out the file's bytes undecoded. It shares mDataRead_bytes with ReadData, so calls to
// either move on through the same samples. out needs room for frames * FrameBytes() bytes.
unsigned int TWavWork::ReadRawFrames(unsigned char* out, unsigned int frames)
{
    const quint64 frameBytes = FrameBytes();
    if (!mCreated || out == nullptr || frameBytes == 0 || mOpenedForWrite)
        return 0;
    quint64 wanted = frameBytes * frames;
    const quint64 left = mDataLen_bytes > mDataRead_bytes ? mDataLen_bytes - mDataRead_bytes : 0;
    // Asks for whole frames alone: 1202 bytes left at 4 a frame count as 1200.
    wanted = std::min(wanted, left - left % frameBytes);
    // The length is passed as unsigned long, which has 32 bits on Windows; a larger request
    // returns 0 instead of being cut short.
    if (wanted == 0 || wanted > 0xFFFFFFFFu)
        return 0;
    const quint64 got = ReadAllData(out, static_cast<unsigned long>(wanted), nullptr);
    mDataRead_bytes += got;
    return static_cast<unsigned int>(got / frameBytes);
}

// ---- LIST/INFO forwarding ----

bool TWavWork::AppendListTag(QByteArray& payload, QString id, QString text, bool software)
{
    return TListInfoChunk::AppendListTag(payload, id, text, software);
}

bool TWavWork::EncodeListChunk(TChunk& chunk)
{
    // Takes the tags from mMetatags; the overload with frames leaves that record out of it.
    return TListInfoChunk::EncodeListChunk(chunk, mMetatags);
}

bool TWavWork::EncodeListChunk(TChunk& chunk, QList<TId3FrameDecoded>& frames)
{
    return TListInfoChunk::EncodeListChunk(chunk, frames);
}

void TWavWork::ID3toListSource(QList<TId3FrameDecoded>& frames)
{
    TListInfoChunk::ID3toListSource(mMetatags, frames);
}

bool TWavWork::DecodeListChunk(TChunk& chunk)
{
    return TListInfoChunk::DecodeListChunk(chunk, mMetatags);
}

// ---- record images ----

void TWavWork::TMarkerEntry64::ToBytes(unsigned char* out) const
{
    // Written field by field, so the image depends neither on struct padding nor on host byte
    // order. The fields take 28 + 256 + 4 + 16 + 16 = 320 bytes, and out needs kSize bytes.
    std::memset(out, 0, kSize);
    qToLittleEndian<quint32>(Flags, out + 0);
    qToLittleEndian<quint32>(SampleOffsetLow, out + 4);
    qToLittleEndian<quint32>(SampleOffsetHigh, out + 8);
    qToLittleEndian<quint32>(ByteOffsetLow, out + 12);
    qToLittleEndian<quint32>(ByteOffsetHigh, out + 16);
    qToLittleEndian<quint32>(IntraSmplOffsetLow, out + 20);
    qToLittleEndian<quint32>(IntraSmplOffsetHigh, out + 24);
    std::memcpy(out + 28, Label, 256);
    qToLittleEndian<quint32>(LablChunkIdentifier, out + 284);
    std::memcpy(out + 288, VendorAndProduct, 16);
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<quint32>(UserData[i], out + 304 + 4 * i);
}

// Mirror of ToBytes: an offset changed in one has to change in the other. in must hold a full
// entry, which ReadChunksInt ensures by dividing the payload size by kSize.
void TWavWork::TMarkerEntry64::FromBytes(const unsigned char* in)
{
    Flags = Le32(in + 0);
    SampleOffsetLow = Le32(in + 4);
    SampleOffsetHigh = Le32(in + 8);
    ByteOffsetLow = Le32(in + 12);
    ByteOffsetHigh = Le32(in + 16);
    IntraSmplOffsetLow = Le32(in + 20);
    IntraSmplOffsetHigh = Le32(in + 24);
    // Copied at full width, so a label that uses its 256 bytes has no closing zero.
    std::memcpy(Label, in + 28, 256);
    LablChunkIdentifier = Le32(in + 284);
    std::memcpy(VendorAndProduct, in + 288, 16);
    for (int i = 0; i < 4; ++i)
        UserData[i] = Le32(in + 304 + 4 * i);
}

void TWavWork::TBextChunkForFileRead::ToBytes(unsigned char* out) const
{
    // The fixed part of a bext chunk, 422 + 180 = 602 bytes, which out has to hold. Text fields
    // are copied at full width and need no closing zero.
    std::memcpy(out + 0, Description, 256);
    std::memcpy(out + 256, Originator, 32);
    std::memcpy(out + 288, OriginatorReference, 32);
    std::memcpy(out + 320, OriginationDate, 10);
    std::memcpy(out + 330, OriginationTime, 8);
    qToLittleEndian<quint32>(TimeReferenceLow, out + 338);
    qToLittleEndian<quint32>(TimeReferenceHigh, out + 342);
    qToLittleEndian<quint16>(Version, out + 346);
    std::memcpy(out + 348, UMID, 64);
    // Signed, in hundredths as the broadcast format defines them: -23.00 LUFS is stored as -2300.
    qToLittleEndian<qint16>(LoudnessValue, out + 412);
    qToLittleEndian<qint16>(LoudnessRange, out + 414);
    qToLittleEndian<qint16>(MaxTruePeakLevel, out + 416);
    qToLittleEndian<qint16>(MaxMomentaryLoudness, out + 418);
    qToLittleEndian<qint16>(MaxShortTermLoudness, out + 420);
    std::memcpy(out + 422, Reserved, 180);
}

void TWavWork::TBextChunkForFileRead::FromBytes(const unsigned char* in)
{
    // Same offsets as ToBytes, to be changed together. There is no length argument, so the caller
    // has to make sure that in holds 602 bytes.
    std::memcpy(Description, in + 0, 256);
    std::memcpy(Originator, in + 256, 32);
    std::memcpy(OriginatorReference, in + 288, 32);
    std::memcpy(OriginationDate, in + 320, 10);
    std::memcpy(OriginationTime, in + 330, 8);
    TimeReferenceLow = Le32(in + 338);
    TimeReferenceHigh = Le32(in + 342);
    Version = Le16(in + 346);
    std::memcpy(UMID, in + 348, 64);
    LoudnessValue = qFromLittleEndian<qint16>(in + 412);
    LoudnessRange = qFromLittleEndian<qint16>(in + 414);
    MaxTruePeakLevel = qFromLittleEndian<qint16>(in + 416);
    MaxMomentaryLoudness = qFromLittleEndian<qint16>(in + 418);
    MaxShortTermLoudness = qFromLittleEndian<qint16>(in + 420);
    std::memcpy(Reserved, in + 422, 180);
}
