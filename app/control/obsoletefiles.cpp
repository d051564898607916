#include "app/control/obsoletefiles.h"

#include "containers/filework.h"

#include <QDir>
#include <QFileInfo>

bool DeleteObsoleteEntries(const QString& cacheDir, QStringList& files, QStringList& dirs)
{
    // A file that no longer exists is dropped as well: keeping it would keep
    // the retry timer running for nothing.
    files.removeIf([&cacheDir](const QString& path) {
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            return true;
        return SafeDeleteFile(cacheDir, path);
    });
    dirs.removeIf([](const QString& path) {
        if (!QFileInfo(path).isDir())
            return true;
        return QDir().rmdir(path);
    });
    return !files.isEmpty() || !dirs.isEmpty();
}
