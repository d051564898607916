#pragma once

#include <QtGlobal>

// The album-art memory budget of the metadata scan: `percent` of half the
// installed memory, in bytes, truncated.
inline qint64 ArtworkCacheBudget_bytes(int percent, qint64 ramSize_bytes)
{
    return static_cast<qint64>(percent / 100.0 * (static_cast<double>(ramSize_bytes) / 2.0));
}
