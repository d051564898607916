#pragma once

#include <QString>
#include <QStringList>

// The desktop entry that makes the program a choice of the desktop's
// "Open with": written once into the user's data folder, where desktops
// look for applications, with the program's icon beside it. The desktop
// then starts the program with the chosen files as command-line paths.

// The audio types the input list takes.
QStringList DesktopEntryMimeTypes();

// One argument of an Exec line: quoted, with the characters that the
// quoting reserves escaped, a percent sign doubled, then escaped as a
// string value of the entry file.
QString DesktopExecArgument(const QString& argument);

// The whole entry for `executable`.
QString DesktopEntryText(const QString& executable);

// Under `dataHome` (the XDG data folder): when "applications/tarnwell.desktop"
// is missing, writes it and, when missing as well, the icon (drawn from
// `iconResource` at 256 by 256) as "icons/hicolor/256x256/apps/tarnwell.png".
// Returns the path of the entry when it was written, else an empty text.
QString WriteDesktopEntryOnce(const QString& dataHome, const QString& executable, const QString& iconResource);
