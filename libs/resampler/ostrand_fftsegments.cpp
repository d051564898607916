#include "ostrand.h"

#include "cacheline.h"
#include "ostrandradix4.h"
#include "tfp.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define OSTRAND_SEGMENTS_X86 1
#endif

// The segment form, for stages that step their blocks by a whole number of
// input samples without skipping outputs (M = 1, L dividing n and the hop).
// With u = s + r (r the block's first input position) and phase a = u mod L,
// output s of a block is sum_i xw_i R_a[(u / L + i) mod n / L], R_a[j] =
// G[a + L j]: per phase a correlation of the block's n / L windowed input
// samples with a row of G, of which a block keeps h = hop / L outputs. Cut
// into chunks of h samples (one hop), a chunk's part of those outputs is a
// correlation of h samples with 2 h - 1 entries of the row, which a
// transform of Size >= 2 h - 1 computes exactly. The block one hop on holds the same chunks one place earlier, so
// a chunk whose window is flat is transformed once for all the blocks that
// hold it; only the chunks under the window's ramps (and the block's last,
// cut short) are transformed per block. Per block then: those transforms,
// the products of the chunks' spectra with the rows' (summed over chunks)
// and one transform per pair of phases, which yields one phase as its real
// part and the other as its imaginary part. Where a block holds many hops
// (the large overlaps), that is a fraction of two transforms of the block.
namespace {

// A spectrum is kept split by eights (OstrandRadix4::ForwardSplit's
// layout): per eight bins, their real parts, then their imaginary parts.
constexpr std::int64_t kGroup = 16;

// Doubles of the sums made in one pass over the chunks (64 bins), so that
// the chunks' parts of them stay in the first-level cache for every pair of
// phases. The kernels are kept by tiles: per tile, per pair, per chunk, so
// that a pass reads them in order.
constexpr std::int64_t kTileDoubles = 8 * kGroup;

// One tile of the sums of a pair of phases: bins d / 2 .. d / 2 + 63 of
// y = sum over c < chunks of p[c] h[c], h holding the tile's part of each
// chunk's kernel one after the other (kTileDoubles each), summed from c = 0
// on. The vector kernels fuse each product into its sum (re + pr hr, then
// less pi hi; im + pr hi, then plus pi hr), in the same order, so they give
// the same bits; the portable one, which rounds every product, comes within
// a few roundings of them.
void MacPortable(const double *const *p, const double *h, std::int64_t chunks, double *y, std::int64_t d)
{
    for (std::int64_t g = 0; g < kTileDoubles; g += kGroup)
        for (std::int64_t j = 0; j < 8; ++j) {
            double re = 0, im = 0;
            for (std::int64_t c = 0; c < chunks; ++c) {
                const double pr = p[c][d + g + j], pi = p[c][d + g + 8 + j];
                const double hr = h[c * kTileDoubles + g + j], hi = h[c * kTileDoubles + g + 8 + j];
                const double tr = pr * hr - pi * hi, ti = pr * hi + pi * hr;
                re = c == 0 ? tr : re + tr;
                im = c == 0 ? ti : im + ti;
            }
            y[d + g + j] = re;
            y[d + g + 8 + j] = im;
        }
}

#if defined(OSTRAND_SEGMENTS_X86)

// The tile's sums stay in registers while the chunks go by: half a tile at a
// time with AVX2's sixteen, the whole of it with AVX-512's thirty-two.
__attribute__((target("avx2,fma"))) void MacAvx2(const double *const *p, const double *h, std::int64_t chunks,
                                                  double *y, std::int64_t d)
{
    constexpr int kVectors = kTileDoubles / 2 / 4;
    for (std::int64_t half = 0; half < kTileDoubles; half += kTileDoubles / 2) {
        __m256d acc[kVectors];
        for (int v = 0; v < kVectors; ++v)
            acc[v] = _mm256_setzero_pd();
        for (std::int64_t c = 0; c < chunks; ++c) {
            const double *pc = p[c] + d + half;
            const double *hc = h + c * kTileDoubles + half;
            for (int v = 0; v < kVectors; v += 2) {
                // Vector v holds real parts, v + 1 their imaginary parts.
                const int at = (v / 4) * kGroup + (v / 2 % 2) * 4;
                const __m256d pr = _mm256_loadu_pd(pc + at), pi = _mm256_loadu_pd(pc + at + 8);
                const __m256d hr = _mm256_loadu_pd(hc + at), hi = _mm256_loadu_pd(hc + at + 8);
                acc[v] = _mm256_fnmadd_pd(pi, hi, _mm256_fmadd_pd(pr, hr, acc[v]));
                acc[v + 1] = _mm256_fmadd_pd(pi, hr, _mm256_fmadd_pd(pr, hi, acc[v + 1]));
            }
        }
        for (int v = 0; v < kVectors; v += 2) {
            const int at = (v / 4) * kGroup + (v / 2 % 2) * 4;
            _mm256_storeu_pd(y + d + half + at, acc[v]);
            _mm256_storeu_pd(y + d + half + at + 8, acc[v + 1]);
        }
    }
}

__attribute__((target("avx512f"))) void MacAvx512(const double *const *p, const double *h, std::int64_t chunks,
                                                   double *y, std::int64_t d)
{
    constexpr int kGroups = kTileDoubles / kGroup;
    __m512d re[kGroups], im[kGroups];
    for (int g = 0; g < kGroups; ++g)
        re[g] = im[g] = _mm512_setzero_pd();
    for (std::int64_t c = 0; c < chunks; ++c) {
        const double *pc = p[c] + d;
        const double *hc = h + c * kTileDoubles;
        for (int g = 0; g < kGroups; ++g) {
            const __m512d pr = _mm512_loadu_pd(pc + g * kGroup), pi = _mm512_loadu_pd(pc + g * kGroup + 8);
            const __m512d hr = _mm512_loadu_pd(hc + g * kGroup), hi = _mm512_loadu_pd(hc + g * kGroup + 8);
            re[g] = _mm512_fnmadd_pd(pi, hi, _mm512_fmadd_pd(pr, hr, re[g]));
            im[g] = _mm512_fmadd_pd(pi, hr, _mm512_fmadd_pd(pr, hi, im[g]));
        }
    }
    for (int g = 0; g < kGroups; ++g) {
        _mm512_storeu_pd(y + d + g * kGroup, re[g]);
        _mm512_storeu_pd(y + d + g * kGroup + 8, im[g]);
    }
}

#endif

void Mac(const double *const *p, const double *h, std::int64_t chunks, double *y, std::int64_t d)
{
#if defined(OSTRAND_SEGMENTS_X86)
    switch (OstrandRadix4::KernelWidth()) {
    case 2:
        MacAvx512(p, h, chunks, y, d);
        return;
    case 1:
        MacAvx2(p, h, chunks, y, d);
        return;
    default:
        break;
    }
#endif
    MacPortable(p, h, chunks, y, d);
}

// size complex values into the split layout at to.
void SplitByEights(const TCplx_double *from, std::int64_t size, double *to)
{
    for (std::int64_t g = 0; g < size; g += 8)
        for (std::int64_t j = 0; j < 8; ++j) {
            to[2 * g + j] = from[g + j].re;
            to[2 * g + 8 + j] = from[g + j].im;
        }
}

// Bin k of a spectrum split by eights.
inline void SetBin(double *to, std::int64_t k, TCplx_double v)
{
    to[2 * (k & ~std::int64_t(7)) + (k & 7)] = v.re;
    to[2 * (k & ~std::int64_t(7)) + 8 + (k & 7)] = v.im;
}

inline TCplx_double GetBin(const double *from, std::int64_t k)
{
    return {from[2 * (k & ~std::int64_t(7)) + (k & 7)], from[2 * (k & ~std::int64_t(7)) + 8 + (k & 7)]};
}

// The transform of half the size whose outputs are the even (real parts)
// and odd positions (imaginary parts) of the real transform of y, bins 0 ..
// half of a spectrum of real values (bin 0's place holding the real bins 0
// and half), split by eights.
void JoinSplitSpectrum(const double *y, std::int64_t half, const TCplx_double *turns, TCplx_double *z)
{
    for (std::int64_t k = 0; k < half; ++k) {
        const TCplx_double a = k == 0 ? TCplx_double{y[0], 0.0} : GetBin(y, k);
        const TCplx_double m = k == 0 ? TCplx_double{y[8], 0.0} : GetBin(y, half - k);
        z[k] = JoinHalves(a, m, turns[k]);
    }
}

// Where a tile's part of the kernel of a pair of phases and chunk starts.
std::int64_t KernelAt(std::int64_t d, std::int64_t pair, std::int64_t c, std::int64_t pairs, std::int64_t chunks)
{
    return ((d / kTileDoubles * pairs + pair) * chunks + c) * kTileDoubles;
}

} // namespace

