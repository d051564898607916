#pragma once

#include "containers/tid3framedecoded.h"

#include <QList>
#include <QString>

// A track's number and the album's track count travel as one ID3 TRCK text,
// "n/m" (ID3's own form); a disc's number and the disc count likewise as
// TPOS. Vorbis comments keep them apart (TRACKNUMBER and TRACKTOTAL, some
// writers TOTALTRACKS; DISCNUMBER and DISCTOTAL or TOTALDISCS), and readers
// that know no total field leave it as a TXXX frame under that name.

// The number and the total of a TRCK or TPOS text, each trimmed; "3" gives
// no total, "/12" no number.
void SplitTrackText(const QString& text, QString* number, QString* total);

// Whether a comment name (or a TXXX description) holds the track count:
// TRACKTOTAL or TOTALTRACKS, in any case, spaces around ignored.
bool IsTrackTotalName(const QString& name);
// The same for the disc count: DISCTOTAL or TOTALDISCS.
bool IsDiscTotalName(const QString& name);

// A TRCK or TPOS text joined with a total found apart from it: "3" and
// "12" give "3/12", "" and "12" give "/12". A text that has a total of its
// own keeps it and stays as it is, and so does any text for an empty total.
QString JoinTotal(const QString& text, const QString& total);

// Folds TXXX frames named TRACKTOTAL or TOTALTRACKS (any case) into the
// TRCK frame: a TRCK without a total gets the first non-empty one ("3"
// becomes "3/12"), and the TXXX frames go; a TRCK that has a total keeps
// it, and the TXXX frames go too. Without a TRCK frame nothing changes.
void FoldTrackTotal(QList<TId3FrameDecoded>& frames);
