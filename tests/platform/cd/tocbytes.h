#pragma once

// Full-TOC replies written byte by byte for the parser tests, as a drive
// sends them (big-endian length, then 11-byte descriptors).

#include <QByteArray>
#include <QList>
#include <QtEndian>

namespace tocbytes {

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

} // namespace tocbytes
