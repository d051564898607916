#pragma once

// Picture files a user chooses for a tag or for the album picture, read in
// full before anything is replaced, and the format a picture is stored in.

#include <QImage>
#include <QString>

// Reads the picture of `Path` (format from the file's content). False, with
// `Reason` set and `Image` untouched, when the file cannot be read: missing,
// empty, not a picture, above the toolkit's allocation limit, or reported as
// damaged by its decoder (a truncated JPEG decodes to a partly grey picture
// and only a decoder warning tells). The decoders' warnings of this thread
// during the read go into `Reason` rather than into the program's messages.
bool ReadPictureFile(const QString& Path, QImage& Image, QString& Reason);

// The upper-case format name under which a picture from a file or a drop
// with this suffix is stored in a tag: JPG, JPEG or PNG when the toolkit
// can write it, else PNG (it writes neither GIF nor TIFF, and a frame in a
// format it cannot write would hold no bytes).
QString StorablePictureFormat(const QString& Suffix);
