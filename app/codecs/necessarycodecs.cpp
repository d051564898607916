#include "app/codecs/necessarycodecs.h"

bool NecessaryDownloadingCodecsIn(QStringList& Names, QStringList& Programs, QStringList& URLs,
                                  QStringList& Messages, const QStringList& Files)
{
    Q_UNUSED(Files);
    Names.clear();
    Programs.clear();
    URLs.clear();
    Messages.clear();
    return false;
}
