// TWavWork: the format and chunk list of a file being written, the RIFF/RF64
// choice, writing the header, chunks and samples, and the close.

#include "containers/twavwork.h"

#include "containers/tlistinfochunk.h"

#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <new>

namespace {

// Held per thread: a limit set by SetSize32LimitForTest acts on files handled by the same thread,
// and other threads keep the full 32-bit limit. Passing 0 there puts 0xFFFFFFFF back.
thread_local quint64 gSize32Limit = 0xFFFFFFFFull;

// The chunk has the same size however many markers exist, so a marker count that changes while
// writing does not move the samples behind it. Markers past the 150th are not written.
constexpr int kMarkerSlots = 150;   // r64m entries written: 150 x 320 = 48,000 bytes

void PutLe32(unsigned char* p, quint32 v) { qToLittleEndian<quint32>(v, p); }
void PutLe16(unsigned char* p, quint16 v) { qToLittleEndian<quint16>(v, p); }

// trunc(value x ratio + 0.5), kept to 32 bits.
quint32 Rescale32(quint32 value, double ratio)
{
    const double scaled = std::trunc(static_cast<double>(value) * ratio + 0.5);
    // Written as a negated comparison so that NaN also ends here, because every comparison with
    // NaN is false. With the upper test below, it keeps the cast within the range of quint32,
    // outside which the conversion is undefined.
    if (!(scaled > 0.0))
        return 0;
    return scaled >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<quint32>(scaled);
}

// Half away from zero of value x 100 taken in single precision, as i16.
qint16 Hundredths(float value)
{
    // The half is added with the sign of the product, then the fraction is cut off: -23.456 gives
    // -2345.6, then -2346.1, then -2346. The two range tests below come before the cast because an
    // out-of-range float has no defined qint16 value.
    const float product = value * 100.0f;
    const float rounded = std::trunc(product + (product < 0 ? -0.5f : 0.5f));
    if (rounded > 32767.0f)
        return 32767;
    if (rounded < -32768.0f)
        return -32768;
    return static_cast<qint16>(rounded);
}

} // namespace

void TWavWork::SetSize32LimitForTest(quint64 limit)
{
    gSize32Limit = limit == 0 ? 0xFFFFFFFFull : limit;
}

quint64 TWavWork::Size32Limit()
{
    return gSize32Limit;
}

// Each mask listed has as many bits set as there are channels, for example 0x33 has four and 0x63F
// has eight. Above eight channels, or for none, the result is 0, which CorrectChunks treats as "no
// mask given".
quint32 TWavWork::DefaultChannelMask(unsigned channels)
{
    switch (channels) {
    case 1: return 0x1;
    case 2: return 0x3;
    case 3: return 0x7;
    case 4: return 0x33;
    case 5: return 0x37;
    case 6: return 0x3F;
    case 7: return 0x13F;
    case 8: return 0x63F;
    default: return 0;
    }
}

void TWavWork::SetDefaultChannelMask()
{
    mChannelMask = DefaultChannelMask(mChannels);
}

// Builds the two tag chunks from mId3Frames. The frames are encoded as an ID3 tag first, then
// turned into mMetatags for the LIST chunk. On true the caller owns both Data buffers; on false
// id3.Data was not set, but list.Data may have been, so CorrectChunks deletes both.
bool TWavWork::EncodeTagChunks(TChunk& list, TChunk& id3)
{
    std::memcpy(list.Id, "LIST", 4);
    std::memcpy(id3.Id, "id3 ", 4);
    unsigned char* tag = nullptr;
    unsigned int length = 0;
    // An encoder that succeeds with zero bytes counts as failure, so no empty tag chunk gets into
    // the list. The buffer may still be null here, which delete[] accepts.
    if (!EncodeId3Tag(tag, length, mId3Frames, mParams.EncodeId3iTunesCompatible,
                      static_cast<char>(mParams.MetadataTextEncoding), mParams.MtDataArtworkMaxWidth,
                      mParams.MtDataArtworkMaxHeight, mParams.ArtworkFormat)
        || length == 0) {
        delete[] tag;
        return false;
    }
    TListInfoChunk::ID3toListSource(mMetatags, mId3Frames);
    if (!TListInfoChunk::EncodeListChunk(list, mMetatags)) {
        delete[] tag;
        return false;
    }
    // Ownership of the tag moves into the chunk only after the LIST chunk has succeeded too. Up to
    // this point the failure paths free the buffer themselves.
    id3.Data = tag;
    id3.Size = length;
    return true;
}

bool TWavWork::CreateChunks()
{
    if (!mCreated)
        return false;
    FreeChunks();
    ClearFormat();
    const unsigned char zeros[16] = {};
    // The format chunk starts as 16 zero bytes and CorrectChunks fills it from the members. Its
    // stored rate of 0 also tells CorrectChunks that there is no earlier rate, so nothing is
    // rescaled on the first pass.
    if (!InsertChunk(0, "fmt ", zeros, 16))
        return false;
    TChunk data;
    std::memcpy(data.Id, "data", 4);
    mChunks.append(data);
    CorrectChunks();
    return true;
}

