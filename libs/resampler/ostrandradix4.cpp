#include "ostrandradix4.h"

#include "ostranddot.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include "ostranddot_simd.h"
#include <immintrin.h>
#define OSTRAND_RADIX4_X86
#endif

// The passes, for a transform of n: lengths len = n, n/4, ... down to 4 or
// 2, span s = n / len. A radix-4 pass of length len turns, for p < len/4
// and q < s, the four elements x[q + s (p + e len/4)], e = 0..3, into
// y[q + s (4p + e)]: their four-point transform, element e times
// w^(e p), w = exp(-2 pi i / len). A radix-2 pass (len 2) turns x[q] and
// x[q + n/2] into their sum and difference at the same places.
//
// Factors: the pass of length len (len >= 4) reads its factors at offset
// 3 len / 4 (0 for len 4), in groups of six per two p: w^p, w^(p+1),
// w^(2p), w^(2(p+1)), w^(3p), w^(3(p+1)); so every size up to the one the
// factors were made for finds its own.

namespace OstrandRadix4 {

namespace {

using C = TCplx_double;

std::size_t FactorOffset(int len)
{
    return len >= 8 ? std::size_t(9) * std::size_t(len) / 4 : 0;
}

// After the factors of length len >= 32 (3 len / 4 of them), their copy
// for the first sweep with AVX-512 (First16Split): per eight p, six vectors
// of eight doubles, the real parts of w^p .. w^(p+7), then their imaginary
// parts, the same for w^(2p) and w^(3p).
std::size_t LaneOffset(int len)
{
    return FactorOffset(len) + std::size_t(3) * std::size_t(len) / 4;
}

// exp(-2 pi i j / len), 0 <= j < len <= 2 n, from the roots of 2 n (the
// second half of the turn by negation, which is exact).
C Root(std::int64_t j, std::int64_t len, std::int64_t n, const C *roots)
{
    const std::int64_t at = j * (2 * n / len);
    if (at < n)
        return roots[at];
    const C w = roots[at - n];
    return {-w.re, -w.im};
}

// The vector kernels fuse the first product of each part into its sum
// (MulAvx2, Mul512, MulSplit, MulLanes: four operations instead of six, one
// rounding fewer), so they give the same bits as each other but come within
// roundings of this one, not to its bits.
inline C Mul(C z, C w)
{
    return {z.re * w.re - z.im * w.im, z.im * w.re + z.re * w.im};
}

// The factors of p in its pass's groups of six (f: the pass's own, at its
// FactorOffset): w^p at [0], w^(2p) at [2], w^(3p) at [4].
inline const C *FactorsOf(const C *f, int p)
{
    return f + 6 * (p >> 1) + (p & 1);
}

// Those of the two passes run at once from len (fa, fb: the factors of len
// and of len / 4) for the second's pb: its own in gb, the first's for
// p = pb + e1 len/16 in ga[e1].
inline void FactorsOfTwo(const C *fa, const C *fb, int q16, int pb, const C *&gb, const C *ga[4])
{
    gb = FactorsOf(fb, pb);
    for (int e1 = 0; e1 < 4; ++e1)
        ga[e1] = FactorsOf(fa, pb + e1 * q16);
}

// One radix-4 pass; may run in place (x == y) where len is 4, since each
// butterfly then writes the places it read.
void Pass4(const C *x, C *y, int len, int s, const C *f)
{
    const int q4 = len / 4;
    for (int p = 0; p < q4; ++p) {
        const C *g = FactorsOf(f, p);
        const C w1 = g[0], w2 = g[2], w3 = g[4];
        const C *xa = x + s * p;
        const C *xb = xa + s * q4;
        const C *xc = xb + s * q4;
        const C *xd = xc + s * q4;
        C *o = y + 4 * s * p;
        for (int q = 0; q < s; ++q) {
            const C a = xa[q], b = xb[q], c = xc[q], d = xd[q];
            const C apc{a.re + c.re, a.im + c.im};
            const C amc{a.re - c.re, a.im - c.im};
            const C bpd{b.re + d.re, b.im + d.im};
            const C bmd{b.re - d.re, b.im - d.im};
            const C s1{amc.re + bmd.im, amc.im - bmd.re};
            const C s2{apc.re - bpd.re, apc.im - bpd.im};
            const C s3{amc.re - bmd.im, amc.im + bmd.re};
            o[q] = {apc.re + bpd.re, apc.im + bpd.im};
            o[q + s] = Mul(s1, w1);
            o[q + 2 * s] = Mul(s2, w2);
            o[q + 3 * s] = Mul(s3, w3);
        }
    }
}

// The last radix-2 pass; may run in place.
void Pass2(const C *x, C *y, int n)
{
    const int half = n / 2;
    for (int q = 0; q < half; ++q) {
        const C a = x[q], b = x[q + half];
        y[q] = {a.re + b.re, a.im + b.im};
        y[q + half] = {a.re - b.re, a.im - b.im};
    }
}

#if defined(OSTRAND_RADIX4_X86)

// z times w, w's real part in both lanes of wr and its imaginary part in
// both of wi: (z.re wr - z.im wi, z.im wr + z.re wi), z.re wr and z.im wr
// fused with the sums (the operations of every vector kernel's product).
__attribute__((target("avx2,fma"), always_inline)) inline __m256d MulAvx2(__m256d z, __m256d wr, __m256d wi)
{
    return _mm256_fmaddsub_pd(z, wr, _mm256_mul_pd(_mm256_permute_pd(z, 0x5), wi));
}

// The four outputs of Pass4's butterfly for two neighbouring q (or p) at
// once, before the factors: r0 = a + c + b + d, s1, s2, s3.
__attribute__((target("avx2,fma"), always_inline)) inline void Butterfly(__m256d a, __m256d b, __m256d c, __m256d d,
                                                                     __m256d &r0, __m256d &s1, __m256d &s2,
                                                                     __m256d &s3)
{
    // (bmd.im, -bmd.re): s1 = amc + it, s3 = amc - it, as Pass4 forms them
    // (x - (-y) is x + y exactly).
    const __m256d negIm = _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
    const __m256d apc = _mm256_add_pd(a, c);
    const __m256d amc = _mm256_sub_pd(a, c);
    const __m256d bpd = _mm256_add_pd(b, d);
    const __m256d bmd = _mm256_sub_pd(b, d);
    const __m256d turned = _mm256_xor_pd(_mm256_permute_pd(bmd, 0x5), negIm);
    r0 = _mm256_add_pd(apc, bpd);
    s1 = _mm256_add_pd(amc, turned);
    s2 = _mm256_sub_pd(apc, bpd);
    s3 = _mm256_sub_pd(amc, turned);
}

// Pass4 for s >= 2: two q per vector, the factors of p in every lane.
__attribute__((target("avx2,fma"))) void Pass4SpanAvx2(const C *x, C *y, int len, int s, const C *f)
{
    const int q4 = len / 4;
    for (int p = 0; p < q4; ++p) {
        const C *g = FactorsOf(f, p);
        const __m256d w1 = _mm256_broadcast_pd(reinterpret_cast<const __m128d *>(&g[0]));
        const __m256d w2 = _mm256_broadcast_pd(reinterpret_cast<const __m128d *>(&g[2]));
        const __m256d w3 = _mm256_broadcast_pd(reinterpret_cast<const __m128d *>(&g[4]));
        const __m256d w1r = _mm256_movedup_pd(w1), w1i = _mm256_permute_pd(w1, 0xF);
        const __m256d w2r = _mm256_movedup_pd(w2), w2i = _mm256_permute_pd(w2, 0xF);
        const __m256d w3r = _mm256_movedup_pd(w3), w3i = _mm256_permute_pd(w3, 0xF);
        const double *xa = &x[s * p].re;
        const double *xb = &x[s * (p + q4)].re;
        const double *xc = &x[s * (p + 2 * q4)].re;
        const double *xd = &x[s * (p + 3 * q4)].re;
        double *o0 = &y[4 * s * p].re;
        double *o1 = o0 + 2 * s;
        double *o2 = o1 + 2 * s;
        double *o3 = o2 + 2 * s;
        for (int q = 0; q < 2 * s; q += 4) {
            __m256d r0, s1, s2, s3;
            Butterfly(_mm256_loadu_pd(xa + q), _mm256_loadu_pd(xb + q), _mm256_loadu_pd(xc + q),
                      _mm256_loadu_pd(xd + q), r0, s1, s2, s3);
            _mm256_storeu_pd(o0 + q, r0);
            _mm256_storeu_pd(o1 + q, MulAvx2(s1, w1r, w1i));
            _mm256_storeu_pd(o2 + q, MulAvx2(s2, w2r, w2i));
            _mm256_storeu_pd(o3 + q, MulAvx2(s3, w3r, w3i));
        }
    }
}

// Pass4 for s = 1 and len >= 8: two p per vector, their factors side by
// side as the groups hold them; the outputs of p and p + 1 regrouped.
// Element i of the pass's input: x[i] and x[i + 1], or where Windowed the
// products of u and w at 2 i .. 2 i + 3 (the block's windowing, the same
// products, done as the pass reads them).
template <bool Windowed>
__attribute__((target("avx2,fma"), always_inline)) inline __m256d LoadAvx2(const C *x, const double *u, const double *w,
                                                                      int i)
{
    if (Windowed)
        return w ? _mm256_mul_pd(_mm256_loadu_pd(u + 2 * i), _mm256_loadu_pd(w + 2 * i)) : _mm256_loadu_pd(u + 2 * i);
    return _mm256_loadu_pd(&x[i].re);
}

template <bool Windowed>
__attribute__((target("avx2,fma"))) void Pass4FirstAvx2(const C *x, const double *u, const double *w, C *y, int len,
                                                   const C *f)
{
    const int q4 = len / 4;
    for (int p = 0; p < q4; p += 2) {
        const double *g = &f[3 * p].re;
        const __m256d w1 = _mm256_loadu_pd(g);
        const __m256d w2 = _mm256_loadu_pd(g + 4);
        const __m256d w3 = _mm256_loadu_pd(g + 8);
        __m256d r0, s1, s2, s3;
        Butterfly(LoadAvx2<Windowed>(x, u, w, p), LoadAvx2<Windowed>(x, u, w, p + q4),
                  LoadAvx2<Windowed>(x, u, w, p + 2 * q4), LoadAvx2<Windowed>(x, u, w, p + 3 * q4), r0, s1, s2, s3);
        const __m256d r1 = MulAvx2(s1, _mm256_movedup_pd(w1), _mm256_permute_pd(w1, 0xF));
        const __m256d r2 = MulAvx2(s2, _mm256_movedup_pd(w2), _mm256_permute_pd(w2, 0xF));
        const __m256d r3 = MulAvx2(s3, _mm256_movedup_pd(w3), _mm256_permute_pd(w3, 0xF));
        double *o = &y[4 * p].re;
        _mm256_storeu_pd(o, _mm256_permute2f128_pd(r0, r1, 0x20));
        _mm256_storeu_pd(o + 4, _mm256_permute2f128_pd(r2, r3, 0x20));
        _mm256_storeu_pd(o + 8, _mm256_permute2f128_pd(r0, r1, 0x31));
        _mm256_storeu_pd(o + 12, _mm256_permute2f128_pd(r2, r3, 0x31));
    }
}

// The same passes four complex values per vector. Where the span is at
// least four, two radix-4 passes run at once (Pass4 of len, s and then of
// len / 4, 4 s, each element read and written once for both): the first
// pass's butterflies for p = p' + e' len/16, e' = 0..3, give every input the
// second pass's butterfly for p' needs. Mul512 is MulAvx2's operations.
__attribute__((target("avx512f,avx512dq"), always_inline)) inline __m512d Mul512(__m512d z, __m512d wr, __m512d wi)
{
    return _mm512_fmaddsub_pd(z, wr, _mm512_mul_pd(_mm512_shuffle_pd(z, z, 0x55), wi));
}

__attribute__((target("avx512f,avx512dq"), always_inline)) inline void Butterfly512(__m512d a, __m512d b, __m512d c,
                                                                                   __m512d d, __m512d &r0,
                                                                                   __m512d &s1, __m512d &s2,
                                                                                   __m512d &s3)
{
    const __m512d negIm = _mm512_set_pd(-0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0);
    const __m512d apc = _mm512_add_pd(a, c);
    const __m512d amc = _mm512_sub_pd(a, c);
    const __m512d bpd = _mm512_add_pd(b, d);
    const __m512d bmd = _mm512_sub_pd(b, d);
    const __m512d turned = _mm512_xor_pd(_mm512_shuffle_pd(bmd, bmd, 0x55), negIm);
    r0 = _mm512_add_pd(apc, bpd);
    s1 = _mm512_add_pd(amc, turned);
    s2 = _mm512_sub_pd(apc, bpd);
    s3 = _mm512_sub_pd(amc, turned);
}

// Factor w's real part and imaginary part, each in every lane.
__attribute__((target("avx512f,avx512dq"), always_inline)) inline __m512d Re512(const C &w)
{
    return _mm512_set1_pd(w.re);
}
__attribute__((target("avx512f,avx512dq"), always_inline)) inline __m512d Im512(const C &w)
{
    return _mm512_set1_pd(w.im);
}

// One butterfly of Pass4 for four q with the factors of p at g: its four
// results in v.
__attribute__((target("avx512f,avx512dq"), always_inline)) inline void Radix4At512(const double *x, std::size_t step,
                                                                                  const C *g, __m512d v[4])
{
    __m512d s1, s2, s3;
    Butterfly512(_mm512_loadu_pd(x), _mm512_loadu_pd(x + step), _mm512_loadu_pd(x + 2 * step),
                 _mm512_loadu_pd(x + 3 * step), v[0], s1, s2, s3);
    v[1] = Mul512(s1, Re512(g[0]), Im512(g[0]));
    v[2] = Mul512(s2, Re512(g[2]), Im512(g[2]));
    v[3] = Mul512(s3, Re512(g[4]), Im512(g[4]));
}

// Pass4 for s >= 4.
__attribute__((target("avx512f,avx512dq"))) void Pass4Span512(const C *x, C *y, int len, int s, const C *f)
{
    const int q4 = len / 4;
    const std::size_t ds = 2 * std::size_t(s);
    const std::size_t step = ds * std::size_t(q4);
    for (int p = 0; p < q4; ++p) {
        const C *g = FactorsOf(f, p);
        const double *xa = &x[std::size_t(s) * std::size_t(p)].re;
        double *o = &y[4 * std::size_t(s) * std::size_t(p)].re;
        for (std::size_t q = 0; q < ds; q += 8) {
            __m512d v[4];
            Radix4At512(xa + q, step, g, v);
            for (int e = 0; e < 4; ++e)
                _mm512_storeu_pd(o + q + ds * std::size_t(e), v[e]);
        }
    }
}

// Pass4 of len, s and of len / 4, 4 s at once (len >= 16, s >= 4).
__attribute__((target("avx512f,avx512dq"))) void Pass16Span512(const C *x, C *y, int len, int s, const C *f)
{
    const int q4 = len / 4;
    const int q16 = len / 16;
    const C *fa = f + FactorOffset(len);
    const C *fb = f + FactorOffset(len / 4);
    const std::size_t ds = 2 * std::size_t(s);
    const std::size_t stepA = ds * std::size_t(q4);
    const std::size_t stepB = ds * std::size_t(q16);
    for (int pb = 0; pb < q16; ++pb) {
        const C *gb;
        const C *ga[4];
        FactorsOfTwo(fa, fb, q16, pb, gb, ga);
        const double *xb = &x[std::size_t(s) * std::size_t(pb)].re;
        double *o = &y[16 * std::size_t(s) * std::size_t(pb)].re;
        for (std::size_t q = 0; q < ds; q += 8) {
            __m512d v[4][4];
            for (int e1 = 0; e1 < 4; ++e1)
                Radix4At512(xb + q + stepB * std::size_t(e1), stepA, ga[e1], v[e1]);
            for (int e = 0; e < 4; ++e) {
                __m512d r0, s1, s2, s3;
                Butterfly512(v[0][e], v[1][e], v[2][e], v[3][e], r0, s1, s2, s3);
                double *oe = o + q + ds * std::size_t(e);
                _mm512_storeu_pd(oe, r0);
                _mm512_storeu_pd(oe + 4 * ds, Mul512(s1, Re512(gb[0]), Im512(gb[0])));
                _mm512_storeu_pd(oe + 8 * ds, Mul512(s2, Re512(gb[2]), Im512(gb[2])));
                _mm512_storeu_pd(oe + 12 * ds, Mul512(s3, Re512(gb[4]), Im512(gb[4])));
            }
        }
    }
}

// The elements of v that index picks. The masked forms of these shuffles
// (every lane kept) start from zeros, where the plain ones start from an
// undefined vector that GCC 12 warns of.
__attribute__((target("avx512f,avx512dq"), always_inline)) inline __m512d Pick512(__m512i index, __m512d v)
{
    return _mm512_maskz_permutexvar_pd(0xFF, index, v);
}

// Complex pairs (quarters) of a and b as Select picks them.
template <int Select>
__attribute__((target("avx512f,avx512dq"), always_inline)) inline __m512d Quarters512(__m512d a, __m512d b)
{
    return _mm512_maskz_shuffle_f64x2(0xFF, a, b, Select);
}

// Two complex values at lo, then two at hi.
__attribute__((target("avx512f,avx512dq"), always_inline)) inline __m512d Pairs512(const C *lo, const C *hi)
{
    return _mm512_mask_broadcast_f64x4(_mm512_castpd256_pd512(_mm256_loadu_pd(&lo->re)), 0xF0,
                                       _mm256_loadu_pd(&hi->re));
}

// Pass4 for s = 1 and len >= 16: four p per vector, their factors from two
// groups; the outputs of the four p regrouped (a transpose of 4 x 4 complex).
template <bool Windowed>
__attribute__((target("avx512f,avx512dq"), always_inline)) inline __m512d Load512(const C *x, const double *u,
                                                                                  const double *w, int i)
{
    if (Windowed)
        return w ? _mm512_mul_pd(_mm512_loadu_pd(u + 2 * i), _mm512_loadu_pd(w + 2 * i)) : _mm512_loadu_pd(u + 2 * i);
    return _mm512_loadu_pd(&x[i].re);
}

template <bool Windowed>
__attribute__((target("avx512f,avx512dq"))) void Pass4First512(const C *x, const double *u, const double *w, C *y,
                                                              int len, const C *f)
{
    const int q4 = len / 4;
    const __m512i evens = _mm512_set_epi64(6, 6, 4, 4, 2, 2, 0, 0);
    const __m512i odds = _mm512_set_epi64(7, 7, 5, 5, 3, 3, 1, 1);
    for (int p = 0; p < q4; p += 4) {
        const C *g = f + 3 * p;
        const __m512d w1 = Pairs512(g, g + 6);
        const __m512d w2 = Pairs512(g + 2, g + 8);
        const __m512d w3 = Pairs512(g + 4, g + 10);
        __m512d r0, s1, s2, s3;
        Butterfly512(Load512<Windowed>(x, u, w, p), Load512<Windowed>(x, u, w, p + q4),
                     Load512<Windowed>(x, u, w, p + 2 * q4), Load512<Windowed>(x, u, w, p + 3 * q4), r0, s1, s2, s3);
        const __m512d r1 = Mul512(s1, Pick512(evens, w1), Pick512(odds, w1));
        const __m512d r2 = Mul512(s2, Pick512(evens, w2), Pick512(odds, w2));
        const __m512d r3 = Mul512(s3, Pick512(evens, w3), Pick512(odds, w3));
        const __m512d t0 = Quarters512<0x44>(r0, r1);
        const __m512d t1 = Quarters512<0x44>(r2, r3);
        const __m512d t2 = Quarters512<0xEE>(r0, r1);
        const __m512d t3 = Quarters512<0xEE>(r2, r3);
        double *o = &y[4 * p].re;
        _mm512_storeu_pd(o, Quarters512<0x88>(t0, t1));
        _mm512_storeu_pd(o + 8, Quarters512<0xDD>(t0, t1));
        _mm512_storeu_pd(o + 16, Quarters512<0x88>(t2, t3));
        _mm512_storeu_pd(o + 24, Quarters512<0xDD>(t2, t3));
    }
}

// The sweeps after the second hold the elements split (planar): eight
// complex values as a chunk of sixteen doubles, their real parts, then
// their imaginary parts, so a product of complex values takes four
// multiplications and two sums of whole vectors and no shuffle, and the
// butterfly's turn by i none either. Element (k, j), chunk k of row j of a
// sweep with K chunks per row, lies at chunk k + K j. The operations on
// every element are still Pass4's, in the same order.
struct TSplit
{
    __m512d re;
    __m512d im;
};

__attribute__((target("avx512f,avx512dq"), always_inline)) inline TSplit LoadSplit(const double *p)
{
    return {_mm512_loadu_pd(p), _mm512_loadu_pd(p + 8)};
}

// A chunk stored split, or (Paired) as eight TCplx_double.
template <bool Paired>
__attribute__((target("avx512f,avx512dq"), always_inline)) inline void StoreSplit(double *p, TSplit z)
{
    if (Paired) {
        const __m512i lo = _mm512_set_epi64(11, 3, 10, 2, 9, 1, 8, 0);
        const __m512i hi = _mm512_set_epi64(15, 7, 14, 6, 13, 5, 12, 4);
        _mm512_storeu_pd(p, _mm512_permutex2var_pd(z.re, lo, z.im));
        _mm512_storeu_pd(p + 8, _mm512_permutex2var_pd(z.re, hi, z.im));
    } else {
        _mm512_storeu_pd(p, z.re);
        _mm512_storeu_pd(p + 8, z.im);
    }
}

// MulAvx2's operations on split elements.
__attribute__((target("avx512f,avx512dq"), always_inline)) inline TSplit MulSplit(TSplit z, const C &w)
{
    const __m512d wr = _mm512_set1_pd(w.re), wi = _mm512_set1_pd(w.im);
    return {_mm512_fmsub_pd(z.re, wr, _mm512_mul_pd(z.im, wi)), _mm512_fmadd_pd(z.im, wr, _mm512_mul_pd(z.re, wi))};
}

__attribute__((target("avx512f,avx512dq"), always_inline)) inline void ButterflySplit(TSplit a, TSplit b, TSplit c,
                                                                                     TSplit d, TSplit &r0,
                                                                                     TSplit &s1, TSplit &s2,
                                                                                     TSplit &s3)
{
    const TSplit apc{_mm512_add_pd(a.re, c.re), _mm512_add_pd(a.im, c.im)};
    const TSplit amc{_mm512_sub_pd(a.re, c.re), _mm512_sub_pd(a.im, c.im)};
    const TSplit bpd{_mm512_add_pd(b.re, d.re), _mm512_add_pd(b.im, d.im)};
    const TSplit bmd{_mm512_sub_pd(b.re, d.re), _mm512_sub_pd(b.im, d.im)};
    r0 = {_mm512_add_pd(apc.re, bpd.re), _mm512_add_pd(apc.im, bpd.im)};
    s1 = {_mm512_add_pd(amc.re, bmd.im), _mm512_sub_pd(amc.im, bmd.re)};
    s2 = {_mm512_sub_pd(apc.re, bpd.re), _mm512_sub_pd(apc.im, bpd.im)};
    s3 = {_mm512_sub_pd(amc.re, bmd.im), _mm512_add_pd(amc.im, bmd.re)};
}

// One butterfly of Pass4 on the chunks at x, x + step, ..: results in v.
__attribute__((target("avx512f,avx512dq"), always_inline)) inline void Radix4Split(const double *x, std::size_t step,
                                                                                  const C *g, TSplit v[4])
{
    TSplit s1, s2, s3;
    ButterflySplit(LoadSplit(x), LoadSplit(x + step), LoadSplit(x + 2 * step), LoadSplit(x + 3 * step), v[0], s1,
                   s2, s3);
    v[1] = MulSplit(s1, g[0]);
    v[2] = MulSplit(s2, g[2]);
    v[3] = MulSplit(s3, g[4]);
}

// The butterflies of a sweep of R = 4, 16 or 64 (one, two or three passes
// from len, K chunks per row) for its p and chunk k: results j < R in r[j],
// which belong at chunk k + K j of the R rows from R p. In the sweep of 16
// (Pass16Span512's order) the first pass's butterflies for p = p' + e'
// len/16 give the second's for p'; in that of 64 the third pass's butterfly
// for p'' reads the second's results for p' = p'' + e'' len/64, each of
// which reads the first's for p = p' + e' len/16: every element read and
// written once for the sweep's passes. Each result goes to out(j, result)
// as soon as it is made (collected in an array first, the sweep of 64 took
// a quarter longer).
template <int R, typename Out>
__attribute__((target("avx512f,avx512dq"), always_inline)) inline void UnitSplit(const double *x, int len,
                                                                                std::size_t K, const C *f, int p,
                                                                                std::size_t k, Out out)
{
    const std::size_t row = 16 * K;
    const int q4 = len / 4;
    const double *xk = x + 16 * k;
    if constexpr (R == 4) {
        TSplit r[4];
        Radix4Split(xk + row * std::size_t(p), row * std::size_t(q4), FactorsOf(f + FactorOffset(len), p), r);
        for (int j = 0; j < 4; ++j)
            out(j, r[j]);
    } else if constexpr (R == 16) {
        const int q16 = len / 16;
        const C *gb;
        const C *ga[4];
        FactorsOfTwo(f + FactorOffset(len), f + FactorOffset(len / 4), q16, p, gb, ga);
        TSplit v[4][4];
        for (int e1 = 0; e1 < 4; ++e1)
            Radix4Split(xk + row * std::size_t(p + e1 * q16), row * std::size_t(q4), ga[e1], v[e1]);
        for (int e = 0; e < 4; ++e) {
            TSplit r0, s1, s2, s3;
            ButterflySplit(v[0][e], v[1][e], v[2][e], v[3][e], r0, s1, s2, s3);
            out(e, r0);
            out(e + 4, MulSplit(s1, gb[0]));
            out(e + 8, MulSplit(s2, gb[2]));
            out(e + 12, MulSplit(s3, gb[4]));
        }
    } else {
        static_assert(R == 64, "sweeps of one, two or three radix-4 passes");
        const int q16 = len / 16;
        const int q64 = len / 64;
        const C *fa = f + FactorOffset(len);
        const C *fb = f + FactorOffset(len / 4);
        const C *gc = FactorsOf(f + FactorOffset(len / 16), p);
        // t[16 e3 + 4 s1 + s0]: the first pass's results in s0, the
        // second's in s1.
        TSplit t[64];
        for (int e3 = 0; e3 < 4; ++e3) {
            for (int e2 = 0; e2 < 4; ++e2) {
                const int pa = p + e3 * q64 + e2 * q16;
                Radix4Split(xk + row * std::size_t(pa), row * std::size_t(q4), FactorsOf(fa, pa),
                            t + 16 * e3 + 4 * e2);
            }
            const C *gb = FactorsOf(fb, p + e3 * q64);
            for (int e = 0; e < 4; ++e) {
                TSplit *u = t + 16 * e3 + e;
                TSplit s1, s2, s3;
                ButterflySplit(u[0], u[4], u[8], u[12], u[0], s1, s2, s3);
                u[4] = MulSplit(s1, gb[0]);
                u[8] = MulSplit(s2, gb[2]);
                u[12] = MulSplit(s3, gb[4]);
            }
        }
        for (int m = 0; m < 16; ++m) {
            TSplit r0, s1, s2, s3;
            ButterflySplit(t[m], t[16 + m], t[32 + m], t[48 + m], r0, s1, s2, s3);
            out(m, r0);
            out(m + 16, MulSplit(s1, gc[0]));
            out(m + 32, MulSplit(s2, gc[2]));
            out(m + 48, MulSplit(s3, gc[4]));
        }
    }
}

// UnitSplit's results stored at their chunks from o (Paired: as
// TCplx_double).
template <bool Paired>
struct TStoreUnit
{
    double *o;
    std::size_t K;
    __attribute__((target("avx512f,avx512dq"), always_inline)) void operator()(int j, TSplit z) const
    {
        StoreSplit<Paired>(o + 16 * K * std::size_t(j), z);
    }
};

// A sweep of R (see UnitSplit) from len >= R with K chunks per row, split;
// Paired: the last sweep, writing TCplx_double.
template <int R, bool Paired>
__attribute__((target("avx512f,avx512dq"))) void PassSplit(const double *x, double *y, int len, std::size_t K,
                                                          const C *f)
{
    for (int p = 0; p < len / R; ++p) {
        double *o = y + 16 * (K * R * std::size_t(p));
        for (std::size_t k = 0; k < K; ++k)
            UnitSplit<R>(x, len, K, f, p, k, TStoreUnit<Paired>{o + 16 * k, K});
    }
}

// The results of a first unit, kept; then those of a second, their sums with
// the first's stored at chunk j and their differences at chunk j + R K
// from o, as TCplx_double.
template <int R>
struct TKeepUnit
{
    TSplit *a;
    __attribute__((target("avx512f,avx512dq"), always_inline)) void operator()(int j, TSplit z) const
    {
        a[j] = z;
    }
};
template <int R>
struct THalvesUnit
{
    const TSplit *a;
    double *o;
    std::size_t K;
    __attribute__((target("avx512f,avx512dq"), always_inline)) void operator()(int j, TSplit b) const
    {
        double *at = o + 16 * K * std::size_t(j);
        StoreSplit<true>(at, {_mm512_add_pd(a[j].re, b.re), _mm512_add_pd(a[j].im, b.im)});
        StoreSplit<true>(at + 16 * K * R, {_mm512_sub_pd(a[j].re, b.re), _mm512_sub_pd(a[j].im, b.im)});
    }
};

// The sweep of R from len = 2 R and the radix-2 pass after it at once, the
// last sweep: the radix-2 pass adds and subtracts chunk j and chunk j + 2 R K
// of its input, which the sweep's units for p = 0 and p = 1 make at the same
// k, so the block is read and written once for both (a transform of 8192
// points, 2^13, in three sweeps instead of four).
template <int R>
__attribute__((target("avx512f,avx512dq"))) void PassHalvesSplit(const double *x, double *y, std::size_t K,
                                                                const C *f)
{
    for (std::size_t k = 0; k < K; ++k) {
        TSplit a[R];
        UnitSplit<R>(x, 2 * R, K, f, 0, k, TKeepUnit<R>{a});
        UnitSplit<R>(x, 2 * R, K, f, 1, k, THalvesUnit<R>{a, y + 16 * k, K});
    }
}
// (z.re w.re - z.im w.im, z.im w.re + z.re w.im) with a factor per lane.
__attribute__((target("avx512f,avx512dq"), always_inline)) inline TSplit MulLanes(TSplit z, const double *w)
{
    const __m512d wr = _mm512_loadu_pd(w), wi = _mm512_loadu_pd(w + 8);
    return {_mm512_fmsub_pd(z.re, wr, _mm512_mul_pd(z.im, wi)), _mm512_fmadd_pd(z.im, wr, _mm512_mul_pd(z.re, wi))};
}

// The eight vectors r as columns.
__attribute__((target("avx512f,avx512dq"), always_inline)) inline void Transpose8(__m512d r[8])
{
    __m512d t[8], v[8];
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm512_maskz_unpacklo_pd(0xFF, r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm512_maskz_unpackhi_pd(0xFF, r[2 * i], r[2 * i + 1]);
    }
    for (int h = 0; h < 2; ++h) {
        v[4 * h] = Quarters512<0x88>(t[4 * h], t[4 * h + 2]);
        v[4 * h + 1] = Quarters512<0xDD>(t[4 * h], t[4 * h + 2]);
        v[4 * h + 2] = Quarters512<0x88>(t[4 * h + 1], t[4 * h + 3]);
        v[4 * h + 3] = Quarters512<0xDD>(t[4 * h + 1], t[4 * h + 3]);
    }
    r[0] = Quarters512<0x88>(v[0], v[4]);
    r[4] = Quarters512<0xDD>(v[0], v[4]);
    r[2] = Quarters512<0x88>(v[1], v[5]);
    r[6] = Quarters512<0xDD>(v[1], v[5]);
    r[1] = Quarters512<0x88>(v[2], v[6]);
    r[5] = Quarters512<0xDD>(v[2], v[6]);
    r[3] = Quarters512<0x88>(v[3], v[7]);
    r[7] = Quarters512<0xDD>(v[3], v[7]);
}

// The first two passes (len = n >= 128, s = 1, and len / 4, s = 4) at once,
// eight p' per vector (the second pass's p', the first's p = p' + e' len/16),
// their factors one per lane; the results, sixteen per p', written split as
// rows of two chunks (by transposes). Element i of the block: src[i], or
// where Windowed the products of u and w at 2 i, 2 i + 1, or where SplitIn
// lane i mod 8 of chunk i / 8 of src (ForwardSplit's layout: the eight
// elements a vector takes are already parted into real and imaginary parts).
template <bool Windowed, bool SplitIn = false>
__attribute__((target("avx512f,avx512dq"))) void First16Split(const C *x, const double *u, const double *w,
                                                             double *y, int len, const C *f)
{
    const int q4 = len / 4;
    const int q16 = len / 16;
    const double *la = &f[LaneOffset(len)].re;
    const double *lb = &f[LaneOffset(len / 4)].re;
    const __m512i evens = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i odds = _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1);
    for (int p0 = 0; p0 < q16; p0 += 8) {
        TSplit v[4][4];
        for (int e1 = 0; e1 < 4; ++e1) {
            for (int e = 0; e < 4; ++e) {
                const int i = p0 + e1 * q16 + e * q4;
                if constexpr (SplitIn) {
                    v[e1][e] = LoadSplit(&x[i].re);
                } else {
                    const __m512d a = Load512<Windowed>(x, u, w, i), b = Load512<Windowed>(x, u, w, i + 4);
                    v[e1][e] = {_mm512_permutex2var_pd(a, evens, b), _mm512_permutex2var_pd(a, odds, b)};
                }
            }
            const double *g = la + 6 * (p0 + e1 * q16);
            TSplit s1, s2, s3;
            ButterflySplit(v[e1][0], v[e1][1], v[e1][2], v[e1][3], v[e1][0], s1, s2, s3);
            v[e1][1] = MulLanes(s1, g);
            v[e1][2] = MulLanes(s2, g + 16);
            v[e1][3] = MulLanes(s3, g + 32);
        }
        // Result e + 4 e2 of p0 + l in lane l.
        __m512d re[16], im[16];
        const double *g = lb + 6 * p0;
        for (int e = 0; e < 4; ++e) {
            TSplit r0, s1, s2, s3;
            ButterflySplit(v[0][e], v[1][e], v[2][e], v[3][e], r0, s1, s2, s3);
            s1 = MulLanes(s1, g);
            s2 = MulLanes(s2, g + 16);
            s3 = MulLanes(s3, g + 32);
            re[e] = r0.re, im[e] = r0.im;
            re[e + 4] = s1.re, im[e + 4] = s1.im;
            re[e + 8] = s2.re, im[e + 8] = s2.im;
            re[e + 12] = s3.re, im[e + 12] = s3.im;
        }
        Transpose8(re);
        Transpose8(re + 8);
        Transpose8(im);
        Transpose8(im + 8);
        double *o = y + 32 * std::size_t(p0);
        for (int l = 0; l < 8; ++l) {
            _mm512_storeu_pd(o + 32 * l, re[l]);
            _mm512_storeu_pd(o + 32 * l + 8, im[l]);
            _mm512_storeu_pd(o + 32 * l + 16, re[8 + l]);
            _mm512_storeu_pd(o + 32 * l + 24, im[8 + l]);
        }
    }
}

// The transform with AVX-512 from n = 128 on: the first two passes at once
// (First16Split), then sweeps of three passes each (two or one where len is
// 16 or 4, and the radix-2 pass with the last sweep's where len is 128, 32
// or 8), all split, the last writing TCplx_double again. Every sweep but the
// last alternates between dst and src, the first writing dst; the last
// writes dst (each of its units writes the places it read). SplitIn: src
// in ForwardSplit's chunks.
__attribute__((target("avx512f,avx512dq"))) void RunSplit512(C *dst, C *src, int n, const C *factors,
                                                            const double *u, const double *w, bool splitIn = false)
{
    double *const d = &dst[0].re;
    double *const s = &src[0].re;
    if (splitIn)
        First16Split<false, true>(src, nullptr, nullptr, d, n, factors);
    else if (u)
        First16Split<true>(nullptr, u, w, d, n, factors);
    else
        First16Split<false>(src, nullptr, nullptr, d, n, factors);
    const double *x = d;
    int len = n / 16;
    std::size_t K = 2;
    while (len > 1) {
        if (len == 128) {
            PassHalvesSplit<64>(x, d, K, factors);
            return;
        }
        if (len == 32) {
            PassHalvesSplit<16>(x, d, K, factors);
            return;
        }
        if (len == 8) {
            PassHalvesSplit<4>(x, d, K, factors);
            return;
        }
        const int shrink = len >= 64 ? 64 : len >= 16 ? 16 : 4;
        const bool last = len == shrink;
        double *y = last || x == s ? d : s;
        if (shrink == 64 && last)
            PassSplit<64, true>(x, y, len, K, factors);
        else if (shrink == 64)
            PassSplit<64, false>(x, y, len, K, factors);
        else if (shrink == 16 && last)
            PassSplit<16, true>(x, y, len, K, factors);
        else if (shrink == 16)
            PassSplit<16, false>(x, y, len, K, factors);
        else if (last)
            PassSplit<4, true>(x, y, len, K, factors);
        else
            PassSplit<4, false>(x, y, len, K, factors);
        x = y;
        len /= shrink;
        K *= std::size_t(shrink);
    }
}

// The kernels the two sets share (ostrandradix4_lanes.inc), each set in its
// own namespace compiled for its processor over the set's wrappers
// (ostranddot_simd.h): GCC takes a target per function.
namespace Radix4Avx2 {

OSTRAND_TARGET_BEGIN("avx2,fma")

using namespace OstrandSimd::Avx2;

#include "ostrandradix4_lanes.inc"

OSTRAND_TARGET_END

} // namespace Radix4Avx2

namespace Radix4Avx512 {

OSTRAND_TARGET_BEGIN("avx512f")

using namespace OstrandSimd::Avx512;

#include "ostrandradix4_lanes.inc"

OSTRAND_TARGET_END

} // namespace Radix4Avx512

#endif

// Which kernel runs the passes; the vector ones do the same operations on
// every element (the portable one rounds each product of its complex
// products, see Mul).
enum class TKernel { Portable, Avx2, Avx512 };

TKernel Fastest()
{
#if defined(OSTRAND_RADIX4_X86)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq"))
        return TKernel::Avx512;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return TKernel::Avx2;
#endif
    return TKernel::Portable;
}

const TKernel kFastest = Fastest();

// The stages' kernel set (OstrandDot::Level), as far as the processor runs
// it here.
TKernel Chosen()
{
    const int level = int(OstrandDot::Level());
    return level < int(kFastest) ? TKernel(level) : kFastest;
}

// One sweep over the block: a radix-4 pass (len >= 4), two of them at once,
// or the radix-2 pass (len 2); returns the factor by which len shrinks.
int Sweep(TKernel kernel, const C *in, C *out, int n, int len, int s, const C *factors)
{
#if defined(OSTRAND_RADIX4_X86)
    if (kernel == TKernel::Avx512) {
        if (len >= 16 && s >= 4) {
            Pass16Span512(in, out, len, s, factors);
            return 16;
        }
        if (len >= 4 && s >= 4) {
            Pass4Span512(in, out, len, s, factors + FactorOffset(len));
            return 4;
        }
        if (len >= 16) {
            Pass4First512<false>(in, nullptr, nullptr, out, len, factors + FactorOffset(len));
            return 4;
        }
        if (len == 2 && n >= 8) {
            Radix4Avx512::Pass2(in, out, n);
            return 4;
        }
        kernel = TKernel::Avx2;
    }
    if (kernel == TKernel::Avx2) {
        if (len >= 4 && s >= 2)
            Pass4SpanAvx2(in, out, len, s, factors + FactorOffset(len));
        else if (len >= 8)
            Pass4FirstAvx2<false>(in, nullptr, nullptr, out, len, factors + FactorOffset(len));
        else if (len >= 4)
            Pass4(in, out, len, s, factors + FactorOffset(len));
        else if (n >= 4)
            Radix4Avx2::Pass2(in, out, n);
        else
            Pass2(in, out, n);
        return 4;
    }
#endif
    if (len >= 4)
        Pass4(in, out, len, s, factors + FactorOffset(len));
    else
        Pass2(in, out, n);
    return 4;
}

// Every sweep but the last alternates between src and dst, the first
// reading src; the last (from length 4, 2 or, two passes at once, 16: each
// of its butterflies writes the places it read) writes dst, so no copy is
// left. With u and w, the first sweep reads the products of u and w instead
// of src (only where it reads whole vectors from s = 1: see Forward).
void Run(TKernel kernel, C *dst, C *src, int n, const C *factors, const double *u = nullptr,
         const double *w = nullptr)
{
#if defined(OSTRAND_RADIX4_X86)
    if (kernel == TKernel::Avx512 && n >= 128) {
        RunSplit512(dst, src, n, factors, u, w);
        return;
    }
#endif
    C *in = src;
    int len = n;
    int s = 1;
    while (len >= 2) {
        const bool twoAtOnce = kernel == TKernel::Avx512 && len >= 16 && s >= 4;
        const bool last = twoAtOnce ? len == 16 : len < 8;
        C *out = last ? dst : (in == src ? dst : src);
        int shrink = 4;
#if defined(OSTRAND_RADIX4_X86)
        if (u && kernel == TKernel::Avx512)
            Pass4First512<true>(nullptr, u, w, out, len, factors + FactorOffset(len));
        else if (u)
            Pass4FirstAvx2<true>(nullptr, u, w, out, len, factors + FactorOffset(len));
        else
#endif
            shrink = Sweep(kernel, in, out, n, len, s, factors);
        u = nullptr;
        in = out;
        len /= shrink;
        s *= shrink;
    }
}

} // namespace

