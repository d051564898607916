// A drive's full-TOC reply (or a file posing as one) through the TOC reader,
// in the worker's form and in the CD metadata tool's. Beyond the sanitizers
// it checks what the reader promises: the raw image's length field counts
// its own bytes, and both forms make the same records.

#include "engine/records/cdfulltoc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QtEndian>

namespace {

bool Same(const QList<TCDTrackDesc>& a, const QList<TCDTrackDesc>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const TCDTrackDesc& x = a.at(i);
        const TCDTrackDesc& y = b.at(i);
        if (x.SessionNum != y.SessionNum || x.TrackNum != y.TrackNum || x.FirstSector != y.FirstSector
            || x.Channels != y.Channels || x.PreEmphasis != y.PreEmphasis || x.CopyPermitted != y.CopyPermitted
            || x.DataTrack != y.DataTrack)
            return false;
    }
    return true;
}

bool Same(const QList<TCDSessionDesc>& a, const QList<TCDSessionDesc>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (std::memcmp(&a.at(i), &b.at(i), sizeof(TCDSessionDesc)) != 0)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));

    QList<TCDSessionDesc> sessions;
    QList<TCDTrackDesc> tracks;
    QByteArray raw;
    QList<QString> lines;
    const bool ok = ParseCDFullTOC(reply, sessions, tracks, raw, lines);
    if (!ok && (!sessions.isEmpty() || !tracks.isEmpty() || !raw.isEmpty()))
        abort();
    if (!raw.isEmpty()
        && (raw.size() < 4 || (raw.size() - 4) % 8 != 0 || qFromLittleEndian<quint16>(raw.constData()) != raw.size() - 2))
        abort();
    if (tracks.size() > qMax<qsizetype>(0, (reply.size() - 4) / 11))
        abort();

    QList<TCDSessionDesc> toolSessions;
    QList<TCDTrackDesc> toolTracks;
    QByteArray untouched("untouched");
    QList<QString> unused;
    qsizetype toolLines = 0;
    const TCDTocOptions tool = TCDTocOptions::Tool([&](const QString&, const QDateTime&) { ++toolLines; });
    if (ParseCDFullTOC(reply, toolSessions, toolTracks, untouched, unused, tool) != ok)
        abort();
    if (!Same(sessions, toolSessions) || !Same(tracks, toolTracks) || untouched != "untouched" || !unused.isEmpty()
        || toolLines == 0)
        abort();
    return 0;
}
