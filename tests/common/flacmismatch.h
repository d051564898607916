#pragma once

// FLAC streams whose frames disagree with their STREAMINFO, made from files
// that sox and flac write: either the STREAMINFO of one flac file is patched
// (its frames, CRCs and MD5 stay as flac wrote them), or the frames of
// several flac files of different formats are joined behind the first
// file's metadata. Only the reference decoder and the stream's own frame
// headers decide what such a file holds.
//
// STREAMINFO, from byte 8 of the file (after "fLaC" and its block header):
//   0..1 min block size, 2..3 max block size, 4..6 min frame size,
//   7..9 max frame size, then bit fields, big-endian:
//   20 bits rate | 3 bits channels - 1 | 5 bits bits-per-sample - 1 |
//   36 bits total samples, then the 16-byte MD5.

#include "judges.h"
#include "testfiles.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

namespace flacmismatch {

const int kStreamInfo = 8;

// The byte offset of the first frame: after the block flagged last; -1
// when the metadata does not end inside the bytes.
inline int FramesStart(const QByteArray& bytes)
{
    if (!bytes.startsWith("fLaC"))
        return -1;
    int pos = 4;
    while (bytes.size() - pos >= 4) {
        const unsigned char flags = static_cast<unsigned char>(bytes[pos]);
        const int length = (static_cast<unsigned char>(bytes[pos + 1]) << 16)
                           | (static_cast<unsigned char>(bytes[pos + 2]) << 8)
                           | static_cast<unsigned char>(bytes[pos + 3]);
        if (length > bytes.size() - pos - 4)
            return -1;
        pos += 4 + length;
        if (flags & 0x80)
            return pos;
    }
    return -1;
}

inline quint64 TotalSamples(const QByteArray& bytes)
{
    const int p = kStreamInfo + 13;
    quint64 total = static_cast<unsigned char>(bytes[p]) & 0x0F;
    for (int i = 1; i <= 4; ++i)
        total = (total << 8) | static_cast<unsigned char>(bytes[p + i]);
    return total;
}

inline void SetTotalSamples(QByteArray& bytes, quint64 total)
{
    const int p = kStreamInfo + 13;
    bytes[p] = static_cast<char>((bytes[p] & 0xF0) | ((total >> 32) & 0x0F));
    for (int i = 1; i <= 4; ++i)
        bytes[p + i] = static_cast<char>((total >> (8 * (4 - i))) & 0xFF);
}

inline void SetChannels(QByteArray& bytes, unsigned channels)
{
    const int p = kStreamInfo + 12;
    bytes[p] = static_cast<char>((bytes[p] & 0xF1) | (((channels - 1) & 0x7) << 1));
}

inline void SetBitsPerSample(QByteArray& bytes, unsigned bits)
{
    const int p = kStreamInfo + 12;
    const unsigned code = bits - 1;
    bytes[p] = static_cast<char>((bytes[p] & 0xFE) | ((code >> 4) & 0x1));
    bytes[p + 1] = static_cast<char>((bytes[p + 1] & 0x0F) | ((code & 0xF) << 4));
}

// One section of a stream: a tone of `seconds` in this format.
struct TSection
{
    unsigned Rate;
    unsigned Bits;
    unsigned Channels;
};

// sox writes the section as WAV and flac encodes it without padding or
// seek table; the FLAC file's bytes, or an empty array with `why` set.
inline QByteArray EncodeSection(const QString& folder, int index, const TSection& s, const QString& seconds,
                                QString* why)
{
    const QString wav = folder + QStringLiteral("/section%1.wav").arg(index);
    const QString flac = folder + QStringLiteral("/section%1.flac").arg(index);
    QStringList args{QStringLiteral("-n"), QStringLiteral("-r"), QString::number(s.Rate), QStringLiteral("-b"),
                     QString::number(s.Bits), QStringLiteral("-c"), QString::number(s.Channels), wav,
                     QStringLiteral("synth"), seconds, QStringLiteral("sine"), QStringLiteral("440"),
                     QStringLiteral("vol"), QStringLiteral("0.5")};
    judges::TRun run = judges::Run(QStringLiteral("sox"), args);
    if (run.Ok())
        run = judges::Run(QStringLiteral("flac"),
                          {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("--no-padding"),
                           QStringLiteral("--no-seektable"), wav, QStringLiteral("-o"), flac});
    if (!run.Ok()) {
        *why = run.Failure();
        return QByteArray();
    }
    return testfiles::ReadBytes(flac);
}

// The frames of every section behind the first section's metadata, whose
// total sample count becomes the sum and whose MD5 is cleared (unknown),
// so that a decoder meets the format change itself and nothing else.
inline bool WriteJoined(const QString& path, const QString& folder, const QList<TSection>& sections,
                        QString* why)
{
    QByteArray joined;
    quint64 total = 0;
    for (int i = 0; i < sections.size(); ++i) {
        const QByteArray bytes = EncodeSection(folder, i, sections[i], QStringLiteral("0.3"), why);
        const int frames = FramesStart(bytes);
        if (frames < 0) {
            if (why->isEmpty())
                *why = QStringLiteral("section %1 is not a FLAC file").arg(i);
            return false;
        }
        total += TotalSamples(bytes);
        joined += i == 0 ? bytes : bytes.mid(frames);
    }
    SetTotalSamples(joined, total);
    for (int i = 0; i < 16; ++i)
        joined[kStreamInfo + 18 + i] = 0;
    return testfiles::WriteBytes(path, joined);
}

// One flac file whose STREAMINFO then claims `channels` and `bits` (0:
// keep what flac wrote).
inline bool WritePatched(const QString& path, const QString& folder, const TSection& section, unsigned channels,
                         unsigned bits, QString* why)
{
    QByteArray bytes = EncodeSection(folder, 0, section, QStringLiteral("0.3"), why);
    if (FramesStart(bytes) < 0) {
        if (why->isEmpty())
            *why = QStringLiteral("not a FLAC file");
        return false;
    }
    if (channels != 0)
        SetChannels(bytes, channels);
    if (bits != 0)
        SetBitsPerSample(bytes, bits);
    return testfiles::WriteBytes(path, bytes);
}

// The files of the mismatch table by name, written to `path`.
inline bool WriteCase(const QString& name, const QString& path, const QString& folder, QString* why)
{
    if (name == QLatin1String("depth-in-header"))
        return WritePatched(path, folder, {44100, 16, 2}, 0, 24, why);
    if (name == QLatin1String("channels-in-header"))
        return WritePatched(path, folder, {44100, 16, 1}, 5, 0, why);
    if (name == QLatin1String("depth-changes"))
        return WriteJoined(path, folder, {{44100, 8, 2}, {44100, 16, 2}, {44100, 24, 2}}, why);
    if (name == QLatin1String("rate-changes"))
        return WriteJoined(path, folder, {{24000, 16, 2}, {16000, 16, 2}, {48000, 16, 2}}, why);
    if (name == QLatin1String("channels-change"))
        return WriteJoined(path, folder, {{44100, 16, 1}, {44100, 16, 2}}, why);
    *why = QStringLiteral("no case ") + name;
    return false;
}

// The cases with the end of the reason our decoder must give, after
// "Error: FLAC frame format differs from its stream header ".
struct TCase
{
    const char* Name;
    const char* Reason;
};

inline QList<TCase> Cases()
{
    return {
        {"depth-in-header", "(bits per sample: 16 instead of 24)"},
        {"channels-in-header", "(channels: 1 instead of 5)"},
        {"depth-changes", "(bits per sample: 16 instead of 8)"},
        {"rate-changes", "(sample rate: 16000 instead of 24000)"},
        {"channels-change", "(channels: 2 instead of 1)"},
    };
}

// The cases as rows of a data table: "name" and the whole "reason".
inline void AddCaseRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    for (const TCase& c : Cases())
        QTest::newRow(c.Name) << QString::fromLatin1(c.Name)
                              << QStringLiteral("Error: FLAC frame format differs from its stream header ")
                                     + QLatin1String(c.Reason);
}

// What the reference decoder says of the file, for the test's log.
inline QString ReferenceVerdict(const QString& path)
{
    const judges::TRun run = judges::Run(QStringLiteral("flac"),
                                         {QStringLiteral("-d"), QStringLiteral("-c"), QStringLiteral("-s"), path});
    const QString err = QString::fromUtf8(run.Err).simplified();
    return (run.Ok() ? QStringLiteral("flac -d: decoded") : QStringLiteral("flac -d: refused"))
           + (err.isEmpty() ? QString() : QStringLiteral(" (") + err.left(200) + QLatin1Char(')'));
}

} // namespace flacmismatch
