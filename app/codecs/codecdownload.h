#pragma once

// The file rules of a codec download and its installation: where a
// downloaded file is saved, how it is checked again, and where the program
// it brings may be taken from. The window does the asking and the
// signalling; these functions only decide and touch files.

#include <QString>
#include <QUrl>

// The name a download is saved under: the address's last path segment,
// percent-decoded, with "/", "\" and the characters file systems refuse
// replaced, leading dots and blanks dropped (no hidden file, no ".."), and
// "download" when nothing is left. Never holds a "/".
QString SafeDownloadFileName(const QUrl& url);

// SHA-256 of the file's content as lower-case hex; empty when the file
// cannot be read.
QString FileSha256(const QString& path);

// The codec's folder name below the installation folder: the program's file
// name up to its first dot ("flac" for "../codecs/flac", "coder" for
// "coder.exe"); "codec" when that is empty.
QString CodecFolderBaseName(const QString& exeName);

// How a downloaded file is installed, by its suffix (case ignored).
enum class TCodecFileKind {
    Program, // "exe" or no suffix: the file is the program itself
    Archive, // "zip", "7z", "gz", "tar": unpacked by the archiver
    Other,   // anything else: nothing to install
};
TCodecFileKind CodecFileKind(const QString& path);

// The program named `fileName` inside `folder` (searched below it, the
// folder's own files first, names in each folder sorted without regard to
// case): a regular file, not a link, whose canonical path lies inside the
// folder's canonical path. Empty when there is none.
QString FindProgramInFolder(const QString& folder, const QString& fileName);
