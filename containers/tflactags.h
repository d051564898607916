#pragma once

#include "containers/taudiofilework.h"

#include <QList>
#include <QString>

// The least access to a FLAC file's tags the conversion needs, until the
// full FLAC tag accessor takes its place: Vorbis comments and PICTURE
// blocks as ID3 frames.

// The comments (mapped to ID3 ids; TXXX with the field name as description
// for the rest) and pictures (APIC), in file order; empty when the file
// cannot be read.
QList<TId3FrameDecoded> ReadFlacTags(const QString& path);
