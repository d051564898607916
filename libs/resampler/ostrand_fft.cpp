#include "ostrand.h"

#include "cacheline.h"
#include "ostranddot.h"
#include "ostrandradix4.h"
#include "sampleallocation.h"
#include "tfp.h"

#include <algorithm>
#include <immintrin.h>
#include <cstring>
#include <limits>
#include <numeric>
#include <type_traits>

// Overlap-save engine of an FFT stage. Each block of n positions of u is
// windowed (the window carries the gain L), transformed, masked and
// transformed forward again, which yields n times the filtered block in
// reversed index order; the part the circular wrap cannot reach is read
// backwards on the output grid, every M-th position. RunTransformBlocks and
// RunDirectBlocks compute that same reading in cheaper ways.
std::uint64_t Ostrand::OversampleFilterFP(double **out, const double *in, std::uint64_t count, bool)
{
    if (!Window.Data || !Mask.Data || !Created || !Params.IsFFT)
        return 0;
    AllocationFailed = false;

    const std::uint64_t L = Params.OverSample;
    const std::int64_t M = std::int64_t(Params.DownSample);
    const std::int64_t ov = OverlapLen;

    constexpr std::uint64_t kMaxPositions = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    const std::uint64_t base = FirstBlock ? std::uint64_t(ov) : InCount;
    if (count > (kMaxPositions - base) / L) {
        FirstBlock = false;
        AllocationFailed = true;
        return 0;
    }
    const std::uint64_t positions = count * L;

    // InBuf holds the input samples only (every other position of u is
    // zero): the positions below InCount congruent to it mod L, oldest
    // first, InCount / L of them.
    std::uint64_t stored = 0;
    if (FirstBlock) {
        // The stream starts with ov zeros, so its first sample is filtered
        // with full context.
        InCount = std::uint64_t(ov);
        stored = InCount / L;
        const std::uint64_t need = stored + count;
        if (InBufSize < need) {
            double *fresh = OstrandAlloc::NewDoubles(need);
            if (!fresh) {
                FirstBlock = false;
                AllocationFailed = true;
                return 0;
            }
            delete[] InBuf;
            InBuf = fresh;
            InBufSize = need;
        }
        std::fill(InBuf, InBuf + stored, 0.0);
    } else {
        stored = InCount / L;
        if (!BufferResize_int(&InBuf, &InBufSize, stored, stored + count)) {
            AllocationFailed = true;
            return 0;
        }
    }
    FirstBlock = false;
    std::copy(in, in + count, InBuf + stored);
    InCount += positions;

    OutCount = 0;
    if (!BufferResize_int(&OutBuf, &OutBufSize, 0, InCount / std::uint64_t(M) + 1)) {
        AllocationFailed = true;
        return 0;
    }
    const std::int64_t held = std::int64_t(InCount);
    std::int64_t b = 0;
    std::uint64_t k = 0;
    if (FFTForm == FormSegments) {
        if (!SegmentsDesigned && !DesignSegments()) {
            AllocationFailed = true;
            return 0;
        }
        k = RunSegmentBlocks(held, &b);
    } else if (FFTForm == FormDirect) {
        if (!DirectDesigned && !DesignDirect()) {
            AllocationFailed = true;
            return 0;
        }
        k = RunDirectBlocks(held, &b);
    } else {
        TCplx_double *work = nullptr, *spectrum = nullptr;
        if ((!RealDesigned && !DesignRealTransform()) || !WorkArrays(Params.CoeffsLen, &work, &spectrum)) {
            AllocationFailed = true;
            return 0;
        }
        k = RunTransformBlocks(held, &b, work, spectrum);
    }

    if (b >= held) {
        InCount = 0;
    } else if (b > 0) {
        // The input samples from position b on.
        const std::uint64_t kept = std::uint64_t(held - b) / L;
        std::memmove(InBuf, InBuf + (std::uint64_t(held) / L - kept), std::size_t(kept) * sizeof(double));
        InCount = std::uint64_t(held - b);
    }

    OutCount = k;
    *out = OutBuf;
    return k;
}

// Both forms emit, per block, the elements s = n - ov - 1 - FFTPhase, then
// every M-th down to ov, and carry the grid on in FFTPhase; they return the
// number of samples written and the start of the first block not run.
//
// The transform form. With the mask made even, FP(mask FP(xw)) of the real
// windowed block xw is real, so both transforms run at half the size: the
// first on the block's even and odd positions as one complex sequence, split
// into the spectrum of xw; the second on the spectrum's two halves joined so
// that its result holds the even and odd positions of the filtered block side
// by side, in the very layout of n doubles. Where L holds a power of two,
// only every stride-th position of the block (stride that power, the block's
// input samples among them) goes into the first transform, placed at
// positions 0, stride, 2 stride, ...: the spectrum of such a block repeats
// every c = n / stride bins,
// and the filtered block of the true placement, r positions on, is the
// filtered block of this one read r positions on. Where M holds a power of
// two, only every fold-th position of the filtered block is read, and the
// second transform shrinks by fold.
//
// The loops around the transforms are built twice, for the processor's
// vector unit and portably: they hold products and sums only, which the
// build never contracts, so both give the same bits.
namespace {

// The turns w^(i a) of a pair of phases are made as w^((i mod kLowTurns) a)
// w^((i - i mod kLowTurns) a) from two short tables (PhaseFactors).
constexpr std::int64_t kLowTurns = Ostrand::kPhaseLowTurns;

// The folded spectrum's bins 0 .. to - 1 of TransformBlocks where each has
// the one term q = 0 and its factor's turn i e stays below n / 2:
// F[i] = 0 + P[i] w^(i e), two bins per AVX2 vector, the same products and
// sums as the portable loop (0 + x keeps the sign of a zero the same).
__attribute__((target("avx2"))) std::int64_t FoldFirstAvx2(const TCplx_double *factor, const TCplx_double *P,
                                                           std::int64_t e, TCplx_double *F, std::int64_t to)
{
    const __m256d zero = _mm256_setzero_pd();
    std::int64_t i = 0;
    for (; i + 1 < to; i += 2) {
        const __m256d p = _mm256_loadu_pd(&P[i].re);
        const __m256d w = _mm256_set_m128d(_mm_loadu_pd(&factor[(i + 1) * e].re), _mm_loadu_pd(&factor[i * e].re));
        // (p.re w.re - p.im w.im, p.im w.re + p.re w.im)
        const __m256d turned = _mm256_addsub_pd(_mm256_mul_pd(p, _mm256_movedup_pd(w)),
                                                _mm256_mul_pd(_mm256_permute_pd(p, 0x5), _mm256_permute_pd(w, 0xF)));
        _mm256_storeu_pd(&F[i].re, _mm256_add_pd(zero, turned));
    }
    return i;
}

// (p.re c.re - p.im c.im, p.im c.re + p.re c.im) for two complex values: the
// same bits as Times (a sum's terms in either order).
__attribute__((target("avx2"), always_inline)) inline __m256d Times2(__m256d p, __m256d c)
{
    return _mm256_addsub_pd(_mm256_mul_pd(p, _mm256_movedup_pd(c)),
                            _mm256_mul_pd(_mm256_permute_pd(p, 0x5), _mm256_permute_pd(c, 0xF)));
}

// TransformBlocks' PairCommon, two bins per AVX2 vector; returns the bins
// done.
__attribute__((target("avx2"))) std::int64_t PairCommonAvx2(const TCplx_double *factor, TCplx_double *P,
                                                            TCplx_double *R, std::int64_t bins)
{
    const __m256d one = _mm256_set_pd(0.0, 1.0, 0.0, 1.0);
    const __m256d negateRe = _mm256_set_pd(0.0, -0.0, 0.0, -0.0);
    std::int64_t i = 0;
    for (; i + 1 < bins; i += 2) {
        const __m256d p = _mm256_loadu_pd(&P[i].re);
        // (w.im, w.re) then (-w.im, w.re) and (w.im, -w.re).
        const __m256d ws = _mm256_permute_pd(_mm256_loadu_pd(&factor[i].re), 0x5);
        const __m256d plus = _mm256_xor_pd(ws, negateRe);
        _mm256_storeu_pd(&P[i].re, Times2(p, _mm256_add_pd(one, plus)));
        _mm256_storeu_pd(&R[i].re, Times2(p, _mm256_sub_pd(one, plus)));
    }
    return i;
}

// Bins from..to - 1 of TransformBlocks' PairSpectrum (from even), two bins
// per AVX2 vector: the same products and sums as its portable loop.
__attribute__((target("avx2"))) std::int64_t PairSpectrumAvx2(const TCplx_double *low, const TCplx_double *high,
                                                              const TCplx_double *Q, const TCplx_double *R,
                                                              TCplx_double *G, std::int64_t pm, std::int64_t from,
                                                              std::int64_t to)
{
    const __m256d negateIm = _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
    std::int64_t i = from;
    for (; i + 1 < to; i += 2) {
        // i and i + 1 share their high factor (i even).
        const __m128d h = _mm_loadu_pd(&high[i / kLowTurns].re);
        const __m256d W = Times2(_mm256_loadu_pd(&low[i & (kLowTurns - 1)].re), _mm256_set_m128d(h, h));
        _mm256_storeu_pd(&G[i].re, Times2(_mm256_loadu_pd(&Q[i].re), W));
        const __m256d t = _mm256_xor_pd(Times2(_mm256_loadu_pd(&R[i].re), W), negateIm);
        _mm256_storeu_pd(&G[pm - i - 1].re, _mm256_permute2f128_pd(t, t, 1));
    }
    return i;
}

// Every lane of an AVX-512 vector (the masked forms of its shuffles name no
// undefined source).
constexpr __mmask8 kAll = 0xFF;

// (p.re c.re - p.im c.im, p.im c.re + p.re c.im) for four complex values:
// the same bits as Times (x - y for the real parts, as addsub).
__attribute__((target("avx512f"), always_inline)) inline __m512d Times4(__m512d p, __m512d c)
{
    const __m512d x = _mm512_mul_pd(p, _mm512_maskz_movedup_pd(kAll, c));
    const __m512d y = _mm512_mul_pd(_mm512_maskz_permute_pd(kAll, p, 0x55), _mm512_maskz_permute_pd(kAll, c, 0xFF));
    return _mm512_mask_sub_pd(_mm512_add_pd(x, y), 0x55, x, y);
}

// PairSpectrumAvx2 four bins per AVX-512 vector (from a multiple of four).
__attribute__((target("avx512f"))) std::int64_t PairSpectrum512(const TCplx_double *low, const TCplx_double *high,
                                                                 const TCplx_double *Q, const TCplx_double *R,
                                                                 TCplx_double *G, std::int64_t pm, std::int64_t from,
                                                                 std::int64_t to)
{
    const __m512i negateIm = _mm512_set_epi64(std::int64_t(1) << 63, 0, std::int64_t(1) << 63, 0,
                                              std::int64_t(1) << 63, 0, std::int64_t(1) << 63, 0);
    // Complex element k to 3 - k.
    const __m512i reverse = _mm512_set_epi64(1, 0, 3, 2, 5, 4, 7, 6);
    std::int64_t i = from;
    for (; i + 3 < to; i += 4) {
        // i .. i + 3 share their high factor (i a multiple of four).
        const __m512d h = _mm512_castpd128_pd512(_mm_loadu_pd(&high[i / kLowTurns].re));
        const __m512d W = Times4(_mm512_loadu_pd(&low[i & (kLowTurns - 1)].re), _mm512_maskz_shuffle_f64x2(kAll, h, h, 0));
        _mm512_storeu_pd(&G[i].re, Times4(_mm512_loadu_pd(&Q[i].re), W));
        const __m512d t = _mm512_castsi512_pd(
            _mm512_xor_si512(_mm512_castpd_si512(Times4(_mm512_loadu_pd(&R[i].re), W)), negateIm));
        _mm512_storeu_pd(&G[pm - i - 3].re, _mm512_maskz_permutexvar_pd(kAll, reverse, t));
    }
    return i;
}

// The pairs' spectra in split vectors (AVX-512): real parts of eight bins
// in one vector, their imaginary parts in another, so that a complex product
// is four multiplications and two sums with no shuffle, and the eight stored
// to a pair's spectrum are two interleaving shuffles. Each value takes the
// products and sums of PairCommon and PairSpectrum in the same order, so the
// same bits.
//
// Group k of QR holds Q's real parts of bins 8k .. 8k + 7, then their
// imaginary parts, then R's real and imaginary parts of bins 8k - 7 .. 8k
// (group 0: none), so that a pair's mirrored bins pm - 8k .. pm - 8k + 7 are
// two aligned stores.
constexpr std::int64_t kSplitGroup = 32;

// a b of split vectors: (a.re b.re - a.im b.im, a.re b.im + a.im b.re).
__attribute__((target("avx512f"), always_inline)) inline void TimesSplit(__m512d ar, __m512d ai, __m512d br,
                                                                         __m512d bi, __m512d &re, __m512d &im)
{
    re = _mm512_sub_pd(_mm512_mul_pd(ar, br), _mm512_mul_pd(ai, bi));
    im = _mm512_add_pd(_mm512_mul_pd(ar, bi), _mm512_mul_pd(ai, br));
}

// Eight complex values from p on, split.
__attribute__((target("avx512f"), always_inline)) inline void LoadSplit8(const TCplx_double *p, __m512d &re,
                                                                         __m512d &im)
{
    const __m512i evens = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i odds = _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1);
    const __m512d lo = _mm512_loadu_pd(&p[0].re), hi = _mm512_loadu_pd(&p[4].re);
    re = _mm512_permutex2var_pd(lo, evens, hi);
    im = _mm512_permutex2var_pd(lo, odds, hi);
}