std::size_t FactorCount(int n)
{
    return n >= 4 ? FactorOffset(2 * n) : 0;
}

void MakeFactors(int n, const TCplx_double *roots, TCplx_double *factors)
{
    for (int len = 4; len <= n; len *= 2) {
        C *g = factors + FactorOffset(len);
        const int groups = len >= 8 ? len / 8 : 1;
        for (int group = 0; group < groups; ++group) {
            for (int e = 1; e <= 3; ++e) {
                for (int t = 0; t < 2; ++t) {
                    const std::int64_t p = 2 * group + t;
                    g[6 * group + 2 * (e - 1) + t] = Root((std::int64_t(e) * p) % len, len, n, roots);
                }
            }
        }
        if (len < 32)
            continue;
        double *lanes = &factors[LaneOffset(len)].re;
        for (int p0 = 0; p0 < len / 4; p0 += 8) {
            for (int e = 1; e <= 3; ++e) {
                double *v = lanes + 6 * p0 + 16 * (e - 1);
                for (int t = 0; t < 8; ++t) {
                    const C r = g[6 * ((p0 + t) >> 1) + 2 * (e - 1) + ((p0 + t) & 1)];
                    v[t] = r.re;
                    v[8 + t] = r.im;
                }
            }
        }
    }
}

void Forward(TCplx_double *dst, TCplx_double *src, int n, const TCplx_double *factors)
{
    if (n < 2) {
        if (n == 1)
            dst[0] = src[0];
        return;
    }
    Run(Chosen(), dst, src, n, factors);
}

