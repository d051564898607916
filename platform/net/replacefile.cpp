#include "platform/net/replacefile.h"

#include <QSaveFile>

bool ReplaceFileWith(const QString& path, const QByteArray& bytes)
{
    // The temporary file beside the target replaces it only on commit; the
    // destructor of an uncommitted QSaveFile removes it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
