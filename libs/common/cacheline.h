#pragma once

#include <cstdint>

// The first 64-byte boundary at or after p: a cache line, and where an
// AVX-512 vector loads whole. Arrays read so are allocated with a line's
// worth of elements to spare.
template <typename T>
inline T *AtCacheLine(T *p)
{
    return reinterpret_cast<T *>((reinterpret_cast<std::uintptr_t>(p) + 63) & ~std::uintptr_t(63));
}
