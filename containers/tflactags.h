#pragma once

#include "containers/taudiofilework.h"

#include <QList>
#include <QString>
#include <QStringList>

// The least access to a FLAC file's tags the conversion needs, until the
// full FLAC tag accessor takes its place: Vorbis comments and PICTURE
// blocks as ID3 frames.

// The comments (mapped to ID3 ids; TXXX with the field name as description
// for the rest) and pictures (APIC), in file order; empty when the file
// cannot be read. TRACKTOTAL (or TOTALTRACKS) joins TRCK as its total.
QList<TId3FrameDecoded> ReadFlacTags(const QString& path);

// The Vorbis comment strings ("FIELD=value") the frames give a FLAC file:
// the text frames of the comment map (TIT2 TITLE, TPE1 ARTIST, TALB ALBUM,
// TPE2 ALBUMARTIST, TYER/TDRC DATE, TCON GENRE, TRCK TRACKNUMBER, ...) and
// TXXX under its description; other frames have no comment. TRCK "n/m"
// gives TRACKNUMBER=n and TRACKTOTAL=m.
QStringList FlacCommentsOf(const QList<TId3FrameDecoded>& frames);

// Puts the frames' comments and pictures (APIC) into the FLAC file in place
// of the ones it has; the stream and every other block stay. A picture
// larger than maxWidth x maxHeight (both above 0) is scaled to fit and
// stored as PNG. False, with the reason in error, when the file cannot be
// read or written.
bool WriteFlacTags(const QString& path, const QList<TId3FrameDecoded>& frames, int maxWidth, int maxHeight,
                   QString* error);
