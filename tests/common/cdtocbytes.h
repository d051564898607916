#pragma once

// Full-TOC replies written byte by byte, as a drive sends them (big-endian
// length, then 11-byte descriptors), and the parser's records as text.

#include "engine/records/cdfulltoc.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QtEndian>

namespace toctest {

// One descriptor: session, ADR/control byte, point, P-MSF.
inline QByteArray Desc(int session, int adrControl, int point, int pmin, int psec, int pframe)
{
    const char d[11] = {char(session), char(adrControl), 0, char(point), 0, 0, 0, 0,
                        char(pmin), char(psec), char(pframe)};
    return QByteArray(d, 11);
}

// A descriptor whose P-MSF is the absolute time of a program-area sector.
inline QByteArray DescAt(int session, int adrControl, int point, int sector)
{
    const int frames = sector + 150;
    return Desc(session, adrControl, point, frames / 4500, frames / 75 % 60, frames % 75);
}

// Header with L = 2 + 11 x descriptors unless `length` is given.
inline QByteArray Reply(int firstSession, int lastSession, const QList<QByteArray>& descriptors, int length = -1)
{
    QByteArray body;
    for (const QByteArray& d : descriptors)
        body += d;
    QByteArray head(4, '\0');
    qToBigEndian<quint16>(quint16(length < 0 ? 2 + body.size() : length), head.data());
    head[2] = char(firstSession);
    head[3] = char(lastSession);
    return head + body;
}

// The single-session disc of two audio tracks at sectors 0 and 15000 with
// its lead-out at 30000, ADR/control 0x10 throughout, in drive order.
inline QByteArray TwoTrackDisc()
{
    return Reply(1, 1,
                 {Desc(1, 0x10, 0xA0, 1, 0, 0), Desc(1, 0x10, 0xA1, 2, 0, 0), DescAt(1, 0x10, 0xA2, 30000),
                  DescAt(1, 0x10, 1, 0), DescAt(1, 0x10, 2, 15000)});
}

// An enhanced CD: audio tracks 1 to 12 in session 1 (lead-out 180000, with
// the multi-session pointers B0 and C0), data track 13 in session 2.
inline QByteArray EnhancedCd()
{
    QList<QByteArray> d = {Desc(1, 0x10, 0xA0, 1, 0, 0), Desc(1, 0x10, 0xA1, 12, 0, 0),
                           DescAt(1, 0x10, 0xA2, 180000)};
    for (int t = 1; t <= 12; ++t)
        d << DescAt(1, 0x10, t, (t - 1) * 15000);
    d << Desc(1, 0x50, 0xB0, 41, 54, 0) << Desc(1, 0x50, 0xC0, 97, 26, 66);
    d << Desc(2, 0x14, 0xA0, 13, 0x20, 0) << Desc(2, 0x14, 0xA1, 13, 0, 0) << DescAt(2, 0x14, 0xA2, 200000)
      << DescAt(2, 0x14, 13, 191400);
    return Reply(1, 2, d);
}

// "session:first-last@lead-out", space-separated.
inline QString Describe(const QList<TCDSessionDesc>& sessions)
{
    QStringList out;
    for (const TCDSessionDesc& s : sessions)
        out << QStringLiteral("%1:%2-%3@%4").arg(s.SessionNum).arg(s.FirstTrack).arg(s.LastTrack).arg(s.LeadOut);
    return out.join(QLatin1Char(' '));
}

// "session/track@sector" and the digits channels, pre-emphasis, copy, data.
inline QString Describe(const QList<TCDTrackDesc>& tracks)
{
    QStringList out;
    for (const TCDTrackDesc& t : tracks)
        out << QStringLiteral("%1/%2@%3 %4%5%6%7")
                   .arg(t.SessionNum)
                   .arg(t.TrackNum)
                   .arg(t.FirstSector)
                   .arg(t.Channels)
                   .arg(int(t.PreEmphasis))
                   .arg(int(t.CopyPermitted))
                   .arg(int(t.DataTrack));
    return out.join(QLatin1Char(' '));
}

// What one read or parse gave.
struct TParsed
{
    bool Ok = false;
    QList<TCDSessionDesc> Sessions;
    QList<TCDTrackDesc> Tracks;
    QByteArray Raw;
    QList<QString> Lines;

    // Sessions, then tracks: "1:1-2@30000 | 1/1@0 2000 1/2@15000 2000".
    QString Records() const { return Describe(Sessions) + QStringLiteral(" | ") + Describe(Tracks); }
};

// The worker's parse of a reply, over a raw image left from an earlier disc.
inline TParsed Parse(const QByteArray& reply)
{
    TParsed p;
    p.Raw = "left over from an earlier disc";
    p.Ok = ParseCDFullTOC(reply, p.Sessions, p.Tracks, p.Raw, p.Lines);
    return p;
}

} // namespace toctest
