#pragma once

#include <QString>

// The metadata editor's name rules: a file name made from a track number
// and a track name, and a track name made from a file name. Every file name
// made here is one component that Linux can create: "/" becomes "-",
// control characters go, and the name fits in 255 bytes of the file
// system's encoding with its suffix kept; a name that would end up empty,
// "." or ".." leaves the old name in place.

namespace NameDerivation {

// The editor's own form, from the texts of the shown row: `number` as
// typed (a value of 9 or less, or text that is not a number, gets one "0"
// in front), `title` as typed. Without a number the title loses every
// '"', '\', '/' and '*'; without a number and a title nothing is made.
// Gives `fileName` itself when nothing is made or its name has no suffix.
QString FileNameFromPanel(const QString& fileName, const QString& number, const QString& title);

// The form for another row, from its model's values: `number` below 0 for
// none, else written with at least two digits. Gives `fileName` itself
// when nothing is made or it is empty or has no suffix.
QString FileNameFromModel(const QString& fileName, int number, const QString& title);

// The name part without its last "." and suffix; the whole name part when
// it has no ".".
QString TrackNameFromFileName(const QString& fileName);

// `base` + "." + `suffix` as one file name (see above); `fallback` when the
// base ends up empty, "." or "..", or the suffix alone does not fit.
QString OneComponent(const QString& base, const QString& suffix, const QString& fallback);

// Why a file in `folder` called `currentName` may not be renamed to
// `newName`; None also when the name does not change.
enum class TRenameRefusal
{
    None,
    Separator,   // holds "/" or NUL: it would leave the folder
    Empty,
    DotName,     // "." or ".."
    TooLong,     // over NameMax_bytes in the file system's encoding
    Taken,       // another file (or link) has that name
};
TRenameRefusal RenameRefusal(const QString& folder, const QString& currentName, const QString& newName);

// The longest file name Linux file systems take, in bytes.
constexpr int NameMax_bytes = 255;

} // namespace NameDerivation
