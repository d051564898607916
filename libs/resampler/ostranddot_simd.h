#pragma once

// The small vector wrappers the processor kernels of the table stages
// (ostranddot.cpp) and of the fast FIR form (ostrandffa.cpp) are written
// over, one set per processor set, each set compiled for its processor: V (a
// vector of kWidth lanes), Zero, Load (aligned), LoadU, StoreA, StoreU,
// StoreFirst (the first n lanes only), Broadcast, Set1, Add, Sub, Mul, Fma,
// Transpose (kWidth x kWidth) and StoreZipped. A kernel file opens its own
// namespace for a set, puts the set's target in force, takes the set's
// wrappers in with a using-directive and includes its shared body there.
// Internal to the library.

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

// OSTRAND_TARGET_BEGIN("features") ... OSTRAND_TARGET_END: every function
// defined between them is compiled for those processor features, the
// wrappers below, the kernels and their templates and lambdas alike. GCC
// takes this as a target pragma; clang ignores that pragma and takes the
// same as an attribute pushed onto each function (without it clang refuses
// the intrinsics in functions not compiled for their feature).
#define OSTRAND_PRAGMA_TEXT(...) #__VA_ARGS__
#if defined(__clang__)
#define OSTRAND_TARGET_BEGIN(features) \
    _Pragma(OSTRAND_PRAGMA_TEXT(clang attribute push(__attribute__((target(features))), apply_to = function)))
#define OSTRAND_TARGET_END _Pragma("clang attribute pop")
#else
#define OSTRAND_TARGET_BEGIN(features) \
    _Pragma("GCC push_options") _Pragma(OSTRAND_PRAGMA_TEXT(GCC target(features)))
#define OSTRAND_TARGET_END _Pragma("GCC pop_options")
#endif

namespace OstrandSimd {

namespace Avx2 {

OSTRAND_TARGET_BEGIN("avx2,fma")

using V = __m256d;
constexpr std::size_t kWidth = 4;

inline V Zero() { return _mm256_setzero_pd(); }
inline V Load(const double *p) { return _mm256_load_pd(p); }
inline V LoadU(const double *p) { return _mm256_loadu_pd(p); }
inline void StoreA(double *p, V a) { _mm256_store_pd(p, a); }
inline void StoreU(double *p, V a) { _mm256_storeu_pd(p, a); }
inline V Broadcast(const double *p) { return _mm256_broadcast_sd(p); }
inline V Set1(double a) { return _mm256_set1_pd(a); }
inline V Add(V a, V b) { return _mm256_add_pd(a, b); }
inline V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
inline V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
inline V Fma(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }

inline void StoreFirst(double *p, V a, std::size_t lanes)
{
    if (lanes == 4) {
        _mm256_storeu_pd(p, a);
        return;
    }
    const __m256i mask = _mm256_cmpgt_epi64(_mm256_set1_epi64x(std::int64_t(lanes)), _mm256_set_epi64x(3, 2, 1, 0));
    _mm256_maskstore_pd(p, mask, a);
}

// t[k][j] = r[j][k] for a 4 x 4 block.
inline void Transpose(const V r[4], V t[4])
{
    const V ab0 = _mm256_unpacklo_pd(r[0], r[1]);  // a0 b0 a2 b2
    const V ab1 = _mm256_unpackhi_pd(r[0], r[1]);  // a1 b1 a3 b3
    const V cd0 = _mm256_unpacklo_pd(r[2], r[3]);
    const V cd1 = _mm256_unpackhi_pd(r[2], r[3]);
    t[0] = _mm256_permute2f128_pd(ab0, cd0, 0x20);
    t[1] = _mm256_permute2f128_pd(ab1, cd1, 0x20);
    t[2] = _mm256_permute2f128_pd(ab0, cd0, 0x31);
    t[3] = _mm256_permute2f128_pd(ab1, cd1, 0x31);
}

// p[2 j] = a[j], p[2 j + 1] = b[j]: two vectors' worth, unaligned.
inline void StoreZipped(double *p, V a, V b)
{
    const V lo = _mm256_unpacklo_pd(a, b);  // a0 b0 a2 b2
    const V hi = _mm256_unpackhi_pd(a, b);  // a1 b1 a3 b3
    _mm256_storeu_pd(p, _mm256_permute2f128_pd(lo, hi, 0x20));
    _mm256_storeu_pd(p + 4, _mm256_permute2f128_pd(lo, hi, 0x31));
}

OSTRAND_TARGET_END

} // namespace Avx2

namespace Avx512 {

OSTRAND_TARGET_BEGIN("avx512f")

using V = __m512d;
constexpr std::size_t kWidth = 8;

inline V Zero() { return _mm512_setzero_pd(); }
inline V Load(const double *p) { return _mm512_load_pd(p); }
inline V LoadU(const double *p) { return _mm512_loadu_pd(p); }
inline void StoreA(double *p, V a) { _mm512_store_pd(p, a); }
inline void StoreU(double *p, V a) { _mm512_storeu_pd(p, a); }
inline V Broadcast(const double *p) { return _mm512_set1_pd(*p); }
inline V Set1(double a) { return _mm512_set1_pd(a); }
inline V Add(V a, V b) { return _mm512_add_pd(a, b); }
inline V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
inline V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
inline V Fma(V a, V b, V c) { return _mm512_fmadd_pd(a, b, c); }

inline void StoreFirst(double *p, V a, std::size_t lanes)
{
    _mm512_mask_storeu_pd(p, __mmask8((1u << lanes) - 1), a);
}

// t[k][j] = r[j][k] for an 8 x 8 block: pairs of lanes, then pairs of
// pairs, then halves.
inline void Transpose(const V r[8], V out[8])
{
    const __m512i even = _mm512_set_epi64(14, 6, 12, 4, 10, 2, 8, 0);
    const __m512i odd = _mm512_set_epi64(15, 7, 13, 5, 11, 3, 9, 1);
    const __m512i lo = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
    const __m512i hi = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
    const __m512i lo2 = _mm512_set_epi64(11, 10, 9, 8, 3, 2, 1, 0);
    const __m512i hi2 = _mm512_set_epi64(15, 14, 13, 12, 7, 6, 5, 4);
    V t[8];
    for (int j = 0; j < 8; j += 2) {
        t[j] = _mm512_permutex2var_pd(r[j], even, r[j + 1]);     // a0 b0 a2 b2 a4 b4 a6 b6
        t[j + 1] = _mm512_permutex2var_pd(r[j], odd, r[j + 1]);  // a1 b1 a3 b3 a5 b5 a7 b7
    }
    V u[8];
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

// p[2 j] = a[j], p[2 j + 1] = b[j]: two vectors' worth, unaligned.
inline void StoreZipped(double *p, V a, V b)
{
    const __m512i lo = _mm512_set_epi64(11, 3, 10, 2, 9, 1, 8, 0);
    const __m512i hi = _mm512_set_epi64(15, 7, 14, 6, 13, 5, 12, 4);
    _mm512_storeu_pd(p, _mm512_permutex2var_pd(a, lo, b));
    _mm512_storeu_pd(p + 8, _mm512_permutex2var_pd(a, hi, b));
}

OSTRAND_TARGET_END

} // namespace Avx512

} // namespace OstrandSimd

#endif
