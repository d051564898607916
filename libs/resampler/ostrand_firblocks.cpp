#include "ostrand.h"

#include "ostranddot.h"
#include "ostrandradix4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

// The block form of long table stages of L a power of two: overlap-save over
// transforms of Size points of the stage's grid of positions. A block's
// outputs are the circular convolution of its window of the stream (the
// samples its outputs' windows reach, L - 1 zeros after each, zeros behind
// them) with the table, read where no wrap reaches; two blocks side by side
// go through one complex transform, the first as its real part and the
// second as its imaginary part (the table is real, so the two stay apart).
// The window's spectrum over Size is that of its samples over Size / L, L
// times over, so only Size / L points are transformed; every M-th output of
// the product is one transform of Size / M after its spectrum is folded.
// Where the first output of a block lies between two samples (L > 1) its
// table is taken moved by as many positions: a spectrum for each of the L.
//
// Every pair of blocks starts at a fixed output of the stream (a multiple of
// 2 BlockOuts past BlockOrigin), reads only samples of its own window and
// runs the same operations in the same order whatever the call, so a stream
// cut into calls differently, a copy of the stage, and any thread running it
// give the same samples. A pair whose window holds a sample that is no
// finite number takes the direct sums instead, so that it stays in its
// outputs' windows as it does in the other forms. The outputs of a pair wait
// until its last one's window is stored: at most 2 BlockOuts - 1 outputs
// more stay in the stage between calls (HeldBackBound). Settle gives those
// by the sums where a stream's file ends (a gapless album's track), and the
// pairs then start from the output after them (BlockOrigin): the same
// stream settled at other outputs differs by rounding only. The transform
// is the FFT stages' own (ostrandradix4.h); the products are plain
// operations, unfused.
//
// The spectra and the factors depend only on the rows, the block size and
// the transform's kernel, not on the stream: every stage made from the same
// ones (the channels of a job, the jobs of a batch running side by side,
// copies) takes them from one process-wide set, made by the first stage that
// needs them and read-only after. Made per stage they were most of what a
// second channel's chain cost to create from 2.8224 MHz, and about a third
// of it from 48 kHz (the factors of 8192 points alone are 585 kB, and two
// stages of that chain take them).

// One table of the block form, never written once made; Rows, the stage's
// phase rows it was made from (empty for the factors, which depend on the
// size alone), tells one set of spectra from another.
struct OstrandBlockTable
{
    std::uint64_t Size = 0;  // the transform size n
    std::uint64_t L = 0;
    std::uint64_t Taps = 0;  // RowLen
    std::uint64_t N = 0;     // the taps of the table
    int Kernel = 0;          // OstrandRadix4::KernelWidth at creation
    std::vector<double> Rows;
    TSmartPointerArr<TCplx_double> Values;
};

namespace {

// The process's block tables, held weakly: a table lives while a stage holds
// it. The lock is taken at a stage's creation only, and held while a missing
// table is made, so that two threads creating the same stage make it once.
struct TSharedBlockTables
{
    std::mutex Lock;
    std::vector<std::weak_ptr<const OstrandBlockTable>> Spectra;
    std::vector<std::weak_ptr<const OstrandBlockTable>> Factors;
};

TSharedBlockTables &SharedBlockTables()
{
    static TSharedBlockTables tables;
    return tables;
}

// The live table that same() accepts, forgetting the dead ones on the way.
template <typename TSame>
std::shared_ptr<const OstrandBlockTable> FindBlockTable(std::vector<std::weak_ptr<const OstrandBlockTable>> &tables,
                                                   TSame same)
{
    std::shared_ptr<const OstrandBlockTable> found;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        std::shared_ptr<const OstrandBlockTable> table = tables[i].lock();
        if (!table)
            continue;
        if (!found && same(*table))
            found = table;
        if (kept != i)
            tables[kept] = std::move(tables[i]);
        ++kept;
    }
    tables.resize(kept);
    return found;
}

int gForcedBlocks = -1;

