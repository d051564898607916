#pragma once

#include <QtGlobal>

constexpr qint64 kFallbackRAMSize = qint64(4) * 1024 * 1024 * 1024;

// The installed physical memory in bytes. Callers scale it into cache
// budgets, so it is always positive: when the system does not tell, the
// answer is kFallbackRAMSize and the failure is logged.
qint64 GetRAMSize();

// GetRAMSize's rule on a queried value (bytes, or 0 or less for a failed
// query).
qint64 RAMSizeFrom(qint64 queried);