// Eight complex values from split vectors, stored from p on.
__attribute__((target("avx512f"), always_inline)) inline void StoreSplit8(TCplx_double *p, __m512d re, __m512d im)
{
    const __m512i first4 = _mm512_set_epi64(11, 3, 10, 2, 9, 1, 8, 0);
    const __m512i last4 = _mm512_set_epi64(15, 7, 14, 6, 13, 5, 12, 4);
    _mm512_storeu_pd(&p[0].re, _mm512_permutex2var_pd(re, first4, im));
    _mm512_storeu_pd(&p[4].re, _mm512_permutex2var_pd(re, last4, im));
}

// PairCommon's Q (first) or R of eight bins: p (1 + i w) or p (1 - i w).
__attribute__((target("avx512f"), always_inline)) inline void CommonSplit(const TCplx_double *P,
                                                                          const TCplx_double *factor, bool first,
                                                                          double *to)
{
    const __m512i sign = _mm512_set1_epi64(std::int64_t(1) << 63);
    __m512d pr, pi, wr, wi;
    LoadSplit8(P, pr, pi);
    LoadSplit8(factor, wr, wi);
    const __m512d minusWi = _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(wi), sign));
    const __m512d one = _mm512_set1_pd(1.0), zero = _mm512_setzero_pd();
    const __m512d cr = first ? _mm512_add_pd(one, minusWi) : _mm512_sub_pd(one, minusWi);
    const __m512d ci = first ? _mm512_add_pd(zero, wr) : _mm512_sub_pd(zero, wr);
    __m512d re, im;
    TimesSplit(pr, pi, cr, ci, re, im);
    _mm512_store_pd(to, re);
    _mm512_store_pd(to + 8, im);
}

// QR's groups 0 .. groups - 1 from the product P (bins read up to
// 8 groups, past bins: those lanes are never stored).
__attribute__((target("avx512f"))) void PairCommonSplit512(const TCplx_double *factor, const TCplx_double *P,
                                                           std::int64_t groups, double *QR)
{
    for (std::int64_t k = 0; k < groups; ++k) {
        double *to = QR + k * kSplitGroup;
        CommonSplit(P + 8 * k, factor + 8 * k, true, to);
        if (k > 0)
            CommonSplit(P + 8 * k - 7, factor + 8 * k - 7, false, to + 16);
    }
}

// Lanes 0 .. valid - 1 of eight complex values as two vectors' masks
// (two doubles a lane), first of the values in order, then reversed (lane
// j reading element 7 - j).
struct TLaneMasks
{
    __mmask8 Low, High;
};

inline TLaneMasks ForwardMasks(std::int64_t valid)
{
    return {valid >= 4 ? __mmask8(0xFF) : __mmask8((1u << (2 * valid)) - 1),
            valid >= 8 ? __mmask8(0xFF) : valid <= 4 ? __mmask8(0) : __mmask8((1u << (2 * (valid - 4))) - 1)};
}

inline TLaneMasks ReversedMasks(std::int64_t valid)
{
    return {valid >= 8 ? __mmask8(0xFF) : valid <= 4 ? __mmask8(0) : __mmask8(0xFF << (2 * (8 - valid))),
            valid >= 4 ? __mmask8(0xFF) : __mmask8(0xFF << (2 * (4 - valid)))};
}

// Eight complex values from p on, split, the lanes outside the masks zero
// (and not read).
__attribute__((target("avx512f"), always_inline)) inline void LoadSplit8(const TCplx_double *p, TLaneMasks m,
                                                                         bool reversed, __m512d &re, __m512d &im)
{
    const __m512i evens = reversed ? _mm512_set_epi64(0, 2, 4, 6, 8, 10, 12, 14)
                                   : _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i odds = reversed ? _mm512_set_epi64(1, 3, 5, 7, 9, 11, 13, 15)
                                  : _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1);
    const __m512d lo = _mm512_maskz_loadu_pd(m.Low, &p[0].re), hi = _mm512_maskz_loadu_pd(m.High, &p[4].re);
    re = _mm512_permutex2var_pd(lo, evens, hi);
    im = _mm512_permutex2var_pd(lo, odds, hi);
}