// Two paths lead to a chunk list for the new file. From a source that is not a TWavWork, just the
// format and the tag frames are taken and a minimal list is created. From a WAV source the chunks
// are copied one by one according to the parameters. Both end with the optional bext chunk and
// CorrectChunks, and both drop the chunks this object held before.
bool TWavWork::CopyChunksFromAnotherFile(TAudioFileWork* source)
{
    if (!mCreated || source == nullptr)
        return false;
    FreeChunks();
    mMarkers.clear();
    mId3Frames = mParams.ForceNoId3 ? QList<TId3FrameDecoded>() : source->GetID3Frames();

    TWavWork* wav = qobject_cast<TWavWork*>(source);
    // The cast alone would also accept a derived class. Comparing the class name as well sends
    // such a source down the format-only path.
    if (wav == nullptr || source->GetClassName() != QLatin1String("TWavWork")) {
        if (!CreateChunks())
            return false;
        // Each setter runs CorrectChunks, so the list made by CreateChunks must already exist
        // here. The format has to be complete before AddNewBextIfAsked, which hands bit depth and
        // rate to the loudness meter.
        SetChannels(source->GetChannels());
        SetSampleRate(source->GetSampleRate());
        SetBitDepth(source->GetBitDepth());
        SetFloatPointSample(source->IsFloatPointSample());
        return AddNewBextIfAsked();
    }

    mMetatags = wav->mMetatags;
    mRiffHeader = wav->mRiffHeader;
    const bool sourceRf64 = std::memcmp(mRiffHeader.Id, "RF64", 4) == 0 && mRiffHeader.Size == 0xFFFFFFFFu;
    mRF64 = sourceRf64 && !mWavParams.Force32bitFormat;
    bool bextKept = false;
    for (const TChunk& src : wav->mChunks) {
        const TChunkType type = GetChunkType(src.Id, 4);
        bool keep = false;
        switch (type) {
        case ctFmt:
            if (!TakeFormatFromFmt(src, false, nullptr))
                return false;
            mFormatTaken = true;
            keep = true;
            break;
        case ctData:
            keep = true;
            break;
        case ctCue:
            // A cue chunk is kept only if its stored point count agrees with its size: 4 bytes of
            // count plus 24 per point. Two points need 52 bytes, and (52 - 4) / 24 = 2 matches.
            // The size test comes first, since Size - 4 would wrap round for a smaller chunk.
            keep = !mParams.ForceNoAllChunks && src.Size >= 4 && src.Data != nullptr
                   && qFromLittleEndian<quint32>(src.Data) == (src.Size - 4) / 24;
            break;
        case ctLabl:
            keep = !mParams.ForceNoAllChunks;
            break;
        case ctBext:
            if (mWavParams.BWFEnabled) {
                keep = true;
                bextKept = true;
                // The meter needs the format, so it is set up here only if the fmt chunk came
                // before the bext chunk. For the opposite order the call after the loop does it,
                // when all chunks have been seen.
                if (mFormatTaken && !SetUpMeasureInt())
                    return false;
            }
            break;
        case ctDs64:
            // The placeholder is made anew by CorrectChunks.
            if (sourceRf64 && !mWavParams.Force32bitFormat)
                mRF64 = true;
            break;
        // The entries go into mMarkers and the chunk itself is not copied. CorrectChunks then
        // finds no r64m chunk in the list and builds a new one from mMarkers, with its fixed
        // number of slots.
        case ctR64m:
            if (!mWavParams.Force32bitFormat && !mWavParams.ForceNo64bitMarkers
                && src.Size >= TMarkerEntry64::kSize && src.Data != nullptr) {
                for (quint32 i = 0; i < src.Size / TMarkerEntry64::kSize; ++i) {
                    TMarkerEntry64 m;
                    m.FromBytes(src.Data + static_cast<size_t>(i) * TMarkerEntry64::kSize);
                    mMarkers.append(m);
                }
            }
            break;
        // Tags travel as mId3Frames, taken from the source above, and CorrectChunks encodes them
        // afresh. Copying these chunks as well would put the tags into the list twice.
        case ctList:
        case ctId3:
            break;
        default: // smpl, plst, JUNK, DGDA, other
            keep = mParams.ForceUnknownChunks && !mParams.ForceNoAllChunks;
            break;
        }
        if (!keep)
            continue;
        TChunk copy = src;
        // Copying the struct copies the pointer, while the bytes still belong to the source's
        // list. It is cleared so that CreateChunkData gives this chunk its own buffer and the two
        // lists do not free the same memory. A chunk without a payload, such as data, keeps a null
        // pointer and the source's size.
        copy.Data = nullptr;
        if (src.Data != nullptr && !CreateChunkData(copy, src.Data, src.Size, nullptr))
            return false;
        mChunks.append(copy);
    }

    if (bextKept) {
        if (mOpenedForWrite && mWavParams.BWFEnabled) {
            if (!SetUpMeasureInt())
                return false;
            const int index = FindChunk(ctBext);
            ModifyBextChunk(&mChunks[index], mWavParams.BWFRewrite ? &mWavParams.BextTemplate : nullptr,
                            CreateCodingHistory(), nullptr);
        }
    } else if (!AddNewBextIfAsked()) {
        return false;
    }
    CorrectChunks();
    return true;
}

// True means "nothing to do" as well as "added"; false is returned only when the loudness meter
// cannot be created. An existing bext chunk is left alone, so a second call does not add another.
// The format members must be set beforehand.
bool TWavWork::AddNewBextIfAsked()
{
    if (!mOpenedForWrite || !mWavParams.BWFCreate || !mWavParams.BWFEnabled || FindChunk(ctBext) >= 0)
        return true;
    // Loudness fields are filled in by CorrectChunks for version 2 and up, and only while a meter
    // exists. It must therefore be created before the samples arrive, and an earlier one is
    // destroyed first so that its measurements do not carry over.
    if (mWavParams.BWFVersion >= 2) {
        TMeasure1770::TParams meter;
        meter.BitDepth = mBitDepth;
        meter.FloatPoint = mFloatPoint;
        meter.SampleRate = mSampleRate;
        SetChannelsMaskForLoudnessMeasure(meter.ChannelLabels);
        meter.TempPath = mParams.CachePath;
        mMeter.Destroy();
        if (!mMeter.Create(meter))
            return false;
    }
    TChunk bext;
    const int dataIndex = FindChunk(ctData);
    // The chunk goes in front of data, so it is written with the header before the samples and its
    // place in the file is settled. At the close the same bytes can be overwritten with the
    // measured loudness.
    if (dataIndex >= 0 && CreateBextChunk(bext, mWavParams.BextTemplate, CreateCodingHistory(), nullptr))
        mChunks.insert(dataIndex, bext);
    else
        delete[] bext.Data;
    CorrectChunks();
    return true;
}

