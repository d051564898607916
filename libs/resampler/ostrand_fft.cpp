#include "ostrand.h"

#include "ostranddot.h"
#include "ostrandradix4.h"
#include "sampleallocation.h"
#include "tfp.h"

#include <algorithm>
#include <immintrin.h>
#include <cstring>
#include <limits>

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
    if (FFTForm == FormDirect) {
        if (!DirectDesigned && !DesignDirect()) {
            AllocationFailed = true;
            return 0;
        }
        k = RunDirectBlocks(held, &b);
    } else {
        if (!RealDesigned && !DesignRealTransform()) {
            AllocationFailed = true;
            return 0;
        }
        k = RunTransformBlocks(held, &b);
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

} // namespace

std::uint64_t Ostrand::RunTransformBlocks(std::int64_t held, std::int64_t *next)
{
    if (OstrandDot::FastKernel())
        return TransformBlocksAvx2(held, next);
    return TransformBlocks(held, next);
}

__attribute__((target("avx2"))) std::uint64_t Ostrand::TransformBlocksAvx2(std::int64_t held, std::int64_t *next)
{
    return TransformBlocks(held, next);
}

inline __attribute__((always_inline)) std::uint64_t Ostrand::TransformBlocks(std::int64_t held, std::int64_t *next)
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
    // The work arrays from their first cache line on: the transforms' vectors
    // are a line wide with AVX-512, and a vector across two lines costs two
    // accesses (the large transforms took up to half as long again).
    TCplx_double *work = OstrandRadix4::AtCacheLine(BlockBuf.Data);
    TCplx_double *spectrum = OstrandRadix4::AtCacheLine(SpectrumBuf.Data);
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
    // Joins the two halves of the real-output spectrum f (bins 0..h, its
    // bins h..2h-1 the conjugates of bins h..1), g[i] = (f[i] + f[i + h]) +
    // i (f[i] - f[i + h]) v^i with v = w^step the factor of the size 2h: the
    // transform of g of size h holds the even positions of the result in its
    // real parts, the odd ones in its imaginary parts.
    // (Here for i from `from` to `to` - 1.)
    const auto Join = [factor](const TCplx_double *f, std::int64_t h, std::int64_t step, TCplx_double *g,
                               std::int64_t from, std::int64_t to) {
        for (std::int64_t i = from; i < to; ++i) {
            const TCplx_double p = f[i];
            const TCplx_double pc = {f[h - i].re, -f[h - i].im};
            const double ar = p.re + pc.re, ai = p.im + pc.im;
            const double dr = p.re - pc.re, di = p.im - pc.im;
            const TCplx_double w = factor[i * step];
            const double br = dr * w.re - di * w.im, bi = dr * w.im + di * w.re;
            g[i] = {ar - bi, ai + br};
        }
    };

    // Where stride is L, the window's positions r + j L for every r < L,
    // each run of c contiguous (ostrand.cpp), so a block's input samples and
    // their window factors are read in order.
    const double *strided = stride == L && L > 1 ? RealTables.Data + n + half + 3 : nullptr;
    const std::int64_t stepM = M % L;
    const std::int64_t stepI = M / L;
    const std::int64_t held64 = held;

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
                                           strided ? strided + rL * c : window);
        } else {
            // Every (L / stride)-th of the c positions read is an input
            // sample, the rest zeros.
            double *flat = reinterpret_cast<double *>(work);
            std::fill(flat, flat + c, 0.0);
            const std::int64_t per = L / stride;
            const std::int64_t j0 = (rL - r) / stride;
            for (std::int64_t i = 0; i < terms; ++i)
                flat[j0 + i * per] = x[i] * window[rL + i * L];
            OstrandRadix4::Forward(spectrum, work, int(hc), radix);
        }
        // Spectra of the even (E) and odd (O) positions from the one complex
        // transform; bin i of the input is E + w^i O. Only the bins the
        // product reads are made: up to bins - 1, or its mirror c - f.
        const std::int64_t made = std::min(hc, bins - 1);
        const auto Split = [&](std::int64_t i, TCplx_double z, TCplx_double zc, TCplx_double w, double sign) {
            const double er = 0.5 * (z.re + zc.re), ei = 0.5 * (z.im - zc.im);
            const double orr = 0.5 * (z.im + zc.im), oi = -0.5 * (z.re - zc.re);
            input[i] = {er + sign * (w.re * orr - w.im * oi), ei + sign * (w.re * oi + w.im * orr)};
        };
        if (made >= 0)
            Split(0, spectrum[0], spectrum[0], factor[0], 1.0);
        const std::int64_t inner = std::min(made, hc - 1);
        for (std::int64_t i = 1; i <= inner; ++i)
            Split(i, spectrum[i], spectrum[hc - i], factor[i * stride], 1.0);
        if (made == hc)
            Split(hc, spectrum[0], spectrum[0], factor[0], -1.0);
        // The product P = even mask less its floor times the input
        // spectrum, bins 0..n/2 (the rest are their conjugates); the input
        // repeats every c bins (c a power of two: a mask, not a division per
        // bin).
        for (std::int64_t i = 0; i < bins; ++i) {
            const std::int64_t f = i & (c - 1);
            const TCplx_double v = f <= hc ? input[f] : TCplx_double{input[c - f].re, -input[c - f].im};
            work[i] = {even[i] * v.re, even[i] * v.im};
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
            if (L == 1)
                return;
            // Position j = n - s and the input sample i of the first input
            // position from j on, rho = that position - j.
            std::int64_t j = (n - s) & (n - 1);
            std::int64_t rho = ((rL - j) % L + L) % L;
            std::int64_t i = (j + rho - rL) / L;
            for (; s >= ov; s -= M, ++to) {
                if (rho == 0)
                    *to = *to + floor * (x[i] * window[j]);
                j += M;
                i += stepI;
                rho -= stepM;
                if (rho < 0) {
                    rho += L;
                    ++i;
                }
                if (j >= n) {
                    // (s reached 0; n - s wraps to 0.)
                    j -= n;
                    i -= n / L;
                    rho += n % L;
                    if (rho >= L) {
                        rho -= L;
                        --i;
                    }
                }
            }
        };
        std::int64_t s = n - ov - 1 - FFTPhase;
        std::int64_t last = s;
        if (fold == 1) {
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
            const double *filtered = reinterpret_cast<const double *>(work);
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
                            to[t] = filtered[at + shift] * scale + floor * (x[n - at] * window[n - at]);
                        }
                        k += std::uint64_t(count);
                        return;
                    }
                    for (std::int64_t t = 0; t < count; ++t)
                        to[t] = filtered[high - t + shift] * scale;
                    // Position at reads n - at, an input position from
                    // the first j >= n - high congruent to rL mod L.
                    std::int64_t j = n - high + (((rL - (n - high)) % L) + L) % L;
                    for (std::int64_t i = (j - rL) / L; j <= n - low; j += L, ++i)
                        to[high - n + j] = to[high - n + j] + floor * (x[i] * window[j]);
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
                for (; s >= ov; s -= M) {
                    std::int64_t o = s + r;
                    if (o >= n)
                        o -= n;
                    OutBuf[k++] = L == 1 ? filtered[o] * scale + Term(s) : filtered[o] * scale;
                    last = s;
                }
                Floor(to, from);
            }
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