// Bins of the real block's spectrum (E + w O, Split's products and sums
// with sign 1) from the first transform's bins z and their mirrors c, the
// factors w, in split vectors.
__attribute__((target("avx512f"), always_inline)) inline void SplitBins512(__m512d zr, __m512d zi, __m512d cr,
                                                                            __m512d ci, __m512d wr, __m512d wi,
                                                                            __m512d &inr, __m512d &ini)
{
    const __m512d half = _mm512_set1_pd(0.5), minusHalf = _mm512_set1_pd(-0.5);
    const __m512d er = _mm512_mul_pd(half, _mm512_add_pd(zr, cr));
    const __m512d ei = _mm512_mul_pd(half, _mm512_sub_pd(zi, ci));
    const __m512d orr = _mm512_mul_pd(half, _mm512_add_pd(zi, ci));
    const __m512d oi = _mm512_mul_pd(minusHalf, _mm512_sub_pd(zr, cr));
    inr = _mm512_add_pd(er, _mm512_sub_pd(_mm512_mul_pd(wr, orr), _mm512_mul_pd(wi, oi)));
    ini = _mm512_add_pd(ei, _mm512_add_pd(_mm512_mul_pd(wr, oi), _mm512_mul_pd(wi, orr)));
}

// Group k of QR straight from the first transform's spectrum (hc bins,
// bins <= hc): per bin i its split into the spectrum of the real block
// (Split), the product with the even mask (P) and PairCommon's Q and R, in
// split vectors, each with the products and sums of those loops in their
// order (Split's sign 1 leaves its sum as it is). Q of bins 8k .. 8k + 7 in
// qr, qi; R of bins 8k - 7 .. 8k in rr, ri (lastRr, lastRi: R of the group
// before, then this group's).
struct TSpectrumGroup
{
    const TCplx_double *Spectrum;
    std::int64_t Hc;
    const TCplx_double *SplitFactor, *Factor;
    const double *Even;
    std::int64_t Bins;
};

__attribute__((target("avx512f"), always_inline)) inline void SpectrumGroup512(const TSpectrumGroup &g, std::int64_t k,
                                                                                __m512d &qr, __m512d &qi, __m512d &rr,
                                                                                __m512d &ri, __m512d &lastRr,
                                                                                __m512d &lastRi)
{
    const __m512i sign = _mm512_set1_epi64(std::int64_t(1) << 63);
    const __m512d one = _mm512_set1_pd(1.0), zero = _mm512_setzero_pd();
    const std::int64_t i = 8 * k;
    const std::int64_t valid = std::max<std::int64_t>(0, std::min<std::int64_t>(8, g.Bins - i));
    const TLaneMasks forward = ForwardMasks(valid);
    TLaneMasks reversed = ReversedMasks(valid);
    __m512d zr, zi, cr, ci, wr, wi, fr, fi;
    LoadSplit8(g.Spectrum + i, forward, false, zr, zi);
    if (k == 0)
        reversed.High &= 0x3F;  // bin 0 pairs with bin 0, not hc
    LoadSplit8(g.Spectrum + g.Hc - i - 7, reversed, true, cr, ci);
    if (k == 0) {
        cr = _mm512_mask_mov_pd(cr, 1, zr);
        ci = _mm512_mask_mov_pd(ci, 1, zi);
    }
    LoadSplit8(g.SplitFactor + i, forward, false, wr, wi);
    LoadSplit8(g.Factor + i, forward, false, fr, fi);
    __m512d inr, ini;
    SplitBins512(zr, zi, cr, ci, wr, wi, inr, ini);
    const __m512d e = _mm512_maskz_loadu_pd(__mmask8((1u << valid) - 1), g.Even + i);
    const __m512d pr = _mm512_mul_pd(e, inr), pi = _mm512_mul_pd(e, ini);
    const __m512d minusFi = _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(fi), sign));
    __m512d nr, ni;
    TimesSplit(pr, pi, _mm512_add_pd(one, minusFi), _mm512_add_pd(zero, fr), qr, qi);
    TimesSplit(pr, pi, _mm512_sub_pd(one, minusFi), _mm512_sub_pd(zero, fr), nr, ni);
    // R of bins i - 7 .. i.
    rr = _mm512_castsi512_pd(
        _mm512_maskz_alignr_epi64(kAll, _mm512_castpd_si512(nr), _mm512_castpd_si512(lastRr), 1));
    ri = _mm512_castsi512_pd(
        _mm512_maskz_alignr_epi64(kAll, _mm512_castpd_si512(ni), _mm512_castpd_si512(lastRi), 1));
    lastRr = nr;
    lastRi = ni;
}

// QR's groups 0 .. groups - 1 (SpectrumGroup512 each).
__attribute__((target("avx512f"))) void SpectrumToPairs512(const TSpectrumGroup &g, std::int64_t groups, double *QR)
{
    __m512d lastRr = _mm512_setzero_pd(), lastRi = _mm512_setzero_pd();
    for (std::int64_t k = 0; k < groups; ++k) {
        __m512d qr, qi, rr, ri;
        SpectrumGroup512(g, k, qr, qi, rr, ri, lastRr, lastRi);
        double *to = QR + k * kSplitGroup;
        _mm512_store_pd(to, qr);
        _mm512_store_pd(to + 8, qi);
        if (k > 0) {
            _mm512_store_pd(to + 16, rr);
            _mm512_store_pd(to + 24, ri);
        }
    }
}

// Bins from .. to - 1 (to - 1 below hc) of the block's product P[i] =
// even[i] (E + w^i O)[i], straight from the first transform's spectrum of hc
// bins, eight per AVX-512 vector, in split vectors until stored: the products
// and sums of TransformBlocks' Split (sign 1) and product loops in their
// order. Whole vectors only; returns the first bin not made.
__attribute__((target("avx512f"))) std::int64_t SplitProduct512(const TCplx_double *spectrum, std::int64_t hc,
                                                                 const TCplx_double *splitFactor, const double *even,
                                                                 std::int64_t from, std::int64_t to,
                                                                 TCplx_double *P)
{
    const TLaneMasks all = ForwardMasks(8);
    std::int64_t i = from;
    for (; i + 8 <= to; i += 8) {
        __m512d zr, zi, cr, ci, wr, wi;
        LoadSplit8(spectrum + i, zr, zi);
        LoadSplit8(spectrum + hc - i - 7, all, true, cr, ci);
        LoadSplit8(splitFactor + i, wr, wi);
        __m512d inr, ini;
        SplitBins512(zr, zi, cr, ci, wr, wi, inr, ini);
        const __m512d e = _mm512_loadu_pd(even + i);
        const __m512d pr = _mm512_mul_pd(e, inr), pi = _mm512_mul_pd(e, ini);
        StoreSplit8(P + i, pr, pi);
    }
    return i;
}

// TransformBlocks' Join with step 1 for i from `from` on, eight bins per
// AVX-512 vector in split vectors: g[i] = (f[i] + conj f[h - i]) + i (f[i] -
// conj f[h - i]) w^i, the same products and sums in the same order. Whole
// vectors only (to at most h); returns the first i not joined.
__attribute__((target("avx512f"))) std::int64_t JoinSplit512(const TCplx_double *f, std::int64_t h,
                                                              const TCplx_double *factor, TCplx_double *g,
                                                              std::int64_t from, std::int64_t to)
{
    const __m512i sign = _mm512_set1_epi64(std::int64_t(1) << 63);
    const TLaneMasks all = ForwardMasks(8);
    std::int64_t i = from;
    for (; i + 8 <= to; i += 8) {
        __m512d pr, pi, cr, ci, wr, wi;
        LoadSplit8(f + i, pr, pi);
        LoadSplit8(f + h - i - 7, all, true, cr, ci);
        ci = _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(ci), sign));
        LoadSplit8(factor + i, wr, wi);
        const __m512d ar = _mm512_add_pd(pr, cr), ai = _mm512_add_pd(pi, ci);
        const __m512d dr = _mm512_sub_pd(pr, cr), di = _mm512_sub_pd(pi, ci);
        const __m512d br = _mm512_sub_pd(_mm512_mul_pd(dr, wr), _mm512_mul_pd(di, wi));
        const __m512d bi = _mm512_add_pd(_mm512_mul_pd(dr, wi), _mm512_mul_pd(di, wr));
        const __m512d gr = _mm512_sub_pd(ar, bi), gi = _mm512_add_pd(ai, br);
        StoreSplit8(g + i, gr, gi);
    }
    return i;
}

// The pairs' spectra in one sweep over QR (Q and R read once for all of
// them): PairSpectrum of `count` pairs (at most kSweepPairs), pair p's
// G_p[i] = Q[i] W, G_p[pm - i] = conj(R[i] W) for i below bins (bins >= 1),
// W = w^(i a) the product of the pair's low turns lowSplit[p] (split: real
// parts of its kLowTurns, then imaginary parts) and its high ones high[p]
// (highCount of them). SplitOut: each G in OstrandRadix4::ForwardSplit's
// chunks, the vectors stored as they are made (the chunks that hold
// positions bins .. pm - bins must be zeros already).
constexpr int kSweepPairs = 2;
// Where QR comes straight from the first spectrum, up to this many pairs
// in one sweep, Q and R never stored.
constexpr int kFusedPairs = 4;

template <int count>
struct TPairSweep
{
    const double *const *LowSplit;
    const TCplx_double *const *High;
    std::int64_t HighCount, Bins;
    TCplx_double *const *G;
    std::int64_t Pm;
    // The turns of the group before (zeros, as made by {}, before the first).
    __m512d LastWr[count], LastWi[count];
};

