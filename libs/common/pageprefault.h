#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Maps every whole page of a fresh block at once, before its first use. The
// first write to a page otherwise stops the thread in the kernel once per
// page, and on a virtual machine each stop costs microseconds: a 5.6448 MHz
// chain's buffers took longer to touch than its first second of audio took
// to convert. Asked for together, the pages cost a small part of that. Small
// blocks mostly reuse pages the heap already holds and are left alone; a
// kernel that does not know the request leaves the block as it was.
inline void PrefaultBlock(void *block, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr std::size_t kLeast = std::size_t(64) << 10;
    constexpr std::uintptr_t kPage = 4096;
    if (!block || bytes < kLeast)
        return;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (at + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (at + bytes) & ~(kPage - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)bytes;
#endif
}
