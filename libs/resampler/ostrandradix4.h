#pragma once

#include "ostrand_global.h"
#include "tcplx_double.h"

#include <cstddef>
#include <cstdint>

// The forward transform of the FFT stages' blocks, radix 4 (one radix-2 pass
// last where log2 n is odd), self-sorting (Stockham): input and output in
// natural order,
//
//   dst[m] = sum_j src[j] * exp(-2*pi*i*j*m/n)      (unscaled).
//
// A pass of radix 4 costs three complex products and eight sums per four
// elements, where two radix-2 passes cost four products and eight sums and
// read and write the block twice. The vector kernels (two or four complex
// values per vector; with AVX-512 from 128 elements on eight, real and
// imaginary parts in vectors of their own, two or three passes per sweep)
// run the same operations on every element as each other, so they give the
// same bits; their complex products fuse a product into each sum (four
// operations instead of six), so the portable kernel, which rounds every
// product, comes within a few roundings of them.
namespace OstrandRadix4 {

// Number of TCplx_double the factors for sizes up to n take (n a power of
// two).
OSTRAND_EXPORT std::size_t FactorCount(int n);

// Fills the factors for every power of two up to n from roots[k] =
// exp(-2 pi i k / (2 n)), k < n (so they are as exact as those, and no sine
// is taken again).
OSTRAND_EXPORT void MakeFactors(int n, const TCplx_double *roots, TCplx_double *factors);

// Forward transform of n elements (a power of two, at most the size the
// factors were made for) of src into dst, with the kernel set that
// Ostrand::UseKernel chose (the processor's best unless a test chose). src
// is work space and is overwritten; dst and src must not overlap.
OSTRAND_EXPORT void Forward(TCplx_double *dst, TCplx_double *src, int n, const TCplx_double *factors);

// Forward of the n complex values (u[2 t] w[2 t], u[2 t + 1] w[2 t + 1]),
// t < n, into dst (work: n elements of space): the same bits as forming
// them in work first, without the pass over memory that takes. w null: a
// window of ones (u times 1 is u, bit for bit), not read, so that a large
// block's first pass streams half as much.
OSTRAND_EXPORT void ForwardWindowed(TCplx_double *dst, TCplx_double *work, int n, const TCplx_double *factors,
                                    const double *u, const double *w);

// Forward of n elements (a multiple of eight) given split in chunks of
// eight: chunk k, the sixteen doubles from &src[8 k].re, holds the real
// parts of elements 8 k .. 8 k + 7, then their imaginary parts (the layout
// split vectors are made in, stored without interleaving them). The same
// bits as Forward of the elements paired; src is work space.
OSTRAND_EXPORT void ForwardSplit(TCplx_double *dst, TCplx_double *src, int n, const TCplx_double *factors);

// Whether ForwardSplit reads the chunks as they are for n (else it pairs
// the elements in a pass of its own first).
OSTRAND_EXPORT bool ForwardSplitDirect(int n);

// A work array's elements are read from its first cache line on
// (AtCacheLine): it needs LineSlack elements beyond those used.
constexpr std::uint32_t LineSlack = 4;

// The kernel Forward takes, which the FFT stages' other vector loops follow:
// 0 portable, 1 two complex values (AVX2 and FMA), 2 four (AVX-512).
OSTRAND_EXPORT int KernelWidth();

} // namespace OstrandRadix4