// Swaps the chunk's payload for a 40-byte extensible one, counted in bytes despite the name. A
// chunk already 40 bytes long, or a format below three channels, is left unchanged and still
// reports true. The caller must correct mFilePos for the growth, as CorrectChunks does.
bool TWavWork::ReplaceFmtChunkTo40bit(int index)
{
    if (index < 0 || index >= mChunks.size())
        return false;
    TChunk& chunk = mChunks[index];
    if (chunk.Size == 40 || mChannels < 3)
        return true;
    // The new buffer is obtained before the old one is freed, so a failed allocation leaves the
    // chunk as it was.
    unsigned char* p = new (std::nothrow) unsigned char[40];
    if (p == nullptr)
        return false;
    std::memset(p, 0, 40);
    const quint16 bytes = static_cast<quint16>(mBitDepth / 8);
    PutLe16(p, mFloatPoint ? 3 : 0xFFFE);
    PutLe16(p + 2, mChannels);
    PutLe32(p + 4, mSampleRate);
    // Bytes per second is rate x channels x bytes per sample. Six channels of 24 bits at 48,000 Hz
    // give 48,000 x 6 x 3 = 864,000, with a block of 18 bytes on the next line.
    PutLe32(p + 8, mSampleRate * mChannels * bytes);
    PutLe16(p + 12, static_cast<quint16>(bytes * mChannels));
    PutLe16(p + 14, mBitDepth);
    PutLe16(p + 16, 22);
    PutLe16(p + 18, mBitDepth);
    // A mask set before this conversion is replaced by the default for the channel count. One set
    // afterwards through SetChannelMask is written by the 40-byte branch of CorrectChunks.
    mChannelMask = DefaultChannelMask(mChannels);
    PutLe32(p + 20, mChannelMask);
    std::memcpy(p + 24, kPcmSubformat, 16);
    delete[] chunk.Data;
    chunk.Data = p;
    chunk.Size = 40;
    return true;
}

bool TWavWork::MakeR64mPayload(TChunk& chunk)
{
    std::memcpy(chunk.Id, "r64m", 4);
    chunk.Size = kMarkerSlots * TMarkerEntry64::kSize;
    chunk.Data = new (std::nothrow) unsigned char[chunk.Size];
    if (chunk.Data == nullptr)
        return false;
    // Slots without a marker stay zero. Without this the unused part of the fixed-size chunk would
    // carry uninitialised memory into the file.
    std::memset(chunk.Data, 0, chunk.Size);
    for (int i = 0; i < mMarkers.size() && i < kMarkerSlots; ++i)
        mMarkers[i].ToBytes(chunk.Data + static_cast<size_t>(i) * TMarkerEntry64::kSize);
    return true;
}

// Three 64-bit values are stored as low and high halves: file length less 8, data length, and
// frame count. A length of 5,000,000,000 becomes low 705,032,704 and high 1. The last four bytes
// stay 0, meaning no table of further chunk sizes. mFilePos must already hold the full file
// length, which is why CorrectChunks computes positions first.
bool TWavWork::MakeDs64Payload(TChunk& chunk)
{
    std::memcpy(chunk.Id, "ds64", 4);
    chunk.Size = 28;
    chunk.Data = new (std::nothrow) unsigned char[28];
    if (chunk.Data == nullptr)
        return false;
    std::memset(chunk.Data, 0, 28);
    const quint64 riff = mFilePos >= 8 ? mFilePos - 8 : 0;
    // At least one byte per sample is assumed, so that a depth below 8 bits does not cause a
    // division by zero.
    const unsigned bytes = qMax(1, mBitDepth / 8);
    const quint64 frames = mChannels > 0 ? mDataLen_bytes / bytes / mChannels : 0;
    PutLe32(chunk.Data + 0, static_cast<quint32>(riff));
    PutLe32(chunk.Data + 4, static_cast<quint32>(riff >> 32));
    PutLe32(chunk.Data + 8, static_cast<quint32>(mDataLen_bytes));
    PutLe32(chunk.Data + 12, static_cast<quint32>(mDataLen_bytes >> 32));
    PutLe32(chunk.Data + 16, static_cast<quint32>(frames));
    PutLe32(chunk.Data + 20, static_cast<quint32>(frames >> 32));
    return true;
}

// Writes the meter's results into the bext payload as signed 16-bit hundredths, so -23.0 is stored
// as -2300. A loudness without a valid measurement is stored as -9999 and an invalid range as 0.
// Since the fields are overwritten in place, the chunk keeps its size and may be refreshed while
// it lies before the samples.
void TWavWork::UpdateBextLoudness(TChunk& chunk)
{
    if (chunk.Data == nullptr || chunk.Size < TBextChunkForFileRead::kSize)
        return;
    TGateLoudness1770::TLoudnessParams integrated;
    mMeter.GetIntegratedParams(integrated);
    const qint16 loudness = integrated.IntegratedValid ? Hundredths(integrated.Integrated) : qint16(-9999);
    const qint16 range = integrated.RangeValid ? Hundredths(integrated.Range) : qint16(0);
    float value = 0.0f;
    const qint16 momentary = mMeter.MaxMomentaryLoudnessLUFS(value) ? Hundredths(value) : qint16(-9999);
    const qint16 shortTerm = mMeter.MaxShortTermLoudnessLUFS(value) ? Hundredths(value) : qint16(-9999);
    const qint16 truePeak = momentary >= -9899 ? static_cast<qint16>(momentary + 100) : momentary;
    qToLittleEndian<qint16>(loudness, chunk.Data + 412);
    qToLittleEndian<qint16>(range, chunk.Data + 414);
    qToLittleEndian<qint16>(truePeak, chunk.Data + 416);
    qToLittleEndian<qint16>(momentary, chunk.Data + 418);
    qToLittleEndian<qint16>(shortTerm, chunk.Data + 420);
}

