#include "ostrandffa.h"

#include "cacheline.h"
#include "ostrand.h"
#include "ostranddot.h"
#include "ostrandrings.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include "ostranddot_simd.h"
#define OSTRAND_FFA_X86 1
#endif

namespace OstrandFfa {

namespace {

// Rows split once or twice from these lengths. Measured against the direct
// sums (AVX-512, in the chains and their call sizes): M = 1, folded rows of
// 237 to 878 taps split once 0.6-0.8 of their time (878 in calls of 512
// outputs), shorter ones have no chain; M = 2, 591 taps in calls of 2048
// outputs 0.65-0.85, but 266 and 287 taps 0.9-1.0 (the streams' set-up and
// the combining pass take back what the shorter sums save); 1097 taps in
// calls of 256 outputs measured 1.05 when the lanes were made afresh every
// call, and 0.89-0.91 once they were kept from call to call
// (ostrand_fir.cpp), 1178 taps (Fs2 88.2 to 96 kHz) 0.76. Split twice,
// M = 1 (the stage alone, alternating in one process, at the
// chains' call sizes; and in the chains, against their other stages): 591
// taps 0.82-0.91 of the time split once alone, 0.83-0.96 in the chains,
// the causal 261 taps 0.83-0.86 of the direct sums (split once 0.95); 266
// and 287 taps 0.85-0.93 alone but 1.0 and 1.15 in the chains beside their
// L = 7 stages (the nine streams and sums of a chunk then come back from
// further out than the three of the rows split once), 878 taps in calls of
// 512 outputs 1.2 and 229 to 241 taps in calls of about 500 1.1-1.3 (lanes
// of a few rows, each reading a quarter row's overlap after them), causal
// rows of 83 to 241 taps 0.9-1.3 of their direct sums either way; M = 2,
// 591 taps 0.96 of once. The AVX2 kernels alone: 266 to 591 taps twice
// 0.82-0.84 of once, 261 causal 0.68 of the direct sums.
constexpr std::uint64_t kMinTaps = 200;
constexpr std::uint64_t kMinTapsTwice = 250;
constexpr std::uint64_t kMinTapsTwiceFolded = 500;
constexpr std::uint64_t kMaxTapsTwice = 800;
constexpr std::uint64_t kMinTapsM2 = 400;
constexpr std::uint64_t kMaxTapsM2 = 1200;
// A call's outputs run in chunks of this many, so that the streams, the
// half-length sums and the lanes of a chunk stay in the second-level cache
// and the scratch has a fixed size.
constexpr std::int64_t kChunk = 8192;
// A sum runs in vector lanes once every lane gets this many outputs.
constexpr std::int64_t kLaneVectors = 4;
// The widest lanes (AVX-512) and the zeros past each stream's end.
constexpr std::int64_t kMaxWidth = 8;
constexpr std::int64_t kPad = 8;
// Where a call's lanes of rows split once hold mostly the rows' overlap
// (W Q <= J), the next call's lanes are most of the same rows, moved on by
// the pairs of outputs the call had (at most W Q, one less than its
// indices): they stay in the scratch, each stream in a room that holds its
// rows and a few calls' moves (OstrandKeptLanes::Room).

bool KeepsLanes(std::int64_t Q, std::int64_t J, std::int64_t W)
{
    return W * Q <= J;
}

bool gUse = true;
int gForced = -1;

std::int64_t Up8(std::int64_t n)
{
    return (n + 7) / 8 * 8;
}

// A row of G taps split d times: its taps, then the three rows of G / 2 that
// it splits into (even taps, odd taps, their sums), each split d - 1 times.
std::uint64_t NodeSize(std::uint64_t G, int d)
{
    return G + (d > 0 ? 3 * NodeSize(G / 2, d - 1) : 0);
}

void MakeNode(const double *g, std::uint64_t G, int d, double *node)
{
    if (node != g)
        std::copy(g, g + G, node);
    if (d == 0)
        return;
    const std::uint64_t J = G / 2;
    const std::uint64_t s = NodeSize(J, d - 1);
    double *g0 = node + G, *g1 = g0 + s, *c = g1 + s;
    for (std::uint64_t j = 0; j < J; ++j) {
        g0[j] = node[2 * j];
        g1[j] = node[2 * j + 1];
        c[j] = g0[j] + g1[j];
    }
    MakeNode(g0, J, d - 1, g0);
    MakeNode(g1, J, d - 1, g1);
    MakeNode(c, J, d - 1, c);
}

std::int64_t LaneWidth()
{
    return std::int64_t(OstrandDot::LaneWidth());
}

bool InLanes(std::int64_t K, std::int64_t W)
{
    return W > 1 && K >= kLaneVectors * W;
}

// OstrandDot::Interleave of W lanes, lane j from x + j * laneStride.
void InterleaveStrided(const double *x, std::int64_t laneStride, std::int64_t W, std::int64_t rows, double *out)
{
    const double *lane[kMaxWidth];
    for (std::int64_t j = 0; j < W; ++j)
        lane[j] = x + j * laneStride;
    OstrandDot::Interleave(lane, std::size_t(rows), out);
}

std::int64_t LeafScratch(std::int64_t K, std::int64_t G, std::int64_t W)
{
    if (!InLanes(K, W))
        return 0;
    const std::int64_t Q = (K + W - 1) / W;
    return (Q + G - 1) * W + Q * W + 8;
}

// A node split once over leaves in lanes: the even and odd samples' lanes,
// the sums' lanes made from them, and the three leaves' outputs.
std::int64_t LanesScratch(std::int64_t I, std::int64_t J, std::int64_t W)
{
    if (!InLanes(I, W))
        return 0;
    const std::int64_t Q = (I + W - 1) / W;
    return 3 * (Q + J) * W + 3 * Q * W + 8;
}

// The sub-product indices of K outputs and the length of their streams.
std::int64_t SubCount(std::int64_t K, std::int64_t kb)
{
    return (K - kb) / 2 + 1;
}

std::int64_t StreamLen(std::int64_t I, std::int64_t J)
{
    return Up8(I) + J + kPad;
}

#if defined(OSTRAND_FFA_X86)

// The lanes of a split once over leaves: Q rows of lanes, lane j holding
// the pairs jQ to jQ + Q - 1, for each of M branches (see Split in
// ostrandffa_split.inc; J the longest half-row).
// Rows of each of eight lanes for I indices (at least (I - 1) / 8):
// the kernel takes twelve rows a pass, then four, which run at two thirds
// of its rate per row (their chains wait on each other), so a few more rows
// than needed can cost less.
std::int64_t Avx512LaneRows(std::int64_t I)
{
    const std::int64_t need = (I - 1 + 7) / 8;
    const auto cost = [](std::int64_t Q) { return 6 * (Q / 12) + 4 * ((Q % 12 + 3) / 4); };
    const std::int64_t fours = (need + 3) / 4 * 4, twelves = (need + 11) / 12 * 12;
    return cost(twelves) < cost(fours) ? twelves : fours;
}

// Rows of each of eight lanes for the I indices of Split: passes of twelve
// rows, then one of nine to eleven at about the same rate per row, or
// passes of four at half of it; below W Q = I, the index left over runs
// alone, one chain of half a row's multiply-adds each waiting on the last,
// as long as two thirds of a pass of twelve rows (which takes half a row's
// multiply-adds twelve times at two a cycle). Counted over the 3 M streams
// of the lanes.
std::int64_t Avx512SplitRows(std::int64_t I, std::int64_t M)
{
    const std::int64_t need = (I - 1 + 7) / 8;
    // In halves of the time of a row's pass of twelve.
    const auto cost = [&](std::int64_t Q) {
        const std::int64_t rest = Q % 12;
        const std::int64_t passes = 12 * (Q / 12) + (rest >= 9 ? rest : rest / 4 * 8);
        return 3 * M * passes + (8 * Q < I ? 8 : 0);
    };
    // Whole passes only (one, two or three rows left would run in the
    // kernel's short passes, whose chains wait on each add).
    std::int64_t best = 0, least = 0;
    for (std::int64_t Q = need; Q < need + 12; ++Q) {
        const std::int64_t rest = Q % 12;
        if (rest % 4 != 0 && rest < 9)
            continue;
        const std::int64_t c = cost(Q);
        if (best == 0 || c < least) {
            best = Q;
            least = c;
        }
    }
    return best;
}

// The same for lanes of four: the AVX2 kernel cuts a count that passes of
// nine to twelve rows cover into such passes, at one rate per row;
// otherwise it takes twelve rows a pass, then one of nine to eleven, or
// passes of four at about half the rate per row. The transposes take four.
std::int64_t Avx2LaneRows(std::int64_t I)
{
    const std::int64_t need = (I - 1 + 3) / 4;
    const auto covered = [](std::int64_t Q) { return Q >= 9 * ((Q + 11) / 12); };
    // In rows of a pass of twelve.
    const auto cost = [&](std::int64_t Q) {
        const std::int64_t rest = Q % 12;
        return covered(Q) ? Q : 12 * (Q / 12) + (rest >= 9 ? rest : rest / 4 * 8);
    };
    std::int64_t best = 0, least = 0;
    for (std::int64_t Q = need; Q < need + 12; ++Q) {
        const std::int64_t rest = Q % 12;
        if (!covered(Q) && rest % 4 != 0 && rest < 9)
            continue;
        const std::int64_t c = cost(Q);
        if (best == 0 || c < least) {
            best = Q;
            least = c;
        }
    }
    return best;
}

// Split's scratch in lanes of W (4 or 8) for Q rows of lanes.
std::int64_t SplitScratchOf(std::int64_t Q, std::int64_t J, std::int64_t M, std::int64_t W)
{
    const std::int64_t QW = (Q + W - 1) / W * W;
    const std::int64_t rows = (Q + J + 1 + W - 1) / W * W + W;
    const std::int64_t room = KeepsLanes(Q, J, W) ? OstrandKeptLanes::Room(rows, W * Q) : rows;
    return 3 * M * room * W + M * (3 * QW + W) * W + std::max(2 * W * QW + 2 * W, 2 * M * J) + 8;
}

// For I indices; and the most for any I whose lanes are kept (Q up to J / W).
std::int64_t SplitScratch(std::int64_t I, std::int64_t J, std::int64_t M, std::int64_t W)
{
    const std::int64_t Q = W == 8 ? Avx512SplitRows(I, M) : Avx2LaneRows(I);
    return std::max(SplitScratchOf(Q, J, M, W), J / W > 0 ? SplitScratchOf(J / W, J, M, W) : 0);
}

// Split2's scratch (ostrandffa_split.inc) for Q rows of lanes of W: per
// branch nine streams of Rows rows (the four phases and the five sums made
// from them) and the nine sums' outputs with one row more, the four outputs
// of each quad, and the outputs in order (lanes past the last quad land
// after them).
struct TSplit2Layout
{
    std::int64_t Rows = 0, Total = 0;
};

TSplit2Layout Split2Layout(std::int64_t Q, std::int64_t J2, std::int64_t M, std::int64_t W)
{
    TSplit2Layout lay;
    lay.Rows = (Q + J2 + 2) / 2 * 2;
    const std::int64_t QW = (Q + W - 1) / W * W;
    lay.Total = M * 9 * (lay.Rows + Q + 1) * W + 4 * QW * W + 4 * (W * Q + QW) + 8;
    return lay;
}

// Split2's scratch for K outputs of a row of G taps (the longer branch's
// for M = 2) in lanes of W (4 or 8).
std::int64_t Split2Scratch(std::int64_t K, std::int64_t G, std::int64_t M, std::int64_t W)
{
    const std::int64_t R = (K + 3 + 3) / 4;  // the most quads of K outputs
    const std::int64_t Q = W == 8 ? Avx512LaneRows(R + 1) : Avx2LaneRows(R + 1);
    return Split2Layout(Q, G / 4, M, W).Total;
}

#endif

std::int64_t NodeScratch(std::int64_t K, std::int64_t G, int d, std::int64_t W)
{
    if (d == 0)
        return LeafScratch(K, G, W);
    const std::int64_t I = SubCount(K, -1), J = G / 2;
    const std::int64_t below = d == 1 ? std::max(NodeScratch(I, J, 0, W), LanesScratch(I, J, W))
                                      : NodeScratch(I, J, d - 1, W);
    std::int64_t most = 3 * StreamLen(I, J) + 3 * (Up8(I) + kPad) + below;
#if defined(OSTRAND_FFA_X86)
    if (d == 1 && (W == 8 || W == 4))
        most = std::max(most, SplitScratch(I, J, 1, W));
    if (d == 2 && (W == 8 || W == 4))
        most = std::max(most, Split2Scratch(K, G, 1, W));
#endif
    return most;
}

// out[k] = sum of g[m] z[k + m], m < G, k < K, each one chain of
// multiply-adds in order of m (FirOne's, or the same chain in a lane):
// out holds Up8(K) + kPad entries, z is readable (zeros past its samples)
// to W ceil(K / W) + G - 1.
void Leaf(const double *z, std::int64_t K, const double *g, std::int64_t G, double *out, double *scratch)
{
    const std::int64_t W = LaneWidth();
    if (InLanes(K, W)) {
        const std::int64_t Q = (K + W - 1) / W;
        double *lanes = AtCacheLine(scratch);
        InterleaveStrided(z, Q, W, Q + G - 1, lanes);
        double *y = lanes + (Q + G - 1) * W;
        OstrandDot::PlainLanes(lanes, 1, g, std::size_t(G), std::size_t(Q), 1.0, y, std::size_t(W));
        OstrandDot::Deinterleave(y, std::size_t(Q), out, std::size_t(Q));
        return;
    }
    for (std::int64_t k = 0; k < K; ++k)
        out[k] = OstrandDot::FirOne(z + k, g, std::size_t(G));
}

// E[t] = z[2 t + kb], O[t] = z[2 t + kb + 1], t < len, zeros where z has no
// sample (before its start or from avail on).
void SplitStream(const double *z, std::int64_t avail, std::int64_t kb, std::int64_t len, double *E, double *O)
{
    const std::int64_t from = std::min(len, -kb);  // e < 0 before it
    const std::int64_t to = std::max(from, std::min(len, (avail - kb) / 2));  // o < avail before it
    for (std::int64_t t = 0; t < from; ++t) {
        const std::int64_t e = 2 * t + kb, o = e + 1;
        E[t] = e >= 0 && e < avail ? z[e] : 0.0;
        O[t] = o >= 0 && o < avail ? z[o] : 0.0;
    }
    for (std::int64_t t = from; t < to; ++t) {
        E[t] = z[2 * t + kb];
        O[t] = z[2 * t + kb + 1];
    }
    for (std::int64_t t = to; t < len; ++t) {
        const std::int64_t e = 2 * t + kb, o = e + 1;
        E[t] = e >= 0 && e < avail ? z[e] : 0.0;
        O[t] = o >= 0 && o < avail ? z[o] : 0.0;
    }
}

// Split once over leaves in lanes: the sums T(i) = O(i) + E(i + 1) are made
// in the lanes, E's lanes one row on giving E(i + 1) beside O(i), the same
// additions as the stream T of Node.
void LanesOnce(const double *E, const double *O, std::int64_t I, const double *g0, const double *g1,
               const double *c, std::int64_t J, double *P1, double *P2, double *P3, double *scratch)
{
    const std::int64_t W = LaneWidth();
    const std::int64_t Q = (I + W - 1) / W;
    const std::int64_t rows = Q + J - 1;
    double *lanesE = AtCacheLine(scratch);
    double *lanesO = lanesE + (rows + 1) * W;
    double *lanesT = lanesO + rows * W;
    double *y = lanesT + rows * W;
    InterleaveStrided(E, Q, W, rows + 1, lanesE);
    InterleaveStrided(O, Q, W, rows, lanesO);
    for (std::int64_t n = 0; n < rows * W; ++n)
        lanesT[n] = lanesO[n] + lanesE[n + W];
    const double *lanes[3] = {lanesE, lanesO, lanesT};
    const double *taps[3] = {g0, g1, c};
    double *outs[3] = {P1, P2, P3};
    for (int s = 0; s < 3; ++s) {
        OstrandDot::PlainLanes(lanes[s], 1, taps[s], std::size_t(J), std::size_t(Q), 1.0, y, std::size_t(W));
        OstrandDot::Deinterleave(y, std::size_t(Q), outs[s], std::size_t(Q));
    }
}

#if defined(OSTRAND_FFA_X86)

// The half-rows of branch b of a stage's split rows (M = 1: the row itself;
// M = 2: its even taps (b = 0) and odd taps (b = 1), each over its own half
// of the input), split once.
struct TBranch
{
    std::int64_t G = 0, J = 0;
    const double *g0 = nullptr, *g1 = nullptr, *c = nullptr;
    double tail = 0.0;  // the last tap where G is odd
};

TBranch BranchOnce(const double *rows, std::int64_t taps, std::int64_t M, int b)
{
    TBranch br;
    br.G = M == 1 ? taps : b == 0 ? (taps + 1) / 2 : taps / 2;
    const double *node = rows;
    if (M == 2 && b == 1)
        node += (taps + 1) / 2 + 3 * ((taps + 1) / 2 / 2);
    br.J = br.G / 2;
    br.g0 = node + br.G;
    br.g1 = br.g0 + br.J;
    br.c = br.g1 + br.J;
    br.tail = br.G % 2 ? node[br.G - 1] : 0.0;
    return br;
}

// The quarter-rows of branch b of a stage's rows split twice: g[3 S + k],
// S the first level's sum (even taps, odd taps, their sums) and k the
// second's, as Node takes them.
struct TBranch2
{
    std::int64_t G = 0, J1 = 0, J2 = 0;
    const double *g[9] = {};
    double TailIn[3] = {};  // each half-row's last tap where J1 is odd
    double Tail = 0.0;      // the row's last tap where G is odd
};

TBranch2 BranchTwice(const double *rows, std::int64_t taps, std::int64_t M, int b)
{
    TBranch2 br;
    br.G = M == 1 ? taps : b == 0 ? (taps + 1) / 2 : taps / 2;
    const double *node = rows;
    if (M == 2 && b == 1)
        node += NodeSize(std::uint64_t(taps + 1) / 2, 2);
    br.J1 = br.G / 2;
    br.J2 = br.J1 / 2;
    const std::int64_t half = std::int64_t(NodeSize(std::uint64_t(br.J1), 1));
    for (int S = 0; S < 3; ++S) {
        const double *h = node + br.G + S * half;
        for (int k = 0; k < 3; ++k)
            br.g[3 * S + k] = h + br.J1 + k * br.J2;
        br.TailIn[S] = br.J1 % 2 ? h[br.J1 - 1] : 0.0;
    }
    br.Tail = br.G % 2 ? node[br.G - 1] : 0.0;
    return br;
}

// out[l] = the sum over m < J[l] of x[m * step + l] g[l][m], l < n <= 4,
// each one chain of fused multiply-adds in order of m (FirOne's), side by
// side while all have taps.
__attribute__((target("avx2,fma"))) void Avx2Side(const double *x, std::int64_t step, const double *const *g,
                                                  const std::int64_t *J, int n, double *out)
{
    std::int64_t common = J[0];
    for (int l = 1; l < n; ++l)
        common = std::min(common, J[l]);
    const __m256i mask = _mm256_set_epi64x(n > 3 ? -1 : 0, n > 2 ? -1 : 0, n > 1 ? -1 : 0, -1);
    __m256d acc = _mm256_setzero_pd();
    for (std::int64_t m = 0; m < common; ++m) {
        const __m256d gv = _mm256_set_pd(n > 3 ? g[3][m] : 0.0, n > 2 ? g[2][m] : 0.0, n > 1 ? g[1][m] : 0.0,
                                         g[0][m]);
        acc = _mm256_fmadd_pd(_mm256_maskload_pd(x + m * step, mask), gv, acc);
    }
    alignas(32) double r[4];
    _mm256_store_pd(r, acc);
    for (int l = 0; l < n; ++l) {
        double v = r[l];
        for (std::int64_t m = common; m < J[l]; ++m)
            v = __builtin_fma(x[m * step + l], g[l][m], v);
        out[l] = v;
    }
}

// Split (ostrandffa_split.inc) once per processor set, each in the set's own
// namespace and compiled for it over the set's wrappers, as the table
// stages' lane kernels are (ostranddot.cpp): GCC takes a target per
// function, so one body cannot serve both sets as a template.
namespace Avx2 {

OSTRAND_TARGET_BEGIN("avx2,fma")

using namespace OstrandSimd::Avx2;

inline std::int64_t LaneRows(std::int64_t I) { return Avx2LaneRows(I); }
inline std::int64_t SplitRows(std::int64_t I, std::int64_t) { return Avx2LaneRows(I); }
// Lanes 1 to 3 of row in lanes 0 to 2, the last lane of s in lane 3.
inline V ShiftIn(V row, V s) { return _mm256_blend_pd(_mm256_permute4x64_pd(row, 0xf9), s, 8); }

#include "ostrandffa_split.inc"

OSTRAND_TARGET_END

} // namespace Avx2

namespace Avx512 {

OSTRAND_TARGET_BEGIN("avx512f,avx2,fma,prfchw")

using namespace OstrandSimd::Avx512;

inline std::int64_t LaneRows(std::int64_t I) { return Avx512LaneRows(I); }
inline std::int64_t SplitRows(std::int64_t I, std::int64_t M) { return Avx512SplitRows(I, M); }
// Lanes 1 to 7 of row in lanes 0 to 6, the first lane of s in lane 7.
inline V ShiftIn(V row, V s) { return _mm512_permutex2var_pd(row, _mm512_set_epi64(8, 7, 6, 5, 4, 3, 2, 1), s); }

#include "ostrandffa_split.inc"

OSTRAND_TARGET_END

} // namespace Avx512

#endif

// out[k] = sum of g[m] z[k + m], m < G, k < K, output k being output a0 + k
// of its sequence; z holds avail samples (zeros assumed outside them). Split
// d times (a leaf at d = 0): output a0 + k even takes g0 E(i) + g1 O(i),
// odd (g0 + g1) T(i) - g0 E(i + 1) - g1 O(i), with i its pair, E and O the
// even and odd samples from the pair's first window on and T(i) = O(i) +
// E(i + 1); an odd G adds its last tap times the window's last sample.
// keep (or null): the lanes the last call kept, which Split takes and
// replaces (in rings where it can); every other path writes over the
// scratch and drops them.
void Node(const double *z, std::int64_t avail, std::int64_t K, const double *g, std::int64_t G, int d,
          std::uint64_t a0, double *out, double *scratch, OstrandKeptLanes *keep = nullptr,
          OstrandRings *rings = nullptr)
{
    if (d == 0) {
        Leaf(z, K, g, G, out, scratch);
        if (keep)
            *keep = OstrandKeptLanes();
        return;
    }
    const std::int64_t J = G / 2;
    const std::int64_t kb = -std::int64_t(a0 & 1);  // the first pair's even output
    const std::int64_t I = SubCount(K, kb);
#if defined(OSTRAND_FFA_X86)
    if (d == 1 && LaneWidth() == 8 && InLanes(I, 8)) {
        Avx512::Split<1>(z, avail, kb, K, I, g, G, out, scratch, keep, rings, a0 / 2);
        return;
    }
    if (d == 1 && LaneWidth() == 4 && InLanes(I, 4)) {
        Avx2::Split<1>(z, avail, kb, K, I, g, G, out, scratch, keep, rings, a0 / 2);
        return;
    }
#endif
    if (keep)
        *keep = OstrandKeptLanes();
#if defined(OSTRAND_FFA_X86)
    if (d == 2) {
        const std::int64_t o = -std::int64_t(a0 & 3), R = (K - o + 3) / 4;
        if (LaneWidth() == 8 && InLanes(R + 1, 8)) {
            Avx512::Split2<1>(z, avail, o, K, R, g, G, out, scratch);
            return;
        }
        if (LaneWidth() == 4 && InLanes(R + 1, 4)) {
            Avx2::Split2<1>(z, avail, o, K, R, g, G, out, scratch);
            return;
        }
    }
#endif
    const std::int64_t len = StreamLen(I, J);
    const std::int64_t outLen = Up8(I) + kPad;
    double *E = scratch, *O = E + len, *T = O + len;
    double *P1 = T + len, *P2 = P1 + outLen, *P3 = P2 + outLen;
    double *rest = P3 + outLen;
    SplitStream(z, avail, kb, len, E, O);
    const std::uint64_t s = NodeSize(std::uint64_t(J), d - 1);
    const double *g0 = g + G, *g1 = g0 + s, *c = g1 + s;
    if (d == 1 && InLanes(I, LaneWidth())) {
        LanesOnce(E, O, I, g0, g1, c, J, P1, P2, P3, rest);
    } else {
        for (std::int64_t t = 0; t + 1 < len; ++t)
            T[t] = O[t] + E[t + 1];
        T[len - 1] = 0.0;
        const std::uint64_t aSub = (a0 + std::uint64_t(kb)) / 2;
        Node(E, len, I, g0, J, d - 1, aSub, P1, rest);
        Node(O, len, I, g1, J, d - 1, aSub, P2, rest);
        Node(T, len, I, c, J, d - 1, aSub, P3, rest);
    }
    // Pair i's even output is output 2 i + kb of the call, its odd one the
    // next.
    std::int64_t k = 0, i = 0;
    if (kb < 0 && K > 0) {
        out[0] = (P3[0] - P1[1]) - P2[0];
        k = 1;
        i = 1;
    }
    for (; k + 1 < K; k += 2, ++i) {
        out[k] = P1[i] + P2[i];
        out[k + 1] = (P3[i] - P1[i + 1]) - P2[i];
    }
    if (k < K)
        out[k] = P1[i] + P2[i];
    if (G % 2) {
        const double tail = g[G - 1];
        const double *last = z + G - 1;
        for (k = 0; k < K; ++k)
            out[k] = out[k] + tail * last[k];
    }
}

} // namespace

int Levels(std::uint64_t L, std::uint64_t M, std::uint64_t taps, bool folded)
{
    // The portable kernels run each chain one term after another, at the
    // adds' latency: there folding halves the chains and this form does not
    // (1.2-1.5 times the folded sums' time). Their samples need only come
    // within rounding of the processor kernels', whose bits are one.
    if (!gUse || !OstrandDot::FastKernel() || L != 1)
        return 0;
    if (gForced >= 0)
        return M <= 2 && (taps >> gForced) >= 2 ? gForced : 0;
    if (M == 1 && taps >= (folded ? kMinTapsTwiceFolded : kMinTapsTwice) && taps < kMaxTapsTwice)
        return 2;
    if (!folded || taps < kMinTaps)
        return 0;
    if (M != 1 && (M != 2 || taps < kMinTapsM2 || taps >= kMaxTapsM2))
        return 0;
    return 1;
}

std::uint64_t RowsSize(std::uint64_t taps, std::uint64_t M, int levels)
{
    if (M == 2)
        return NodeSize((taps + 1) / 2, levels) + NodeSize(taps / 2, levels);
    return NodeSize(taps, levels);
}

void MakeRows(const double *row, std::uint64_t taps, std::uint64_t M, int levels, double *rows)
{
    if (M != 2) {
        MakeNode(row, taps, levels, rows);
        return;
    }
    // The even and odd taps, each a row over its own half of the input.
    const std::uint64_t Ge = (taps + 1) / 2, Go = taps / 2;
    double *re = rows, *ro = rows + NodeSize(Ge, levels);
    for (std::uint64_t j = 0; j < Ge; ++j)
        re[j] = row[2 * j];
    for (std::uint64_t j = 0; j < Go; ++j)
        ro[j] = row[2 * j + 1];
    MakeNode(re, Ge, levels, re);
    MakeNode(ro, Go, levels, ro);
}

std::uint64_t ScratchSize(std::uint64_t taps, std::uint64_t M, int levels)
{
    const std::int64_t G = std::int64_t(taps);
    std::int64_t most = 0;
    for (const std::int64_t W : {std::int64_t(1), std::int64_t(4), kMaxWidth}) {
        if (M == 2) {
            const std::int64_t Ge = (G + 1) / 2;
            most = std::max(most, 2 * StreamLen(kChunk, Ge) + 2 * (Up8(kChunk) + kPad)
                                      + NodeScratch(kChunk, Ge, levels, W));
#if defined(OSTRAND_FFA_X86)
            if (levels == 1 && (W == 8 || W == 4))
                most = std::max(most, SplitScratch(SubCount(kChunk, -1), Ge / 2, 2, W));
            if (levels == 2 && (W == 8 || W == 4))
                most = std::max(most, Split2Scratch(kChunk, Ge, 2, W));
#endif
        } else {
            most = std::max(most, NodeScratch(kChunk, G, levels, W));
        }
    }
    return std::uint64_t(most);
}

void Outputs(const double *x, std::int64_t avail, std::int64_t K, std::uint64_t M, const double *rows,
             std::uint64_t taps, int levels, std::uint64_t first, double *out, double *scratch,
             OstrandKeptLanes *keep, OstrandRings *rings)
{
    const std::int64_t G = std::int64_t(taps);
    const std::int64_t step = std::int64_t(M);
    // Chunks of about equal size, so that none is left too short for lanes.
    const std::int64_t chunks = (K + kChunk - 1) / kChunk;
    const std::int64_t size = chunks > 0 ? (K + chunks - 1) / chunks : 0;
    // Lanes are kept for calls of one chunk (the short ones whose lanes hold
    // mostly the rows' overlap); a longer call writes over them.
    if (keep && chunks > 1)
        *keep = OstrandKeptLanes();
    if (chunks > 1)
        keep = nullptr;
    for (std::int64_t k0 = 0; k0 < K; k0 += size) {
        const std::int64_t n = std::min(size, K - k0);
        const double *z = x + k0 * step;
        const std::int64_t zAvail = avail - k0 * step;
        const std::uint64_t a0 = first + std::uint64_t(k0);
        if (M != 2) {
            Node(z, zAvail, n, rows, G, levels, a0, out + k0, scratch, keep, rings);
            continue;
        }
        // Output k: the even taps over the even samples from its window's
        // start plus the odd taps over the odd ones, either a row of its own.
#if defined(OSTRAND_FFA_X86)
        if (levels == 1 && LaneWidth() > 1) {
            const std::int64_t kb = -std::int64_t(a0 & 1);
            const std::int64_t I = SubCount(n, kb);
            if (LaneWidth() == 8 && InLanes(I, 8)) {
                Avx512::Split<2>(z, zAvail, kb, n, I, rows, G, out + k0, scratch, keep, rings, a0 / 2);
                continue;
            }
            if (LaneWidth() == 4 && InLanes(I, 4)) {
                Avx2::Split<2>(z, zAvail, kb, n, I, rows, G, out + k0, scratch, keep, rings, a0 / 2);
                continue;
            }
        }
        if (keep)
            *keep = OstrandKeptLanes();
        if (levels == 2 && LaneWidth() > 1) {
            const std::int64_t o = -std::int64_t(a0 & 3), R = (n - o + 3) / 4;
            if (LaneWidth() == 8 && InLanes(R + 1, 8)) {
                Avx512::Split2<2>(z, zAvail, o, n, R, rows, G, out + k0, scratch);
                continue;
            }
            if (LaneWidth() == 4 && InLanes(R + 1, 4)) {
                Avx2::Split2<2>(z, zAvail, o, n, R, rows, G, out + k0, scratch);
                continue;
            }
        }
#endif
        if (keep)
            *keep = OstrandKeptLanes();
        const std::int64_t Ge = (G + 1) / 2, Go = G / 2;
        const std::int64_t len = StreamLen(n, Ge);
        const std::int64_t outLen = Up8(n) + kPad;
        double *xe = scratch, *xo = xe + len, *fe = xo + len, *fo = fe + outLen, *rest = fo + outLen;
        SplitStream(z, zAvail, 0, len, xe, xo);
        const double *re = rows, *ro = rows + NodeSize(std::uint64_t(Ge), levels);
        Node(xe, len, n, re, Ge, levels, a0, fe, rest);
        Node(xo, len, n, ro, Go, levels, a0, fo, rest);
        for (std::int64_t k = 0; k < n; ++k)
            out[k0 + k] = fe[k] + fo[k];
    }
}

} // namespace OstrandFfa

