#include "ostrand.h"

#include "ostrandradix4.h"

#include <algorithm>
#include <numeric>

#if defined(__x86_64__) || defined(__i386__)
#include "ostranddot_simd.h"
#define OSTRAND_FFTDIRECT_X86 1
#endif

namespace {

// Outputs of one phase row of G in a block: output t (t < Count) is at
// Out[t * stride] and sums Row[jj] x_t(jj) over the terms jj (Row already
// offset to the group's first output; see RunDirectBlocks).
struct TLaneGroup
{
    const double *Row;
    double *Out;
    std::int64_t Count;
};

// The terms of the lanes: term jj of lane t reads stream jj mod S at
// jj / S + t (x holds the S streams, K doubles apart).
struct TLaneTerms
{
    const double *X;
    std::int64_t K;
    std::int64_t S;
    std::int64_t First;
    std::int64_t End;
};

// One chain of products and sums per output, in order of jj; the zero terms
// in front of an output's first one and behind its last leave it as it is.
void LanesPortable(const TLaneTerms &terms, const TLaneGroup *groups, int groupCount, std::int64_t stride)
{
    for (int g = 0; g < groupCount; ++g) {
        for (std::int64_t t = 0; t < groups[g].Count; ++t) {
            double s = 0;
            std::int64_t c = terms.First % terms.S;
            std::int64_t k = terms.First / terms.S;
            for (std::int64_t jj = terms.First; jj < terms.End; ++jj) {
                s = s + terms.X[c * terms.K + k + t] * groups[g].Row[jj];
                if (++c == terms.S) {
                    c = 0;
                    ++k;
                }
            }
            groups[g].Out[t * stride] = s;
        }
    }
}

using TLanesKernel = void (*)(const TLaneTerms &, const TLaneGroup *, std::int64_t, double[8][64]);
using TPairsKernel = void (*)(const TLaneTerms &, const double *const *, double[8][64]);

#if defined(OSTRAND_FFTDIRECT_X86)

// Each processor set in its own namespace, the whole of it compiled for that
// processor: GCC takes a target per function, so the lane kernels
// (ostrand_fftdirect_lanes.inc) are written once over the set's wrappers
// (ostranddot_simd.h, the table stages' own) and compiled once per set.
namespace DirectAvx2 {

OSTRAND_TARGET_BEGIN("avx2,fma")

using namespace OstrandSimd::Avx2;

// The two doubles at p in both 128-bit halves.
inline V BroadcastPair(const double *p) { return _mm256_broadcast_pd(reinterpret_cast<const __m128d *>(p)); }

#include "ostrand_fftdirect_lanes.inc"

OSTRAND_TARGET_END

} // namespace DirectAvx2

namespace DirectAvx512 {

OSTRAND_TARGET_BEGIN("avx512f")

using namespace OstrandSimd::Avx512;

// The two doubles at p in all four 128-bit quarters (the zero-masked form
// with every lane kept: the plain one starts from an undefined vector, which
// GCC warns of; both are one broadcast load).
inline V BroadcastPair(const double *p)
{
    return _mm512_castps_pd(_mm512_maskz_broadcast_f32x4(0xFFFF, _mm_castpd_ps(_mm_loadu_pd(p))));
}

#include "ostrand_fftdirect_lanes.inc"

OSTRAND_TARGET_END

} // namespace DirectAvx512

// The groups' outputs with the vector kernels, width lanes per vector, in
// tiles of about eight running sums (groups times vectors), so that the
// multiply-adds of one term do not wait on each other: four vectors of two
// groups, then what is left of the vectors with more groups at a time (a
// group alone, eight vectors); lanes beyond a group's Count are summed and
// dropped. With AVX-512's 32 registers two vectors left take up to eight
// groups at once: seven groups of two vectors (L = 7, M = 8) in two tiles
// waited on the multiply-adds' latency in each.
void LanesVector(const TLanesKernel table[8][4], const TLanesKernel one[8], int width, const TLaneTerms &terms,
                 const TLaneGroup *groups, int groupCount, std::int64_t lanes, std::int64_t stride)
{
    const std::int64_t vectors = (lanes + width - 1) / width;
    double sums[8][64];
    const auto Tile = [&](int g0, int gt, std::int64_t v0, int vt) {
        const std::int64_t t0 = v0 * width;
        if (gt == 1)
            one[vt - 1](terms, groups + g0, t0, sums);
        else
            table[gt - 1][vt - 1](terms, groups + g0, t0, sums);
        for (int g = 0; g < gt; ++g) {
            const TLaneGroup &group = groups[g0 + g];
            const std::int64_t end = std::min<std::int64_t>(group.Count, t0 + vt * width);
            for (std::int64_t t = t0; t < end; ++t)
                group.Out[t * stride] = sums[g][t - t0];
        }
    };
    if (groupCount == 1) {
        for (std::int64_t v0 = 0; v0 < vectors; v0 += 8)
            Tile(0, 1, v0, int(std::min<std::int64_t>(8, vectors - v0)));
        return;
    }
    const std::int64_t whole = vectors / 4 * 4;
    for (int g0 = 0; g0 < groupCount; g0 += 2)
        for (std::int64_t v0 = 0; v0 < whole; v0 += 4)
            Tile(g0, std::min(2, groupCount - g0), v0, 4);
    const int rest = int(vectors - whole);
    if (rest == 0)
        return;
    const int perTile = rest == 1 || (rest == 2 && width == 8) ? 8 : rest == 2 ? 4 : 3;
    for (int g0 = 0; g0 < groupCount; g0 += perTile)
        Tile(g0, std::min(perTile, groupCount - g0), whole, rest);
}

// The groups' outputs two groups to a vector (Row: the even group's pair
// row, the odd group's unused), up to eight pairs at a time; an odd last
// group's partner lanes are summed and dropped.
void LanesPaired(const TPairsKernel kernels[8], int width, const TLaneTerms &terms, const TLaneGroup *groups,
                 int groupCount, std::int64_t stride)
{
    double sums[8][64];
    const int pairs = (groupCount + 1) / 2;
    for (int p0 = 0; p0 < pairs; p0 += 8) {
        const int count = std::min(8, pairs - p0);
        const double *rows[8];
        for (int p = 0; p < count; ++p)
            rows[p] = groups[2 * (p0 + p)].Row;
        kernels[count - 1](terms, rows, sums);
        for (int p = 0; p < count; ++p)
            for (int h = 0; h < 2 && 2 * (p0 + p) + h < groupCount; ++h) {
                const TLaneGroup &group = groups[2 * (p0 + p) + h];
                const std::int64_t end = std::min<std::int64_t>(group.Count, width / 2);
                for (std::int64_t t = 0; t < end; ++t)
                    group.Out[t * stride] = sums[p][2 * t + h];
            }
    }
}

#endif

} // namespace

