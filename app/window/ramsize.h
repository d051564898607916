#pragma once

#include <QtGlobal>

// The installed physical memory in bytes. Callers scale it into cache
// budgets, so it is always positive: when the system does not tell, the
// answer is kFallbackRAMSize and the failure is logged.
qint64 GetRAMSize();

constexpr qint64 kFallbackRAMSize = qint64(4) * 1024 * 1024 * 1024;
