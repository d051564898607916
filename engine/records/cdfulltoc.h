#pragma once

#include "engine/records/tcdsessiondesc.h"
#include "engine/records/tcdtrackdesc.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// The reader of a drive's full table of contents (READ TOC format 2, every
// descriptor of every session) shared by the conversion worker and the CD
// metadata tool. The tool's copy differs only in what the options below
// switch; everything else (descriptor count, tests, sector formula, control
// table, data-session cut) is one code path.
//
// The reply as a drive returns it, big-endian:
//   0  2  L, the number of bytes after this field
//   2  1  first session number
//   3  1  last session number
//   4  11 per descriptor: session, ADR (high nibble) and control (low nibble),
//         TNO, point, MIN, SEC, FRAME, zero, PMIN, PSEC, PFRAME
// Only the bytes of `reply` are read: a descriptor count that L claims beyond
// them is cut to what is there.
struct TCDTocOptions
{
    // Rebuild the raw TOC image (little-endian, for the "MCDI" tag frame).
    bool RawTOC = true;
    // One "Session: " line per session record of the header's range.
    bool SessionLines = true;
    // "... other track session num " lines for an A0, A1 or A2 descriptor that
    // names session 0 or a session beyond the records.
    bool OtherSessionLines = false;
    // When set, each line goes here (with a null date-time) instead of into
    // the caller's list.
    std::function<void(const QString& message, const QDateTime& dateTime)> Line;

    // Gives one diagnostic line to the callback or the list.
    void Put(QList<QString>& messages, const QString& message) const
    {
        if (Line)
            Line(message, QDateTime());
        else
            messages.append(message);
    }

    // The conversion worker's reader.
    static TCDTocOptions Worker() { return TCDTocOptions(); }
    // The CD metadata tool's copy: no raw bytes, no "Session: " lines, the
    // three "other track session num" lines, lines through `line`.
    static TCDTocOptions Tool(std::function<void(const QString&, const QDateTime&)> line)
    {
        TCDTocOptions options;
        options.RawTOC = false;
        options.SessionLines = false;
        options.OtherSessionLines = true;
        options.Line = std::move(line);
        return options;
    }
};

// Parses `reply` (exactly the bytes the drive returned). Appends session and
// track records (the lists are not cleared), rebuilds `rawTOC` when the
// options ask for it (left untouched otherwise) and gives one diagnostic line
// per step. False, with nothing appended to the lists and `rawTOC` empty,
// when the reply is too short to hold the header.
//
// Raw TOC image, little-endian: 2 bytes = number of bytes that follow
// (2 + 8 x entries), first track of the first session record, last track of
// the last one, then 8 bytes per track descriptor in TOC order and one for
// the lead-out (0, ADR/control, track number or 0xA2, 0, first sector as
// signed 32-bit). It describes every session, also a data session that the
// data-session cut removes from the lists.
bool ParseCDFullTOC(const QByteArray& reply, QList<TCDSessionDesc>& sessions, QList<TCDTrackDesc>& tracks,
                    QByteArray& rawTOC, QList<QString>& messages,
                    const TCDTocOptions& options = TCDTocOptions::Worker());

// Sector of a P-MSF address counted from the start of the program area
// (00:02:00 is sector 0); the bytes are taken as binary numbers.
inline qint32 CDSectorFromMSF(int minute, int second, int frame)
{
    return (minute * 60 + second) * 75 + frame - 150;
}