bool ForwardSplitDirect(int n)
{
    return Chosen() == TKernel::Avx512 && n >= 128;
}

void ForwardSplit(TCplx_double *dst, TCplx_double *src, int n, const TCplx_double *factors)
{
#if defined(OSTRAND_RADIX4_X86)
    if (ForwardSplitDirect(n)) {
        RunSplit512(dst, src, n, factors, nullptr, nullptr, true);
        return;
    }
#endif
    // The other kernels read the elements paired: each chunk interleaved in
    // place first.
    double *flat = &src[0].re;
    for (int k = 0; k < n / 8; ++k) {
        double chunk[16];
        std::memcpy(chunk, flat + 16 * k, sizeof chunk);
        for (int t = 0; t < 8; ++t) {
            flat[16 * k + 2 * t] = chunk[t];
            flat[16 * k + 2 * t + 1] = chunk[8 + t];
        }
    }
    Forward(dst, src, n, factors);
}

void ForwardWindowed(TCplx_double *dst, TCplx_double *work, int n, const TCplx_double *factors, const double *u,
                     const double *w)
{
    const TKernel kernel = Chosen();
    if ((kernel == TKernel::Avx512 && n >= 16) || (kernel == TKernel::Avx2 && n >= 8)) {
        Run(kernel, dst, work, n, factors, u, w);
        return;
    }
    double *flat = &work[0].re;
    for (int j = 0; j < 2 * n; ++j)
        flat[j] = w ? u[j] * w[j] : u[j];
    Forward(dst, work, n, factors);
}

int KernelWidth()
{
    return int(Chosen());
}

} // namespace OstrandRadix4
