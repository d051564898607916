#include "ostrand.h"

#include "cacheline.h"
#include "ostranddot.h"
#include "ostrandradix4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

// The block form of long L = 1 table stages: overlap-save over transforms of
// Size points. A block's outputs are the circular convolution of its window
// of the stream (the samples its outputs' windows reach, zeros behind them)
// with the table, read where no wrap reaches; two blocks side by side go
// through one complex transform, the first as its real part and the second
// as its imaginary part (the table's spectrum is even, so the two stay
// apart), and every M-th output of the product is one transform of
// Size / M after its spectrum is folded.
//
// Every pair of blocks starts at a fixed output of the stream (a multiple of
// 2 BlockOuts), reads only samples of its own window and runs the same
// operations in the same order whatever the call, so a stream cut into calls
// differently, a copy of the stage, and any thread running it give the same
// samples. A pair whose window holds a sample that is no finite number
// takes the direct sums instead, so that it stays in its outputs' windows
// as it does in the other forms. The outputs of a pair wait until its last one's window is
// stored: at most 2 BlockOuts - 1 outputs more stay in the stage between
// calls (HeldBackBound). The transform is the FFT stages' own
// (ostrandradix4.h), the same bits with AVX2 and AVX-512; the products are
// plain operations, unfused.

namespace {

int gForcedBlocks = -1;

// Transforms from 2^kMinLog2 to 2^kMaxLog2 points: below, a pair of blocks
// holds too few outputs for its passes to pay; above, the work arrays leave
// the second-level cache.
constexpr int kMinLog2 = 8;
constexpr int kMaxLog2 = 14;
// The most taps of a stage in this form (the transform is at least twice
// as long).
constexpr std::uint64_t kMaxTaps = std::uint64_t(1) << (kMaxLog2 - 1);

// Outputs of one block of a transform of n points (0 where none fit).
std::uint64_t OutputsPerBlock(std::uint64_t n, std::uint64_t N, std::uint64_t M)
{
    return n < N ? 0 : (n - N) / M + 1;
}

// Operations per output of the block form with transforms of n points,
// counted as the FFT stages count theirs (5 m log2 m a complex transform of
// m; the pass that pairs the blocks, the product, the fold and the read-out
// 16 per point), against 2 N per output of the direct sums (a multiply-add
// two operations).
double BlockOperations(std::uint64_t n, std::uint64_t N, std::uint64_t M)
{
    const std::uint64_t B = OutputsPerBlock(n, N, M);
    if (B == 0)
        return std::numeric_limits<double>::infinity();
    const double dn = double(n), second = dn / double(M);
    return (5.0 * dn * std::log2(dn) + 5.0 * second * std::log2(second) + 16.0 * dn) / (2.0 * double(B));
}

} // namespace

// The one rule that puts a table stage into the block form, from its shape
// and the kernel set running at its creation: L = 1, M a power of two, and
// the transform size whose pair of blocks costs the fewest operations per
// output needing under 1 / A of the direct sums' 2 N, A the measured cost of
// a transform's operation against a multiply-add of the sums' lanes. The
// sums' lanes of eight (AVX-512) run those at twice the rate of lanes of
// four, the transform at about the same rate per width, so A = 3 there and
// 1.4 with AVX2 (and the portable kernels, whose sums run one term after
// another). Measured, s per stereo minute, sums against blocks, on the
// chains' L = 1 stages (EPYC 26, one core): AVX-512, M 1 N 229 to 287
// (ratio of the counts 6.7 to 7.9) 0.09-0.14 against 0.05-0.07, N 591 and
// 878 (15 to 21) 0.13 and 0.5 against 0.07 and 0.15-0.23, M 2 N 88 (1.8)
// 0.06 against 0.09; AVX2, M 2 N 88 0.104 against 0.072, M 4 N 128 (1.5)
// 1.19 against 0.99, M 4 N 95 (1.1) 0.22 either way.
std::uint64_t Ostrand::BlockSizeFor(std::uint64_t L, std::uint64_t M, std::uint64_t N)
{
    const double advantage = OstrandDot::Level() == OstrandDot::LevelAvx512 ? 3.0 : 1.4;
    if (gForcedBlocks == 0 || L != 1 || M == 0 || (M & (M - 1)) != 0 || N > kMaxTaps || N <= M)
        return 0;
    std::uint64_t best = 0;
    double bestOps = std::numeric_limits<double>::infinity();
    for (int p = kMinLog2; p <= kMaxLog2; ++p) {
        const std::uint64_t n = std::uint64_t(1) << p;
        if (n < 2 * N || n / M < 8)
            continue;
        const double ops = BlockOperations(n, N, M);
        if (ops < bestOps) {
            bestOps = ops;
            best = n;
        }
    }
    if (best == 0)
        return 0;
    if (gForcedBlocks > 0)
        return best;
    return advantage * bestOps < 2.0 * double(N) ? best : 0;
}

void Ostrand::ForceTableBlocks(int use)
{
    gForcedBlocks = use < 0 ? -1 : (use > 0 ? 1 : 0);
}

