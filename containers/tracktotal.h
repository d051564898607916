#pragma once

#include "containers/tid3framedecoded.h"

#include <QList>
#include <QString>

// A track's number and the album's track count travel as one ID3 TRCK text,
// "n/m" (ID3's own form); Vorbis comments keep them apart (TRACKNUMBER and
// TRACKTOTAL, some writers TOTALTRACKS), and readers that know no total
// field leave it as a TXXX frame under that name.

// The number and the total of a TRCK text, each trimmed; "3" gives no
// total, "/12" no number.
void SplitTrackText(const QString& text, QString* number, QString* total);

// Folds TXXX frames named TRACKTOTAL or TOTALTRACKS (any case) into the
// TRCK frame: a TRCK without a total gets the first non-empty one ("3"
// becomes "3/12"), and the TXXX frames go; a TRCK that has a total keeps
// it, and the TXXX frames go too. Without a TRCK frame nothing changes.
void FoldTrackTotal(QList<TId3FrameDecoded>& frames);
