#pragma once

#include <QString>

// The user's own folders where the platform lists several candidates for a
// location. Elsewhere the user's copy lies under the home "/Library"; here
// it lies under the XDG data home ($XDG_DATA_HOME, else ~/.local/share),
// ahead of the shared folders of $XDG_DATA_DIRS.

// The folder under which the user's own candidates lie.
QString UserLibraryFolder();

// Whether `candidate` is `library` itself or lies inside it. Paths are
// compared as the file system does, letter case included.
bool IsInUserLibrary(const QString& candidate, const QString& library);
