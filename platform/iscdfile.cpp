/*
 * Decides by the path's containing folder, after turning empty paths away.
 */
#include "platform/iscdfile.h"

#include "platform/cd/cdvolumes.h"

#include <QFileInfo>

bool IsFileFromCD(const QString& path)
{
    return !path.isEmpty() && IsFileFromCD2(QFileInfo(path).absolutePath());
}