// The table's spectrum and the transform's factors of a stage the rule put
// in the block form (its rows made before this), and the work arrays a call
// runs in, so that no call allocates.
bool Ostrand::DesignBlocks()
{
    BlockSize = 0;
    BlockOuts = 0;
    const std::uint64_t n = Joining ? 0 : BlockSizeFor(Params.OverSample, RunM, RowLen);
    if (n == 0)
        return true;
    const std::uint64_t N = RowLen;
    const std::uint64_t factorCount = OstrandRadix4::FactorCount(int(n));
    // The spectrum, and the two work arrays from their first cache lines on.
    const std::uint64_t work = 2 * (n + OstrandRadix4::LineSlack);
    if (!BlockSpectrum.Create(std::uint32_t(n)) || !BlockFactors.Create(std::uint32_t(factorCount))
        || !BlockWork.Create(std::uint32_t(work)))
        return false;
    try {
        std::vector<TCplx_double> roots(static_cast<std::size_t>(n));
        const long double step = 3.141592653589793238462643383279502884L / (long double)n;
        for (std::uint64_t k = 0; k < n; ++k)
            roots[std::size_t(k)] = {double(std::cos(step * (long double)k)), double(-std::sin(step * (long double)k))};
        OstrandRadix4::MakeFactors(int(n), roots.data(), BlockFactors.Data);
    } catch (const std::bad_alloc &) {
        return false;
    }
    // Output i of a block is its product's value i M: the table moved back by
    // its N - 1 positions, so h'[(-m) mod n] = row[m] (the row holds the
    // table reversed), scaled by 1 / n (exact, n a power of two) for the
    // transform back.
    TCplx_double *src = AtCacheLine(BlockWork.Data);
    TCplx_double *dst = AtCacheLine(BlockWork.Data + n + OstrandRadix4::LineSlack);
    std::fill(src, src + n, TCplx_double{0.0, 0.0});
    const double *row = PhaseRows.Data;
    src[0].re = row[0];
    for (std::uint64_t m = 1; m < N; ++m)
        src[n - m].re = row[m];
    OstrandRadix4::Forward(dst, src, int(n), BlockFactors.Data);
    const double scale = 1.0 / double(n);
    for (std::uint64_t k = 0; k < n; ++k)
        BlockSpectrum.Data[k] = {dst[k].re * scale, dst[k].im * scale};
    BlockSize = n;
    BlockOuts = OutputsPerBlock(n, N, RunM);
    // The direct forms' tables are not needed.
    FfaLevels = 0;
    FfaRows.Create(0);
    Gathered.Create(0);
    return true;
}

// Of the K outputs whose windows are stored (output k's window starts at
// InBuf[InStart + q0 + 1 + k M]), those of whole pairs of blocks into OutBuf;
// returns how many.
std::int64_t Ostrand::BlockOutputs(std::int64_t K, std::int64_t q0)
{
    const std::int64_t B = std::int64_t(BlockOuts);
    const std::int64_t pair = 2 * B;
    const std::int64_t M = std::int64_t(RunM);
    const std::int64_t N = RowLen;
    const std::int64_t n = std::int64_t(BlockSize);
    const std::int64_t folded = n / M;
    // OutIndex is a multiple of a pair: every call stops at a pair's end.
    const std::int64_t done = (std::int64_t(OutIndex) + K) / pair * pair - std::int64_t(OutIndex);
    if (done <= 0)
        return 0;
    const double *x = InBuf + InStart + q0 + 1;
    double *const outs = TableOut();
    TCplx_double *src = AtCacheLine(BlockWork.Data);
    TCplx_double *dst = AtCacheLine(BlockWork.Data + n + OstrandRadix4::LineSlack);
    const TCplx_double *H = BlockSpectrum.Data;
    const std::int64_t len = (B - 1) * M + N;  // a block's window
    for (std::int64_t k0 = 0; k0 < done; k0 += pair) {
        const double *a = x + k0 * M;
        const double *b = a + B * M;
        // x - x is zero for every finite x and no number otherwise.
        double finite = 0;
        for (std::int64_t t = 0; t < len; ++t) {
            src[t] = {a[t], b[t]};
            finite += (a[t] - a[t]) + (b[t] - b[t]);
        }
        if (finite != 0 || finite != finite) {
            // A sample that is no finite number would spread over every
            // output of the transform: the pair's outputs as the direct
            // sums give them, so it stays in the windows that hold it.
            const double *row = PhaseRows.Data;
            for (std::int64_t k = 0; k < pair; ++k)
                outs[k0 + k] = RowsFolded ? OstrandDot::FoldOne(a + k * M, row, std::size_t(N))
                                          : OstrandDot::FirOne(a + k * M, row, std::size_t(N));
            continue;
        }
        std::fill(src + len, src + n, TCplx_double{0.0, 0.0});
        OstrandRadix4::Forward(dst, src, int(n), BlockFactors.Data);
        // The product, folded to Size / M bins and conjugated, so that the
        // forward transform of it is the conjugate of the transform back.
        for (std::int64_t k = 0; k < folded; ++k) {
            double re = 0, im = 0;
            for (std::int64_t r = 0; r < M; ++r) {
                const TCplx_double z = dst[k + r * folded], h = H[k + r * folded];
                re += z.re * h.re - z.im * h.im;
                im += z.re * h.im + z.im * h.re;
            }
            src[k] = {re, -im};
        }
        OstrandRadix4::Forward(dst, src, int(folded), BlockFactors.Data);
        double *oa = outs + k0, *ob = oa + B;
        for (std::int64_t i = 0; i < B; ++i) {
            oa[i] = dst[i].re;
            ob[i] = -dst[i].im;
        }
    }
    return done;
}
