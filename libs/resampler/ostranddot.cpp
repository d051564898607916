#include "ostranddot.h"

#include <algorithm>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define OSTRAND_X86 1
#endif

namespace OstrandDot {

namespace {

double PortableFirOne(const double *x, const double *row, std::size_t len)
{
    double s = 0;
    for (std::size_t m = 0; m < len; ++m)
        s = s + x[m] * row[m];
    return s;
}

double PortableFoldOne(const double *x, const double *row, std::size_t len)
{
    double s = 0;
    const std::size_t half = len / 2;
    for (std::size_t m = 0; m < half; ++m)
        s = s + (x[m] + x[len - 1 - m]) * row[m];
    if (len % 2)
        s = s + x[half] * row[half];
    return s;
}

// One lane; table stages do not interleave for it, but the kernel holds to
// the contract of the others.
void PortableFoldLanes(const double *x, std::size_t step, const double *row, std::size_t len, std::size_t count,
                       double gain, double *y, std::size_t yStride)
{
    for (std::size_t v = 0; v < count; ++v)
        y[v * yStride] = PortableFoldOne(x + v * step, row, len) * gain;
}

void PortablePlainLanes(const double *x, std::size_t step, const double *row, std::size_t len, std::size_t count,
                        double gain, double *y, std::size_t yStride)
{
    for (std::size_t v = 0; v < count; ++v)
        y[v * yStride] = PortableFirOne(x + v * step, row, len) * gain;
}

void PortablePhaseLanes(const double *x, const double *cols, std::size_t stride, std::size_t taps,
                        std::size_t phases, std::size_t count, double gain, double *out)
{
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = 0; j < phases; ++j) {
            double s = 0;
            for (std::size_t m = 0; m < taps; ++m)
                s = s + x[i + m] * cols[m * stride + j];
            out[i * phases + j] = s * gain;
        }
}

void PortableInterleave(const double *const *lane, std::size_t rows, double *out)
{
    std::copy(lane[0], lane[0] + rows, out);
}

void PortableDeinterleave(const double *in, std::size_t rows, double *x, std::size_t)
{
    std::copy(in, in + rows, x);
}

#if defined(OSTRAND_X86)

// Folded lanes take the taps in runs of this many pairs across all the
// vectors of a call, each run's input rows (from the front and the back of
// the windows) staying in the first-level cache; the sums wait in y between
// runs, so every lane is still one chain in order.
constexpr std::size_t kFoldTaps = 128;

__attribute__((target("avx2,fma"))) double Avx2FirOne(const double *x, const double *row, std::size_t len)
{
    double s = 0;
    for (std::size_t m = 0; m < len; ++m)
        s = __builtin_fma(x[m], row[m], s);
    return s;
}

// V vectors of interleaved lanes, v0 the first; every lane one chain of
// fused multiply-adds in the order of FoldOne.
template <int V, int Step>
__attribute__((target("avx2,fma"), optimize("no-predictive-commoning")))
inline void Avx2FoldBlock(const double *x, std::size_t step, const double *row, std::size_t len, std::size_t m0,
                          std::size_t m1, std::size_t v0, double gain, double *y, std::size_t yStride)
{
    __m256d acc[V];
    for (int v = 0; v < V; ++v)
        acc[v] = m0 == 0 ? _mm256_setzero_pd() : _mm256_loadu_pd(y + (v0 + std::size_t(v)) * yStride);
    const std::size_t vstep = (Step > 0 ? std::size_t(Step) : step) * 4;
    const double *base = x + v0 * vstep;
    const std::size_t half = len / 2;
    for (std::size_t m = m0; m < m1; ++m) {
        const __m256d c = _mm256_broadcast_sd(row + m);
        const double *xm = base + m * 4;
        const double *xe = base + (len - 1 - m) * 4;
        for (int v = 0; v < V; ++v) {
            const __m256d a = _mm256_add_pd(_mm256_load_pd(xm + std::size_t(v) * vstep),
                                            _mm256_load_pd(xe + std::size_t(v) * vstep));
            acc[v] = _mm256_fmadd_pd(a, c, acc[v]);
        }
    }
    if (m1 < half) {
        // More taps follow: the sums so far wait in y.
        for (int v = 0; v < V; ++v)
            _mm256_storeu_pd(y + (v0 + std::size_t(v)) * yStride, acc[v]);
        return;
    }
    if (len % 2) {
        const std::size_t m = half;
        const __m256d c = _mm256_broadcast_sd(row + m);
        const double *xm = base + half * 4;
        for (int v = 0; v < V; ++v)
            acc[v] = _mm256_fmadd_pd(_mm256_load_pd(xm + std::size_t(v) * vstep), c, acc[v]);
    }
    const __m256d g = _mm256_set1_pd(gain);
    for (int v = 0; v < V; ++v)
        _mm256_storeu_pd(y + (v0 + std::size_t(v)) * yStride, _mm256_mul_pd(acc[v], g));
}

// Step fixed at compile time for the steps the chains use (0: any), so that
// a pass addresses all its vectors from one pointer.
template <int Step>
__attribute__((target("avx2,fma"))) void Avx2FoldLanesStep(const double *x, std::size_t step, const double *row,
                                                           std::size_t len, std::size_t count, double gain,
                                                           double *y, std::size_t yStride)
{
    const std::size_t half = len / 2;
    for (std::size_t m0 = 0;; m0 += kFoldTaps) {
        const std::size_t m1 = std::min(half, m0 + kFoldTaps);
        std::size_t v = 0;
        for (; v + 8 <= count; v += 8)
            Avx2FoldBlock<8, Step>(x, step, row, len, m0, m1, v, gain, y, yStride);
        for (; v + 4 <= count; v += 4)
            Avx2FoldBlock<4, Step>(x, step, row, len, m0, m1, v, gain, y, yStride);
        for (; v + 2 <= count; v += 2)
            Avx2FoldBlock<2, Step>(x, step, row, len, m0, m1, v, gain, y, yStride);
        for (; v < count; ++v)
            Avx2FoldBlock<1, Step>(x, step, row, len, m0, m1, v, gain, y, yStride);
        if (m1 == half)
            break;
    }
}

__attribute__((target("avx2,fma"))) void Avx2FoldLanes(const double *x, std::size_t step, const double *row,
                                                       std::size_t len, std::size_t count, double gain, double *y,
                                                       std::size_t yStride)
{
    switch (step) {
    case 1: Avx2FoldLanesStep<1>(x, step, row, len, count, gain, y, yStride); break;
    case 2: Avx2FoldLanesStep<2>(x, step, row, len, count, gain, y, yStride); break;
    case 4: Avx2FoldLanesStep<4>(x, step, row, len, count, gain, y, yStride); break;
    default: Avx2FoldLanesStep<0>(x, step, row, len, count, gain, y, yStride); break;
    }
}

__attribute__((target("avx2,fma"))) double Avx2FoldOne(const double *x, const double *row, std::size_t len)
{
    double s = 0;
    const std::size_t half = len / 2;
    for (std::size_t m = 0; m < half; ++m)
        s = __builtin_fma(x[m] + x[len - 1 - m], row[m], s);
    if (len % 2)
        s = __builtin_fma(x[half], row[half], s);
    return s;
}

// V vectors of interleaved lanes, v0 the first; every lane one chain of
// fused multiply-adds in the order of FirOne.
template <int V, int Step>
__attribute__((target("avx2,fma"), optimize("no-predictive-commoning")))
inline void Avx2PlainBlock(const double *x, std::size_t step, const double *row, std::size_t len, std::size_t v0,
                           double gain, double *y, std::size_t yStride)
{
    __m256d acc[V];
    for (int v = 0; v < V; ++v)
        acc[v] = _mm256_setzero_pd();
    const std::size_t vstep = (Step > 0 ? std::size_t(Step) : step) * 4;
    const double *base = x + v0 * vstep;
    for (std::size_t m = 0; m < len; ++m) {
        const __m256d c = _mm256_broadcast_sd(row + m);
        const double *xm = base + m * 4;
        for (int v = 0; v < V; ++v)
            acc[v] = _mm256_fmadd_pd(_mm256_load_pd(xm + std::size_t(v) * vstep), c, acc[v]);
    }
    const __m256d g = _mm256_set1_pd(gain);
    for (int v = 0; v < V; ++v)
        _mm256_storeu_pd(y + (v0 + std::size_t(v)) * yStride, _mm256_mul_pd(acc[v], g));
}

// Step 1: vector v meets at tap m the row vector v + 1 met at tap m - 1, so a
// pass of V vectors loads each row once and keeps it for the taps that meet
// it: U taps at a time, V + U - 1 rows in registers. Each lane's chain as
// Avx2PlainBlock's. With sixteen registers, V = 6 and U = 3 keep six chains
// in flight (four left the multiply-adds waiting on their latency).
template <int V, int U>
__attribute__((target("avx2,fma"))) inline void Avx2PlainBlock1(const double *x, const double *row,
                                                               std::size_t len, std::size_t v0, double gain,
                                                               double *y, std::size_t yStride)
{
    __m256d acc[V];
    __m256d r[V + U - 1];
    #pragma GCC unroll 16
    for (int v = 0; v < V; ++v)
        acc[v] = _mm256_setzero_pd();
    const double *base = x + v0 * 4;
    #pragma GCC unroll 16
    for (int i = 0; i < V - 1; ++i)
        r[i] = _mm256_load_pd(base + std::size_t(i) * 4);
    std::size_t m = 0;
    for (; m + U <= len; m += U) {
        #pragma GCC unroll 16
        for (int i = 0; i < U; ++i)
            r[V - 1 + i] = _mm256_load_pd(base + (m + V - 1 + std::size_t(i)) * 4);
        #pragma GCC unroll 16
        for (int u = 0; u < U; ++u) {
            const __m256d c = _mm256_broadcast_sd(row + m + std::size_t(u));
            #pragma GCC unroll 16
            for (int v = 0; v < V; ++v)
                acc[v] = _mm256_fmadd_pd(r[u + v], c, acc[v]);
        }
        #pragma GCC unroll 16
        for (int i = 0; i < V - 1; ++i)
            r[i] = r[U + i];
    }
    for (; m < len; ++m) {
        const __m256d c = _mm256_broadcast_sd(row + m);
        #pragma GCC unroll 16
        for (int v = 0; v < V; ++v)
            acc[v] = _mm256_fmadd_pd(_mm256_load_pd(base + (m + std::size_t(v)) * 4), c, acc[v]);
    }
    const __m256d g = _mm256_set1_pd(gain);
    #pragma GCC unroll 16
    for (int v = 0; v < V; ++v)
        _mm256_storeu_pd(y + (v0 + std::size_t(v)) * yStride, _mm256_mul_pd(acc[v], g));
}

template <int Step>
__attribute__((target("avx2,fma"))) void Avx2PlainLanesStep(const double *x, std::size_t step, const double *row,
                                                            std::size_t len, std::size_t count, double gain,
                                                            double *y, std::size_t yStride)
{
    std::size_t v = 0;
    if (Step == 1) {
        for (; v + 6 <= count; v += 6)
            Avx2PlainBlock1<6, 3>(x, row, len, v, gain, y, yStride);
        for (; v + 4 <= count; v += 4)
            Avx2PlainBlock1<4, 4>(x, row, len, v, gain, y, yStride);
    } else {
        for (; v + 8 <= count; v += 8)
            Avx2PlainBlock<8, Step>(x, step, row, len, v, gain, y, yStride);
        for (; v + 4 <= count; v += 4)
            Avx2PlainBlock<4, Step>(x, step, row, len, v, gain, y, yStride);
    }
    for (; v + 2 <= count; v += 2)
        Avx2PlainBlock<2, Step>(x, step, row, len, v, gain, y, yStride);
    for (; v < count; ++v)
        Avx2PlainBlock<1, Step>(x, step, row, len, v, gain, y, yStride);
}

__attribute__((target("avx2,fma"))) void Avx2PlainLanes(const double *x, std::size_t step, const double *row,
                                                        std::size_t len, std::size_t count, double gain, double *y,
                                                        std::size_t yStride)
{
    switch (step) {
    case 1: Avx2PlainLanesStep<1>(x, step, row, len, count, gain, y, yStride); break;
    case 2: Avx2PlainLanesStep<2>(x, step, row, len, count, gain, y, yStride); break;
    case 3: Avx2PlainLanesStep<3>(x, step, row, len, count, gain, y, yStride); break;
    case 4: Avx2PlainLanesStep<4>(x, step, row, len, count, gain, y, yStride); break;
    case 7: Avx2PlainLanesStep<7>(x, step, row, len, count, gain, y, yStride); break;
    case 8: Avx2PlainLanesStep<8>(x, step, row, len, count, gain, y, yStride); break;
    default: Avx2PlainLanesStep<0>(x, step, row, len, count, gain, y, yStride); break;
    }
}

// B windows from i0, the phases in vectors of four; lane j of a vector one
// chain of fused multiply-adds in the order of FirOne.
template <int B>
__attribute__((target("avx2,fma"))) inline void Avx2PhaseBlock(const double *x, const double *cols,
                                                              std::size_t stride, std::size_t taps,
                                                              std::size_t phases, std::size_t i0, double gain,
                                                              double *out)
{
    const __m256d g = _mm256_set1_pd(gain);
    for (std::size_t j0 = 0; j0 < phases; j0 += 4) {
        __m256d acc[B];
        for (int b = 0; b < B; ++b)
            acc[b] = _mm256_setzero_pd();
        const double *xm = x + i0;
        const double *c = cols + j0;
        for (std::size_t m = 0; m < taps; ++m, ++xm, c += stride) {
            const __m256d cv = _mm256_loadu_pd(c);
            for (int b = 0; b < B; ++b)
                acc[b] = _mm256_fmadd_pd(_mm256_broadcast_sd(xm + b), cv, acc[b]);
        }
        const std::size_t lanes = std::min<std::size_t>(4, phases - j0);
        const __m256i mask = _mm256_cmpgt_epi64(_mm256_set1_epi64x(std::int64_t(lanes)), _mm256_set_epi64x(3, 2, 1, 0));
        for (int b = 0; b < B; ++b) {
            double *o = out + (i0 + std::size_t(b)) * phases + j0;
            const __m256d y = _mm256_mul_pd(acc[b], g);
            if (lanes == 4)
                _mm256_storeu_pd(o, y);
            else
                _mm256_maskstore_pd(o, mask, y);
        }
    }
}

__attribute__((target("avx2,fma"))) void Avx2PhaseLanes(const double *x, const double *cols, std::size_t stride,
                                                        std::size_t taps, std::size_t phases, std::size_t count,
                                                        double gain, double *out)
{
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8)
        Avx2PhaseBlock<8>(x, cols, stride, taps, phases, i, gain, out);
    for (; i < count; ++i)
        Avx2PhaseBlock<1>(x, cols, stride, taps, phases, i, gain, out);
}