// Transforms from 2^kMinLog2 to 2^kMaxLog2 points: below, a pair of blocks
// holds too few outputs for its passes to pay; above, the work arrays leave
// the second-level cache.
constexpr int kMinLog2 = 8;
constexpr int kMaxLog2 = 14;
// The longest window of an output in this form (the transform is at least
// twice as long).
constexpr std::uint64_t kMaxSpan = std::uint64_t(1) << (kMaxLog2 - 1);

// Outputs of one block of a transform of n points, the window of an output
// span positions (its row's taps times L, whatever position the block's
// first output takes between two samples), a multiple of L / gcd(L, M) so
// that both blocks of a pair start at the same place between samples (0
// where none fit).
std::uint64_t OutputsPerBlock(std::uint64_t n, std::uint64_t span, std::uint64_t L, std::uint64_t M)
{
    if (n < span)
        return 0;
    std::uint64_t unit = L;
    for (std::uint64_t m = M; unit > 1 && m % 2 == 0; m /= 2)
        unit /= 2;  // L / gcd(L, M), both powers of two
    return ((n - span) / M + 1) / unit * unit;
}

// Operations per output of the block form with transforms of n points,
// counted as the FFT stages count theirs (5 m log2 m a complex transform of
// m; the pass that pairs the blocks, the product, the fold and the read-out
// 16 per point of n).
double BlockOperations(std::uint64_t n, std::uint64_t span, std::uint64_t L, std::uint64_t M)
{
    const std::uint64_t B = OutputsPerBlock(n, span, L, M);
    if (B == 0)
        return std::numeric_limits<double>::infinity();
    const double dn = double(n), first = dn / double(L), second = dn / double(M);
    return (5.0 * first * std::log2(first) + 5.0 * second * std::log2(second) + 16.0 * dn) / (2.0 * double(B));
}

} // namespace

// The one rule that puts a table stage into the block form, from its shape
// and the kernel set running at its creation: L and M powers of two, and
// the transform size whose pair of blocks costs the fewest operations per
// output needing under 1 / A of the direct sums' 2 taps (a multiply-add two
// operations), A the measured cost of a transform's operation against a
// multiply-add of the sums' lanes. The sums' lanes of eight (AVX-512) run
// those at twice the rate of lanes of four, the transform at about the same
// rate per width, so A = 3 there. With AVX2 A = 1.6 for folded rows, which
// load two samples per pair of taps (1.4 with the portable kernels, whose
// sums run one term after another), and 2.2 for rows summed as they are
// (one load per multiply-add, the L = 2 rows). The folded factor lies
// between the heads it decides: the M 4 N 128 head from 2.8224 MHz (ratio
// 1.5) keeps the sums, the M 2 N 88 head from 192 kHz (1.8) the blocks.
// That head's pair of blocks reads four input samples per output through a
// transform of 1024 points, and that cost grows with a busy neighbour: on
// EPYC 26 with AVX2 forced at a load average of 12 to 15, 1.60-2.20 in the
// blocks against 0.98-1.25 in the sums (whole chain 2.17-2.76 against
// 1.58-1.72), on EPYC 23 1.85-2.84 against 0.89-1.20. Measured, s per stereo
// minute, sums against blocks, on the chains' stages (EPYC 26, one core):
// AVX-512, L 1 M 1 N 229 to 287 (ratio of the counts 6.7 to 7.9) 0.08-0.14
// against 0.04-0.07, N 591 and 878 (15 to 21) 0.13-0.15 and 0.5 against
// 0.05 and 0.15-0.23, L 1 M 2 N 287 (5.2) 0.058 against 0.036, N 88 (1.8)
// 0.06 against 0.09, L 2 M 1 N 591 (9.9) 0.105 against 0.040, N 88 (1.8)
// 0.039 against 0.060; AVX2, L 1 M 2 N 88 0.104 against 0.072, M 4 N 128
// (1.5) 1.19 against 0.99, M 4 N 95 (1.1) 0.22 either way, L 2 M 1 N 591
// 0.178 against 0.049, N 88 0.059 against 0.070.
std::uint64_t Ostrand::BlockSizeFor(std::uint64_t L, std::uint64_t M, std::uint64_t taps, bool folded)
{
    return BlockSizeFor(L, M, taps, folded, CurrentKernel(), 0, 0);
}

