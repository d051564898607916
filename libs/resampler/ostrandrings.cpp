/*
 * Backs each room with memory-file pages mapped twice in a row, so an access running past the
 * first view lands on the room's start. Make keeps rooms that still fit; otherwise it releases
 * them and maps new ones, setting Base and the sizes only once every mapping has succeeded.
 * Release unmaps the whole span at once.
 */
#include "ostrandrings.h"

#include <atomic>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#define OSTRAND_RINGS 1
#endif

namespace {

std::atomic<bool> gRingsInUse{true};

} // namespace

OstrandRings::~OstrandRings()
{
    Release();
}

void OstrandRings::Release()
{
#if defined(OSTRAND_RINGS)
    if (Base)
        munmap(Base, Span);
#endif
    Base = nullptr;
    Span = 0;
    Count = 0;
    RowCount = 0;
    RowBytes = 0;
    for (double *&room : Rooms)
        room = nullptr;
}

void OstrandRings::Use(bool use)
{
    gRingsInUse = use;
}

bool OstrandRings::InUse()
{
    return gRingsInUse;
}

bool OstrandRings::Make(int count, std::int64_t rows, std::int64_t rowBytes, bool *fresh)
{
    *fresh = true;
    // Tested before gRingsInUse, so switching rings off does not drop rooms that still match.
    if (Count == count && RowBytes == rowBytes && RowCount >= rows && Base) {
        *fresh = false;
        return true;
    }
    Release();
#if defined(OSTRAND_RINGS)
    if (!gRingsInUse || count < 1 || count > kMaxRooms || rows < 1 || rowBytes < 1)
        return false;
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Rows must divide the page so that whole pages hold whole rows; the 2^40 cap keeps the
    // products below from overflowing.
    if (pageSize <= 0 || rowBytes > pageSize || pageSize % rowBytes != 0
        || rows > (std::int64_t(1) << 40) / rowBytes)
        return false;
    const std::size_t page = std::size_t(pageSize);
    // Views need whole pages: with 4096-byte pages, 100 rows of 64 bytes round up to 8192, so
    // Rows() becomes 128.
    const std::size_t bytes = (std::size_t(rows * rowBytes) + page - 1) / page * page;
    // Each room: a guard page, its two views, and the last guard page after
    // all of them.
    const std::size_t stride = page + 2 * bytes;
    const std::size_t span = std::size_t(count) * stride + page;
    const int fd = memfd_create("ostrand-lanes", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ftruncate(fd, off_t(bytes * std::size_t(count))) == 0;
    // Reserves everything inaccessible first; pages the MAP_FIXED views don't replace remain as
    // guards.
    void *base = ok ? mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0) : MAP_FAILED;
    ok = ok && base != MAP_FAILED;
    for (int i = 0; ok && i < count; ++i) {
        char *room = static_cast<char *>(base) + std::size_t(i) * stride + page;
        for (int view = 0; ok && view < 2; ++view) {
            void *at = mmap(room + std::size_t(view) * bytes, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED,
                            fd, off_t(std::size_t(i) * bytes));
            ok = at != MAP_FAILED;
        }
        Rooms[i] = reinterpret_cast<double *>(room);
    }
    // The mappings keep the memory alive without the descriptor.
    close(fd);
    if (!ok) {
        if (base != MAP_FAILED)
            munmap(base, span);
        for (double *&room : Rooms)
            room = nullptr;
        return false;
    }
    Base = base;
    Span = span;
    Count = count;
    RowBytes = rowBytes;
    RowCount = std::int64_t(bytes) / rowBytes;
    return true;
#else
    (void)count;
    (void)rows;
    (void)rowBytes;
    return false;
#endif
}