// t[k][j] = r[j][k] for a 4 x 4 block.
__attribute__((target("avx2,fma"))) inline void Avx2Transpose4(const __m256d r[4], __m256d t[4])
{
    const __m256d ab0 = _mm256_unpacklo_pd(r[0], r[1]);  // a0 b0 a2 b2
    const __m256d ab1 = _mm256_unpackhi_pd(r[0], r[1]);  // a1 b1 a3 b3
    const __m256d cd0 = _mm256_unpacklo_pd(r[2], r[3]);
    const __m256d cd1 = _mm256_unpackhi_pd(r[2], r[3]);
    t[0] = _mm256_permute2f128_pd(ab0, cd0, 0x20);
    t[1] = _mm256_permute2f128_pd(ab1, cd1, 0x20);
    t[2] = _mm256_permute2f128_pd(ab0, cd0, 0x31);
    t[3] = _mm256_permute2f128_pd(ab1, cd1, 0x31);
}

// Four rows at a time: a 4 x 4 transpose of four loads.
__attribute__((target("avx2,fma"))) void Avx2Interleave(const double *const *lane, std::size_t rows, double *out)
{
    std::size_t i = 0;
    for (; i + 4 <= rows; i += 4) {
        __m256d r[4], t[4];
        for (std::size_t j = 0; j < 4; ++j)
            r[j] = _mm256_loadu_pd(lane[j] + i);
        Avx2Transpose4(r, t);
        for (std::size_t k = 0; k < 4; ++k)
            _mm256_store_pd(out + (i + k) * 4, t[k]);
    }
    for (; i < rows; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            out[i * 4 + j] = lane[j][i];
}

__attribute__((target("avx2,fma"))) void Avx2Deinterleave(const double *in, std::size_t rows, double *x,
                                                          std::size_t laneStride)
{
    std::size_t i = 0;
    for (; i + 4 <= rows; i += 4) {
        __m256d r[4], t[4];
        for (std::size_t k = 0; k < 4; ++k)
            r[k] = _mm256_loadu_pd(in + (i + k) * 4);
        Avx2Transpose4(r, t);
        for (std::size_t j = 0; j < 4; ++j)
            _mm256_storeu_pd(x + j * laneStride + i, t[j]);
    }
    for (; i < rows; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            x[j * laneStride + i] = in[i * 4 + j];
}

// t[k][j] = r[j][k] for an 8 x 8 block: pairs of lanes, then pairs of
// pairs, then halves.
__attribute__((target("avx512f"))) inline void Avx512Transpose8(const __m512d r[8], __m512d out[8])
{
    const __m512i even = _mm512_set_epi64(14, 6, 12, 4, 10, 2, 8, 0);
    const __m512i odd = _mm512_set_epi64(15, 7, 13, 5, 11, 3, 9, 1);
    const __m512i lo = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
    const __m512i hi = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
    const __m512i lo2 = _mm512_set_epi64(11, 10, 9, 8, 3, 2, 1, 0);
    const __m512i hi2 = _mm512_set_epi64(15, 14, 13, 12, 7, 6, 5, 4);
    __m512d t[8];
    for (int j = 0; j < 8; j += 2) {
        t[j] = _mm512_permutex2var_pd(r[j], even, r[j + 1]);     // a0 b0 a2 b2 a4 b4 a6 b6
        t[j + 1] = _mm512_permutex2var_pd(r[j], odd, r[j + 1]);  // a1 b1 a3 b3 a5 b5 a7 b7
    }
    __m512d u[8];
    for (int j = 0; j < 8; j += 4)
        for (int k = 0; k < 2; ++k) {
            u[j + k] = _mm512_permutex2var_pd(t[j + k], lo, t[j + 2 + k]);
            u[j + 2 + k] = _mm512_permutex2var_pd(t[j + k], hi, t[j + 2 + k]);
        }
    for (int k = 0; k < 4; ++k) {
        out[k == 0 ? 0 : k == 1 ? 1 : k == 2 ? 4 : 5] = _mm512_permutex2var_pd(u[k], lo2, u[4 + k]);
        out[k == 0 ? 2 : k == 1 ? 3 : k == 2 ? 6 : 7] = _mm512_permutex2var_pd(u[k], hi2, u[4 + k]);
    }
}

// Eight rows at a time: an 8 x 8 transpose of eight loads.
__attribute__((target("avx512f"))) void Avx512Interleave(const double *const *lane, std::size_t rows, double *out)
{
    std::size_t i = 0;
    for (; i + 8 <= rows; i += 8) {
        __m512d r[8], t[8];
        for (int j = 0; j < 8; ++j)
            r[j] = _mm512_loadu_pd(lane[j] + i);
        Avx512Transpose8(r, t);
        for (int k = 0; k < 8; ++k)
            _mm512_store_pd(out + (i + std::size_t(k)) * 8, t[k]);
    }
    for (; i < rows; ++i)
        for (std::size_t j = 0; j < 8; ++j)
            out[i * 8 + j] = lane[j][i];
}

__attribute__((target("avx512f"))) void Avx512Deinterleave(const double *in, std::size_t rows, double *x,
                                                           std::size_t laneStride)
{
    std::size_t i = 0;
    for (; i + 8 <= rows; i += 8) {
        __m512d r[8], t[8];
        for (int k = 0; k < 8; ++k)
            r[k] = _mm512_loadu_pd(in + (i + std::size_t(k)) * 8);
        Avx512Transpose8(r, t);
        for (int j = 0; j < 8; ++j)
            _mm512_storeu_pd(x + std::size_t(j) * laneStride + i, t[j]);
    }
    for (; i < rows; ++i)
        for (std::size_t j = 0; j < 8; ++j)
            x[j * laneStride + i] = in[i * 8 + j];
}

// Eight lanes per vector; otherwise Avx2FoldBlock's loop, so every lane runs
// the same chain of fused multiply-adds and gets the same bits.
template <int V, int Step>
__attribute__((target("avx512f"), optimize("no-predictive-commoning")))
inline void Avx512FoldBlock(const double *x, std::size_t step, const double *row, std::size_t len, std::size_t m0,
                            std::size_t m1, std::size_t v0, double gain, double *y, std::size_t yStride)
{
    __m512d acc[V];
    for (int v = 0; v < V; ++v)
        acc[v] = m0 == 0 ? _mm512_setzero_pd() : _mm512_loadu_pd(y + (v0 + std::size_t(v)) * yStride);
    const std::size_t vstep = (Step > 0 ? std::size_t(Step) : step) * 8;
    const double *base = x + v0 * vstep;
    const std::size_t half = len / 2;
    for (std::size_t m = m0; m < m1; ++m) {
        const __m512d c = _mm512_set1_pd(row[m]);
        const double *xm = base + m * 8;
        const double *xe = base + (len - 1 - m) * 8;
        for (int v = 0; v < V; ++v) {
            const __m512d a = _mm512_add_pd(_mm512_load_pd(xm + std::size_t(v) * vstep),
                                            _mm512_load_pd(xe + std::size_t(v) * vstep));
            acc[v] = _mm512_fmadd_pd(a, c, acc[v]);
        }
    }
    if (m1 < half) {
        // More taps follow: the sums so far wait in y.
        for (int v = 0; v < V; ++v)
            _mm512_storeu_pd(y + (v0 + std::size_t(v)) * yStride, acc[v]);
        return;
    }
    if (len % 2) {
        const std::size_t m = half;
        const __m512d c = _mm512_set1_pd(row[m]);
        const double *xm = base + half * 8;
        for (int v = 0; v < V; ++v)
            acc[v] = _mm512_fmadd_pd(_mm512_load_pd(xm + std::size_t(v) * vstep), c, acc[v]);
    }
    const __m512d g = _mm512_set1_pd(gain);
    for (int v = 0; v < V; ++v)
        _mm512_storeu_pd(y + (v0 + std::size_t(v)) * yStride, _mm512_mul_pd(acc[v], g));
}

template <int Step>
__attribute__((target("avx512f"))) void Avx512FoldLanesStep(const double *x, std::size_t step, const double *row,
                                                            std::size_t len, std::size_t count, double gain,
                                                            double *y, std::size_t yStride)
{
    const std::size_t half = len / 2;
    for (std::size_t m0 = 0;; m0 += kFoldTaps) {
        const std::size_t m1 = std::min(half, m0 + kFoldTaps);
        std::size_t v = 0;
        for (; v + 12 <= count; v += 12)
            Avx512FoldBlock<12, Step>(x, step, row, len, m0, m1, v, gain, y, yStride);
        for (; v + 4 <= count; v += 4)
            Avx512FoldBlock<4, Step>(x, step, row, len, m0, m1, v, gain, y, yStride);
        for (; v + 2 <= count; v += 2)
            Avx512FoldBlock<2, Step>(x, step, row, len, m0, m1, v, gain, y, yStride);
        for (; v < count; ++v)
            Avx512FoldBlock<1, Step>(x, step, row, len, m0, m1, v, gain, y, yStride);
        if (m1 == half)
            break;
    }
}

__attribute__((target("avx512f"))) void Avx512FoldLanes(const double *x, std::size_t step, const double *row,
                                                        std::size_t len, std::size_t count, double gain, double *y,
                                                        std::size_t yStride)
{
    switch (step) {
    case 1: Avx512FoldLanesStep<1>(x, step, row, len, count, gain, y, yStride); break;
    case 2: Avx512FoldLanesStep<2>(x, step, row, len, count, gain, y, yStride); break;
    case 4: Avx512FoldLanesStep<4>(x, step, row, len, count, gain, y, yStride); break;
    default: Avx512FoldLanesStep<0>(x, step, row, len, count, gain, y, yStride); break;
    }
}

// Eight lanes per vector; otherwise Avx2PlainBlock's loop.
template <int V, int Step>
__attribute__((target("avx512f"), optimize("no-predictive-commoning")))
inline void Avx512PlainBlock(const double *x, std::size_t step, const double *row, std::size_t len, std::size_t v0,
                             double gain, double *y, std::size_t yStride)
{
    __m512d acc[V];
    for (int v = 0; v < V; ++v)
        acc[v] = _mm512_setzero_pd();
    const std::size_t vstep = (Step > 0 ? std::size_t(Step) : step) * 8;
    const double *base = x + v0 * vstep;
    for (std::size_t m = 0; m < len; ++m) {
        const __m512d c = _mm512_set1_pd(row[m]);
        const double *xm = base + m * 8;
        for (int v = 0; v < V; ++v)
            acc[v] = _mm512_fmadd_pd(_mm512_load_pd(xm + std::size_t(v) * vstep), c, acc[v]);
    }
    const __m512d g = _mm512_set1_pd(gain);
    for (int v = 0; v < V; ++v)
        _mm512_storeu_pd(y + (v0 + std::size_t(v)) * yStride, _mm512_mul_pd(acc[v], g));
}

// Eight lanes per vector; otherwise Avx2PlainBlock1's loop, U taps at a time
// over V vectors (V + U - 1 rows in registers). With the 32 registers of
// AVX-512, V = 12 and U = 8 keep twelve chains in flight: eight leave the
// multiply-adds waiting on each other's latency about a fifth of the time.
template <int V, int U>
__attribute__((target("avx512f"))) inline void Avx512PlainBlock1(const double *x, const double *row,
                                                                 std::size_t len, std::size_t v0, double gain,
                                                                 double *y, std::size_t yStride)
{
    __m512d acc[V];
    __m512d r[V + U - 1];
    #pragma GCC unroll 16
    for (int v = 0; v < V; ++v)
        acc[v] = _mm512_setzero_pd();
    const double *base = x + v0 * 8;
    #pragma GCC unroll 16
    for (int i = 0; i < V - 1; ++i)
        r[i] = _mm512_load_pd(base + std::size_t(i) * 8);
    std::size_t m = 0;
    for (; m + U <= len; m += U) {
        #pragma GCC unroll 16
        for (int i = 0; i < U; ++i)
            r[V - 1 + i] = _mm512_load_pd(base + (m + V - 1 + std::size_t(i)) * 8);
        #pragma GCC unroll 16
        for (int u = 0; u < U; ++u) {
            const __m512d c = _mm512_set1_pd(row[m + std::size_t(u)]);
            #pragma GCC unroll 16
            for (int v = 0; v < V; ++v)
                acc[v] = _mm512_fmadd_pd(r[u + v], c, acc[v]);
        }
        #pragma GCC unroll 16
        for (int i = 0; i < V - 1; ++i)
            r[i] = r[U + i];
    }
    for (; m < len; ++m) {
        const __m512d c = _mm512_set1_pd(row[m]);
        #pragma GCC unroll 16
        for (int v = 0; v < V; ++v)
            acc[v] = _mm512_fmadd_pd(_mm512_load_pd(base + (m + std::size_t(v)) * 8), c, acc[v]);
    }
    const __m512d g = _mm512_set1_pd(gain);
    #pragma GCC unroll 16
    for (int v = 0; v < V; ++v)
        _mm512_storeu_pd(y + (v0 + std::size_t(v)) * yStride, _mm512_mul_pd(acc[v], g));
}

template <int Step>
__attribute__((target("avx512f"))) void Avx512PlainLanesStep(const double *x, std::size_t step, const double *row,
                                                             std::size_t len, std::size_t count, double gain,
                                                             double *y, std::size_t yStride)
{
    std::size_t v = 0;
    if (Step == 1) {
        for (; v + 12 <= count; v += 12)
            Avx512PlainBlock1<12, 8>(x, row, len, v, gain, y, yStride);
        for (; v + 4 <= count; v += 4)
            Avx512PlainBlock1<4, 8>(x, row, len, v, gain, y, yStride);
    } else {
        for (; v + 12 <= count; v += 12)
            Avx512PlainBlock<12, Step>(x, step, row, len, v, gain, y, yStride);
        for (; v + 4 <= count; v += 4)
            Avx512PlainBlock<4, Step>(x, step, row, len, v, gain, y, yStride);
    }
    for (; v + 2 <= count; v += 2)
        Avx512PlainBlock<2, Step>(x, step, row, len, v, gain, y, yStride);
    for (; v < count; ++v)
        Avx512PlainBlock<1, Step>(x, step, row, len, v, gain, y, yStride);
}

__attribute__((target("avx512f"))) void Avx512PlainLanes(const double *x, std::size_t step, const double *row,
                                                         std::size_t len, std::size_t count, double gain, double *y,
                                                         std::size_t yStride)
{
    switch (step) {
    case 1: Avx512PlainLanesStep<1>(x, step, row, len, count, gain, y, yStride); break;
    case 2: Avx512PlainLanesStep<2>(x, step, row, len, count, gain, y, yStride); break;
    case 3: Avx512PlainLanesStep<3>(x, step, row, len, count, gain, y, yStride); break;
    case 4: Avx512PlainLanesStep<4>(x, step, row, len, count, gain, y, yStride); break;
    case 7: Avx512PlainLanesStep<7>(x, step, row, len, count, gain, y, yStride); break;
    case 8: Avx512PlainLanesStep<8>(x, step, row, len, count, gain, y, yStride); break;
    default: Avx512PlainLanesStep<0>(x, step, row, len, count, gain, y, yStride); break;
    }
}

// Avx2PhaseBlock with the phases in vectors of eight.
template <int B>
__attribute__((target("avx512f"))) inline void Avx512PhaseBlock(const double *x, const double *cols,
                                                                std::size_t stride, std::size_t taps,
                                                                std::size_t phases, std::size_t i0, double gain,
                                                                double *out)
{
    const __m512d g = _mm512_set1_pd(gain);
    for (std::size_t j0 = 0; j0 < phases; j0 += 8) {
        __m512d acc[B];
        for (int b = 0; b < B; ++b)
            acc[b] = _mm512_setzero_pd();
        const double *xm = x + i0;
        const double *c = cols + j0;
        for (std::size_t m = 0; m < taps; ++m, ++xm, c += stride) {
            const __m512d cv = _mm512_loadu_pd(c);
            for (int b = 0; b < B; ++b)
                acc[b] = _mm512_fmadd_pd(_mm512_set1_pd(xm[b]), cv, acc[b]);
        }
        const std::size_t lanes = std::min<std::size_t>(8, phases - j0);
        const __mmask8 mask = __mmask8((1u << lanes) - 1);
        for (int b = 0; b < B; ++b)
            _mm512_mask_storeu_pd(out + (i0 + std::size_t(b)) * phases + j0, mask, _mm512_mul_pd(acc[b], g));
    }
}

// Eight phases in one vector with T taps, all T column vectors held in
// registers: B windows from i0 take each input sample's broadcast once, for
// every window whose taps meet it (input sample i0 + k is tap k - b of
// window b), instead of once per window and tap (nine loads for every eight
// multiply-adds). Window b's chain still runs over its taps in order, so the
// bits are Avx512PhaseBlock's.
template <int T, int B>
__attribute__((target("avx512f"))) inline void Avx512PhaseBlockHeld(const double *x, const __m512d c[T],
                                                                    std::size_t i0, double gain, double *out)
{
    __m512d acc[B];
    #pragma GCC unroll 32
    for (int b = 0; b < B; ++b)
        acc[b] = _mm512_setzero_pd();
    const double *xi = x + i0;
    #pragma GCC unroll 64
    for (int k = 0; k < B + T - 1; ++k) {
        const __m512d xk = _mm512_set1_pd(xi[k]);
        #pragma GCC unroll 32
        for (int b = 0; b < B; ++b)
            if (k - b >= 0 && k - b < T)
                acc[b] = _mm512_fmadd_pd(xk, c[k - b], acc[b]);
    }
    const __m512d g = _mm512_set1_pd(gain);
    #pragma GCC unroll 32
    for (int b = 0; b < B; ++b)
        _mm512_storeu_pd(out + (i0 + std::size_t(b)) * 8, _mm512_mul_pd(acc[b], g));
}

template <int T, int B>
__attribute__((target("avx512f"))) std::size_t Avx512PhaseHeld(const double *x, const double *cols,
                                                               std::size_t count, double gain, double *out)
{
    __m512d c[T];
    #pragma GCC unroll 32
    for (int m = 0; m < T; ++m)
        c[m] = _mm512_loadu_pd(cols + std::size_t(m) * 8);
    std::size_t i = 0;
    for (; i + B <= count; i += B)
        Avx512PhaseBlockHeld<T, B>(x, c, i, gain, out);
    return i;
}

// Four phases or fewer fill half a vector: AVX2's kernel, the same bits.
__attribute__((target("avx512f,avx2,fma"))) void Avx512PhaseLanes(const double *x, const double *cols,
                                                                  std::size_t stride, std::size_t taps,
                                                                  std::size_t phases, std::size_t count,
                                                                  double gain, double *out)
{
    if (phases <= 4) {
        Avx2PhaseLanes(x, cols, stride, taps, phases, count, gain, out);
        return;
    }
    std::size_t i = 0;
    // The row lengths of the chains' L = 8 stages.
    if (phases == 8 && stride == 8 && taps == 11)
        i = Avx512PhaseHeld<11, 16>(x, cols, count, gain, out);
    else if (phases == 8 && stride == 8 && taps == 22)
        i = Avx512PhaseHeld<22, 8>(x, cols, count, gain, out);
    for (; i + 8 <= count; i += 8)
        Avx512PhaseBlock<8>(x, cols, stride, taps, phases, i, gain, out);
    for (; i < count; ++i)
        Avx512PhaseBlock<1>(x, cols, stride, taps, phases, i, gain, out);
}

bool ProcessorHasAvx2Fma()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

bool ProcessorHasAvx512()
{
    __builtin_cpu_init();
    return ProcessorHasAvx2Fma() && __builtin_cpu_supports("avx512f");
}

const TLevel kBest = ProcessorHasAvx512() ? LevelAvx512 : ProcessorHasAvx2Fma() ? LevelAvx2 : LevelPortable;

#else

const TLevel kBest = LevelPortable;

#endif

TLevel gLevel = kBest;

} // namespace

TFirOne FirOne = PortableFirOne;
TRowLanes FoldLanes = PortableFoldLanes;
TFoldOne FoldOne = PortableFoldOne;
TInterleave Interleave = PortableInterleave;
TDeinterleave Deinterleave = PortableDeinterleave;
TRowLanes PlainLanes = PortablePlainLanes;
TPhaseLanes PhaseLanes = PortablePhaseLanes;

TLevel BestLevel()
{
    return kBest;
}

TLevel Level()
{
    return gLevel;
}

void SetLevel(TLevel level)
{
    gLevel = std::min(level, kBest);
    FirOne = PortableFirOne;
    FoldLanes = PortableFoldLanes;
    FoldOne = PortableFoldOne;
    Interleave = PortableInterleave;
    Deinterleave = PortableDeinterleave;
    PlainLanes = PortablePlainLanes;
    PhaseLanes = PortablePhaseLanes;
#if defined(OSTRAND_X86)
    if (gLevel >= LevelAvx2) {
        FirOne = Avx2FirOne;
        FoldLanes = Avx2FoldLanes;
        FoldOne = Avx2FoldOne;
        Interleave = Avx2Interleave;
        Deinterleave = Avx2Deinterleave;
        PlainLanes = Avx2PlainLanes;
        PhaseLanes = Avx2PhaseLanes;
    }
    if (gLevel >= LevelAvx512) {
        FoldLanes = Avx512FoldLanes;
        Interleave = Avx512Interleave;
        Deinterleave = Avx512Deinterleave;
        PlainLanes = Avx512PlainLanes;
        PhaseLanes = Avx512PhaseLanes;
    }
#endif
}

bool FastKernel()
{
    return gLevel != LevelPortable;
}

std::size_t LaneWidth()
{
    return gLevel == LevelAvx512 ? 8 : gLevel == LevelAvx2 ? 4 : 1;
}

void SetPortable(bool portable)
{
    SetLevel(portable ? LevelPortable : kBest);
}

namespace {

// The kernels of the best level from the start; a function of this file, so
// that it runs after kBest is set.
const bool kPicked = (SetLevel(kBest), true);

} // namespace

} // namespace OstrandDot