// Brings the whole chunk list in line with the current format, lengths and tags. It runs after
// every format setter and again at the close, so it must bear repetition: placeholder and tags are
// removed before being remade, and a rate change is applied once. The steps depend on their order,
// as positions need the final list and the container choice needs the positions.
bool TWavWork::CorrectChunks()
{
    if (!mCreated)
        return false;
    const quint64 limit = Size32Limit();
    const bool plain = mWavParams.PlainHeader;
    const bool force32 = mWavParams.Force32bitFormat;
    const bool rf64ByName =
        mOpenedForWrite && QFileInfo(mParams.FileName).suffix().toLower() == QLatin1String("rf64");
    // A first guess, used to decide whether cue points should also become 64-bit markers. It
    // already holds from half the limit, 2 GiB by default, while step 9 makes the real choice at
    // the full limit.
    const bool provisional = rf64ByName || (mFilePos >= (limit + 1) / 2 && !force32);
    mRF64 = provisional;

    // 2. fmt
    bool rateChanged = false;
    double ratio = 1.0;
    const int fmt = FindChunk(ctFmt);
    if (fmt >= 0) {
        TChunk& c = mChunks[fmt];
        if (c.Size < 16 || c.Data == nullptr) {
            // Too short to hold a format: replaced by a full 16-byte one.
            unsigned char* p = new (std::nothrow) unsigned char[16];
            if (p != nullptr) {
                std::memset(p, 0, 16);
                if (c.Data != nullptr)
                    std::memcpy(p, c.Data, c.Size);
                delete[] c.Data;
                // Positions are not recomputed while no samples have been counted, so mFilePos is
                // moved by hand. This must happen before c.Size is overwritten, because the growth
                // is taken from the old size.
                mFilePos += 16 - c.Size;
                c.Data = p;
                c.Size = 16;
            }
        }
        if (c.Size >= 16 && c.Data != nullptr) {
            unsigned char* p = c.Data;
            // The chunk's own rate is the record of what its positions were based on, so it must
            // be read before the new rate is written over it. On the next call both are equal,
            // which keeps loops, cue points and markers from being scaled twice.
            const quint32 oldRate = qFromLittleEndian<quint32>(p + 4);
            rateChanged = oldRate != 0 && oldRate != mSampleRate;
            if (rateChanged)
                ratio = static_cast<double>(mSampleRate) / static_cast<double>(oldRate);
            const quint16 bytes = static_cast<quint16>(mBitDepth / 8);
            PutLe16(p + 2, mChannels);
            PutLe32(p + 4, mSampleRate);
            PutLe32(p + 8, mSampleRate * mChannels * bytes);
            PutLe16(p + 12, static_cast<quint16>(bytes * mChannels));
            PutLe16(p + 14, mBitDepth);
            if (c.Size == 40) {
                PutLe16(p, mFloatPoint ? 3 : (mChannels < 3 ? 1 : 0xFFFE));
                PutLe16(p + 18, mBitDepth);
                // The source's sub-format describes the source's samples:
                // a float one kept for integer output (tag 1 or 0xFFFE)
                // leaves the file unreadable. Tag 3 says float by itself.
                if (!mFloatPoint)
                    std::memcpy(p + 24, kPcmSubformat, 16);
                if (mChannelMask != 0)
                    PutLe32(p + 20, mChannelMask);
                else
                    mChannelMask = DefaultChannelMask(mChannels);
            } else {
                PutLe16(p, mFloatPoint ? 3 : 1);
                if (mChannels >= 4) {
                    // c refers to the same list entry that ReplaceFmtChunkTo40bit changes, so the
                    // old size has to be saved before the call. Afterwards c.Size is already 40
                    // and the growth could not be worked out.
                    const quint32 oldSize = c.Size;
                    if (ReplaceFmtChunkTo40bit(fmt))
                        mFilePos += 40 - oldSize;
                }
            }
        }
    }

    // 3./4. the chunk walk
    bool markersFromCue = false;
    bool r64mPresent = false;
    for (int i = 0; i < mChunks.size(); ++i) {
        TChunk& c = mChunks[i];
        switch (GetChunkType(c.Id, 4)) {
        case ctSmpl:
            if (rateChanged && c.Data != nullptr && c.Size >= 36) {
                const quint32 loops = qFromLittleEndian<quint32>(c.Data + 28);
                // The stored loop count is not relied on alone: the walk also stops at the number
                // of 24-byte loops that fit behind the 36-byte head. A chunk of 84 bytes allows
                // (84 - 36) / 24 = 2, even if it claims 10. Start and end of each loop are scaled
                // alike.
                for (quint32 l = 0; l < loops && (c.Size - 36) / 24 > l; ++l) {
                    unsigned char* loop = c.Data + 36 + 24 * l;
                    PutLe32(loop + 8, Rescale32(qFromLittleEndian<quint32>(loop + 8), ratio));
                    PutLe32(loop + 12, Rescale32(qFromLittleEndian<quint32>(loop + 12), ratio));
                }
            }
            break;
        case ctCue: {
            if (c.Data == nullptr || c.Size < 4)
                break;
            // Takes the smaller of the stored count and the points that really fit, so both loops
            // below stay inside the payload.
            const quint32 points = qMin<quint32>(qFromLittleEndian<quint32>(c.Data), (c.Size - 4) / 24);
            if (rateChanged)
                for (quint32 k = 0; k < points; ++k) {
                    unsigned char* point = c.Data + 4 + 24 * k;
                    PutLe32(point + 20, Rescale32(qFromLittleEndian<quint32>(point + 20), ratio));
                }
            // Cue points seed the marker list only if it is still empty, so markers already read
            // from an r64m chunk, or seeded by an earlier call, are not duplicated. This follows
            // the rescaling above and so picks up the new positions.
            if (provisional && points > 0 && mMarkers.isEmpty()) {
                for (quint32 k = 0; k < points; ++k) {
                    const unsigned char* point = c.Data + 4 + 24 * k;
                    TMarkerEntry64 m;
                    m.Flags = 6;
                    m.ByteOffsetLow = qFromLittleEndian<quint32>(point + 20);
                    m.LablChunkIdentifier = qFromLittleEndian<quint32>(point);
                    mMarkers.append(m);
                }
                markersFromCue = true;
            }
            break;
        }
        case ctPlst:
            if (rateChanged && c.Data != nullptr && c.Size >= 4) {
                const quint32 segments = qFromLittleEndian<quint32>(c.Data);
                for (quint32 k = 0; k < segments && (c.Size - 4) / 12 > k; ++k) {
                    unsigned char* segment = c.Data + 4 + 12 * k;
                    PutLe32(segment + 4, Rescale32(qFromLittleEndian<quint32>(segment + 4), ratio));
                }
            }
            break;
        case ctBext:
            if (mWavParams.BWFEnabled && mMeter.IsCreated() && mWavParams.BWFVersion >= 2)
                UpdateBextLoudness(c);
            break;
        case ctR64m:
            if (force32) {
                // Removal shifts the following chunks down by one, so the index steps back to
                // avoid skipping the next chunk. The reference c must not be used after this call.
                RemoveChunkAt(i);
                --i;
                break;
            }
            // The list is rebuilt from the chunk while the chunk is rewritten, so the two agree
            // afterwards. Sample offsets are scaled as 64-bit pairs, and the byte and intra-sample
            // offsets are set to zero.
            if (rateChanged) {
                mMarkers.clear();
                if (c.Data != nullptr)
                    for (quint32 k = 0; k < c.Size / TMarkerEntry64::kSize; ++k) {
                        unsigned char* raw = c.Data + static_cast<size_t>(k) * TMarkerEntry64::kSize;
                        TMarkerEntry64 m;
                        m.FromBytes(raw);
                        unsigned int lo = m.SampleOffsetLow;
                        unsigned int hi = m.SampleOffsetHigh;
                        Mul64x2u(lo, hi, ratio);
                        m.SampleOffsetLow = lo;
                        m.SampleOffsetHigh = hi;
                        m.ByteOffsetLow = m.ByteOffsetHigh = 0;
                        m.IntraSmplOffsetLow = m.IntraSmplOffsetHigh = 0;
                        m.ToBytes(raw);
                        mMarkers.append(m);
                    }
            }
            r64mPresent = true;
            break;
        default:
            break;
        }
    }

    // 5. tags
    if (mId3Frames.isEmpty() || !mClosing) {
        const int list = FindChunk(ctList);
        if (list >= 0)
            RemoveChunkAt(list);
        const int id3 = FindChunk(ctId3);
        if (id3 >= 0)
            RemoveChunkAt(id3);
    }
    // At the close, with frames present, the tag chunks are neither removed nor remade. They may
    // lie before samples already on disk, and a tag of another size would shift where the data
    // begins.
    const int dataIndex = FindChunk(ctData);
    if (!mId3Frames.isEmpty() && !mClosing && dataIndex >= 0) {
        TChunk list;
        TChunk id3;
        if (EncodeTagChunks(list, id3)) {
            if (mWavParams.ID3PreDataChunk) {
                // Both insertions use the same index, so the one done last comes first: the result
                // is LIST, id3, data. That is the same relative order as in the append branch.
                mChunks.insert(dataIndex, id3);
                mChunks.insert(dataIndex, list);
            } else {
                mChunks.append(list);
                mChunks.append(id3);
            }
        } else {
            delete[] list.Data;
            delete[] id3.Data;
        }
    }

    // 6. the placeholder is made anew below
    const int ds64 = FindChunk(ctDs64);
    if (ds64 >= 0)
        RemoveChunkAt(ds64);
    // Taking the old 36 bytes out before positions are computed matters, because step 8 adds them
    // as a constant. Leaving them in would count them twice and add another placeholder with every
    // call.
    const int junk = FindChunk(ctJunk);
    if (junk >= 0)
        RemoveChunkAt(junk);

    // 7. markers
    if (!force32 && !mWavParams.ForceNo64bitMarkers && (markersFromCue || !r64mPresent)) {
        // When the markers were just taken from cue points, an r64m chunk in the list no longer
        // reflects them. It is dropped so that the insertion below does not leave two.
        if (markersFromCue) {
            const int old = FindChunk(ctR64m);
            if (old >= 0)
                RemoveChunkAt(old);
        }
        const int fmtIndex = FindChunk(ctFmt);
        TChunk r64m;
        if (fmtIndex >= 0 && MakeR64mPayload(r64m))
            mChunks.insert(fmtIndex + 1, r64m);
        else
            delete[] r64m.Data;
    }

    // 8. positions (every payload padded to even length)
    quint64 dataEnd = 0;
    mTrailingLeftOut = false;
    // At the close every size says what was written, none included: a data
    // chunk copied from a source keeps the source's length until then.
    if (mDataLen_bytes != 0 || mClosing) {
        quint64 pos = 0;
        for (const TChunk& c : mChunks) {
            if (GetChunkType(c.Id, 4) == ctData) {
                // This is the offset of the first sample, just past the data chunk's 8-byte
                // header. With fmt (16 bytes), r64m (48,000) and 1,001 data bytes it is 48,040,
                // and 48,088 once the 48 head bytes are added. dataEnd is then 49,089, while
                // mFilePos is 49,090 because of the pad byte.
                mContainerSize = pos + 8;
                pos = mContainerSize + PaddedSize(mDataLen_bytes);
                dataEnd = mContainerSize + mDataLen_bytes;
            } else {
                pos += PaddedSize(c.Size) + 8;
            }
        }
        // the RIFF header, and the placeholder's 36 bytes made below
        const quint64 head = plain ? 12 : 48;
        mContainerSize += head;
        dataEnd += head;
        mFilePos = pos + head;
    }

    // 9. container
    if (mChannels != 0 && mBitDepth != 0) {
        // The final choice: forcing 32 bits wins over both the file suffix and the length.
        // Otherwise the suffix selects RF64 from the start, and the length does so once the file
        // reaches the limit.
        const bool rf64 = !force32 && (rf64ByName || mFilePos >= limit);
        mRF64 = rf64;
        TChunk placeholder;
        if (rf64) {
            MakeDs64Payload(placeholder);
            std::memcpy(mRiffHeader.Id, "RF64", 4);
            mRiffHeader.Size = 0xFFFFFFFFu;
        } else {
            // The JUNK chunk has the same 28-byte payload as ds64. If the file turns out too long
            // at the close, one replaces the other without moving a single sample.
            std::memcpy(placeholder.Id, "JUNK", 4);
            placeholder.Size = 28;
            placeholder.Data = new (std::nothrow) unsigned char[28];
            if (placeholder.Data != nullptr)
                std::memset(placeholder.Data, 0, 28);
            std::memcpy(mRiffHeader.Id, "RIFF", 4);
            quint64 riff = mFilePos >= 8 ? mFilePos - 8 : 0;
            if (riff > limit && force32 && dataEnd != 0) {
                // Readers take the data to the end of the file, so chunks
                // behind it would play as noise: they are left out.
                mTrailingLeftOut = true;
                // The size now ends at the last data byte, without padding, as the chunks behind
                // it will not be written. It can still exceed the limit and is capped below.
                riff = dataEnd - 8;
            }
            mRiffHeader.Size = static_cast<quint32>(qMin(riff, limit));
        }
        if (plain) {
            delete[] placeholder.Data;
            placeholder.Data = nullptr;
        }
        // Index 0 puts the chunk directly behind the 12-byte file header, where RF64 expects ds64.
        // CloseUpdate looks for a JUNK chunk at exactly that position when an existing file
        // outgrows 32 bits.
        if (placeholder.Data != nullptr)
            mChunks.insert(0, placeholder);
    }

    // 10. data size
    if ((mDataLen_bytes != 0 || mClosing) && !mRF64)
        for (TChunk& c : mChunks)
            if (GetChunkType(c.Id, 4) == ctData)
                c.Size = static_cast<quint32>(qMin(mDataLen_bytes, limit));
    return true;
}

