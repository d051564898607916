/*
 * Reads a CD full-TOC reply into session and track records and, on request, a compact raw image of
 * it. The header yields the session list, then one walk over the 11-byte descriptors adds tracks,
 * fills in session fields and gathers raw entries. The raw image is closed with a lead-out and a
 * header before the last step trims a trailing data session, because that header needs the
 * untrimmed session list. Each stage logs its progress through the options object, and the order
 * of these lines follows the walk.
 */
#include "engine/records/cdfulltoc.h"

#include <QtEndian>

namespace {

constexpr int kHeaderBytes = 4;
constexpr int kDescriptorBytes = 11;
constexpr int kRawEntryBytes = 8;

void AppendRawEntry(QByteArray& raw, quint8 adrControl, quint8 point, qint32 sector)
{
    // The layout is a zero byte, ADR and control, the point, another zero byte, then the sector as
    // four little-endian bytes.
    uchar entry[kRawEntryBytes] = {0, adrControl, point, 0, 0, 0, 0, 0};
    qToLittleEndian<qint32>(sector, entry + 4);
    raw.append(reinterpret_cast<const char*>(entry), kRawEntryBytes);
}

// A session's first track, last track and lead-out come from the
// descriptors of these points (with ADR 1).
struct TSessionPointer
{
    quint8 Point;
    const char* Miss;  // before the test
    const char* Hit;
    const char* Value;
    const char* OtherSession;  // the tool's line for a session out of range
    // A pointer to member lets a single loop fill three different session fields.
    qint32 TCDSessionDesc::*Field;
};
const TSessionPointer kSessionPointers[] = {
    {0xA0, "read TOC: ft0", "read TOC: ft1", "read TOC: first track ", "read TOC: other track session num ",
     &TCDSessionDesc::FirstTrack},
    {0xA1, "read TOC: lt0", "read TOC: lt1", "read TOC: last track ", "read TOC 2: other track session num ",
     &TCDSessionDesc::LastTrack},
    {0xA2, "read TOC: lo0", "read TOC: lo1", "read TOC: leadout ", "read TOC 3: other track session num ",
     &TCDSessionDesc::LeadOut},
};

QString Num(qint64 value)
{
    return QString::number(value);
}

} // namespace