// Group k of the sweep from Q of bins 8k .. 8k + 7 and R of bins 8k - 7 ..
// 8k (k > 0).
template <int count, bool SplitOut>
__attribute__((target("avx512f"), always_inline)) inline void PairGroup512(TPairSweep<count> &sw, std::int64_t k,
                                                                            __m512d qr, __m512d qi, __m512d rr,
                                                                            __m512d ri)
{
    const __m512i sign = _mm512_set1_epi64(std::int64_t(1) << 63);
    // (re 0, im 0, .. re 3, im 3) and (re 4, im 4, .. re 7, im 7); the
    // mirror's (re 7, im 7, .. re 4, im 4) and (re 3, im 3, .. re 0, im 0).
    const __m512i first4 = _mm512_set_epi64(11, 3, 10, 2, 9, 1, 8, 0);
    const __m512i last4 = _mm512_set_epi64(15, 7, 14, 6, 13, 5, 12, 4);
    const __m512i mirrorHigh = _mm512_set_epi64(12, 4, 13, 5, 14, 6, 15, 7);
    const __m512i mirrorLow = _mm512_set_epi64(8, 0, 9, 1, 10, 2, 11, 3);
    const __m512i reverse = _mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    const std::int64_t i = 8 * k;
    const std::int64_t pm = sw.Pm;
    const std::int64_t h = std::min(i / kLowTurns, sw.HighCount - 1);
    const std::int64_t left = sw.Bins - i;
    const __mmask8 lo = left >= 4 ? 0xFF : left <= 0 ? 0 : __mmask8((1u << (2 * left)) - 1);
    const __mmask8 hi4 = left >= 8 ? 0xFF : left <= 4 ? 0 : __mmask8((1u << (2 * (left - 4))) - 1);
    // The mirror's positions pm - i + t (bin i - t) for t < 4, then
    // t < 8; those of bins from bins on stay as they are.
    const std::int64_t over = std::max<std::int64_t>(0, i - sw.Bins + 1);
    const __mmask8 mlo = over >= 4 ? 0 : __mmask8(0xFF << (2 * over));
    const __mmask8 mhi = over <= 4 ? 0xFF : over >= 8 ? 0 : __mmask8(0xFF << (2 * (over - 4)));
    for (int p = 0; p < count; ++p) {
        const __m512d hr = _mm512_set1_pd(sw.High[p][h].re), hi = _mm512_set1_pd(sw.High[p][h].im);
        const double *low = sw.LowSplit[p] + (i & (kLowTurns - 1));
        __m512d wr, wi;
        TimesSplit(_mm512_load_pd(low), _mm512_load_pd(low + kLowTurns), hr, hi, wr, wi);
        double *g = &sw.G[p][0].re;
        if (left > 0) {
            __m512d re, im;
            TimesSplit(qr, qi, wr, wi, re, im);
            if (SplitOut) {
                const __mmask8 lanes = left >= 8 ? 0xFF : __mmask8((1u << left) - 1);
                _mm512_mask_store_pd(g + 2 * i, lanes, re);
                _mm512_mask_store_pd(g + 2 * i + 8, lanes, im);
            } else {
                _mm512_mask_store_pd(g + 2 * i, lo, _mm512_permutex2var_pd(re, first4, im));
                _mm512_mask_store_pd(g + 2 * i + 8, hi4, _mm512_permutex2var_pd(re, last4, im));
            }
        }
        if (k > 0) {
            // Bins i - 7 .. i: lane j of the turns one bin on.
            const __m512d mr = _mm512_castsi512_pd(
                _mm512_maskz_alignr_epi64(kAll, _mm512_castpd_si512(wr), _mm512_castpd_si512(sw.LastWr[p]), 1));
            const __m512d mi = _mm512_castsi512_pd(
                _mm512_maskz_alignr_epi64(kAll, _mm512_castpd_si512(wi), _mm512_castpd_si512(sw.LastWi[p]), 1));
            __m512d re, im;
            TimesSplit(rr, ri, mr, mi, re, im);
            im = _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(im), sign));
            if (SplitOut) {
                // Position pm - i + t holds bin i - t, lane 7 - t.
                const __mmask8 lanes = over >= 8 ? 0 : __mmask8(0xFF << over);
                _mm512_mask_store_pd(g + 2 * (pm - i), lanes, _mm512_maskz_permutexvar_pd(kAll, reverse, re));
                _mm512_mask_store_pd(g + 2 * (pm - i) + 8, lanes, _mm512_maskz_permutexvar_pd(kAll, reverse, im));
            } else {
                _mm512_mask_store_pd(g + 2 * (pm - i), mlo, _mm512_permutex2var_pd(re, mirrorHigh, im));
                _mm512_mask_store_pd(g + 2 * (pm - i) + 8, mhi, _mm512_permutex2var_pd(re, mirrorLow, im));
            }
        }
        sw.LastWr[p] = wr;
        sw.LastWi[p] = wi;
    }
}

template <int count, bool SplitOut>
__attribute__((target("avx512f"))) void PairSpectraSplit512(const double *const *lowSplit,
                                                            const TCplx_double *const *high, std::int64_t highCount,
                                                            const double *QR, std::int64_t groups, std::int64_t bins,
                                                            TCplx_double *const *G, std::int64_t pm)
{
    TPairSweep<count> sw{lowSplit, high, highCount, bins, G, pm, {}, {}};
    for (std::int64_t k = 0; k < groups; ++k) {
        const double *q = QR + k * kSplitGroup;
        PairGroup512<count, SplitOut>(sw, k, _mm512_load_pd(q), _mm512_load_pd(q + 8), _mm512_load_pd(q + 16),
                                      _mm512_load_pd(q + 24));
    }
}

// SpectrumToPairs512 and PairSpectraSplit512 of all `count` pairs in one
// loop, Q and R of each group kept in registers (the G must not overlap
// the first spectrum's hc + 1 bins or the pairs' low turns).
template <int count, bool SplitOut>
__attribute__((target("avx512f"))) void SpectrumToPairSpectra512(const TSpectrumGroup &spectrum,
                                                                 const double *const *lowSplit,
                                                                 const TCplx_double *const *high,
                                                                 std::int64_t highCount, std::int64_t groups,
                                                                 TCplx_double *const *G, std::int64_t pm)
{
    TPairSweep<count> sw{lowSplit, high, highCount, spectrum.Bins, G, pm, {}, {}};
    __m512d lastRr = _mm512_setzero_pd(), lastRi = _mm512_setzero_pd();
    for (std::int64_t k = 0; k < groups; ++k) {
        __m512d qr, qi, rr, ri;
        SpectrumGroup512(spectrum, k, qr, qi, rr, ri, lastRr, lastRi);
        PairGroup512<count, SplitOut>(sw, k, qr, qi, rr, ri);
    }
}

// Position o of the filtered block in the pairs' rows: phase a = o mod
// phases is the real (a even) or imaginary part of element o / phases of
// pair a / 2's row of pm elements.
inline double PairRowsAt(const double *rows, int phaseBits, std::int64_t pm, std::int64_t o)
{
    const std::int64_t phases = std::int64_t(1) << phaseBits;
    return rows[((o & (phases - 1)) >> 1) * 2 * pm + 2 * (o >> phaseBits) + (o & 1)];
}

// The read-outs' positions from o down to the top of a group of the
// phases' positions, one at a time; returns how many.
inline std::int64_t ReadPairsToGroup(const TCplx_double *rows, int phaseBits, std::int64_t pm, std::int64_t o,
                                     std::int64_t count, double scale, double *to)
{
    const std::int64_t phases = std::int64_t(1) << phaseBits;
    const double *d = reinterpret_cast<const double *>(rows);
    std::int64_t t = 0;
    for (; t < count && (o & (phases - 1)) != phases - 1; ++t, --o)
        to[t] = PairRowsAt(d, phaseBits, pm, o) * scale;
    return t;
}

// TransformBlocks' read-out of the pairs' rows (pairs even): positions
// from o down, count of them, times scale into to; whole groups of the
// phases' positions only (the caller does the rest with the same products).
// Returns how many it wrote.
__attribute__((target("avx2"))) std::int64_t ReadPairsAvx2(const TCplx_double *rows, std::int64_t pairs,
                                                           int phaseBits, std::int64_t pm, std::int64_t o,
                                                           std::int64_t count, double scale, double *to)
{
    const std::int64_t phases = std::int64_t(1) << phaseBits;
    std::int64_t t = ReadPairsToGroup(rows, phaseBits, pm, o, count, scale, to);
    o -= t;
    const __m256d factor = _mm256_set1_pd(scale);
    for (; t + phases <= count; t += phases, o -= phases) {
        const std::int64_t q = o >> phaseBits;
        // Positions phases q + 2 j + 3 down to phases q + 2 j.
        for (std::int64_t j = 0; j < pairs; j += 2) {
            const __m256d v = _mm256_set_m128d(_mm_loadu_pd(&rows[j * pm + q].re),
                                               _mm_loadu_pd(&rows[(j + 1) * pm + q].re));
            _mm256_storeu_pd(to + t + phases - 4 - 2 * j, _mm256_mul_pd(_mm256_permute_pd(v, 0x5), factor));
        }
    }
    return t;
}