bool TWavWork::SaveRIFFHeader()
{
    if (!mCreated || !mOpenedForWrite)
        return false;
    if (mWavParams.Force32bitFormat) {
        std::memcpy(mRiffHeader.Id, "RIFF", 4);
        mRF64 = false;
    } else if (mRF64) {
        std::memcpy(mRiffHeader.Id, "RF64", 4);
        mRiffHeader.Size = 0xFFFFFFFFu;
    } else {
        std::memcpy(mRiffHeader.Id, "RIFF", 4);
    }
    unsigned char bytes[12];
    std::memcpy(bytes, mRiffHeader.Id, 4);
    PutLe32(bytes + 4, mRiffHeader.Size);
    std::memcpy(bytes + 8, mRiffHeader.Form, 4);
    if (!SeekFile(0) || !WriteFileBytes(bytes, 12))
        return false;
    // Both counters restart behind the header and then follow the chunks as they are written. The
    // values CorrectChunks computed are given up here, so the sizes have to be in the chunks and
    // mRiffHeader already.
    mContainerSize = 12;
    mFilePos = 12;
    return true;
}

// Serves both passes over a new file. Before the samples it writes everything up to the data
// header; at the close it writes the same chunks again with their final sizes, jumps over the
// samples and adds what follows them. The chunks before data must have kept their sizes in
// between.
bool TWavWork::SaveAllChunksNoData(QList<QString>* errs)
{
    if (errs)
        errs->clear();
    if (!mCreated || !mOpenedForWrite || mParams.OnlyMeasure || !mFile.isOpen())
        return false;
    if (!SaveRIFFHeader()) {
        if (errs)
            errs->append(mIoErrorText);
        return false;
    }
    quint64 firstSample = 0;
    for (TChunk& c : mChunks) {
        const TChunkType type = GetChunkType(c.Id, 4);
        if (type == ctList)
            std::memcpy(c.Id, "LIST", 4);
        else if (type == ctId3)
            std::memcpy(c.Id, "ID3 ", 4);
        TChunkHeader header;
        std::memcpy(header.Id, c.Id, 4);
        // In an RF64 file the data header carries 0xFFFFFFFF and the true length is in ds64. The
        // chunk in memory keeps its own size.
        header.Size = qToLittleEndian<quint32>(type == ctData && mRF64 ? 0xFFFFFFFFu : c.Size);
        if (!SaveChunkHeader(&header))
            break;
        if (type == ctData) {
            // Saved now because the counter moves on with the chunks behind data. It is put back
            // after the loop, so mContainerSize again means the offset of the first sample.
            firstSample = mContainerSize;
            // Before the samples the chunks behind the data wait for the
            // close; an empty file's close writes them (its tags) too.
            if (mTrailingLeftOut || (mDataLen_bytes == 0 && !mClosing))
                break;
            mFilePos += mDataLen_bytes;
            if (!SeekFile(mFilePos) || !SaveChunkPad(mDataLen_bytes))
                break;
            continue;
        }
        if (c.Data != nullptr && !SaveChunkData(c.Data, c.Size))
            break;
        if (!SaveChunkPad(c.Size))
            break;
    }
    if (firstSample != 0)
        mContainerSize = firstSample;
    if (mIoError && errs)
        errs->append(mIoErrorText);
    // A break has two meanings: a failed write, or chunks deliberately held back. The error flag
    // tells them apart, so stopping after the data header still counts as success.
    return !mIoError;
}

