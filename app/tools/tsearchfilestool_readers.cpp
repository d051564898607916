// The format descriptors of the file search and the metadata scan: stateless
// readers of the header fields a search filters by.

#include "app/tools/tsearchfilestool.h"

#include "app/codecs/taoverview.h"

#include "containers/taiffwork.h"
#include "containers/tdsffilework.h"
#include "containers/tflacmetadatafileaccess.h"
#include "containers/twavwork.h"

#include <FLAC++/metadata.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <memory>

// Names unique in the core: it is compiled in unity batches.
namespace {

quint16 DescBE16(const uchar* p)
{
    return quint16((quint16(p[0]) << 8) | p[1]);
}

quint32 DescBE32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint64 DescBE64(const uchar* p)
{
    return (quint64(DescBE32(p)) << 32) | DescBE32(p + 4);
}

bool DescIsId(const uchar* p, const char (&id)[5])
{
    return std::memcmp(p, id, 4) == 0;
}

// Exactly n bytes into `to`; false on a short read.
bool DescReadExactly(QFile& file, void* to, qint64 n)
{
    return file.read(static_cast<char*>(to), n) == n;
}

// Skips n bytes from the current position, which must stay inside the file
// (checked in subtraction form, so a 64-bit size cannot overflow).
bool DescSkipInside(QFile& file, quint64 n)
{
    const qint64 left = file.size() - file.pos();
    if (left < 0 || n > quint64(left))
        return false;
    return file.seek(file.pos() + qint64(n));
}

// The pad byte after an odd chunk; a file that ends without it is read as
// far as it goes (the next header read then fails).
bool DescSkipPad(QFile& file, quint64 pad)
{
    return pad == 0 || file.atEnd() || file.seek(file.pos() + 1);
}

// The local chunks of a "PROP"/"SND " body: "FS  ", "CHNL", "CMPR". Every
// read stays inside the n bytes of `body`: a local chunk is looked at only
// while 12 header bytes and its whole declared size are left.
void WalkDsdiffSoundProperties(TSearchFilesTool::TFileDesc& desc, const uchar* body, qint64 n)
{
    qint64 pos = 0;
    qint64 remaining = n;
    while (pos < n - 12) {
        const qint64 size = qint64(DescBE64(body + pos + 4));
        if (remaining - 12 <= 0 || size <= 0 || size > remaining - 12)
            break;
        const uchar* id = body + pos;
        const uchar* data = body + pos + 12;
        // An odd chunk is followed by a pad byte that its size leaves out.
        qint64 advance = 12 + size + (size & 1);
        if (DescIsId(id, "FS  ")) {
            if (size != 4)
                break;
            desc.SampleRate = qint32(DescBE32(data));
            advance = 16;
        } else if (DescIsId(id, "CHNL")) {
            if (size < 3)
                break;
            const qint16 count = qint16(DescBE16(data));
            desc.Channels = count;
            if (count <= 0 || qint64(count) * 4 != size - 2)
                break;
        } else if (DescIsId(id, "CMPR")) {
            if (size < 6)
                break;
            desc.Compressed = !DescIsId(data, "DSD ");
        }
        pos += advance;
        remaining -= advance;
    }
}

// Samples per frame and bitrates (kbit/s) of MPEG audio layers; index 0
// (free format) and 15 (forbidden) give 0.
constexpr int kDescBitratesV1[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0}, // Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},    // Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}};    // Layer III
constexpr int kDescBitratesV2Layer1[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0};
constexpr int kDescBitratesV2Layers23[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kDescMpegRates[3][3] = {{11025, 12000, 8000},   // MPEG 2.5
                                  {0, 0, 0},              // reserved
                                  {22050, 24000, 16000}}; // MPEG 2
constexpr int kDescMpeg1Rates[3] = {44100, 48000, 32000};

// Reads 4 bytes at `at`; false when the file ends first.
bool DescReadAt(QFile& file, qint64 at, uchar (&to)[4])
{
    return at >= 0 && at <= file.size() - 4 && file.seek(at) && DescReadExactly(file, to, 4);
}

// Rate, depth and sample kind from the header as the format's own reader
// (WAV and RF64, AIFF, DSF) opens it; a DSF file is 1-bit, whatever depth
// its reader works in.
template <typename TWork>
bool DescFromReader(TSearchFilesTool::TFileDesc& desc, const QString& fileName, bool oneBit)
{
    typename TWork::TParams params;
    params.FileName = fileName;
    TWork work;
    if (!work.Create(&params, nullptr) || !work.OpenFile(false, false, nullptr))
        return false;
    desc.SampleRate = qint32(work.GetSampleRate());
    if (oneBit) {
        desc.BitDepth = 1;
        desc.FloatPoint = false;
    } else {
        desc.BitDepth = work.GetBitDepth();
        desc.FloatPoint = work.IsFloatPointSample();
    }
    work.Destroy();
    return true;
}

} // namespace

bool TSearchFilesTool::GetFileDesc(TFileDesc& desc, const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (suffix == QLatin1String("wav") || suffix == QLatin1String("rf64"))
        return GetWavDesc(desc, fileName);
    if (suffix == QLatin1String("aiff"))
        return GetAiffDesc(desc, fileName);
    if (suffix == QLatin1String("dsf"))
        return GetDsfDesc(desc, fileName);
    if (suffix == QLatin1String("dff"))
        return GetDFMetadata(desc, fileName);
    if (suffix == QLatin1String("flac"))
        return GetFlacDesc(desc, fileName);
    if (suffix == QLatin1String("mp3"))
        return GetMp3Desc(desc, fileName);
    if (suffix == QLatin1String("iso"))
        return GetSACDISODesc(desc, fileName);
    return true;
}

bool TSearchFilesTool::GetWavDesc(TFileDesc& desc, const QString& fileName)
{
    return DescFromReader<TWavWork>(desc, fileName, false);
}

bool TSearchFilesTool::GetAiffDesc(TFileDesc& desc, const QString& fileName)
{
    return DescFromReader<TAiffWork>(desc, fileName, false);
}

bool TSearchFilesTool::GetDsfDesc(TFileDesc& desc, const QString& fileName)
{
    return DescFromReader<TDSFFileWork>(desc, fileName, true);
}

bool TSearchFilesTool::GetSACDISODesc(TFileDesc& desc, const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char mark[8];
    if (file.size() - 8 < SacdMasterTocOffset || !file.seek(SacdMasterTocOffset) || !DescReadExactly(file, mark, 8)
        || std::memcmp(mark, "SACDMTOC", 8) != 0)
        return false;
    desc.SampleRate = 2822400;
    desc.BitDepth = 1;
    desc.FloatPoint = false;
    return true;
}

bool TSearchFilesTool::GetDFMetadata(TFileDesc& desc, const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool inForm = false;
    for (;;) {
        uchar header[12];
        if (!DescReadExactly(file, header, 12))
            return false;
        const quint64 size = DescBE64(header + 4);
        if (DescIsId(header, "FRM8")) {
            uchar formType[4];
            if (!DescReadExactly(file, formType, 4) || !DescIsId(formType, "DSD "))
                return false;
            inForm = true;
            continue;
        }
        if (!inForm)
            return false;
        if (DescIsId(header, "FVER")) {
            uchar version[4];
            if (size < 4 || !DescReadExactly(file, version, 4) || !DescSkipInside(file, size - 4)
                || !DescSkipPad(file, size & 1))
                return false;
        } else if (DescIsId(header, "PROP") && size >= 4) {
            uchar propType[4];
            if (!DescReadExactly(file, propType, 4))
                return false;
            const quint64 bodySize = size - 4;
            const quint64 pad = size & 1;
            if (!DescIsId(propType, "SND ")) {
                if (!DescSkipInside(file, bodySize) || !DescSkipPad(file, pad))
                    return false;
                continue;
            }
            const qint64 left = file.size() - file.pos();
            if (left < 0 || bodySize > quint64(left) || bodySize > quint64(MaxDsdiffPropertyBytes))
                return false;
            QByteArray body(qsizetype(bodySize), Qt::Uninitialized);
            if (!DescReadExactly(file, body.data(), body.size()))
                return false;
            WalkDsdiffSoundProperties(desc, reinterpret_cast<const uchar*>(body.constData()), body.size());
            if (!DescSkipPad(file, pad))
                return false;
        } else if (DescIsId(header, "DST ") || desc.Compressed) {
            desc.Compressed = true;
            return false;
        } else if (DescIsId(header, "DSD ")) {
            // Without a channel count first there is no length to give.
            if (desc.Channels <= 0)
                return false;
            const quint64 channels = quint64(desc.Channels);
            // size × 8 / channels without overflowing 64 bits.
            desc.Length_smpls = size / channels * 8 + size % channels * 8 / channels;
            desc.BitDepth = 1;
            desc.FloatPoint = false;
            return true;
        } else if (!DescSkipInside(file, size) || !DescSkipPad(file, size & 1)) {
            return false;
        }
    }
}

bool TSearchFilesTool::GetFlacDesc(TFileDesc& desc, const QString& fileName)
{
    FLAC::Metadata::StreamInfo info;
    if (!FLAC::Metadata::get_streaminfo(QFile::encodeName(fileName).constData(), info) || !info.is_valid())
        return false;
    desc.SampleRate = qint32(info.get_sample_rate());
    desc.BitDepth = qint32(info.get_bits_per_sample());
    desc.FloatPoint = false;
    desc.Channels = qint16(info.get_channels());
    desc.Length_smpls = info.get_total_samples();
    // The tags never change the result: unreadable ones are simply none.
    TFLACMetadataFileAccess access;
    TMetadataFileAccess::TParams params;
    params.FileName = fileName;
    if (access.Create(params) && !access.ReadMetadata(desc.Tags))
        desc.Tags.clear();
    return true;
}

bool TSearchFilesTool::GetMp3Desc(TFileDesc& desc, const QString& fileName)
{
    desc.SampleRate = 0;
    desc.BitDepth = 16;
    desc.FloatPoint = false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 fileSize = file.size();
    uchar head[10];
    if (!DescReadExactly(file, head, 10))
        return false;

    if (std::memcmp(head, "ID3", 3) == 0 && head[6] < 0x80 && head[7] < 0x80 && head[8] < 0x80 && head[9] < 0x80) {
        quint32 tagSize = (quint32(head[6]) << 21) | (quint32(head[7]) << 14) | (quint32(head[8]) << 7) | head[9];
        if ((head[5] & 0x10) && !(head[3] == 2 && head[4] == 0))
            tagSize += 10;
        // The declared size is allocated only when the file holds it.
        if (tagSize > quint64(fileSize - 10))
            return false;
        QByteArray tag(qsizetype(10 + tagSize), Qt::Uninitialized);
        std::memcpy(tag.data(), head, 10);
        if (DescReadExactly(file, tag.data() + 10, tagSize)) {
            TWavWork decoder;
            QString error;
            decoder.DecodeId3Tag(desc.Tags, reinterpret_cast<const uchar*>(tag.constData()), quint32(tag.size()),
                                 error);
        }
    } else if (!file.seek(0)) {
        return false;
    }

    uchar frame[4];
    if (!DescReadExactly(file, frame, 4))
        return false;
    const qint64 p = file.pos();
    const int version = (frame[1] >> 3) & 3; // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
    const int layer = (frame[1] >> 1) & 3;   // 1 Layer III, 2 Layer II, 3 Layer I, 0 reserved
    const int bitrateIndex = frame[2] >> 4;
    const int rateIndex = (frame[2] >> 2) & 3;
    // The mode is the top two bits of the fourth byte (3 = single channel);
    // its lowest two bits are the emphasis.
    const int channelMode = frame[3] >> 6;
    const bool mpeg1 = version == 3;

    bool rateValid = false;
    if (rateIndex != 3 && version != 1) {
        desc.SampleRate = mpeg1 ? kDescMpeg1Rates[rateIndex] : kDescMpegRates[version][rateIndex];
        rateValid = true;
    }
    const bool mono = channelMode == 3;
    desc.Channels = mono ? 1 : 2;

    int samplesPerFrame = 0;
    int bitrate = 0;
    if (layer != 0) {
        const int layerRow = 3 - layer; // 0 Layer I, 1 Layer II, 2 Layer III
        if (mpeg1) {
            samplesPerFrame = layerRow == 0 ? 384 : 1152;
            bitrate = kDescBitratesV1[layerRow][bitrateIndex];
        } else {
            samplesPerFrame = layerRow == 0 ? 384 : layerRow == 1 ? 1152 : 576;
            bitrate = layerRow == 0 ? kDescBitratesV2Layer1[bitrateIndex] : kDescBitratesV2Layers23[bitrateIndex];
        }
    }

    quint32 frameCount = 0;
    uchar mark[4];
    if (DescReadAt(file, p + 32, mark) && DescIsId(mark, "VBRI")) {
        uchar count[4];
        if (DescReadAt(file, p + 32 + 14, count))
            frameCount = DescBE32(count);
    }
    if (frameCount == 0) {
        const int sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
        if (DescReadAt(file, p + sideInfo, mark) && (DescIsId(mark, "Xing") || DescIsId(mark, "Info"))) {
            uchar count[4];
            if (DescReadAt(file, p + sideInfo + 8, count))
                frameCount = DescBE32(count);
        }
    }
    if (frameCount != 0)
        desc.Length_smpls = quint64(frameCount) * quint64(samplesPerFrame);

    if (bitrate == 0)
        return false;
    if (frameCount == 0) {
        const quint64 bytes = fileSize > p ? quint64(fileSize - p) : 0;
        desc.Length_smpls = bytes * 8 / (quint64(bitrate) * 1000) * quint64(desc.SampleRate);
    }
    return rateValid;
}

bool TSearchFilesTool::GetM4ADesc(TFileDesc& desc, const QString& fileName, TReadMetadataService& service)
{
    TAOverview::TParams request;
    request.FileName = fileName;
    request.WorkDir = service.CachePath;
    request.ExeName = service.ExeName;
    request.Params = service.Params;
    desc.SampleRate = 0;
    desc.BitDepth = 16;
    desc.FloatPoint = false;
    TAOverview probe;
    if (!probe.Create(request) || !probe.ReadFile())
        return false;
    if (probe.mSampleRate > 0)
        desc.SampleRate = probe.mSampleRate;
    if (probe.mBitsPerSample > 0)
        desc.BitDepth = probe.mBitsPerSample;
    if (probe.mChannels > 0)
        desc.Channels = qint16(probe.mChannels);
    if (probe.mDuration_samples > 0)
        desc.Length_smpls = quint64(probe.mDuration_samples);
    const auto text = [&desc](const QString& id, const QString& value) {
        TAudioFileWork::TId3FrameDecoded frame;
        frame.Id = id;
        frame.Text = value;
        frame.TextEncoding = 3;
        desc.Tags.append(frame);
    };
    text(QStringLiteral("TALB"), probe.mAlbum);
    text(QStringLiteral("TPE2"), probe.mAlbumArtist);
    text(QStringLiteral("TPE1"), probe.mArtist);
    text(QStringLiteral("TIT2"), probe.mTitle);
    const int track = probe.mTrack > 0 ? probe.mTrack : 0;
    text(QStringLiteral("TRCK"), probe.mTrackTotal > 0 ? QStringLiteral("%1/%2").arg(track).arg(probe.mTrackTotal)
                                                       : QString::number(track));
    if (!probe.mArtwork.isNull()) {
        TAudioFileWork::TId3FrameDecoded picture;
        if (picture.SetPixmap(&probe.mArtwork, QStringLiteral("PNG"), 3))
            desc.Tags.append(picture);
    }
    return true;
}