Ostrand::TSegmentLayout Ostrand::SegmentLayout(std::uint64_t n, std::uint64_t L, std::uint64_t M, std::int64_t ov)
{
    TSegmentLayout layout{};
    const std::int64_t hop = std::int64_t(n) - 2 * ov;
    if (M != 1 || L == 0 || n % L != 0 || hop <= 0 || hop % std::int64_t(L) != 0)
        return layout;
    const std::int64_t h = hop / std::int64_t(L);
    const std::int64_t inputs = std::int64_t(n / L);
    // A tile of bins at least, kept (half of them where one phase is).
    std::int64_t size = L == 1 ? kTileDoubles : kTileDoubles / 2;
    while (size < 2 * h - 1)
        size *= 2;
    const std::int64_t chunks = (inputs + h - 1) / h;
    const std::int64_t pairs = (std::int64_t(L) + 1) / 2;
    // The kernels and the work of a call in arrays of 32-bit counts.
    if (double(pairs + 2) * double(chunks + 2) * double(2 * size) > double(std::numeric_limits<std::uint32_t>::max()))
        return layout;
    layout.Hop = h;
    layout.Chunks = chunks;
    layout.Size = size;
    layout.Pairs = pairs;
    layout.Bins = L == 1 ? size / 2 : size;
    return layout;
}

