/*
 * Asks Qt for the data home and compares cleaned paths as text, without resolving links.
 */
#include "platform/userfolders.h"

#include <QDir>
#include <QStandardPaths>

QString UserLibraryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool IsInUserLibrary(const QString& candidate, const QString& library)
{
    // An empty root would make every absolute path match the "/" prefix below.
    if (library.isEmpty())
        return false;
    const QString folder = QDir::cleanPath(candidate);
    const QString root = QDir::cleanPath(library);
    // The added slash keeps "/a/share2" out of "/a/share".
    return folder == root || folder.startsWith(root + QLatin1Char('/'));
}