Ostrand::TDirectLayout Ostrand::DirectLayout() const
{
    const std::int64_t n = std::int64_t(Params.CoeffsLen);
    const std::int64_t L = std::int64_t(Params.OverSample);
    const std::int64_t M = std::int64_t(Params.DownSample);
    const std::int64_t g = std::int64_t(std::gcd(std::uint64_t(L), std::uint64_t(M)));
    TDirectLayout layout;
    layout.S = M / g;
    layout.T = L / g;
    layout.Terms = (n + L - 1) / L;
    // At most this many outputs per block, and per phase row of a block.
    const std::int64_t emitted = (n - 2 * std::int64_t(OverlapLen) + M - 1) / M + 1;
    layout.Lanes = (emitted + layout.T - 1) / layout.T;
    layout.Paired = layout.T >= 2 && layout.Lanes <= 4;
    const std::int64_t perRow = layout.Lanes + 1;
    layout.Pad = perRow * layout.S;
    const std::int64_t lanes = (perRow + 7) / 8 * 8;
    layout.K = (layout.Terms + layout.Pad) / layout.S + lanes + 2;
    return layout;
}

// Only the block's input samples (every L-th position, the one residue that
// InCount has: everything from the stream start on was appended L apart)
// meet G, so each emitted sample costs ceil(n / L) multiply-adds against
// one stride-L row of G. The outputs of a block that read one row (every
// T-th, T = L / gcd(L, M), as long as the block's circular wrap does not
// come between them) start S = M / gcd(L, M) entries apart in it: output t
// of such a group is sum over j of R[a - t S + j] xw[j] = sum over j of
// R[a + j] xw[j + t S], so the group runs side by side in vector lanes
// against one coefficient at a time, the windowed samples split into S
// streams (stream c holds xw[c + k S]) so that neighbouring lanes read
// neighbouring memory, and zeros around xw cover the lanes' different
// ranges. Where a group has half a vector of outputs or fewer (many rows,
// few outputs each, as with L = 10, M = 9), two groups share a vector: the
// streams hold every sample twice, so both groups' lanes read one load of
// the signal, against the rows of pairs made at design time.
std::uint64_t Ostrand::RunDirectBlocks(std::int64_t held, std::int64_t *next)
{
    const std::int64_t n = std::int64_t(CoeffsCnt);
    const std::int64_t L = std::int64_t(Params.OverSample);
    const std::int64_t M = std::int64_t(Params.DownSample);
    const std::int64_t ov = OverlapLen;
    const std::int64_t hop = n - 2 * ov;
    const double *window = Window.Data;
    const double *rows = PhaseRows.Data;
    const std::int64_t rowLen = RowLen;
    const TDirectLayout layout = DirectLayout();
    const std::int64_t S = layout.S;
    const std::int64_t T = layout.T;
    const std::int64_t P = layout.Pad;
    const std::int64_t K = layout.K;
    double *streams = Gathered.Data;
    [[maybe_unused]] const int width = OstrandRadix4::KernelWidth();
    // Two groups to a vector where a row's outputs fill half of one at most
    // (AVX-512: four lanes, AVX2: two).
    const bool paired = layout.Paired && width >= 1 && layout.Lanes <= (width == 2 ? 4 : 2);
    const double *pairRows = rows + L * rowLen;
    const std::int64_t copies = paired ? 2 : 1;

    std::int64_t b = 0;
    std::uint64_t k = 0;
    for (; b + n <= held; b += hop) {
        // First input position of the block.
        const std::int64_t r = ((held - b) % L + L) % L;
        const std::int64_t terms = (n - r + L - 1) / L;
        // Its input samples (InBuf holds those only).
        const double *x = InBuf + (held / L - (held - b) / L);
        const double *w = window + r;
        for (std::int64_t c = 0; c < S; ++c) {
            double *stream = streams + c * K * copies;
            for (std::int64_t i = c - P, at = 0; at < K; i += S, ++at) {
                const double v = i >= 0 && i < terms ? x[i] * w[i * L] : 0.0;
                if (paired) {
                    stream[2 * at] = v;
                    stream[2 * at + 1] = v;
                } else {
                    stream[at] = v;
                }
            }
        }

        const std::int64_t first = n - ov - 1 - FFTPhase;
        const std::int64_t count = first >= ov ? (first - ov) / M + 1 : 0;
        const std::int64_t last = count > 0 ? first - (count - 1) * M : first;
        // Outputs whose position s + r reaches n wrap round to s + r - n:
        // the first `wrapped` of the block.
        const std::int64_t wrapped = first + r >= n ? std::min(count, (first + r - n) / M + 1) : 0;
        const TLaneTerms laneTerms0{streams, K * copies, S, 0, terms + P};
        for (int segment = 0; segment < 2; ++segment) {
            const std::int64_t e0 = segment == 0 ? 0 : wrapped;
            const std::int64_t outputs = segment == 0 ? wrapped : count - wrapped;
            if (outputs <= 0)
                continue;
            const std::int64_t o0 = first + r - (segment == 0 ? n : 0) - e0 * M;
            const std::int64_t perRow = (outputs + T - 1) / T;
            const std::int64_t groupCount = std::min(T, outputs);
            TLaneTerms laneTerms = laneTerms0;
            laneTerms.First = P - (perRow - 1) * S;
            // The groups a few at a time, so that no call allocates.
            constexpr int kGroups = 16;
            TLaneGroup groups[kGroups];
            for (std::int64_t g0 = 0; g0 < groupCount; g0 += kGroups) {
                const int chunk = int(std::min<std::int64_t>(kGroups, groupCount - g0));
                for (int i = 0; i < chunk; ++i) {
                    const std::int64_t g = g0 + i;
                    const std::int64_t o = o0 - g * M;
                    // Entry jj of Row is R[o / L + jj - P] (rows keep S
                    // zeros in front, for the jj where only zeros of xw
                    // meet them).
                    const std::int64_t at = (o % L) * rowLen + S + o / L - P;
                    groups[i] = {paired ? pairRows + 2 * at : rows + at, OutBuf + k + e0 + g,
                                 (outputs - g + T - 1) / T};
                }
#if defined(OSTRAND_FFTDIRECT_X86)
                if (paired)
                    LanesPaired(width == 2 ? DirectAvx512::kPairs : DirectAvx2::kPairs, width == 2 ? 8 : 4,
                                laneTerms, groups, chunk, T);
                else if (width == 2)
                    LanesVector(DirectAvx512::kTable, DirectAvx512::kOne, 8, laneTerms, groups, chunk, perRow, T);
                else if (width == 1)
                    LanesVector(DirectAvx2::kTable, DirectAvx2::kOne, 4, laneTerms, groups, chunk, perRow, T);
                else
#endif
                    LanesPortable(laneTerms, groups, chunk, T);
            }
        }
        k += std::uint64_t(count);
        FFTPhase = std::int32_t(ov + M - 1 - last);
    }
    *next = b;
    return k;
}