namespace {

// What the block form costs a stage at its creation and saves per output,
// per kernel set, in seconds: per point of the spectra and factors it makes
// (n (L + 1) for a transform of n points; a job's second channel takes the
// first one's, but a mono job or the first channel pays them, so they are
// counted whole), per sample of the buffers a pair of blocks' outputs adds
// to the stage's and to those of the stages behind it (made, and their
// pages touched, once per channel; on a virtual machine each new page traps
// to the host), and per operation of the block form as BlockOperations
// counts them, what the form saves being that times 2 taps / A less its own
// count (the least rate a chain's stage gave, so that the saving is never
// overstated: the stages' rates spread by two to four).
//
// Portable and AVX2 measured on EPYC 23 (AMD EPYC family 23, Zen 2, AVX2
// and FMA, no AVX-512; a virtual machine of 8 cores, Debian 12, load
// average 2 to 13 from other builds), `bench_resampler_jobs --kernel
// portable|avx2 --blocks auto|off --kind Fs2 --start` and `--stages 10`,
// 48 -> 44.1 kHz and 2.8224 MHz -> 88.2 kHz, pinned to one core, medians
// of three: from 48 kHz a first channel's creation less the sums' (AVX2
// 6.3 ms, portable 7.6) and a second's (4.9 and 5.4: the tables shared, so
// the buffers alone, 974000 samples by the count below), the tables the
// difference over 57344 points; the operation the least, over the chains'
// stages that gain, of the time a stage saved per output over the count
// of operations saved (AVX2 19-46 ps, portable 0.39-1.5 ns; the portable
// sums run so much slower than A says that its operation comes out dear).
//
// AVX-512 measured on EPYC 26 (AMD EPYC family 26 with AVX-512, AVX2 and
// FMA; a virtual machine of 8 cores, Debian 12, load average 7 to 9 from
// other builds and tests) the same way with `--kernel avx512`, the length
// withheld (`--length off`, so that `--start`'s short runs create the
// stages the shape puts into the block form) against `--blocks off`, by
// turns, pinned to one core, medians of three: from 48 kHz a first
// channel's creation less the sums' 10.5 ms and a second's 6.9 (the
// buffers, over the same 974000 samples), the tables the other 3.6 ms over
// 57344 points; the operation the least over the stages of both chains
// that gain (25-73 ps; 17-26 ps the least of each run alone). AVX2,
// measured there too, gave 82 ns, 5.9 ns and 18 ps: the machine, not the
// set, makes the tables dearer than on EPYC 23. EPYC 23's AVX2 costs are
// kept: the factor below, on the samples behind a stage (most of a long
// stage's creation), covers what the two machines differ by (the L 1,
// 591-tap stage from 48 kHz 4.0 ms to create by EPYC 26's costs, 2.7 by
// EPYC 23's, 9.1 with the factor).
struct TBlockCosts
{
    double TablePoint;
    double BufferSample;
    double Operation;
};
constexpr TBlockCosts kBlockCosts[] = {
    {38e-9, 5.6e-9, 390e-12},  // portable
    {25e-9, 5.0e-9, 19e-12},   // AVX2 and FMA
    {63e-9, 7.1e-9, 25e-12},   // AVX-512 and FMA
};

// The buffers of the stages behind cost a whole job more than their
// creation alone shows: they take a pair of blocks' outputs in one burst,
// which touches their pages first and, where many samples stand behind
// each output, spills the caches of a core whose neighbours are busy. On
// EPYC 26 with AVX2 forced, by the costs above alone the 48 kHz chain's
// L 1, 591-tap stage (28 samples behind each output) gained 2.9 ms a
// channel in the block form at 4 s of input; in the worker's job it cost
// 1.5 to 5 ms a channel more than the sums at a load average of 1 to 7
// and 6 to 7 ms at 15 to 19: a sample behind it came to three to four
// times what `--start` shows (5.0 ns, 6.8 to 7.7 loaded). The stage's own
// buffers show no such cost: the L 1, 287-tap stage from 88.2 kHz (1.5
// samples behind) gains the job more with AVX-512 at 4 s than the costs
// say. So the samples behind count four times: the 591-tap stage keeps
// the sums below about 6.5 s of input with AVX2 (with every buffer sample
// counted 2.5 times it took the blocks from 4.4 s, and the loaded job ran
// up to a quarter slower at 4.5 and 5 s).
constexpr double kSampleBehindInJob = 4.0;

} // namespace

