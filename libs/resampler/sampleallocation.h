#pragma once

#include <cstdint>

// Raw sample buffers of the stages and the converter. The owner releases them
// with delete[]. Both return null instead of throwing, so a buffer that cannot
// grow becomes a false result where it is asked for.
namespace OstrandAlloc {

// count doubles, uninitialised; null for count 0, for a count whose byte size
// does not fit size_t, or when memory runs out.
double *NewDoubles(std::uint64_t count) noexcept;

// The library's own copy of the per-thread failure-injection counter of
// TArrayAllocator (it also serves NewDoubles): the n-th next allocation of
// this thread inside libOstrand fails; -1 switches injection off.
void SetFailAfter(long long n) noexcept;

} // namespace OstrandAlloc
