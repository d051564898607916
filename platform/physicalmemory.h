#pragma once

#include <QtGlobal>

// The installed physical memory in bytes: the page count times the page
// size (sysconf). -1 when the system does not tell.
qint64 PhysicalMemoryBytes();