double Ostrand::SegmentOperations(std::uint64_t n, std::uint64_t L, std::uint64_t M, std::int64_t ov, double taper)
{
    const TSegmentLayout layout = SegmentLayout(n, L, M, ov);
    if (layout.Chunks < 3)
        return -1;
    const auto Transform = [](double m) { return 5.0 * m * std::log2(m); };
    const double half = double(layout.Size) / 2;
    // The chunks under the ramps and the last one are transformed per block,
    // one flat chunk comes new.
    const double ramp = std::floor(double(ov) * taper) / double(L);
    const double perBlock = std::min(double(layout.Chunks), 2 * std::ceil(ramp / double(layout.Hop)) + 2);
    const double transforms = perBlock * Transform(half) + double(layout.Pairs) * Transform(double(layout.Bins));
    const double products = 8.0 * double(layout.Pairs) * double(layout.Chunks) * double(layout.Bins);
    return transforms + products;
}

// Per pair of phases a, a + 1 (a even) and chunk c, the spectrum of
// R_a[(t_a + c h + m) mod n / L] for m < 2 h - 1 (zeros on to Size), t_a the
// first row index of phase a's outputs, conjugated, plus i times that of
// phase a + 1, times L / Size (the window's gain, and the scale of a
// transform taken forward twice). The chunks' transforms then take the
// input samples as they are, and the window over L where it is not flat.
// With one phase (L = 1) only its bins up to Size / 2 are kept, the real
// bins 0 and Size / 2 side by side in the place of bin 0.
bool Ostrand::DesignSegments()
{
    const std::int64_t n = std::int64_t(Params.CoeffsLen);
    const std::int64_t L = std::int64_t(Params.OverSample);
    const std::int64_t ov = OverlapLen;
    const TSegmentLayout layout = SegmentLayout(std::uint64_t(n), std::uint64_t(L), Params.DownSample, ov);
    const std::int64_t h = layout.Hop, chunks = layout.Chunks, size = layout.Size;
    const std::int64_t rows = n / L;
    // Input samples sit at positions congruent to ov mod L from the stream's
    // start on, and blocks step by a multiple of L.
    const std::int64_t r = ov % L;
    const std::int64_t bins = layout.Bins, spectrum = 2 * bins;
    TSmartPointerArr<TCplx_double> response, work, out;
    try {
        if (!MaskResponse(&response) || !SegmentKernels.Create(std::uint32_t(layout.Pairs * chunks * spectrum))
            || !SegmentFactors.Create(std::uint32_t(OstrandRadix4::FactorCount(int(size))))
            || !SegmentTurns.Create(std::uint32_t(size / 2)) || !SegmentRamps.Create(std::uint32_t(chunks * h))
            || !work.Create(std::uint32_t(size))
            || !out.Create(std::uint32_t(size)))
            return false;
        TFP transform;
        if (!transform.Create(int(size)))
            return false;
        const double scale = double(L) / double(size);
        std::vector<TCplx_double> first(static_cast<std::size_t>(size), TCplx_double{0, 0});
        std::vector<double> split(static_cast<std::size_t>(spectrum));
        for (std::int64_t pair = 0; pair < layout.Pairs; ++pair) {
            for (std::int64_t c = 0; c < chunks; ++c) {
                for (std::int64_t part = 0; part < 2; ++part) {
                    const std::int64_t a = 2 * pair + part;
                    if (a >= L) {
                        std::fill(out.Data, out.Data + size, TCplx_double{0, 0});
                    } else {
                        const std::int64_t t = (ov + r - a + L - 1) / L;
                        for (std::int64_t m = 0; m < size; ++m) {
                            const std::int64_t j = (t + c * h + m) % rows;
                            work.Data[m] = {m < 2 * h - 1 ? response.Data[a + L * j].re / double(n) : 0.0, 0.0};
                        }
                        transform.FP(out.Data, work.Data, int(size));
                    }
                    if (part == 0) {
                        std::copy(out.Data, out.Data + size, first.begin());
                        continue;
                    }
                    // conj(A) + i conj(B) = (A.re + B.im, B.re - A.im).
                    for (std::int64_t k = 0; k < size; ++k)
                        work.Data[k] = {(first[std::size_t(k)].re + out.Data[k].im) * scale,
                                        (out.Data[k].re - first[std::size_t(k)].im) * scale};
                    if (bins < size)
                        work.Data[0].im = first[std::size_t(bins)].re * scale;
                    SplitByEights(work.Data, bins, split.data());
                    for (std::int64_t d = 0; d < spectrum; d += kTileDoubles)
                        std::copy(split.begin() + d, split.begin() + d + kTileDoubles,
                                  SegmentKernels.Data + KernelAt(d, pair, c, layout.Pairs, chunks));
                }
            }
        }
        // The factors from long-double turns exp(-2 pi i k / (2 Size)).
        std::vector<TCplx_double> roots(static_cast<std::size_t>(size));
        const long double step = 3.141592653589793238462643383279502884L / (long double)size;
        for (std::int64_t k = 0; k < size; ++k)
            roots[std::size_t(k)] = {double(std::cos(step * k)), double(-std::sin(step * k))};
        OstrandRadix4::MakeFactors(int(size), roots.data(), SegmentFactors.Data);
        for (std::int64_t k = 0; k < size / 2; ++k)
            SegmentTurns.Data[k] = roots[std::size_t(2 * k)];
    } catch (const std::bad_alloc &) {
        return false;
    }

    // Window over L at each chunk's samples (zero past the block); a chunk
    // is flat where all of them are one.
    SegmentFlat.assign(std::size_t(chunks), 1);
    for (std::int64_t c = 0; c < chunks; ++c)
        for (std::int64_t v = 0; v < h; ++v) {
            const std::int64_t i = c * h + v;
            const double weight = i < rows ? Window.Data[r + L * i] / double(L) : 0.0;
            SegmentRamps.Data[c * h + v] = weight;
            if (weight != 1.0)
                SegmentFlat[std::size_t(c)] = 0;
        }
    SegmentsDesigned = true;
    return true;
}

