/*
 * Allocates uninitialised sample buffers, reporting failure as null, with a counter that can force
 * a chosen allocation to fail.
 */
#include "sampleallocation.h"

#include "pageprefault.h"
#include "tarrayallocator.h"

#include <cstddef>
#include <limits>
#include <new>

namespace OstrandAlloc {

double *NewDoubles(std::uint64_t count) noexcept
{
    if (count == 0 || count > std::numeric_limits<std::size_t>::max() / sizeof(double))
        return nullptr;
    // Starting from 2, two checks pass and the third fails, leaving -1, so injection switches
    // itself off.
    if (TArrayAllocator::FailAfter >= 0 && TArrayAllocator::FailAfter-- == 0)
        return nullptr;
    double *block = new (std::nothrow) double[static_cast<std::size_t>(count)];
    PrefaultBlock(block, static_cast<std::size_t>(count) * sizeof(double));
    return block;
}

void SetFailAfter(long long n) noexcept
{
    TArrayAllocator::FailAfter = n;
}

} // namespace OstrandAlloc
