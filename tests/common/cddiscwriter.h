#pragma once

// Writes audio CDs for the simulated drive ("sim:" + folder): the drive's
// full-TOC reply (toc.bin), the disc's sectors (audio.raw) with a tone of its
// own in every audio track, and for a one-session disc a cue sheet over the
// same sectors (disc.cue), which outside tools read as a disc image.
//
// Everything here is built from the disc table by the rules of the CD
// format itself, not with the project's TOC reader, so the two can judge
// each other.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cmath>
#include <vector>

namespace cddisc {

constexpr int kSectorBytes = 2352;
constexpr int kFramesPerSector = 588;  // stereo frames of 16-bit samples
constexpr int kSampleRate = 44100;
// A session's lead-out (6750 sectors), the next lead-in (4500) and the
// pre-gap of its first track (150): where the data track of an enhanced CD
// starts after the audio session's lead-out.
constexpr qint32 kNextSessionGap = 11400;

struct TTrack
{
    int Number = 1;
    int Control = 0;  // control nibble: bit 0 pre-emphasis, 1 copy permitted, 2 data, 3 four channels
    qint32 Start = 0;  // first sector, counted from the start of the program area
};

struct TSession
{
    QList<TTrack> Tracks;
    qint32 LeadOut = 0;  // first sector of the session's lead-out
};

// Sessions are numbered from 1 in list order.
struct TDisc
{
    QList<TSession> Sessions;
};

// One audio session: tracks numbered from 1 at `starts`, all with `control`.
inline TDisc AudioDisc(const QList<qint32>& starts, qint32 leadOut, int control = 0)
{
    TSession session;
    for (int i = 0; i < starts.size(); ++i)
        session.Tracks.append(TTrack{i + 1, control, starts.at(i)});
    session.LeadOut = leadOut;
    return TDisc{{session}};
}

// Appends a data session (an enhanced CD): one data track numbered after the
// last track, starting kNextSessionGap sectors after the last lead-out.
inline TDisc WithDataSession(TDisc disc, qint32 dataSectors, int control = 4)
{
    const TSession& last = disc.Sessions.last();
    TSession data;
    const qint32 start = last.LeadOut + kNextSessionGap;
    data.Tracks.append(TTrack{last.Tracks.last().Number + 1, control, start});
    data.LeadOut = start + dataSectors;
    disc.Sessions.append(data);
    return disc;
}

// The tone of an audio track: a sine at 200 Hz times the track number (at
// most 19.8 kHz for track 99), both channels alike, a quarter of full scale,
// phase 0 at the track's first sector.
inline double TrackToneHz(int trackNumber)
{
    return 200.0 * trackNumber;
}
constexpr double kToneAmplitude = 8192.0;

inline qint16 ToneSample(int trackNumber, qint64 frameInTrack)
{
    const double phase = 2.0 * 3.14159265358979323846 * TrackToneHz(trackNumber) * double(frameInTrack) / kSampleRate;
    return static_cast<qint16>(std::lround(kToneAmplitude * std::sin(phase)));
}

struct TMsf
{
    int Minute, Second, Frame;
};

// Absolute time of a program-area sector: sector 0 is 00:02:00.
inline TMsf AbsoluteMsf(qint32 sector)
{
    const qint32 frames = sector + 150;
    return TMsf{frames / 4500, frames / 75 % 60, frames % 75};
}

// The drive's READ TOC format 2 reply, big-endian, in the order drives give
// it: per session A0, A1, A2, the tracks, then (all but the last session of
// a multi-session disc) B0 and, in the first session, C0, both ADR 5.
inline QByteArray FullTocReply(const TDisc& disc)
{
    QByteArray descriptors;
    auto add = [&](int session, int adr, int control, int point, TMsf address, TMsf pointer) {
        const char d[11] = {char(session), char((adr << 4) | control), 0, char(point),
                            char(address.Minute), char(address.Second), char(address.Frame), 0,
                            char(pointer.Minute), char(pointer.Second), char(pointer.Frame)};
        descriptors.append(d, 11);
    };
    const TMsf none{0, 0, 0};
    const bool multi = disc.Sessions.size() > 1;
    for (int i = 0; i < disc.Sessions.size(); ++i) {
        const TSession& s = disc.Sessions.at(i);
        const int number = i + 1;
        const TTrack& first = s.Tracks.first();
        const TTrack& last = s.Tracks.last();
        bool xa = false;
        for (const TTrack& t : s.Tracks)
            xa = xa || (t.Control & 4);
        // PSEC of A0 is the disc type: 0x00 CD-DA or CD-ROM, 0x20 CD-ROM XA.
        add(number, 1, first.Control, 0xA0, none, TMsf{first.Number, multi && xa ? 0x20 : 0, 0});
        add(number, 1, last.Control, 0xA1, none, TMsf{last.Number, 0, 0});
        add(number, 1, last.Control, 0xA2, none, AbsoluteMsf(s.LeadOut));
        for (const TTrack& t : s.Tracks)
            add(number, 1, t.Control, t.Number, none, AbsoluteMsf(t.Start));
        if (multi && i + 1 < disc.Sessions.size()) {
            // Next program area, and the outermost lead-out the disc allows.
            add(number, 5, 0, 0xB0, AbsoluteMsf(s.LeadOut + kNextSessionGap - 150), TMsf{79, 59, 74});
            if (i == 0)
                add(number, 5, 0, 0xC0, TMsf{0x80, 0, 0}, TMsf{97, 26, 66});
        }
    }
    QByteArray reply(4, '\0');
    qToBigEndian<quint16>(static_cast<quint16>(2 + descriptors.size()), reply.data());
    reply[2] = 1;
    reply[3] = char(disc.Sessions.size());
    return reply + descriptors;
}

// Sectors 0 to the last lead-out: every audio track its tone up to the next
// track or its session's lead-out; data tracks and the gaps between sessions
// hold zeros.
inline bool WriteAudioRaw(const TDisc& disc, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::vector<char> sector(kSectorBytes);
    qint32 written = 0;
    auto zeros = [&](qint32 until) {
        std::fill(sector.begin(), sector.end(), 0);
        for (; written < until; ++written)
            if (file.write(sector.data(), kSectorBytes) != kSectorBytes)
                return false;
        return true;
    };
    for (const TSession& s : disc.Sessions) {
        for (int i = 0; i < s.Tracks.size(); ++i) {
            const TTrack& t = s.Tracks.at(i);
            const qint32 end = i + 1 < s.Tracks.size() ? s.Tracks.at(i + 1).Start : s.LeadOut;
            if (!zeros(t.Start))
                return false;
            if (t.Control & 4) {
                if (!zeros(end))
                    return false;
                continue;
            }
            for (; written < end; ++written) {
                const qint64 firstFrame = qint64(written - t.Start) * kFramesPerSector;
                for (int f = 0; f < kFramesPerSector; ++f) {
                    const qint16 v = ToneSample(t.Number, firstFrame + f);
                    qToLittleEndian<qint16>(v, sector.data() + 4 * f);
                    qToLittleEndian<qint16>(v, sector.data() + 4 * f + 2);
                }
                if (file.write(sector.data(), kSectorBytes) != kSectorBytes)
                    return false;
            }
        }
        if (!zeros(s.LeadOut))
            return false;
    }
    return true;
}

// Cue sheet of a one-session disc over audio.raw, INDEX 01 at each start.
inline QString CueSheet(const TDisc& disc)
{
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    QString cue = QStringLiteral("FILE \"audio.raw\" BINARY\n");
    for (const TTrack& t : disc.Sessions.first().Tracks) {
        cue += QStringLiteral("  TRACK ") + two(t.Number)
               + ((t.Control & 4) ? QStringLiteral(" MODE1/2352\n") : QStringLiteral(" AUDIO\n"));
        QStringList flags;
        if (!(t.Control & 4) && (t.Control & 1))
            flags << QStringLiteral("PRE");
        if (t.Control & 2)
            flags << QStringLiteral("DCP");
        if (!(t.Control & 4) && (t.Control & 8))
            flags << QStringLiteral("4CH");
        if (!flags.isEmpty())
            cue += QStringLiteral("    FLAGS ") + flags.join(QLatin1Char(' ')) + QLatin1Char('\n');
        cue += QStringLiteral("    INDEX 01 ") + two(t.Start / 4500) + QLatin1Char(':') + two(t.Start / 75 % 60)
               + QLatin1Char(':') + two(t.Start % 75) + QLatin1Char('\n');
    }
    return cue;
}

// The raw TOC image of a one-session disc, as a track's MCDI frame carries
// it: a little-endian length and the first and last track numbers, then an
// 8-byte entry for every track and the lead-out (0xA2).
inline QByteArray RawTocOf(const TDisc& disc)
{
    const TSession& s = disc.Sessions.first();
    QByteArray raw;
    auto entry = [&](int control, int point, qint32 sector) {
        char e[8] = {0, char(0x10 | control), char(point), 0};
        qToLittleEndian<qint32>(sector, e + 4);
        raw.append(e, 8);
    };
    for (const TTrack& t : s.Tracks)
        entry(t.Control, t.Number, t.Start);
    entry(s.Tracks.last().Control, 0xA2, s.LeadOut);
    QByteArray head(4, '\0');
    qToLittleEndian<quint16>(quint16(2 + raw.size()), head.data());
    head[2] = char(s.Tracks.first().Number);
    head[3] = char(s.Tracks.last().Number);
    return head + raw;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Writes toc.bin, audio.raw and, for one session, disc.cue into `folder`
// (created when missing).
inline bool WriteDisc(const TDisc& disc, const QString& folder)
{
    if (disc.Sessions.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QDir dir(folder);
    if (!WriteBytes(dir.filePath(QStringLiteral("toc.bin")), FullTocReply(disc))
        || !WriteAudioRaw(disc, dir.filePath(QStringLiteral("audio.raw"))))
        return false;
    return disc.Sessions.size() > 1
           || WriteBytes(dir.filePath(QStringLiteral("disc.cue")), CueSheet(disc).toUtf8());
}

inline QString SimDeviceString(const QString& folder)
{
    return QStringLiteral("sim:") + QDir(folder).absolutePath();
}

// The marker of a CD volume folder: the drive, and the disc by the SHA-256
// of its full-TOC reply.
inline bool WriteVolumeMarker(const QString& volumeFolder, const QString& deviceString, const QByteArray& tocReply)
{
    const QByteArray text = "device=" + deviceString.toUtf8() + "\ntoc="
                            + QCryptographicHash::hash(tocReply, QCryptographicHash::Sha256).toHex() + "\n";
    return QDir().mkpath(volumeFolder) && WriteBytes(QDir(volumeFolder).filePath(QStringLiteral(".TOC.plist")), text);
}

} // namespace cddisc
