/*
 * Multiplies two sysconf figures, giving -1 when either is unknown or the product would not fit.
 */
#include "platform/physicalmemory.h"

#include <unistd.h>

#include <limits>

qint64 PhysicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return -1;
    // Dividing the limit keeps the test itself from overflowing.
    if (pages > std::numeric_limits<qint64>::max() / pageSize)
        return -1;
    return qint64(pages) * qint64(pageSize);
}