// The creation is weighed only where the caller knows how many outputs
// the stage will give: the form is taken where what it saves over them
// exceeds what it costs to create. Unknown, the rule is the shape's alone.
std::uint64_t Ostrand::BlockSizeFor(std::uint64_t L, std::uint64_t M, std::uint64_t taps, bool folded,
                                    TKernel kernel, std::uint64_t expectedOutputs, double outputsBehind)
{
    const double advantage = kernel == KernelAvx512 ? 3.0 : folded ? (kernel == KernelAvx2 ? 1.6 : 1.4) : 2.2;
    if (gForcedBlocks == 0 || L == 0 || (L & (L - 1)) != 0 || M == 0 || (M & (M - 1)) != 0 || taps > kMaxSpan
        || taps * L > kMaxSpan || taps * L <= M)
        return 0;
    const std::uint64_t span = taps * L;
    std::uint64_t best = 0;
    double bestOps = std::numeric_limits<double>::infinity();
    for (int p = kMinLog2; p <= kMaxLog2; ++p) {
        const std::uint64_t n = std::uint64_t(1) << p;
        if (n < 2 * span || n / M < 8 || n / L < 8)
            continue;
        const double ops = BlockOperations(n, span, L, M);
        if (ops < bestOps) {
            bestOps = ops;
            best = n;
        }
    }
    if (best == 0)
        return 0;
    if (gForcedBlocks > 0)
        return best;
    if (!(advantage * bestOps < 2.0 * double(taps)))
        return 0;
    if (expectedOutputs == 0)
        return best;
    const TBlockCosts &costs = kBlockCosts[kernel < KernelPortable ? 0 : kernel > KernelAvx512 ? 2 : int(kernel)];
    const double B = double(OutputsPerBlock(best, span, L, M));
    const double bufferSamples =
        2.0 * B * (1.0 + double(M) / double(L) + kSampleBehindInJob * (outputsBehind > 0 ? outputsBehind : 0.0));
    const double create = costs.TablePoint * double(best) * double(L + 1) + costs.BufferSample * bufferSamples;
    const double saved = costs.Operation * (2.0 * double(taps) / advantage - bestOps) * double(expectedOutputs);
    return saved > create ? best : 0;
}

void Ostrand::ForceTableBlocks(int use)
{
    gForcedBlocks = use < 0 ? -1 : (use > 0 ? 1 : 0);
}

// Whether the rule puts the stage (its rows made before this) into the block
// form, and the size of its blocks.
bool Ostrand::DesignBlocks()
{
    BlockSize = 0;
    BlockOuts = 0;
    BlockSpectrum.reset();
    BlockFactors.reset();
    const std::uint64_t L = Params.OverSample;
    const std::uint64_t n = Joining ? 0
                                      : BlockSizeFor(L, RunM, RowLen, RowsFolded, CurrentKernel(),
                                                     Params.ExpectedOutputs, Params.OutputsBehind);
    if (n == 0)
        return true;
    BlockSize = n;
    BlockOuts = OutputsPerBlock(n, std::uint64_t(RowLen) * L, L, RunM);
    // The direct forms' tables are not needed.
    FfaLevels = 0;
    FfaRows.Create(0);
    Gathered.Create(0);
    return MakeBlockSpectra();
}

