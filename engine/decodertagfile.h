#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

// The tag file an outside input decoder writes beside its output, in
// ffmpeg's "ffmetadata" form (UTF-8, one entry a line):
//
//     ;FFMETADATA1
//     title=Don't "12" AC\\DC, Pt. 1
//     artist=Earth, Wind & Fire
//     comment=a\=b\;c\#d\\e
//     [STREAM]
//     ...
//
// Lines starting with ";" or "#" are comments; an entry is split at its
// first "=" that no backslash escapes; a backslash takes the next byte as it
// is (line feeds included, so a value may span lines). Only the global
// entries count: reading ends at the first "[STREAM]" or "[CHAPTER]" line.
// Lines without an unescaped "=" are passed over, as ffmpeg does.

struct TDecoderTag
{
    QString Key;    // as the file writes it (ffmpeg keeps the source's case)
    QString Value;
};

// The global entries in file order; a pure function of the bytes.
QList<TDecoderTag> ReadDecoderTagFile(const QByteArray& bytes);

// The value of the last entry whose key equals `key` ignoring case (ffmpeg
// lets a later entry of a key replace an earlier one); empty when none.
QString DecoderTagValue(const QList<TDecoderTag>& tags, QStringView key);

// One text frame the tag file gives a job.
struct TDecoderFrameText
{
    QString FrameId;
    QString Text;
};

// The frames of the tag file in the order they are set: "artist" TPE1,
// "album_artist" TPE2, "album" TALB (`discName` when empty), "title" TIT2,
// "copyright" TCOP, "genre" TCON, "track" TRCK (with "TRACKTOTAL", else
// "TOTALTRACKS", as its total when it has none: "3/12"), "year" TYER (else "date",
// else "WM/Year"), "publisher" TPUB, "composer" TCOM, "WM/ISRC" TSRC. Keys
// match ignoring case; empty values give no frame.
QList<TDecoderFrameText> DecoderTagFrames(const QList<TDecoderTag>& tags, const QString& discName);

// The most of a tag file that is read (16 MiB): its entries are texts.
constexpr qint64 kDecoderTagFileMaxBytes = qint64(16) << 20;
