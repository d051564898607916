#pragma once

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

// Turns on flush-to-zero and denormals-are-zero for the lifetime of the guard
// and restores the caller's mode afterwards. A recursive filter whose input
// falls silent decays into denormal numbers, which cost a hundredfold per
// operation on x86; their contribution to a loudness sum is below any
// measurable level. Elsewhere the guard does nothing.
class TDenormalGuard
{
public:
#if defined(__SSE2__)
    TDenormalGuard() : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | 0x8040u); }
    ~TDenormalGuard() { _mm_setcsr(mSaved); }
#else
    TDenormalGuard() = default;
#endif
    TDenormalGuard(const TDenormalGuard &) = delete;
    TDenormalGuard &operator=(const TDenormalGuard &) = delete;

private:
#if defined(__SSE2__)
    unsigned int mSaved;
#endif
};