// The spectra and factors of a stage in the block form, taken at creation
// (made where no live stage holds them) so that a stream allocates nothing
// but, on a thread that has none as large yet, the work arrays (as the FFT
// stages do).
bool Ostrand::MakeBlockSpectra()
{
    const std::uint64_t L = Params.OverSample;
    const std::uint64_t n = BlockSize;
    const std::uint64_t taps = RowLen;
    const std::uint64_t N = std::min<std::uint64_t>(RunTaps, taps * L);
    const std::size_t rowCount = std::size_t(taps * L);
    const double *rows = PhaseRows.Data;
    // The transform's kernels round differently (the portable one every
    // product), so spectra made with one are not another's.
    const int kernel = OstrandRadix4::KernelWidth();
    // The work arrays are the thread's, which the FFT stages take turns in
    // too (a call grows them at most once on a thread of its own), so that
    // the stages of a chain touch no new pages for them.
    TCplx_double *src = nullptr, *dst = nullptr;
    if (!WorkArrays(n, &src, &dst))
        return false;
    TSharedBlockTables &tables = SharedBlockTables();
    const std::lock_guard<std::mutex> hold(tables.Lock);
    try {
        std::shared_ptr<const OstrandBlockTable> factors =
            FindBlockTable(tables.Factors, [n](const OstrandBlockTable &t) { return t.Size == n; });
        if (!factors) {
            auto made = std::make_shared<OstrandBlockTable>();
            made->Size = n;
            if (!made->Values.Create(std::uint32_t(OstrandRadix4::FactorCount(int(n)))))
                return false;
            // exp(-pi i k / n), in dst: the first quarter of the half turn
            // from long-double sine and cosine, the rest by the exact
            // symmetries about a quarter turn (a sine or cosine taken is a
            // slow call).
            const long double step = 3.141592653589793238462643383279502884L / (long double)n;
            const std::uint64_t eighthTurn = n / 4, quarterTurn = n / 2;
            for (std::uint64_t k = 0; k < n; ++k) {
                if (k <= eighthTurn) {
                    const long double angle = step * (long double)k;
                    dst[k] = {double(std::cos(angle)), double(-std::sin(angle))};
                } else if (k <= quarterTurn) {
                    const TCplx_double r = dst[quarterTurn - k];  // pi/2 less its angle
                    dst[k] = {-r.im, -r.re};
                } else {
                    const TCplx_double r = dst[k - quarterTurn];  // pi/2 more
                    dst[k] = {r.im, -r.re};
                }
            }
            OstrandRadix4::MakeFactors(int(n), dst, made->Values.Data);
            tables.Factors.push_back(made);
            factors = std::move(made);
        }
        // The rows compared bit for bit, never by a tolerance or a hash
        // alone: spectra of another table would be another filter.
        std::shared_ptr<const OstrandBlockTable> spectra =
            FindBlockTable(tables.Spectra, [&](const OstrandBlockTable &t) {
                return t.Size == n && t.L == L && t.Taps == taps && t.N == N && t.Kernel == kernel
                       && t.Rows.size() == rowCount
                       && std::memcmp(t.Rows.data(), rows, rowCount * sizeof(double)) == 0;
            });
        if (!spectra) {
            auto made = std::make_shared<OstrandBlockTable>();
            made->Size = n;
            made->L = L;
            made->Taps = taps;
            made->N = N;
            made->Kernel = kernel;
            made->Rows.assign(rows, rows + rowCount);
            if (!made->Values.Create(std::uint32_t(n * L)))
                return false;
            // Output i of a block whose first output lies j positions past a
            // sample is its product's value i M: tap t (row t mod L, entry
            // taps - 1 - t / L) meets the window's position (taps - 1) L + j
            // - t, so h'[(t - (taps - 1) L - j) mod n] = L h[t], scaled by
            // 1 / n (exact, n a power of two) for the transform back; L is
            // the gain of the zeros between samples.
            const double scale = double(L) / double(n);
            for (std::uint64_t j = 0; j < L; ++j) {
                std::fill(src, src + n, TCplx_double{0.0, 0.0});
                const std::uint64_t last = (taps - 1) * L + j;
                for (std::uint64_t t = 0; t < N; ++t)
                    src[(t + n - last % n) % n].re = rows[(t % L) * taps + taps - 1 - t / L];
                OstrandRadix4::Forward(dst, src, int(n), factors->Values.Data);
                TCplx_double *H = made->Values.Data + j * n;
                for (std::uint64_t k = 0; k < n; ++k)
                    H[k] = {dst[k].re * scale, dst[k].im * scale};
            }
            tables.Spectra.push_back(made);
            spectra = std::move(made);
        }
        BlockFactors = std::move(factors);
        BlockSpectrum = std::move(spectra);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

int Ostrand::LiveBlockTables()
{
    TSharedBlockTables &tables = SharedBlockTables();
    const std::lock_guard<std::mutex> hold(tables.Lock);
    const auto none = [](const OstrandBlockTable &) { return false; };
    FindBlockTable(tables.Spectra, none);
    FindBlockTable(tables.Factors, none);
    return int(tables.Spectra.size() + tables.Factors.size());
}

const TCplx_double *Ostrand::TableBlockSpectra() const
{
    return BlockSpectrum ? BlockSpectrum->Values.Data : nullptr;
}

const TCplx_double *Ostrand::TableBlockFactors() const
{
    return BlockFactors ? BlockFactors->Values.Data : nullptr;
}

// Of the K outputs whose windows are stored (output k's window starts at
// InBuf[InStart + q_k + 1], its newest sample offset_k positions before its
// end, q_k L + offset_k = q0 L + offset0 + k M), those of whole pairs of
// blocks into OutBuf; returns how many.
std::int64_t Ostrand::BlockOutputs(std::int64_t K, std::int64_t q0, std::int64_t offset0)
{
    const std::int64_t B = std::int64_t(BlockOuts);
    const std::int64_t pair = 2 * B;
    const std::int64_t L = std::int64_t(Params.OverSample);
    const std::int64_t M = std::int64_t(RunM);
    const std::int64_t taps = RowLen;
    const std::int64_t n = std::int64_t(BlockSize);
    const std::int64_t first = n / L;
    const std::int64_t folded = n / M;
    // OutIndex lies a multiple of a pair past BlockOrigin: every call stops
    // at a pair's end.
    const std::int64_t since = std::int64_t(OutIndex - BlockOrigin);
    const std::int64_t done = (since + K) / pair * pair - since;
    if (done <= 0)
        return 0;
    TCplx_double *src = nullptr, *dst = nullptr;
    if (!WorkArrays(BlockSize, &src, &dst)) {
        AllocationFailed = true;  // the outputs come with a later call
        return 0;
    }
    const double *const x = InBuf + InStart;
    double *const outs = TableOut();
    const double gain = double(L);
    for (std::int64_t k0 = 0; k0 < done; k0 += pair) {
        // Positions past the first output's newest sample (q0 may be -1).
        const std::int64_t e = offset0 + k0 * M;
        const std::int64_t j = e % L;
        const double *a = x + q0 + e / L + 1;
        const double *b = a + B * M / L;
        // The samples the block's windows reach.
        const std::int64_t len = ((B - 1) * M + j) / L + taps;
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
            for (std::int64_t k = 0; k < pair; ++k) {
                const std::int64_t ek = e + k * M;
                const double *w = x + q0 + ek / L + 1;
                const double *row = PhaseRows.Data + (ek % L) * taps;
                outs[k0 + k] = (RowsFolded ? OstrandDot::FoldOne(w, row, std::size_t(taps))
                                           : OstrandDot::FirOne(w, row, std::size_t(taps))) * gain;
            }
            continue;
        }
        std::fill(src + len, src + first, TCplx_double{0.0, 0.0});
        OstrandRadix4::Forward(dst, src, int(first), BlockFactors->Values.Data);
        // The product, folded to Size / M bins and conjugated, so that the
        // forward transform of it is the conjugate of the transform back; the
        // window's spectrum repeats every Size / L bins.
        const TCplx_double *H = BlockSpectrum->Values.Data + j * n;
        for (std::int64_t k = 0; k < folded; ++k) {
            double re = 0, im = 0;
            for (std::int64_t r = 0; r < M; ++r) {
                const std::int64_t bin = k + r * folded;
                const TCplx_double z = dst[bin & (first - 1)], h = H[bin];
                re += z.re * h.re - z.im * h.im;
                im += z.re * h.im + z.im * h.re;
            }
            src[k] = {re, -im};
        }
        OstrandRadix4::Forward(dst, src, int(folded), BlockFactors->Values.Data);
        double *oa = outs + k0, *ob = oa + B;
        for (std::int64_t i = 0; i < B; ++i) {
            oa[i] = dst[i].re;
            ob[i] = -dst[i].im;
        }
    }
    return done;
}

// The outputs a pair of blocks still waits for, by the sums the other forms
// run (the ones a pair with a sample that is no finite number takes), then
// what the next output's window no longer reaches dropped as a call drops
// it (ostrand_fir.cpp). Once per file of a gapless album: at most
// 2 BlockOuts - 1 outputs of RowLen terms.
std::uint64_t Ostrand::Settle(double **out)
{
    *out = nullptr;
    if (!Created || Params.IsFFT || Absorbed || BlockSize == 0)
        return 0;
    AllocationFailed = false;
    const std::int64_t L = std::int64_t(Params.OverSample);
    const std::int64_t M = std::int64_t(RunM);
    const std::int64_t N = std::int64_t(RunTaps);
    const std::int64_t H = Params.Centred ? N / 2 : N - 1;
    const std::int64_t C = N - 1 - H;
    const std::int64_t taps = RowLen;
    const std::int64_t count64 = std::int64_t(InCount);
    const std::int64_t phase = std::int64_t(InPhase);
    // A stage that has given no output yet waits as a call would.
    if ((!Params.Centred && count64 < std::int64_t(CoeffsCnt)) || (Params.Centred && (N % 2) == 1 && count64 <= C))
        return 0;
    const std::int64_t K = OutPos + C < count64 ? (count64 - C - OutPos - 1) / M + 1 : 0;
    if (K == 0) {
        BlockOrigin = OutIndex;
        return 0;
    }
    if (!BufferResize_int(&OutBuf, &OutBufSize, 0, std::uint64_t(K) + LaneSlack(L, M))) {
        AllocationFailed = true;
        return 0;
    }
    const std::int64_t newest = OutPos + C;
    std::int64_t offset = ((newest % L) + L - phase) % L;
    std::int64_t q = (newest - offset - phase) / L;
    const std::int64_t stepRem = M % L, stepQuot = M / L;
    const double gain = double(L);
    const double *const x = InBuf + InStart;
    double *const outs = TableOut();
    for (std::int64_t k = 0; k < K; ++k) {
        const double *row = PhaseRows.Data + offset * taps;
        outs[k] = (RowsFolded ? OstrandDot::FoldOne(x + q + 1, row, std::size_t(taps))
                              : OstrandDot::FirOne(x + q + 1, row, std::size_t(taps))) * gain;
        offset += stepRem;
        const bool carry = offset >= L;
        if (carry)
            offset -= L;
        q += stepQuot + (carry ? 1 : 0);
    }
    OutIndex += std::uint64_t(K);
    BlockOrigin = OutIndex;
    const std::int64_t p = OutPos + K * M;
    const std::int64_t D = std::max<std::int64_t>(p - H, 0);
    if (D > 0) {
        const std::int64_t held = (count64 - phase) / L;
        const std::int64_t dropped = D > phase ? std::min(held, (D - phase + L - 1) / L) : 0;
        InStart += std::uint64_t(dropped);
        InCount = std::uint64_t(count64 - D);
        InPhase = std::uint64_t((phase + L - (D % L)) % L);
    }
    OutPos = p - D;
    OutCount = std::uint64_t(K);
    *out = outs;
    return std::uint64_t(K);
}