// Outputs of the read-out whose floor terms are added before the next
// ones are read (a piece stays in the first-level cache).
constexpr std::int64_t kFloorPiece = 1024;

// Positions of a sparse first transform's input zeroed before its samples
// go in (a piece stays in the first-level cache).
constexpr std::int64_t kScatterPiece = 1024;

// ReadPairsAvx2 with eight positions per AVX-512 vector (pairs a multiple
// of four); four groups at a time from each four rows' aligned vectors,
// moved into place by two-source permutations.
__attribute__((target("avx512f"))) std::int64_t ReadPairs512(const TCplx_double *rows, std::int64_t pairs,
                                                              int phaseBits, std::int64_t pm, std::int64_t o,
                                                              std::int64_t count, double scale, double *to)
{
    const std::int64_t phases = std::int64_t(1) << phaseBits;
    std::int64_t t = ReadPairsToGroup(rows, phaseBits, pm, o, count, scale, to);
    o -= t;
    const __m512d factor = _mm512_set1_pd(scale);
    // Of rows A (lanes holding elements q - 3 .. q) and B: (A's q, B's q,
    // A's q - 1, B's q - 1) and (A's q - 2, .., B's q - 3), real and
    // imaginary parts swapped.
    const __m512i upper = _mm512_set_epi64(12, 13, 4, 5, 14, 15, 6, 7);
    const __m512i lower = _mm512_set_epi64(8, 9, 0, 1, 10, 11, 2, 3);
    for (; t + phases <= count; t += phases, o -= phases) {
        const std::int64_t q = o >> phaseBits;
        if ((q & 3) == 3 && t + 4 * phases <= count) {
            // Groups q, q - 1, q - 2, q - 3: positions phases (q - g) +
            // 2 j + 7 down to phases (q - g) + 2 j at to + t + g phases +
            // phases - 8 - 2 j.
            for (std::int64_t j = 0; j < pairs; j += 4) {
                const __m512d a0 = _mm512_load_pd(&rows[j * pm + q - 3].re);
                const __m512d a1 = _mm512_load_pd(&rows[(j + 1) * pm + q - 3].re);
                const __m512d a2 = _mm512_load_pd(&rows[(j + 2) * pm + q - 3].re);
                const __m512d a3 = _mm512_load_pd(&rows[(j + 3) * pm + q - 3].re);
                const __m512d highUpper = _mm512_permutex2var_pd(a3, upper, a2);
                const __m512d lowUpper = _mm512_permutex2var_pd(a1, upper, a0);
                const __m512d highLower = _mm512_permutex2var_pd(a3, lower, a2);
                const __m512d lowLower = _mm512_permutex2var_pd(a1, lower, a0);
                double *at = to + t + phases - 8 - 2 * j;
                _mm512_storeu_pd(at, _mm512_mul_pd(_mm512_maskz_shuffle_f64x2(kAll, highUpper, lowUpper, 0x44), factor));
                _mm512_storeu_pd(at + phases,
                                 _mm512_mul_pd(_mm512_maskz_shuffle_f64x2(kAll, highUpper, lowUpper, 0xEE), factor));
                _mm512_storeu_pd(at + 2 * phases,
                                 _mm512_mul_pd(_mm512_maskz_shuffle_f64x2(kAll, highLower, lowLower, 0x44), factor));
                _mm512_storeu_pd(at + 3 * phases,
                                 _mm512_mul_pd(_mm512_maskz_shuffle_f64x2(kAll, highLower, lowLower, 0xEE), factor));
            }
            t += 3 * phases;
            o -= 3 * phases;
            continue;
        }
        // Positions phases q + 2 j + 7 down to phases q + 2 j.
        for (std::int64_t j = 0; j < pairs; j += 4) {
            const __m256d lowHalf = _mm256_set_m128d(_mm_loadu_pd(&rows[(j + 2) * pm + q].re),
                                                     _mm_loadu_pd(&rows[(j + 3) * pm + q].re));
            const __m256d highHalf =
                _mm256_set_m128d(_mm_loadu_pd(&rows[j * pm + q].re), _mm_loadu_pd(&rows[(j + 1) * pm + q].re));
            const __m512d v = _mm512_maskz_insertf64x4(kAll, _mm512_castpd256_pd512(lowHalf), highHalf, 1);
            _mm512_storeu_pd(to + t + phases - 8 - 2 * j, _mm512_mul_pd(_mm512_maskz_permute_pd(kAll, v, 0x55), factor));
        }
    }
    return t;
}

// The read-out of the pairs' rows for M > 1: the emitted positions s,
// s - M, .., count of them, at o = s + r (less n from n on), times scale
// into to, eight per AVX-512 vector, the rows' elements gathered; with a
// floor (L = 1) each adds floor (x[j] window[j]), j = (n - s) mod n, as
// TransformBlocks' Term. Whole vectors only; returns how many it wrote.
__attribute__((target("avx512f"))) std::int64_t GatherPairs512(const double *rows, int phaseBits, std::int64_t pm,
                                                                std::int64_t s, std::int64_t M, std::int64_t r,
                                                                std::int64_t n, std::int64_t count, double scale,
                                                                double *to, const double *floor, const double *x,
                                                                const double *window)
{
    int rowBits = 0;
    while ((std::int64_t(1) << rowBits) < 2 * pm)
        ++rowBits;
    const __m512i lanes = _mm512_set_epi64(7 * M, 6 * M, 5 * M, 4 * M, 3 * M, 2 * M, M, 0);
    const __m512i phaseMask = _mm512_set1_epi64((std::int64_t(1) << phaseBits) - 1);
    const __m512i one = _mm512_set1_epi64(1), size = _mm512_set1_epi64(n), last = _mm512_set1_epi64(n - 1);
    const __m512d factor = _mm512_set1_pd(scale), zero = _mm512_setzero_pd();
    std::int64_t t = 0;
    for (; t + 8 <= count; t += 8) {
        const __m512i at = _mm512_sub_epi64(_mm512_set1_epi64(s - t * M), lanes);
        __m512i o = _mm512_add_epi64(at, _mm512_set1_epi64(r));
        o = _mm512_mask_sub_epi64(o, _mm512_cmpge_epi64_mask(o, size), o, size);
        const __m512i index = _mm512_add_epi64(
            _mm512_maskz_slli_epi64(kAll, _mm512_maskz_srli_epi64(kAll, _mm512_and_si512(o, phaseMask), 1), rowBits),
            _mm512_add_epi64(_mm512_maskz_slli_epi64(kAll, _mm512_maskz_srli_epi64(kAll, o, phaseBits), 1), _mm512_and_si512(o, one)));
        __m512d v = _mm512_mul_pd(_mm512_mask_i64gather_pd(zero, kAll, index, rows, 8), factor);
        if (floor) {
            const __m512i j = _mm512_and_si512(_mm512_sub_epi64(size, at), last);
            const __m512d term = _mm512_mul_pd(_mm512_mask_i64gather_pd(zero, kAll, j, x, 8), _mm512_mask_i64gather_pd(zero, kAll, j, window, 8));
            v = _mm512_add_pd(v, _mm512_mul_pd(_mm512_set1_pd(*floor), term));
        }
        _mm512_storeu_pd(to + t, v);
    }
    return t;
}

// The transform form's two work arrays, one pair per thread, taken in turn
// by every stage the thread runs: a call reads nothing in them that it has
// not written itself, so no stage, stream or copy sees another's. They stay
// with the thread, as large as its largest stage asked: a chain's stages
// touch one pair of fresh pages instead of a pair each (8 MB of a
// 5.6448 MHz chain's 40 per channel), and the thread's next stream none.
struct TWorkArrays
{
    TSmartPointerArr<TCplx_double> Block;
    TSmartPointerArr<TCplx_double> Spectrum;
};
thread_local TWorkArrays tWorkArrays;

} // namespace

bool Ostrand::WorkArrays(std::uint64_t n, TCplx_double **work, TCplx_double **spectrum)
{
    // Room for the start of both to move to a cache line, the transforms'
    // vectors being a line wide with AVX-512 (a vector across two lines
    // costs two accesses: the large transforms took up to half as long
    // again), and the second's room for the pairs' Q and R.
    const std::uint64_t block = n + OstrandRadix4::LineSlack;
    const std::uint64_t room = block + kSpectrumRoom;
    if (room > std::numeric_limits<std::uint32_t>::max())
        return false;
    TWorkArrays &arrays = tWorkArrays;
    if ((arrays.Block.Capacity < block && !arrays.Block.Create(std::uint32_t(block)))
        || (arrays.Spectrum.Capacity < room && !arrays.Spectrum.Create(std::uint32_t(room))))
        return false;
    *work = AtCacheLine(arrays.Block.Data);
    *spectrum = AtCacheLine(arrays.Spectrum.Data);
    return true;
}

std::uint64_t Ostrand::RunTransformBlocks(std::int64_t held, std::int64_t *next, TCplx_double *work,
                                          TCplx_double *spectrum)
{
    if (OstrandDot::FastKernel())
        return TransformBlocksAvx2(held, next, work, spectrum);
    return TransformBlocks(held, next, work, spectrum);
}

