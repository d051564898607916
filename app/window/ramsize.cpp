/*
 * Turns a failed memory query into a fixed positive size.
 */
#include "app/window/ramsize.h"

#include "containers/tlogfilemltthread.h"
#include "platform/physicalmemory.h"

qint64 GetRAMSize()
{
    return RAMSizeFrom(PhysicalMemoryBytes());
}

// 0 gives 4294967296 and a log line; 1 is returned as it is.
qint64 RAMSizeFrom(qint64 queried)
{
    if (queried > 0)
        return queried;
    gGeneralLog.WriteMessDate(QStringLiteral("Error: the installed memory is unknown, taken as ")
                              + QString::number(kFallbackRAMSize) + QStringLiteral(" bytes"));
    return kFallbackRAMSize;
}
