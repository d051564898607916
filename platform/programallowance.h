#pragma once

#include <QString>

// What a downloaded codec program needs before it may run. This system has
// no assessment service to ask: the program only has to be executable by
// its owner (zip and tar entries often lose the bit), and the download's
// checksum was the gate. False when `path` is not a regular file (a link
// is refused, not followed) or its mode cannot be changed.
bool AllowDownloadedProgram(const QString& path);