__attribute__((target("avx2"))) std::uint64_t Ostrand::TransformBlocksAvx2(std::int64_t held, std::int64_t *next,
                                                                           TCplx_double *work,
                                                                           TCplx_double *spectrum)
{
    return TransformBlocks(held, next, work, spectrum);
}

inline __attribute__((always_inline)) std::uint64_t Ostrand::TransformBlocks(std::int64_t held, std::int64_t *next,
                                                                             TCplx_double *work,
                                                                             TCplx_double *spectrum)
{
    const std::int64_t n = std::int64_t(CoeffsCnt);
    const std::int64_t L = std::int64_t(Params.OverSample);
    const std::int64_t M = std::int64_t(Params.DownSample);
    const std::int64_t ov = OverlapLen;
    const std::int64_t hop = n - 2 * ov;
    const std::int64_t half = n / 2;
    // Input samples lie stride apart at least: the power of two in L, as far
    // as it leaves a first transform of at least eight.
    std::int64_t stride = 1;
    while (L % (2 * stride) == 0 && n / (2 * stride) >= 8)
        stride *= 2;
    const bool compact = stride > 1;
    // Length of the first transform's real input and its complex half.
    const std::int64_t c = n / stride;
    const std::int64_t hc = c / 2;
    const double *window = Window.Data;
    const TCplx_double *factor = reinterpret_cast<const TCplx_double *>(RealTables.Data);
    const double *even = RealTables.Data + n;
    const TCplx_double *radix = RadixFactors.Data;
    const double floor = even[half + 1];
    // Bins from bins on (and their mirrors) are zero in the product.
    const std::int64_t bins = std::min(std::int64_t(even[half + 2]), half + 1);
    const double scale = 1.0 / double(n);
    // The spectrum of the real input, bins 0..hc: after the n / 2 + 1 bins
    // of the product when it repeats, else in their place (bin i of the
    // product is made from bin i alone).
    TCplx_double *input = compact ? work + half + 1 : work;
    // The power of two in M, as far as it leaves a second transform of at
    // least eight: the emitted positions of a block are then fold apart.
    std::int64_t fold = 1;
    while (M % (2 * fold) == 0 && n / (2 * fold) >= 8)
        fold *= 2;
    int foldBits = 0;
    while ((std::int64_t(1) << foldBits) < fold)
        ++foldBits;
    const std::int64_t m = n / fold;
    const std::int64_t hm = m / 2;
    int mBits = 0;
    while ((std::int64_t(1) << mBits) < m)
        ++mBits;
    // Where M is odd and the product's bins all lie below n / (2 phases)
    // (and above their mirrors), phases a power of two, the filtered block
    // splits by position mod phases: phase e is the real transform of size
    // pm = n / phases of F_e[i] = P[i] w^(i e) for i < bins, F_e[pm - i] its
    // conjugate, zeros between (the fold's sum with its one term). The
    // transforms skip the passes that the zeros make trivial, and each is
    // small enough to stay in the caches.
    const std::int64_t phases = fold == 1 ? Phases : 1;
    const std::int64_t pm = n / phases;
    int phaseBits = 0;
    while ((std::int64_t(1) << phaseBits) < phases)
        ++phaseBits;
    const std::int64_t pairs = phases / 2;
    const TCplx_double *phaseFactors = PhaseFactors.Data;
    const std::int64_t highFactors = (bins + kLowTurns - 1) / kLowTurns;
    // The pairs' common factors of a block, from its product P (in place):
    // Q[i] = P[i] (1 + i w^i) and R[i] = P[i] (1 - i w^i).
    const auto PairCommon = [factor, bins](TCplx_double *P, TCplx_double *R) {
        std::int64_t i = 0;
        if (OstrandDot::FastKernel())
            i = PairCommonAvx2(factor, P, R, bins);
        for (; i < bins; ++i) {
            const TCplx_double p = P[i], w = factor[i];
            P[i] = Times(p, {1.0 + (-w.im), 0.0 + w.re});
            R[i] = Times(p, {1.0 - (-w.im), 0.0 - w.re});
        }
    };
    // G = F_a + i F_(a+1) over the pm bins for the phases a, a + 1 (a
    // even): G[i] = Q[i] W and G[pm - i] = conj(R[i] W) with W = w^(i a),
    // zeros between.
    const auto PairSpectrum = [phaseFactors, highFactors, bins, pm](const TCplx_double *Q, const TCplx_double *R,
                                                                    std::int64_t a, TCplx_double *G) {
        const TCplx_double *low = phaseFactors + (a / 2) * (kLowTurns + highFactors);
        const TCplx_double *high = low + kLowTurns;
        const auto Bin = [&](std::int64_t i) {
            const TCplx_double W = Times(low[i & (kLowTurns - 1)], high[i / kLowTurns]);
            G[i] = Times(Q[i], W);
            const TCplx_double t = Times(R[i], W);
            if (i > 0)
                G[pm - i] = {t.re, -t.im};
        };
        std::int64_t i = 0;
        for (; i < std::min<std::int64_t>(bins, 2); ++i)
            Bin(i);
        if (OstrandRadix4::KernelWidth() == 2) {
            for (; i < std::min<std::int64_t>(bins, 4); ++i)
                Bin(i);
            i = PairSpectrum512(low, high, Q, R, G, pm, i, bins);
        }
        if (OstrandDot::FastKernel())
            i = PairSpectrumAvx2(low, high, Q, R, G, pm, i, bins);
        for (; i < bins; ++i)
            Bin(i);
        if (bins == 0)
            std::fill(G, G + pm, TCplx_double{0.0, 0.0});
        else
            std::fill(G + bins, G + pm - bins + 1, TCplx_double{0.0, 0.0});
    };
    // Joins the two halves of the real-output spectrum f (bins 0..h, its
    // bins h..2h-1 the conjugates of bins h..1), g[i] = (f[i] + f[i + h]) +
    // i (f[i] - f[i + h]) v^i with v = w^step the factor of the size 2h: the
    // transform of g of size h holds the even positions of the result in its
    // real parts, the odd ones in its imaginary parts.
    // (Here for i from `from` to `to` - 1.)
    const auto Join = [factor](const TCplx_double *f, std::int64_t h, std::int64_t step, TCplx_double *g,
                               std::int64_t from, std::int64_t to) {
        if (step == 1 && OstrandRadix4::KernelWidth() == 2)
            from = JoinSplit512(f, h, factor, g, from, to);
        for (std::int64_t i = from; i < to; ++i)
            g[i] = JoinHalves(f[i], f[h - i], factor[i * step]);
    };

    // Where L > 1, the window's positions r + j L for every r < L, each run
    // of ceil(n / L) contiguous (ostrand.cpp), so a block's input samples
    // and their window factors are read in order: the input sample i at rL
    // + i L meets byPhase[rL runs + i]. Where stride is L, runs is c.
    const std::int64_t runs = (n + L - 1) / L;
    const double *byPhase = L > 1 ? RealTables.Data + n + half + 3 : nullptr;
    const double *strided = stride == L && L > 1 ? byPhase : nullptr;
    const std::int64_t stepM = M % L;
    const std::int64_t period = L / std::gcd(L, M);
    const std::int64_t periodSamples = M / std::gcd(L, M);
    const std::int64_t held64 = held;
    const TCplx_double *splitFactor = compact ? SplitFactors.Data : factor;
    // Where the second transform runs by pairs of phases, with AVX-512: the
    // pairs' spectra from Q and R in split vectors (QR), sweep pairs at a
    // time, each in a G of its own (pairs is a power of two), the pairs' low
    // turns split (lowSplit) and QR behind those G (into the room past n).
    // Where every bin of the product lies below hc and QR past the first
    // spectrum, QR is made straight from that spectrum.
    const std::int64_t sweep = std::min<std::int64_t>(kSweepPairs, pairs);
    const std::int64_t groups = bins >= 1 ? (bins + 6) / 8 + 1 : 0;
    const std::int64_t lowSplitAt = sweep * pm;
    const std::int64_t splitAt = lowSplitAt + pairs * kLowTurns;
    const bool splitPairs = OstrandRadix4::KernelWidth() == 2 && fold == 1 && phases > 1 && bins >= 1
                            && splitAt + groups * (kSplitGroup / 2) <= n + kSpectrumRoom;
    const bool pairsFromSpectrum = splitPairs && bins <= hc && splitAt >= hc + 1;
    // Where every bin of the product lies below hc and there are at most
    // kFusedPairs pairs, all the pairs' spectra are made in one loop over
    // the first spectrum, Q and R never stored: the G in the first work
    // array below its rows (n / 2 values, where the first transform's input
    // or work space lay, still in the caches), the pairs' low turns past
    // the first spectrum.
    const std::int64_t fusedLowAt = (hc + 1 + 7) / 8 * 8;
    const bool fused = splitPairs && bins <= hc && pairs <= kFusedPairs
                       && fusedLowAt + pairs * kLowTurns <= n + kSpectrumRoom;
    // Else, with AVX-512 and every bin of the product below hc, the split of
    // the first spectrum and the product run in one vector loop.
    const bool splitProduct = !pairsFromSpectrum && !fused && OstrandRadix4::KernelWidth() == 2 && bins >= 1
                              && bins <= hc;

    std::int64_t b = 0;
    std::uint64_t k = 0;
    for (; b + n <= held; b += hop) {
        // First input position of the block (rL), and the first such
        // position mod stride (r); x[i] is the sample at rL + i L.
        const std::int64_t rL = (held64 - b) % L;
        const std::int64_t r = compact ? rL % stride : 0;
        const double *x = InBuf + (held64 / L - (held64 - b) / L);
        const std::int64_t terms = (n - rL + L - 1) / L;
        if (stride == L) {
            // The block's c input samples are contiguous.
            OstrandRadix4::ForwardWindowed(spectrum, work, int(hc), radix, x,
                                           strided ? strided + rL * c : WindowOnes ? nullptr : window);
        } else {
            // Every (L / stride)-th of the c positions read is an input
            // sample, the rest zeros. Piece by piece, so that the samples
            // go into lines the zeros just brought into the first-level
            // cache (a sample per line or two otherwise missed them again).
            double *flat = reinterpret_cast<double *>(work);
            const std::int64_t per = L / stride;
            const std::int64_t j0 = (rL - r) / stride;
            const double *w = byPhase + rL * runs;
            std::int64_t i = 0;
            for (std::int64_t from = 0; from < c; from += kScatterPiece) {
                const std::int64_t to = std::min(c, from + kScatterPiece);
                std::fill(flat + from, flat + to, 0.0);
                // The samples at j0 + i per below to.
                const std::int64_t end = to > j0 ? std::min(terms, (to - j0 + per - 1) / per) : 0;
                for (; i < end; ++i)
                    flat[j0 + i * per] = x[i] * w[i];
            }
            OstrandRadix4::Forward(spectrum, work, int(hc), radix);
        }
        // Spectra of the even (E) and odd (O) positions from the one complex
        // transform; bin i of the input is E + w^i O. Only the bins the
        // product reads are made: up to bins - 1, or its mirror c - f.
        // (SpectrumGroup512 does this and the product for the pairs.)
        const std::int64_t made = pairsFromSpectrum || fused ? -1 : std::min(hc, bins - 1);
        const auto Split = [&](std::int64_t i, TCplx_double z, TCplx_double zc, TCplx_double w, double sign) {
            const THalfSpectra s = SplitHalves(z, zc, w);
            input[i] = {s.Even.re + sign * s.TurnedOdd.re, s.Even.im + sign * s.TurnedOdd.im};
        };
        // The product P = even mask less its floor times the input
        // spectrum, bins 0..n/2 (the rest are their conjugates); the input
        // repeats every c bins (c a power of two: a mask, not a division per
        // bin).
        const auto Product = [&](std::int64_t i) {
            const std::int64_t f = i & (c - 1);
            const TCplx_double v = f <= hc ? input[f] : TCplx_double{input[c - f].re, -input[c - f].im};
            work[i] = {even[i] * v.re, even[i] * v.im};
        };
        if (splitProduct) {
            // Every bin of the product lies below hc: each is made from its
            // own bin of the input, bins 1 on in vectors.
            Split(0, spectrum[0], spectrum[0], factor[0], 1.0);
            Product(0);
            std::int64_t i = SplitProduct512(spectrum, hc, splitFactor, even, 1, bins, work);
            for (; i < bins; ++i) {
                Split(i, spectrum[i], spectrum[hc - i], splitFactor[i], 1.0);
                Product(i);
            }
        } else {
            if (made >= 0)
                Split(0, spectrum[0], spectrum[0], factor[0], 1.0);
            const std::int64_t inner = std::min(made, hc - 1);
            for (std::int64_t i = 1; i <= inner; ++i)
                Split(i, spectrum[i], spectrum[hc - i], splitFactor[i], 1.0);
            if (made == hc)
                Split(hc, spectrum[0], spectrum[0], factor[0], -1.0);
            for (std::int64_t i = 0; i < (pairsFromSpectrum || fused ? 0 : bins); ++i)
                Product(i);
        }
        // The floor's share of emitted position s is floor xw[(n - s) mod n],
        // zero but where that is an input position. With L = 1 every
        // position is one and each emitted value adds Term; else Floor adds
        // it to the emitted values from s on, every M-th down to ov, where
        // it is not zero (the same sum; +0 or -0 leaves a value as it is).
        const auto Term = [&](std::int64_t s) {
            const std::int64_t j = (n - s) & (n - 1);
            return floor * (x[j] * window[j]);
        };
        const auto Floor = [&](double *to, std::int64_t s) {
            if (L == 1 || s < ov)
                return;
            std::int64_t count = (s - ov) / M + 1;
            const double *w = byPhase + rL * runs;
            if (s - (count - 1) * M == 0) {
                // The last emitted position is 0: n - s wraps to position
                // 0, an input position where rL is.
                if (rL == 0)
                    to[count - 1] = to[count - 1] + floor * (x[0] * w[0]);
                --count;
            }
            // Output t lies at position j = n - s + t M, an input position
            // where j - rL is a multiple of L: from the first such t on,
            // every period-th output is one, period samples M / g apart
            // (g = gcd(L, M)); the outputs between are left alone.
            const std::int64_t j = n - s;
            std::int64_t rho = ((rL - j) % L + L) % L;
            std::int64_t t = 0;
            for (; t < std::min(count, period) && rho != 0; ++t) {
                rho -= stepM;
                if (rho < 0)
                    rho += L;
            }
            if (rho != 0)
                return;
            for (std::int64_t i = (j + t * M - rL) / L; t < count; t += period, i += periodSamples)
                to[t] = to[t] + floor * (x[i] * w[i]);
        };
        std::int64_t s = n - ov - 1 - FFTPhase;
        std::int64_t last = s;
        // The emitted positions from s on, read from the filtered block:
        // At(o) its position o, Run(to, o, count) positions o, o - 1, ...,
        // count of them, times scale into to.
        const auto EmitFiltered = [&](const auto &At, const auto &Run, const auto &Spaced) {
            if (M == 1 && ov >= 1 && s >= ov) {
                // Every position from s down to ov, in the runs on either
                // side of the wrap (from n - r on, position s reads
                // s + r - n), each a plain loop the compiler vectorises:
                // the same products and sums per output as Floor.
                const auto Emit = [&](std::int64_t high, std::int64_t low, std::int64_t shift) {
                    double *to = OutBuf + k;
                    const std::int64_t count = high - low + 1;
                    if (L == 1) {
                        for (std::int64_t t = 0; t < count; ++t) {
                            const std::int64_t at = high - t;
                            to[t] = At(at + shift) * scale + floor * (x[n - at] * window[n - at]);
                        }
                        k += std::uint64_t(count);
                        return;
                    }
                    // Position at reads n - at, an input position from
                    // the first j >= n - high congruent to rL mod L. The
                    // floor's terms go in by pieces of the run, while the
                    // piece is still in the first-level cache.
                    std::int64_t j = n - high + (((rL - (n - high)) % L) + L) % L;
                    std::int64_t i = (j - rL) / L;
                    for (std::int64_t done = 0; done < count; done += kFloorPiece) {
                        const std::int64_t piece = std::min(kFloorPiece, count - done);
                        Run(to + done, high + shift - done, piece);
                        // Positions high - done down to high - done - piece + 1.
                        const std::int64_t top = n - high + done + piece - 1;
                        // Window[j] is the by-phase copy's element i.
                        const double *w = byPhase + rL * runs;
                        for (; j <= top; j += L, ++i)
                            to[high - n + j] = to[high - n + j] + floor * (x[i] * w[i]);
                    }
                    k += std::uint64_t(count);
                };
                if (s >= n - r)
                    Emit(s, std::max(ov, n - r), r - n);
                if (std::min(s, n - r - 1) >= ov)
                    Emit(std::min(s, n - r - 1), ov, r);
                last = ov;
            } else {
                double *to = OutBuf + k;
                const std::int64_t from = s;
                if (s >= ov) {
                    // Spaced(to, s, count): the first of the count emitted
                    // positions from s on that it writes itself, the same
                    // products and sums as this loop.
                    const std::int64_t done = Spaced(to, s, (s - ov) / M + 1);
                    k += std::uint64_t(done);
                    s -= done * M;
                    if (done > 0)
                        last = s + M;
                }
                for (; s >= ov; s -= M) {
                    std::int64_t o = s + r;
                    if (o >= n)
                        o -= n;
                    OutBuf[k++] = L == 1 ? At(o) * scale + Term(s) : At(o) * scale;
                    last = s;
                }
                Floor(to, from);
            }
        };
        const auto NoneSpaced = [](double *, std::int64_t, std::int64_t) { return std::int64_t(0); };
        // The filtered block in block order.
        const auto EmitBlock = [&](const double *filtered) {
            EmitFiltered([filtered](std::int64_t o) { return filtered[o]; },
                         [filtered, scale](double *to, std::int64_t o, std::int64_t count) {
                             for (std::int64_t t = 0; t < count; ++t)
                                 to[t] = filtered[o - t] * scale;
                         },
                         NoneSpaced);
        };
        if (fold == 1 && phases > 1) {
            // Phases a and a + 1 run as one complex transform of
            // F_a + i F_(a+1) (both results real: positions a + phases t in
            // the real parts, a + 1 + phases t in the imaginary ones, t < pm),
            // so each pair's row holds neighbouring positions side by side;
            // the read-out gathers them back in block order.
            TCplx_double *rows = work + half;
            TCplx_double *G = spectrum;
            double *lowSplit = reinterpret_cast<double *>(spectrum + lowSplitAt);
            double *QR = reinterpret_cast<double *>(spectrum + splitAt);
            if (splitPairs) {
                // The spectra stored split where the transform reads them so.
                const bool splitOut = OstrandRadix4::ForwardSplitDirect(int(pm));
                const TSpectrumGroup fromSpectrum{spectrum, hc, splitFactor, factor, even, bins};
                if (fused)
                    lowSplit = reinterpret_cast<double *>(spectrum + fusedLowAt);
                else if (pairsFromSpectrum)
                    SpectrumToPairs512(fromSpectrum, groups, QR);
                else
                    PairCommonSplit512(factor, work, groups, QR);
                for (std::int64_t pair = 0; pair < pairs; ++pair) {
                    const TCplx_double *low = phaseFactors + pair * (kLowTurns + highFactors);
                    double *to = lowSplit + pair * 2 * kLowTurns;
                    for (std::int64_t l = 0; l < kLowTurns; ++l) {
                        to[l] = low[l].re;
                        to[kLowTurns + l] = low[l].im;
                    }
                }
                const std::int64_t step = fused ? pairs : sweep;
                for (std::int64_t first = 0; first < pairs; first += step) {
                    const std::int64_t count = std::min(step, pairs - first);
                    const double *lows[kFusedPairs];
                    const TCplx_double *highs[kFusedPairs];
                    TCplx_double *Gs[kFusedPairs];
                    for (std::int64_t p = 0; p < count; ++p) {
                        lows[p] = lowSplit + (first + p) * 2 * kLowTurns;
                        highs[p] = phaseFactors + (first + p) * (kLowTurns + highFactors) + kLowTurns;
                        Gs[p] = (fused ? work : G) + p * pm;
                    }
                    // The spectra of this sweep's pairs, in the transform's
                    // chunks (std::true_type) or paired.
                    const auto Spectra = [&](auto chunks) {
                        constexpr bool chunked = decltype(chunks)::value;
                        if (fused) {
                            if (count == 4)
                                SpectrumToPairSpectra512<4, chunked>(fromSpectrum, lows, highs, highFactors,
                                                                     groups, Gs, pm);
                            else if (count == 2)
                                SpectrumToPairSpectra512<2, chunked>(fromSpectrum, lows, highs, highFactors,
                                                                     groups, Gs, pm);
                            else
                                SpectrumToPairSpectra512<1, chunked>(fromSpectrum, lows, highs, highFactors,
                                                                     groups, Gs, pm);
                        } else if (count == 2) {
                            PairSpectraSplit512<2, chunked>(lows, highs, highFactors, QR, groups, bins, Gs, pm);
                        } else {
                            PairSpectraSplit512<1, chunked>(lows, highs, highFactors, QR, groups, bins, Gs, pm);
                        }
                    };
                    if (splitOut) {
                        // The chunks of the zeros between (whole; the
                        // spectra's lanes in them are stored after).
                        for (std::int64_t p = 0; p < count; ++p)
                            std::fill(Gs[p] + bins / 8 * 8, Gs[p] + ((pm - bins) / 8 + 1) * 8,
                                      TCplx_double{0.0, 0.0});
                        Spectra(std::true_type());
                        for (std::int64_t p = 0; p < count; ++p)
                            OstrandRadix4::ForwardSplit(rows + (first + p) * pm, Gs[p], int(pm), radix);
                        continue;
                    }
                    Spectra(std::false_type());
                    for (std::int64_t p = 0; p < count; ++p) {
                        std::fill(Gs[p] + bins, Gs[p] + pm - bins + 1, TCplx_double{0.0, 0.0});
                        OstrandRadix4::Forward(rows + (first + p) * pm, Gs[p], int(pm), radix);
                    }
                }
            } else {
                TCplx_double *R = work + bins;
                PairCommon(work, R);
                for (std::int64_t a = 0; a < phases; a += 2) {
                    PairSpectrum(work, R, a, G);
                    OstrandRadix4::Forward(rows + (a / 2) * pm, G, int(pm), radix);
                }
            }
            if (pairs == 1) {
                EmitBlock(reinterpret_cast<const double *>(rows));
            } else {
                // Position o is element o / phases of pair (o mod phases) / 2,
                // its real or imaginary part by o's parity.
                const double *rowsAt = reinterpret_cast<const double *>(rows);
                const auto At = [rowsAt, phaseBits, pm](std::int64_t o) {
                    return PairRowsAt(rowsAt, phaseBits, pm, o);
                };
                EmitFiltered(At, [&](double *to, std::int64_t o, std::int64_t count) {
                    std::int64_t t = 0;
                    if (OstrandRadix4::KernelWidth() == 2 && pairs % 4 == 0)
                        t = ReadPairs512(rows, pairs, phaseBits, pm, o, count, scale, to);
                    else if (OstrandDot::FastKernel())
                        t = ReadPairsAvx2(rows, pairs, phaseBits, pm, o, count, scale, to);
                    for (; t < count; ++t)
                        to[t] = At(o - t) * scale;
                }, [&](double *to, std::int64_t from, std::int64_t count) {
                    if (OstrandRadix4::KernelWidth() != 2)
                        return std::int64_t(0);
                    return GatherPairs512(rowsAt, phaseBits, pm, from, M, r, n, count, scale, to,
                                          L == 1 ? &floor : nullptr, x, window);
                });
            }
        } else if (fold == 1) {
            if (2 * bins <= half) {
                // g[i] reads bins i and half - i, both zero for i from bins
                // to half - bins: g[i] is +0 there (the sums and products of
                // zeros give +0), so only the ends are joined, and only the
                // zero bins they read are made.
                std::fill(work + half - bins + 1, work + half + 1, TCplx_double{0.0, 0.0});
                Join(work, half, 1, spectrum, 0, bins);
                std::fill(spectrum + bins, spectrum + half - bins + 1, TCplx_double{0.0, 0.0});
                Join(work, half, 1, spectrum, half - bins + 1, half);
            } else {
                std::fill(work + bins, work + half + 1, TCplx_double{0.0, 0.0});
                Join(work, half, 1, spectrum, 0, half);
            }
            OstrandRadix4::Forward(work, spectrum, int(half), radix);
            EmitBlock(reinterpret_cast<const double *>(work));
        } else {
            // Every emitted position lies at a + fold t; position e + fold t
            // of this placement's filtered block, e = a + r, is element t of
            // the transform of size m of the folded spectrum
            // F[i] = sum over q of P[i + q m] w^((i + q m) e), which is real
            // again (the conjugate of F[i] is F[m - i]).
            const std::int64_t a = s % fold;
            const std::int64_t e = (a + r) & (n - 1);
            // Only bins below bins and above n - bins are non-zero: for
            // bin i + q m, q below lower and from upper on (m a power of
            // two: shifts, not a division per bin). Where bins <= m, the
            // bins i < bins up to m - bins have the one term q = 0 (its turn
            // i e below n / 2 where e < fold), which a vector loop takes.
            std::int64_t i0 = 0;
            if (OstrandDot::FastKernel() && bins <= m && e < fold)
                i0 = FoldFirstAvx2(factor, work, e, spectrum, std::min({hm + 1, bins, m - bins + 1}));
            for (std::int64_t i = i0; i <= hm; ++i) {
                double fr = 0, fi = 0;
                const auto Add = [&](std::int64_t q) {
                    const std::int64_t bin = i + q * m;
                    const TCplx_double p = bin <= half ? work[bin] : TCplx_double{work[n - bin].re, -work[n - bin].im};
                    const std::int64_t turn = (bin * e) & (n - 1);
                    const TCplx_double w = turn < half ? factor[turn]
                                                       : TCplx_double{-factor[turn - half].re, -factor[turn - half].im};
                    fr += p.re * w.re - p.im * w.im;
                    fi += p.re * w.im + p.im * w.re;
                };
                const std::int64_t lower = i < bins ? std::min(fold, ((bins - 1 - i) >> mBits) + 1) : 0;
                const std::int64_t upper = std::max(lower, (n - bins + 1 - i + m - 1) >> mBits);
                for (std::int64_t q = 0; q < lower; ++q)
                    Add(q);
                for (std::int64_t q = upper; q < fold; ++q)
                    Add(q);
                spectrum[i] = {fr, fi};
            }
            Join(spectrum, hm, fold, work, 0, hm);
            OstrandRadix4::Forward(spectrum, work, int(hm), radix);
            const double *filtered = reinterpret_cast<const double *>(spectrum);
            double *to = OutBuf + k;
            const std::int64_t from = s;
            for (; s >= ov; s -= M) {
                const double v = filtered[(s - a) >> foldBits] * scale;
                OutBuf[k++] = L == 1 ? v + Term(s) : v;
                last = s;
            }
            Floor(to, from);
        }
        FFTPhase = std::int32_t(ov + M - 1 - last);
    }
    *next = b;
    return k;
}
