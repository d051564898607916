#include "platform/iscdfile.h"

bool IsFileFromCD(const QString& path)
{
    Q_UNUSED(path);
    return false;
}
