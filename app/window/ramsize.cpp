#include "app/window/ramsize.h"

#include "containers/tlogfilemltthread.h"
#include "platform/physicalmemory.h"

qint64 GetRAMSize()
{
    const qint64 bytes = PhysicalMemoryBytes();
    if (bytes > 0)
        return bytes;
    gGeneralLog.WriteMessDate(QStringLiteral("Error: the installed memory is unknown, taken as ")
                              + QString::number(kFallbackRAMSize) + QStringLiteral(" bytes"));
    return kFallbackRAMSize;
}
