#pragma once

// DSDIFF files for tests, built in the version 1.5 layout: "FRM8" with the
// form type "DSD ", then "FVER", "PROP"/"SND " holding "FS  ", "CHNL" and
// "CMPR", optional "COMT" and "ID3 " chunks, and the sound as a "DSD " chunk
// (or a "DST " chunk for a compressed file). Every size is big-endian and
// counts the chunk's data without the pad byte that makes an odd chunk even.
//
//     dsdiff::TSpec spec;
//     spec.Channels = 6;
//     testfiles::WriteBytes(path, dsdiff::Build(spec));
//
// Chunk() and the big-endian helpers build hostile files by hand.

#include <QByteArray>
#include <QList>
#include <QtEndian>
#include <QtGlobal>

namespace dsdiff {

inline QByteArray BE16(quint16 v)
{
    QByteArray b(2, '\0');
    qToBigEndian(v, b.data());
    return b;
}

inline QByteArray BE32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

inline QByteArray BE64(quint64 v)
{
    QByteArray b(8, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// id (4 bytes), size of `body`, `body`, a pad byte when the size is odd.
inline QByteArray Chunk(const QByteArray& id, const QByteArray& body)
{
    QByteArray chunk = id.left(4) + BE64(quint64(body.size())) + body;
    if (body.size() % 2)
        chunk.append('\0');
    return chunk;
}

// A chunk whose size field says `declaredSize`, whatever follows it.
inline QByteArray ChunkHeader(const QByteArray& id, quint64 declaredSize)
{
    return id.left(4) + BE64(declaredSize);
}

struct TSpec
{
    quint32 SampleRate = 2822400;   // 1-bit samples per second (DSD64)
    quint16 Channels = 2;           // 1 to 8; the identifiers follow the usual order
    quint64 Frames = 28224;         // 1-bit samples per channel, a multiple of 8
    QByteArray Compression = "DSD "; // "DST " writes a "DST " sound chunk
    bool Comment = false;           // a "COMT" chunk of odd size before the sound
    QByteArray Id3Tag;              // non-empty: an "ID3 " chunk before the sound
    quint8 Pattern = 0x69;          // the sound bytes
    QByteArray Sound;               // non-empty: these sound bytes (interleaved, MSB first) instead
};

inline QByteArray ChannelIds(quint16 channels)
{
    static const char* const kIds[8] = {"SLFT", "SRGT", "C   ", "LFE ", "LS  ", "RS  ", "MLFT", "MRGT"};
    QByteArray ids;
    for (quint16 c = 0; c < channels; ++c)
        ids += c < 8 ? QByteArray(kIds[c], 4) : QByteArray("C") + QByteArray::number(c).rightJustified(3, '0');
    return ids;
}

inline QByteArray SoundProperties(const TSpec& spec)
{
    const QByteArray name = spec.Compression == "DSD " ? QByteArray("not compressed") : QByteArray("DST Encoded");
    QByteArray cmpr = spec.Compression.left(4) + char(name.size()) + name;
    return QByteArray("SND ") + Chunk("FS  ", BE32(spec.SampleRate))
           + Chunk("CHNL", BE16(spec.Channels) + ChannelIds(spec.Channels)) + Chunk("CMPR", cmpr);
}

inline QByteArray CommentChunk()
{
    const QByteArray text = "Made for a test";   // odd length: the chunk gets a pad byte
    QByteArray comment = BE16(2026) + char(12) + char(16) + char(14) + char(30) + BE16(0) + BE16(0)
                         + BE32(quint32(text.size())) + text;
    return Chunk("COMT", BE16(1) + comment);
}

inline QByteArray Build(const TSpec& spec)
{
    QByteArray body = "DSD ";
    body += Chunk("FVER", BE32(0x01050000));
    body += Chunk("PROP", SoundProperties(spec));
    if (spec.Comment)
        body += CommentChunk();
    if (!spec.Id3Tag.isEmpty())
        body += Chunk("ID3 ", spec.Id3Tag);
    const QByteArray sound = !spec.Sound.isEmpty() ? spec.Sound
                                                   : QByteArray(qsizetype(spec.Frames / 8 * spec.Channels),
                                                                char(spec.Pattern));
    if (spec.Compression == "DSD ") {
        body += Chunk("DSD ", sound);
    } else {
        // One DST frame chunk holding the bytes; readers stop at the chunk id.
        body += Chunk("DST ", Chunk("FRTE", BE32(1) + BE16(75)) + Chunk("DSTF", sound.left(64)));
    }
    return Chunk("FRM8", body);
}

} // namespace dsdiff