bool TWavWork::CloseUpdate()
{
    // The chunks before the data stay exactly as they are in the file; only
    // the samples were appended. Sizes are patched in place and the chunks
    // that followed the data are written back behind the new end.
    const quint64 limit = Size32Limit();
    const quint64 dataEnd = mContainerSize + mDataLen_bytes;
    mFilePos = dataEnd;
    if (!SeekFile(dataEnd) || !SaveChunkPad(mDataLen_bytes))
        return false;
    // Sizes that stay 32-bit saturate once the file outgrows them, and
    // readers then take the data to the end of the file: chunks behind it
    // would play as noise, so they are left out, as a new file's are.
    const bool becomesRf64 = !mWavParams.Force32bitFormat && !mLayout.isEmpty()
                             && std::memcmp(mLayout[0].Id, "JUNK", 4) == 0 && mLayout[0].HeaderPos == 12
                             && mLayout[0].Size == 28;
    quint64 trailing = 0;
    bool afterData = false;
    for (const TChunk& c : mChunks) {
        if (afterData)
            trailing += 8 + PaddedSize(c.Size);
        // Updated after the test, so the data chunk itself is not counted as trailing.
        afterData = afterData || GetChunkType(c.Id, 4) == ctData;
    }
    // Chunks are left out only if no ds64 chunk exists, none can be made from the placeholder, and
    // the RIFF size with them included would pass the limit. A file that already has ds64 keeps
    // them at any length.
    mTrailingLeftOut = mDs64PayloadPos == 0 && !becomesRf64 && mFilePos + trailing - 8 > limit;
    afterData = false;
    for (TChunk& c : mChunks) {
        const TChunkType type = GetChunkType(c.Id, 4);
        if (type == ctData) {
            afterData = true;
            continue;
        }
        if (!afterData || mTrailingLeftOut)
            continue;
        if (type == ctId3)
            std::memcpy(c.Id, "ID3 ", 4);
        TChunkHeader header;
        std::memcpy(header.Id, c.Id, 4);
        header.Size = qToLittleEndian<quint32>(c.Size);
        if (!SaveChunkHeader(&header) || (c.Data != nullptr && !SaveChunkData(c.Data, c.Size))
            || !SaveChunkPad(c.Size))
            return false;
    }
    const quint64 total = mFilePos;
    // Cuts off whatever the earlier file had beyond the new end, for example when the trailing
    // chunks became shorter or were left out.
    if (!mFile.resize(static_cast<qint64>(total))) {
        SetIoError(QStringLiteral("cannot set the file length"));
        return false;
    }
    unsigned char field[4];
    // Grown past the 32-bit sizes: the writer's JUNK placeholder right after
    // the header becomes the ds64 chunk, as it would have for a new file.
    if (mDs64PayloadPos == 0 && total >= limit && becomesRf64) {
        const unsigned char header[12] = {'R', 'F', '6', '4', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A', 'V', 'E'};
        const unsigned char ds64Header[8] = {'d', 's', '6', '4', 28, 0, 0, 0};
        PutLe32(field, 0xFFFFFFFFu);
        // The first two writes are adjacent: 12 header bytes, then the ds64 header over the JUNK
        // header at offset 12. That puts the body at 12 + 8 = 20, the position stored below, and
        // the next block fills it in.
        if (!SeekFile(0) || !WriteFileBytes(header, 12) || !WriteFileBytes(ds64Header, 8)
            || !SeekFile(mDataHeaderPos + 4) || !WriteFileBytes(field, 4))
            return false;
        std::memset(mDs64Body, 0, sizeof mDs64Body);
        mDs64PayloadPos = 20;
        mRF64 = true;
    }
    // Also entered straight after the conversion above, which sets the position. Only the first 24
    // bytes of the body get new values; the remaining four are written back as they stand in
    // mDs64Body.
    if (mDs64PayloadPos != 0) {
        const unsigned bytes = qMax(1, mBitDepth / 8);
        const quint64 frames = mChannels > 0 ? mDataLen_bytes / bytes / mChannels : 0;
        PutLe32(mDs64Body + 0, static_cast<quint32>(total - 8));
        PutLe32(mDs64Body + 4, static_cast<quint32>((total - 8) >> 32));
        PutLe32(mDs64Body + 8, static_cast<quint32>(mDataLen_bytes));
        PutLe32(mDs64Body + 12, static_cast<quint32>(mDataLen_bytes >> 32));
        PutLe32(mDs64Body + 16, static_cast<quint32>(frames));
        PutLe32(mDs64Body + 20, static_cast<quint32>(frames >> 32));
        return SeekFile(mDs64PayloadPos) && WriteFileBytes(mDs64Body, 28);
    }
    if (total - 8 > limit || mDataLen_bytes > limit)
        Log(QStringLiteral("RIFF sizes saturated at 4 GiB '") + mParams.FileName + QStringLiteral("'"));
    if (mTrailingLeftOut)
        Log(QStringLiteral("RIFF sizes saturated at 4 GiB, chunks after the data left out '") + mParams.FileName
            + QStringLiteral("'"));
    // Without ds64 the sizes are patched where they lie: 4 bytes into the data header and at
    // offset 4 of the file. A length of 5,000,000,000 is stored as 0xFFFFFFFF under the default
    // limit.
    PutLe32(field, static_cast<quint32>(qMin(mDataLen_bytes, limit)));
    if (!SeekFile(mDataHeaderPos + 4) || !WriteFileBytes(field, 4))
        return false;
    PutLe32(field, static_cast<quint32>(qMin(total - 8, limit)));
    return SeekFile(4) && WriteFileBytes(field, 4);
}

// Frees the chunks and clears the format, tags, lengths and open flags. mCreated is left alone, so
// the object itself stays usable after a file is closed.
void TWavWork::ResetFormatAndLists()
{
    FreeChunks();
    mMetatags.Reset();
    mId3Frames.clear();
    mDomainAlbumData.clear();
    mBitDepth = 0;
    mFullScale = 0.0;
    mSampleType = 0;
    mFloatPoint = false;
    mRF64 = false;
    mChannels = 0;
    mChannelMask = 0;
    mDataLen_bytes = 0;
    mDataRead_bytes = 0;
    mContainerSize = 0;
    mFilePos = 0;
    mOpenedForWrite = false;
    mReadWrite = false;
    TruncBuff();
}

bool TWavWork::CloseFile()
{
    if (!mCreated)
        return false;
    bool ok = true;
    if (mFile.isOpen()) {
        if (mOpenedForWrite) {
            // Must be set before CorrectChunks and the save. It makes them take the written length
            // even if it is zero, keep the tag chunks as they are, and write the chunks behind an
            // empty data chunk.
            mClosing = true;
            if (mReadWrite) {
                // The return value is not needed here: success is read from mIoError below, after
                // the flush, which can itself record a failure.
                CloseUpdate();
            } else {
                CorrectChunks();
                if (mTrailingLeftOut)
                    Log(QStringLiteral("Force32bitFormat: sizes saturated at 4 GiB, chunks after the data left out '")
                        + mParams.FileName + QStringLiteral("'"));
                SaveAllChunksNoData(nullptr);
            }
            if (!mFile.flush())
                SetIoError(QStringLiteral("flush failed: ") + mFile.errorString());
            mClosing = false;
            ok = !mIoError;
        }
        mFile.close();
        // Closing can still report an error for data written earlier, so the state is checked once
        // more. For a file opened just for reading it does not affect the result.
        if (mFile.error() != QFileDevice::NoError && mOpenedForWrite) {
            SetIoError(QStringLiteral("close failed: ") + mFile.errorString());
            ok = false;
        }
    }
    ResetFormatAndLists();
    return ok;
}

// ---- format set-up ----

void TWavWork::SetSampleRate(unsigned int rate)
{
    if (!mCreated)
        return;
    mSampleRate = rate;
    mMeter.SetSampleRate(rate);
    // The new rate is compared with the one still stored in the fmt chunk. If they differ, loops,
    // cue points, playlist lengths and 64-bit markers are rescaled to stay at the same time.
    CorrectChunks();
}

void TWavWork::SetBitDepth(unsigned short bits)
{
    if (!mCreated)
        return;
    mBitDepth = bits;
    // Full scale for integers is 2 to the power bits - 1, so 24 bits give 8,388,608; float uses
    // 1.0. SetFloatPointSample repeats the calculation, so the two setters may be called in either
    // order.
    mFullScale = mFloatPoint ? 1.0 : std::ldexp(1.0, bits > 0 ? bits - 1 : 0);
    mSampleType = GetSampleType();
    mMeter.SetBitDepth(bits);
    CorrectChunks();
}

void TWavWork::SetFloatPointSample(bool floatPoint)
{
    if (!mCreated)
        return;
    mFloatPoint = floatPoint;
    mFullScale = floatPoint ? 1.0 : std::ldexp(1.0, mBitDepth > 0 ? mBitDepth - 1 : 0);
    mSampleType = GetSampleType();
    mMeter.SetFloatPointSample(floatPoint);
    CorrectChunks();
}

void TWavWork::SetChannels(unsigned short channels)
{
    if (!mCreated)
        return;
    mChannels = channels;
    // Any mask set earlier is lost here, so SetChannelMask has to come after SetChannels.
    mChannelMask = DefaultChannelMask(channels);
    CorrectChunks();
}

void TWavWork::SetChannelMask(quint32 mask)
{
    if (!mCreated)
        return;
    mChannelMask = mask;
    CorrectChunks();
}

// ---- samples ----

unsigned int TWavWork::WriteData(double** buffers, unsigned short channels, unsigned int frames, QList<QString>* errs)
{
    if (errs)
        errs->clear();
    if (!mCreated || channels != mChannels || channels == 0 || buffers == nullptr)
        return 0;
    // A file whose header or earlier samples failed to reach the disk is
    // already damaged: nothing more is reported as written.
    if (mIoError) {
        if (errs)
            errs->append(mIoErrorText);
        return 0;
    }
    // The meter gets the samples as they came in, before encoding can round or clip them.
    mMeter.AddInputSamples(buffers, channels, frames);
    const unsigned bytes = BytesPerSample(mSampleType);
    if (bytes == 0 || frames == 0 || !ResizeBuff(frames))
        return 0;
    mClippedSamples += EncodeSamples(mSampleType, false, true, buffers, mChannels, frames, mBuff);
    return WriteRawFrames(mBuff, frames, errs);
}

// Appends frames that are already in the file's sample format; WriteData ends here too. It is
// where the data length grows, and the sizes written at the close come from that length.
unsigned int TWavWork::WriteRawFrames(const unsigned char* in, unsigned int frames, QList<QString>* errs)
{
    if (errs)
        errs->clear();
    const quint64 frameBytes = FrameBytes();
    if (!mCreated || in == nullptr || frameBytes == 0 || frames == 0)
        return 0;
    if (mIoError) {
        if (errs)
            errs->append(mIoErrorText);
        return 0;
    }
    if (mWavParams.Force32bitFormat)
        mRF64 = false;
    const quint64 total = frameBytes * frames;
    // The product is formed in 64 bits, so it cannot wrap before this test. A larger block is
    // refused whole, because unsigned long, used for the call below, has just 32 bits on some
    // platforms.
    if (total > 0xFFFFFFFFu)
        return 0;
    const quint64 done = WriteAllData(in, static_cast<unsigned long>(total), nullptr);
    // Bytes that reached the file are counted even after a partial write, but the return value is
    // in whole frames. With 6-byte frames, 1,000 written bytes are reported as 166 frames.
    mDataLen_bytes += done;
    mFilePos += done;
    if (done != total && errs)
        errs->append(mIoErrorText);
    return static_cast<unsigned int>(done / frameBytes);
}