// The chunks' spectra in a ring of Chunks rooms, chunk c of the stream's
// block B in room (B + c) mod Chunks: a flat chunk the block before held
// (one place on, flat there too) is in its room already, from this call or
// the last one; the rest are transformed. A spectrum is the same bits
// whether kept or made again, so a copy of the stage, which makes them
// again, goes on as its source does. Then per tile of bins the sums of
// every pair of phases, and the pairs' transforms.
std::uint64_t Ostrand::RunSegmentBlocks(std::int64_t held, std::int64_t *next)
{
    const std::int64_t n = std::int64_t(CoeffsCnt);
    const std::int64_t L = std::int64_t(Params.OverSample);
    const std::int64_t ov = OverlapLen;
    const std::int64_t hop = n - 2 * ov;
    const TSegmentLayout layout = SegmentLayout(std::uint64_t(n), std::uint64_t(L), 1, ov);
    const std::int64_t h = layout.Hop, chunks = layout.Chunks, size = layout.Size, pairs = layout.Pairs;
    const std::int64_t rows = n / L;
    const std::int64_t r = ov % L;
    const std::int64_t bins = layout.Bins, spectrum = 2 * bins, half = size / 2;
    const TCplx_double *turns = SegmentTurns.Data;

    // Rooms: chunks spectra, pairs sums, and two complex arrays of Size for
    // the transforms, each at a cache line.
    const std::uint64_t doubles = std::uint64_t((chunks + pairs) * spectrum + 4 * size) + 8 * 3;
    if (SegmentWork.Capacity < doubles) {
        SegmentPrimed = false;
        if (!SegmentWork.Create(std::uint32_t(doubles))) {
            // No block run: the input stays for the next call.
            AllocationFailed = true;
            *next = 0;
            return 0;
        }
    }
    double *rooms = AtCacheLine(SegmentWork.Data);
    double *sums = rooms + chunks * spectrum;
    TCplx_double *in = AtCacheLine(reinterpret_cast<TCplx_double *>(sums + pairs * spectrum));
    TCplx_double *out = AtCacheLine(in + size);
    SegmentChunks.resize(std::size_t(chunks));
    const double **p = SegmentChunks.data();

    // A chunk's spectrum from a transform of half the size, its even and
    // odd samples as one complex sequence: bins k and k + Size / 2 are E +
    // w^k O and E - w^k O of the two halves' spectra E and O.
    const auto Transform = [&](const double *x, const double *ramp, std::int64_t count, double *to) {
        const auto At = [&](std::int64_t v) { return v >= count ? 0.0 : ramp ? x[v] * ramp[v] : x[v]; };
        for (std::int64_t j = 0; j < half; ++j)
            in[j] = {At(2 * j), At(2 * j + 1)};
        OstrandRadix4::Forward(out, in, int(half), SegmentFactors.Data);
        for (std::int64_t k = 0; k < half; ++k) {
            const THalfSpectra s = SplitHalves(out[k], out[(half - k) % half], turns[k]);
            const TCplx_double e = s.Even, wo = s.TurnedOdd;
            SetBin(to, k, {e.re + wo.re, e.im + wo.im});
            if (bins == size)
                SetBin(to, k + half, {e.re - wo.re, e.im - wo.im});
            else if (k == 0)
                to[8] = e.re - wo.re;
        }
    };

    std::int64_t b = 0;
    std::uint64_t k = 0;
    for (; b + n <= held; b += hop, ++SegmentBlock, SegmentPrimed = true) {
        const std::int64_t block = SegmentBlock % chunks;
        // The block's first input sample.
        const double *x = InBuf + (held / L - (held - b) / L);
        for (std::int64_t c = 0; c < chunks; ++c) {
            const bool flat = SegmentFlat[std::size_t(c)];
            // The block before held this chunk one place on, in this room.
            const bool kept = flat && SegmentPrimed && c + 1 < chunks && SegmentFlat[std::size_t(c + 1)];
            double *to = rooms + ((block + c) % chunks) * spectrum;
            if (!kept)
                Transform(x + c * h, flat ? nullptr : SegmentRamps.Data + c * h, std::min(h, rows - c * h), to);
            p[c] = to;
        }
        const std::int64_t first = n - ov - 1;
        for (std::int64_t d = 0; d < spectrum; d += kTileDoubles)
            for (std::int64_t pair = 0; pair < pairs; ++pair)
                Mac(p, SegmentKernels.Data + KernelAt(d, pair, 0, pairs, chunks), chunks, sums + pair * spectrum, d);
        if (bins < size) {
            // One phase: its real bins 0 and Size / 2 in bin 0's place, each
            // summed on its own, then the filtered chunk's even and odd
            // positions from one transform of half the size.
            const double *kernels = SegmentKernels.Data + KernelAt(0, 0, 0, pairs, chunks);
            double *y = sums;
            for (int part = 0; part < 16; part += 8) {
                double sum = p[0][part] * kernels[part];
                for (std::int64_t c = 1; c < chunks; ++c)
                    sum = sum + p[c][part] * kernels[c * kTileDoubles + part];
                y[part] = sum;
            }
            JoinSplitSpectrum(y, half, turns, in);
            OstrandRadix4::Forward(out, in, int(half), SegmentFactors.Data);
            // L = 1: output s = ov + tau, written at first - s.
            double *to = OutBuf + k + (first - ov);
            const double *z = &out[0].re;
            for (std::int64_t tau = 0; tau < h; ++tau)
                to[-tau] = z[tau];
        } else {
            for (std::int64_t pair = 0; pair < pairs; ++pair) {
                OstrandRadix4::ForwardSplit(out, reinterpret_cast<TCplx_double *>(sums + pair * spectrum), int(size),
                                            SegmentFactors.Data);
                for (std::int64_t part = 0; part < 2 && 2 * pair + part < L; ++part) {
                    const std::int64_t a = 2 * pair + part;
                    const std::int64_t t = (ov + r - a + L - 1) / L;
                    // Output s = a + L (t + tau) - r, written at first - s.
                    double *to = OutBuf + k + (first - (a + L * t - r));
                    for (std::int64_t tau = 0; tau < h; ++tau)
                        to[-L * tau] = part == 0 ? out[tau].re : out[tau].im;
                }
            }
        }
        k += std::uint64_t(hop);
    }
    *next = b;
    return k;
}
