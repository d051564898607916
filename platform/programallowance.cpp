/*
 * Checks that the path is a plain file, then adds the execute bits to its present mode.
 */
#include "platform/programallowance.h"

#include <QFile>
#include <QFileInfo>

bool AllowDownloadedProgram(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return false;
    return QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}