bool ParseCDFullTOC(const QByteArray& reply, QList<TCDSessionDesc>& sessions, QList<TCDTrackDesc>& tracks,
                    QByteArray& rawTOC, QList<QString>& messages, const TCDTocOptions& options)
{
    const auto line = [&](const QString& text) { options.Put(messages, text); };
    if (options.RawTOC)
        rawTOC.clear();
    if (reply.size() < kHeaderBytes) {
        line(QStringLiteral("read TOC ") + Num(reply.size()) + QStringLiteral(" bytes (") + Num(kHeaderBytes)
             + QStringLiteral(")"));
        return false;
    }
    const uchar* bytes = reinterpret_cast<const uchar*>(reply.constData());
    const int length = qFromBigEndian<quint16>(bytes);
    // The big-endian length leaves out its own two bytes but counts the two session numbers, hence
    // the 2 taken off. A length of 46 gives 44 / 11 = 4 descriptors. The smaller of the declared
    // count and what the reply really holds is used, so a cut reply is never read past its end.
    const qsizetype held = (reply.size() - kHeaderBytes) / kDescriptorBytes;
    const int count = static_cast<int>(qMin<qsizetype>(length < 2 ? 0 : (length - 2) / kDescriptorBytes, held));

    // Both session numbers are inclusive, and a first above the last adds no session. Records are
    // appended and later addressed as session - 1, so the caller's list should come in empty and
    // the numbering should start at 1.
    for (int number = bytes[2]; number <= bytes[3]; ++number) {
        TCDSessionDesc session;
        session.SessionNum = number;
        sessions.append(session);
        if (options.SessionLines)
            line(QStringLiteral("Session: ") + Num(number));
    }
    line(QStringLiteral("read TOC: sessions ") + Num(sessions.size()));

    qint32 leadOutSector = 0;
    quint8 leadOutAdrControl = 0;
    quint8 leadOutPoint = 0;
    for (int i = 0; i < count; ++i) {
        const uchar* desc = bytes + kHeaderBytes + kDescriptorBytes * i;
        const quint8 session = desc[0];
        const quint8 adrControl = desc[1];
        // The high four bits are the ADR and the low four the control: 0x14 gives ADR 1 and
        // control 4.
        const int adr = adrControl >> 4;
        const int control = adrControl & 0x0F;
        const quint8 point = desc[3];
        const int pmin = desc[8];
        const qint32 sector = CDSectorFromMSF(pmin, desc[9], desc[10]);
        // Guards the session - 1 index below; session 0 or one beyond the list has no record to
        // fill.
        const bool sessionKnown = session != 0 && session <= sessions.size();
        line(QStringLiteral("read TOC: desc #") + Num(i) + QStringLiteral("/") + Num(count) + QStringLiteral(" p=")
             + QString::number(point, 16).toUpper() + QStringLiteral(" adr=") + Num(adr) + QStringLiteral(" s=")
             + Num(session) + QStringLiteral(" m=") + Num(pmin) + QStringLiteral(" c=") + Num(control));

        if (point <= 99 && adr == 1) {
            TCDTrackDesc track;
            track.SessionNum = session;
            track.TrackNum = point;
            track.FirstSector = sector;
            SetCDTrackFlags(track, control);
            // Track entries go into the image in descriptor order; the lead-out is held back until
            // the walk is over.
            if (options.RawTOC)
                AppendRawEntry(rawTOC, adrControl, point, sector);
            line(QStringLiteral("read TOC: normal track (session=") + Num(session) + QStringLiteral(" Num=")
                 + Num(point) + QStringLiteral(" FirstSect=") + Num(sector) + QStringLiteral(">+150>")
                 + Num(qint64(sector) + 150) + QStringLiteral(" Ch=") + Num(track.Channels)
                 + QStringLiteral(" PreEmph=") + Num(track.PreEmphasis) + QStringLiteral(" Data=")
                 + Num(track.DataTrack));
            tracks.append(track);
            continue;
        }
        // The session pointers A0, A1 and A2 in turn, each test with its
        // own lines; the first that matches ends the chain.
        for (const TSessionPointer& pointer : kSessionPointers) {
            line(QLatin1String(pointer.Miss));
            if (point != pointer.Point || adr != 1)
                continue;
            line(QLatin1String(pointer.Hit));
            // A0 and A1 carry a track number in the minute byte, so an A1 with minute 12 sets
            // LastTrack to 12. A2 carries a real address, so its converted sector is used.
            const qint32 value = pointer.Point == 0xA2 ? sector : pmin;
            if (sessionKnown) {
                sessions[session - 1].*pointer.Field = value;
                line(QLatin1String(pointer.Value) + Num(value));
                if (pointer.Point == 0xA2) {
                    // Each further A2 of a known session overwrites the one before, which leaves
                    // the image a single lead-out, the last one met.
                    leadOutSector = sector;
                    leadOutAdrControl = adrControl;
                    leadOutPoint = point;
                }
            } else if (options.OtherSessionLines) {
                line(QLatin1String(pointer.OtherSession) + Num(session));
            }
            break;
        }
        // Other points and ADR values (multi-session pointers, catalogue
        // numbers) describe nothing these records hold.
    }

    if (options.RawTOC) {
        // Sector 0 stands for no lead-out found, and no entry is added then.
        if (leadOutSector != 0)
            AppendRawEntry(rawTOC, leadOutAdrControl, leadOutPoint, leadOutSector);
        if (sessions.isEmpty()) {
            rawTOC.clear();
        } else {
            // At most 5957 descriptors fit under a 16-bit L, so the count of
            // bytes that follow stays within 16 bits too.
            uchar header[4];
            // The length counts the two track bytes and the entries but not itself: 12 tracks and
            // a lead-out give 2 + 13 * 8 = 106. It has to be taken before the header is prepended.
            qToLittleEndian<quint16>(static_cast<quint16>(2 + rawTOC.size()), header);
            header[2] = static_cast<uchar>(sessions.first().FirstTrack);
            header[3] = static_cast<uchar>(sessions.last().LastTrack);
            rawTOC.prepend(reinterpret_cast<const char*>(header), 4);
        }
    }

    // A data session after the audio (an enhanced CD) is no part of what the
    // ripper reads: its sessions and tracks are dropped here, while the raw
    // image above keeps them.
    line(QStringLiteral("read TOC: track correction beg"));
    // 0 means that no session has been taken as the first yet; the first track with a nonzero
    // session sets it.
    int firstSession = 0;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const TCDTrackDesc& track = tracks.at(i);
        line(QStringLiteral("read TOC: track correction FS=") + Num(firstSession) + QStringLiteral(" TS=")
             + Num(track.SessionNum));
        if (firstSession == 0)
            firstSession = track.SessionNum;
        // For tracks in sessions 1, 1 and 2, the last being data, the match comes at i = 2:
        // session 2 and the third track are erased, with everything after them. A data track
        // within the first session stays, and so does an audio track of a later session that comes
        // before the match.
        if (track.SessionNum != firstSession && track.DataTrack) {
            line(QStringLiteral("read TOC: track correction: data sessions=") + Num(i));
            const int dataSession = track.SessionNum;
            if (dataSession != 0 && dataSession <= sessions.size())
                sessions.erase(sessions.begin() + (dataSession - 1), sessions.end());
            tracks.erase(tracks.begin() + i, tracks.end());
            break;
        }
    }
    line(QStringLiteral("read TOC: track correction end"));
    return true;
}
