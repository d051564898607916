#pragma once

// What the tests of the CD metadata tool share: volume folders on simulated
// discs, the tool's expected lines, and the request it sends.

#include "cddiscwriter.h"

#include "buildconfig/tarnwellbuildconfig.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace lunettatest {

// The disc of two tracks at sectors 0 and 15000 with the lead-out at 30000.
inline cddisc::TDisc TwoTracks()
{
    return cddisc::AudioDisc({0, 15000}, 30000);
}

// A drive folder holding `tocReply` as its full-TOC reply (no audio: the
// tool reads only the table of contents), and a volume folder whose marker
// names that drive and the reply. `marker` replaces the marker's text when
// not null.
inline bool InsertDisc(const QString& driveFolder, const QString& volumeFolder, const QByteArray& tocReply,
                       const QByteArray& marker = QByteArray())
{
    if (!QDir().mkpath(driveFolder) || !cddisc::WriteBytes(driveFolder + QStringLiteral("/toc.bin"), tocReply))
        return false;
    if (marker.isNull())
        return cddisc::WriteVolumeMarker(volumeFolder, cddisc::SimDeviceString(driveFolder), tocReply);
    return QDir().mkpath(volumeFolder)
           && cddisc::WriteBytes(volumeFolder + QStringLiteral("/.TOC.plist"), marker);
}

// The host field the build sends: the guide host without its port, or
// "localhost".
inline QString ClientHost()
{
    const QString host = QString::fromUtf8(kTarnwellGuideHost).section(QLatin1Char(':'), 0, 0);
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

inline QString Hello()
{
    return QStringLiteral("Lunetta+") + ClientHost() + QStringLiteral("+Lunetta+1.0");
}

// The path and query of request 1 for track offsets and the lead-out offset
// (both counted with the 150 frames of the lead-in), built by the rule of
// the CDDB protocol: count, offsets, disc length in whole seconds.
inline QString DiscIdTarget(const QList<int>& offsets, int leadOutOffset)
{
    QString target = QStringLiteral("/~cddb/cddb.cgi?cmd=discid+") + QString::number(offsets.size());
    for (int offset : offsets)
        target += QLatin1Char('+') + QString::number(offset);
    return target + QLatin1Char('+') + QString::number(leadOutOffset / 75) + QStringLiteral("&hello=") + Hello()
           + QStringLiteral("&proto=6");
}

// Request 1 as sent, taken apart: track count, offsets, seconds, hello.
struct TDiscIdRequest
{
    bool Ok = false;
    int Count = -1;
    QList<int> Offsets;
    int Seconds = -1;
    QString Hello;
};

inline TDiscIdRequest ParseDiscIdTarget(const QString& target)
{
    TDiscIdRequest r;
    static const QRegularExpression form(
        QStringLiteral("^/~cddb/cddb\\.cgi\\?cmd=discid\\+(\\d+)((?:\\+\\d+)+)&hello=([^&]*)&proto=6$"));
    const QRegularExpressionMatch m = form.match(target);
    if (!m.hasMatch())
        return r;
    QList<int> numbers;
    for (const QString& n : m.captured(2).split(QLatin1Char('+'), Qt::SkipEmptyParts))
        numbers << n.toInt();
    r.Count = m.captured(1).toInt();
    r.Seconds = numbers.takeLast();
    r.Offsets = numbers;
    r.Hello = m.captured(3);
    r.Ok = r.Offsets.size() == r.Count;
    return r;
}

inline QStringList Banner()
{
    return {QStringLiteral("CD Database metadata reader v.2.0.2"),
            QStringLiteral("Qt version: ") + QStringLiteral(QT_VERSION_STR)};
}

// Everything the tool prints from the start of the controller to the start
// of request 1, for these offsets.
inline QStringList RequestLines(const QList<int>& offsets, const QString& url)
{
    QStringList lines{QStringLiteral("Application Lunetta Launched"), QStringLiteral("Beg filling tracks")};
    for (int i = 0; i < offsets.size(); ++i)
        lines << QStringLiteral("Track #%1:%2").arg(i + 1).arg(offsets.at(i));
    lines << QStringLiteral("End filling tracks") << QStringLiteral("Lunetta signal-slots")
          << QStringLiteral("Lunetta signal-slots end") << QStringLiteral("Lunetta request 1")
          << QStringLiteral("Attempt request (") + url + QLatin1Char(')')
          << QStringLiteral("Request 1 started (") + url + QLatin1Char(')');
    return lines;
}

// The worker's report of a 404 answer, the end of every run here that sends
// a request: the replies of the exchange are not what these tests look at.
inline QString NotFoundLine()
{
    return QStringLiteral("Error: Network error code (203)");
}

} // namespace lunettatest
