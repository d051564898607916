/*
 * Puts a file into a folder without replacing anything already there. One function probes the
 * folder for an unused name, and the other creates the folder and renames the file to that name.
 * The probe reserves nothing, so the move treats its result as a guess.
 */
#include "app/tools/installerplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString FreeNameInFolder(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well.
    if (!QFileInfo::exists(dir.filePath(fileName)) && !QFileInfo(dir.filePath(fileName)).isSymLink())
        return dir.filePath(fileName);
    // The split is at the first dot: "b-1.5.zip" becomes "b-1 (2).5.zip".
    const QFileInfo info(fileName);
    const QString base = info.baseName();
    const QString suffix = info.completeSuffix();
    for (int n = 2;; ++n) {
        const QString name = base + QStringLiteral(" (%1)").arg(n) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        const QString path = dir.filePath(name);
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

bool MoveIntoFolder(const QString& file, const QString& folder, QString* target, QString* error)
{
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        *error = QStringLiteral("Cannot make the folder ") + folder;
        return false;
    }
    // QFile::rename refuses an existing name, so a name taken meanwhile
    // only moves us to the next one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = FreeNameInFolder(folder, QFileInfo(file).fileName());
        QFile source(file);
        if (source.rename(path)) {
            *target = path;
            return true;
        }
        if (!QFileInfo::exists(file)) {
            *error = QStringLiteral("The downloaded file is gone: ") + file;
            return false;
        }
        // The target name is still unused, so a collision was not the cause and another name would
        // not help.
        if (!QFileInfo::exists(path)) {
            *error = source.errorString() + QStringLiteral(" (") + path + QLatin1Char(')');
            return false;
        }
    }
    *error = QStringLiteral("No free name in ") + folder;
    return false;
}
