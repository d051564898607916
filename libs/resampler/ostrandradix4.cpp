#include "ostrandradix4.h"

#include "ostranddot.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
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
    return len >= 8 ? std::size_t(3) * std::size_t(len) / 4 : 0;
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

inline C Mul(C z, C w)
{
    return {z.re * w.re - z.im * w.im, z.im * w.re + z.re * w.im};
}

// One radix-4 pass; may run in place (x == y) where len is 4, since each
// butterfly then writes the places it read.
void Pass4(const C *x, C *y, int len, int s, const C *f)
{
    const int q4 = len / 4;
    for (int p = 0; p < q4; ++p) {
        const C *g = f + 6 * (p >> 1) + (p & 1);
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
// both of wi: (z.re wr - z.im wi, z.im wr + z.re wi), Mul's operations.
__attribute__((target("avx2"), always_inline)) inline __m256d MulAvx2(__m256d z, __m256d wr, __m256d wi)
{
    return _mm256_addsub_pd(_mm256_mul_pd(z, wr), _mm256_mul_pd(_mm256_permute_pd(z, 0x5), wi));
}

// The four outputs of Pass4's butterfly for two neighbouring q (or p) at
// once, before the factors: r0 = a + c + b + d, s1, s2, s3.
__attribute__((target("avx2"), always_inline)) inline void Butterfly(__m256d a, __m256d b, __m256d c, __m256d d,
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
__attribute__((target("avx2"))) void Pass4SpanAvx2(const C *x, C *y, int len, int s, const C *f)
{
    const int q4 = len / 4;
    for (int p = 0; p < q4; ++p) {
        const C *g = f + 6 * (p >> 1) + (p & 1);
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
__attribute__((target("avx2"), always_inline)) inline __m256d LoadAvx2(const C *x, const double *u, const double *w,
                                                                      int i)
{
    if (Windowed)
        return _mm256_mul_pd(_mm256_loadu_pd(u + 2 * i), _mm256_loadu_pd(w + 2 * i));
    return _mm256_loadu_pd(&x[i].re);
}

template <bool Windowed>
__attribute__((target("avx2"))) void Pass4FirstAvx2(const C *x, const double *u, const double *w, C *y, int len,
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

// Pass2 for n >= 4.
__attribute__((target("avx2"))) void Pass2Avx2(const C *x, C *y, int n)
{
    const int half = n / 2;
    const double *xa = &x[0].re;
    const double *xb = &x[half].re;
    double *ya = &y[0].re;
    double *yb = &y[half].re;
    for (int q = 0; q < 2 * half; q += 4) {
        const __m256d a = _mm256_loadu_pd(xa + q);
        const __m256d b = _mm256_loadu_pd(xb + q);
        _mm256_storeu_pd(ya + q, _mm256_add_pd(a, b));
        _mm256_storeu_pd(yb + q, _mm256_sub_pd(a, b));
    }
}

// The same passes four complex values per vector. Where the span is at
// least four, two radix-4 passes run at once (Pass4 of len, s and then of
// len / 4, 4 s, each element read and written once for both): the first
// pass's butterflies for p = p' + e' len/16, e' = 0..3, give every input the
// second pass's butterfly for p' needs. AVX-512 has no add-subtract: x + (-y)
// is x - y exactly, so a sign flip and a sum stand for it.
__attribute__((target("avx512f,avx512dq"), always_inline)) inline __m512d Mul512(__m512d z, __m512d wr, __m512d wi)
{
    const __m512d negRe = _mm512_set_pd(0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0);
    return _mm512_add_pd(_mm512_mul_pd(z, wr), _mm512_xor_pd(_mm512_mul_pd(_mm512_shuffle_pd(z, z, 0x55), wi), negRe));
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
        const C *g = f + 6 * (p >> 1) + (p & 1);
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
        const C *gb = fb + 6 * (pb >> 1) + (pb & 1);
        const C *ga[4];
        for (int e1 = 0; e1 < 4; ++e1) {
            const int p = pb + e1 * q16;
            ga[e1] = fa + 6 * (p >> 1) + (p & 1);
        }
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
        return _mm512_mul_pd(_mm512_loadu_pd(u + 2 * i), _mm512_loadu_pd(w + 2 * i));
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

// Pass2 for n >= 8.
__attribute__((target("avx512f,avx512dq"))) void Pass2_512(const C *x, C *y, int n)
{
    const int half = n / 2;
    const double *xa = &x[0].re;
    const double *xb = &x[half].re;
    double *ya = &y[0].re;
    double *yb = &y[half].re;
    for (int q = 0; q < 2 * half; q += 8) {
        const __m512d a = _mm512_loadu_pd(xa + q);
        const __m512d b = _mm512_loadu_pd(xb + q);
        _mm512_storeu_pd(ya + q, _mm512_add_pd(a, b));
        _mm512_storeu_pd(yb + q, _mm512_sub_pd(a, b));
    }
}

#endif

// Which kernel runs the passes; each does exactly the portable one's
// operations on every element.
enum class TKernel { Portable, Avx2, Avx512 };

TKernel Fastest()
{
#if defined(OSTRAND_RADIX4_X86)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq"))
        return TKernel::Avx512;
    if (__builtin_cpu_supports("avx2"))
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
            Pass2_512(in, out, n);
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
            Pass2Avx2(in, out, n);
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
    return n >= 4 ? std::size_t(3) * std::size_t(n) / 2 : 0;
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
        flat[j] = u[j] * w[j];
    Forward(dst, work, n, factors);
}

int KernelWidth()
{
    return int(Chosen());
}

} // namespace OstrandRadix4
