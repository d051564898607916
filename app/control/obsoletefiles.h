#pragma once

#include <QString>
#include <QStringList>

// Works the window's queues of obsolete temporary files and folders off
// once, in queue order. A file that exists is deleted only when it lies in
// cacheDir (SafeDeleteFile); a folder is removed only when it is empty.
// Entries that are gone, by this call or before it, leave their queue; the
// others stay for a later try. True when entries remain.
bool DeleteObsoleteEntries(const QString& cacheDir, QStringList& files, QStringList& dirs);