void Ostrand::UseFastFir(bool use)
{
    OstrandFfa::gUse = use;
}

void Ostrand::ForceFastFirLevels(int levels)
{
    OstrandFfa::gForced = std::min(levels, 3);
}

// The split rows and the scratch of a stage whose shape takes the fast FIR
// form (its rows are made, and RowsFolded decided, before this).
bool Ostrand::DesignFastFir()
{
    FfaLevels = OstrandFfa::Levels(Params.OverSample, RunM, RowLen, RowsFolded);
    if (FfaLevels == 0)
        return true;
    const std::uint64_t M = RunM;
    const std::uint64_t rows = OstrandFfa::RowsSize(RowLen, M, FfaLevels);
    const std::uint64_t scratch = OstrandFfa::ScratchSize(RowLen, M, FfaLevels);
    if (rows > std::numeric_limits<std::uint32_t>::max() || scratch > std::numeric_limits<std::uint32_t>::max()) {
        FfaLevels = 0;  // no chain comes near; the direct sums then
        return true;
    }
    if (!FfaRows.Create(std::uint32_t(rows)) || !Gathered.Create(std::uint32_t(scratch)))
        return false;
    OstrandFfa::MakeRows(PhaseRows.Data, RowLen, M, FfaLevels, FfaRows.Data);
    return true;
}

// The K outputs of a call into OutBuf (q0 as for RowOutputs: output k's
// window starts at InBuf[InStart + q0 + 1 + k M]; filled samples stored).
// False when the scratch cannot be had.
bool Ostrand::FastFirOutputs(std::int64_t K, std::int64_t q0, std::int64_t filled)
{
    // The scratch made at creation (or the copy of it) is as large as any
    // call needs.
    const std::uint64_t need = Gathered.Capacity > 0 ? Gathered.Capacity
                                                     : OstrandFfa::ScratchSize(RowLen, RunM, FfaLevels);
    double *scratch = Gathered.Create(std::uint32_t(need));
    if (!scratch) {
        AllocationFailed = true;
        return false;
    }
    // L = 1: no gain to apply. The rings' rooms are made by the call that
    // keeps lanes in them.
    OstrandFfa::Outputs(InBuf + InStart + q0 + 1, filled - (q0 + 1), K, RunM, FfaRows.Data, RowLen,
                        FfaLevels, OutIndex, TableOut(), scratch, &LaneKeep, StageRings());
    return true;
}
