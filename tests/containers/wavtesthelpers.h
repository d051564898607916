/*
 * Two routes to a WAV file for tests: WriteWav drives a TWavWork from Create to CloseFile, while
 * Riff, Chunk and Fmt16 assemble the bytes directly. ReadWav loads a file back into the same
 * planar layout that WriteWav takes, so the two can be compared. PyChunkIds looks at the chunk
 * order without using TWavWork at all.
 */
#pragma once

// Helpers of the WAV tests: write and read files through TWavWork, walk the
// chunks with an independent walker (judges.h), and build small RIFF files
// byte by byte.

#include "containers/twavwork.h"

#include "judges.h"
#include "testfiles.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace WavTest {

using Planar = QVector<QVector<double>>;   // [channel][frame]

// Input to WriteWav; ReadWav overwrites all four fields with what the opened file reports.
struct TFormat
{
    int Bits = 16;
    bool Float = false;
    int Channels = 2;
    unsigned Rate = 44100;
};

// Chunk ids of a RIFF file as an independent walker sees them (pad bytes
// honoured), e.g. "JUNK fmt r64m data LIST ID3".
inline QString PyChunkIds(const QString& file)
{
    // The walk starts at 12, past the RIFF header and WAVE. An odd size skips one more byte: 5
    // bytes of payload advance by 8+5+1 = 14. In an RF64 file the data size comes from the 64-bit
    // field at bytes 28 to 35, provided ds64 is the first chunk.
    return judges::RunPython(
               QStringLiteral(
                   "import struct,sys\n"
                   "d=open(sys.argv[1],'rb').read(); p=12; ids=[]\n"
                   "while p+8<=len(d):\n"
                   "  i,s=struct.unpack('<4sI',d[p:p+8]); ids.append(i.decode('latin1').strip())\n"
                   "  if i==b'data' and d[0:4]==b'RF64': s=struct.unpack('<Q',d[28:36])[0] if d[12:16]==b'ds64' else s\n"
                   "  p+=8+s+(s&1)\n"
                   "print(' '.join(ids))\n"),
               {file})
        .Text();
}

// Writes a file through TWavWork the way the conversion worker does.
inline bool WriteWav(const QString& path, const TFormat& f, const Planar& samples,
                     TWavWork::TParams params = TWavWork::TParams(), quint64* clipped = nullptr,
                     bool* closeOk = nullptr)
{
    params.FileName = path;
    TWavWork w;
    // A failure here returns before clipped and closeOk are written, so callers should initialise
    // them.
    if (!w.Create(&params, nullptr) || !w.OpenFile(true, false, nullptr) || !w.CreateChunks())
        return false;
    w.SetChannels(static_cast<unsigned short>(f.Channels));
    w.SetFloatPointSample(f.Float);
    w.SetBitDepth(static_cast<unsigned short>(f.Bits));
    w.SetSampleRate(f.Rate);
    bool ok = w.SaveAllChunksNoData(nullptr);
    // Channel 0 sets the length, so samples needs f.Channels rows at least that long. With no
    // frames the loop is skipped and only the chunks are written.
    const int frames = samples.isEmpty() ? 0 : samples[0].size();
    QVector<double*> pointers(f.Channels);
    // WriteData takes pointers to non-const samples, so it gets a copy and the caller's data stays
    // unchanged.
    Planar copy = samples;
    for (int offset = 0; ok && offset < frames;) {
        // 10000 frames go out as 4096, 4096 and 1808.
        const int n = qMin(4096, frames - offset);
        for (int c = 0; c < f.Channels; ++c)
            pointers[c] = copy[c].data() + offset;
        // A short count clears ok and ends the loop.
        ok = w.WriteData(pointers.data(), static_cast<unsigned short>(f.Channels), static_cast<unsigned>(n), nullptr)
             == static_cast<unsigned>(n);
        offset += n;
    }
    if (clipped)
        *clipped = w.GetClippedSamples();
    // Runs after a failed write too; closeOk lets a test tell a failed close from a failed write.
    const bool closed = w.CloseFile();
    if (closeOk)
        *closeOk = closed;
    return ok && closed;
}

// Reads every frame through TWavWork.
inline bool ReadWav(const QString& path, TFormat& f, Planar& samples, TWavWork::TParams params = TWavWork::TParams())
{
    params.FileName = path;
    TWavWork r;
    if (!r.Create(&params, nullptr) || !r.OpenFile(false, false, nullptr))
        return false;
    f.Bits = r.GetBitDepth();
    f.Float = r.IsFloatPointSample();
    f.Channels = r.GetChannels();
    f.Rate = r.GetSampleRate();
    // Drops whatever the caller had in samples and starts with one empty row per channel.
    samples = Planar(f.Channels);
    if (f.Channels == 0)
        return false;
    const unsigned block = r.GetBlockForRead_smpls();
    Planar buffer(f.Channels, QVector<double>(static_cast<int>(block)));
    QVector<double*> pointers(f.Channels);
    for (int c = 0; c < f.Channels; ++c)
        pointers[c] = buffer[c].data();
    for (;;) {
        const unsigned n = r.ReadData(pointers.data(), static_cast<unsigned short>(f.Channels), block, nullptr);
        if (n == 0)
            break;
        // Only the first n values are new; the rest of the buffer may still hold an earlier block.
        for (int c = 0; c < f.Channels; ++c)
            samples[c] += buffer[c].mid(0, static_cast<int>(n));
    }
    return r.CloseFile();
}

// ---- building RIFF files by hand ----

inline QByteArray Le32(quint32 v)
{
    QByteArray b(4, '\0');
    // Gives the same bytes on any host: 1 becomes 01 00 00 00.
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

inline QByteArray Le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(v, b.data());
    return b;
}

// The id must supply four characters, hence the trailing space in "fmt ". The size field leaves
// out the pad byte: a 3-byte payload stores 3 and takes 12 bytes, or 11 with pad false.
inline QByteArray Chunk(const char* id, const QByteArray& payload, bool pad = true)
{
    QByteArray b(id, 4);
    b += Le32(static_cast<quint32>(payload.size()));
    b += payload;
    if (pad && (payload.size() & 1))
        b += '\0';
    return b;
}

// Builds a 16-byte payload. For 2 channels, 44100 and 16 bits, the byte rate is 176400 and the
// block size 4.
inline QByteArray Fmt16(quint16 channels, quint32 rate, quint16 bits, quint16 tag = 1)
{
    return Chunk("fmt ", Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * channels * (bits / 8))
                             + Le16(static_cast<quint16>(channels * (bits / 8))) + Le16(bits));
}

// The size counts WAVE and the body but not the first 8 bytes. A Fmt16 chunk (24) plus an empty
// data chunk (8) stores 36 in a 44-byte file.
inline QByteArray Riff(const QByteArray& body)
{
    return QByteArray("RIFF") + Le32(static_cast<quint32>(body.size() + 4)) + QByteArray("WAVE") + body;
}

using testfiles::ReadBytes;
using testfiles::WriteBytes;

inline TAudioFileWork::TId3FrameDecoded TextFrame(const char* id, const QString& text)
{
    TAudioFileWork::TId3FrameDecoded frame;
    frame.Id = QString::fromLatin1(id);
    frame.Text = text;
    frame.TextEncoding = 3;
    return frame;
}

} // namespace WavTest
