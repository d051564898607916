// One resampling stage: the polyphase FIR engine against a brute-force
// zero-stuff/convolve/decimate model, the FFT block filter against a plain
// long-double model of its block algorithm and against the ideal band-limited
// signal, creation checks, deep copies and buffer failures.

#include "ostrand.h"
#include "ostrandradix4.h"
#include "stagemodel.h"

#include <QTest>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <thread>
#include <vector>

Q_DECLARE_METATYPE(Ostrand::TParams)

namespace {

using namespace StageModel;

std::vector<double> RandomVector(std::size_t n, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> v(n);
    for (double &x : v)
        x = u(rng);
    return v;
}

// Random cut of count samples into blocks of 0 to maxBlock samples.
std::vector<std::size_t> RandomSplit(std::size_t count, std::size_t maxBlock, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<std::size_t> size(0, maxBlock);
    std::vector<std::size_t> blocks;
    std::size_t used = 0;
    while (used < count) {
        const std::size_t b = std::min(size(rng), count - used);
        blocks.push_back(b);
        used += b;
    }
    return blocks;
}

std::vector<std::size_t> FixedSplit(std::size_t count, std::size_t block)
{
    std::vector<std::size_t> blocks(count / block, block);
    if (count % block)
        blocks.push_back(count % block);
    return blocks;
}

std::vector<double> RunStage(Ostrand &stage, const std::vector<double> &input, const std::vector<std::size_t> &blocks,
                             std::size_t from = 0)
{
    std::vector<double> out;
    std::size_t pos = from;
    for (std::size_t b : blocks) {
        double *o = nullptr;
        const std::uint64_t k = stage.OversampleFilter(&o, input.data() + pos, b, false);
        if (k > 0)
            out.insert(out.end(), o, o + k);
        pos += b;
    }
    return out;
}

Ostrand::TParams TableParams(const std::vector<double> &h, std::uint64_t L, std::uint64_t M, bool centred)
{
    Ostrand::TParams p;
    p.Coeffs = h.data();
    p.CoeffsLen = h.size();
    p.OverSample = L;
    p.DownSample = M;
    p.Centred = centred;
    return p;
}

Ostrand::TParams FFTParams(std::uint64_t n, std::uint64_t L, std::uint64_t M, double overlap, double taper,
                           double passband, double transition, double stopDb)
{
    Ostrand::TParams p;
    p.IsFFT = true;
    p.CoeffsLen = n;
    p.OverSample = L;
    p.DownSample = M;
    p.Overlap = overlap;
    p.Taper = taper;
    p.Passband = passband;
    p.Transition = transition;
    p.StopBand_dB = stopDb;
    return p;
}

// The kernel sets this processor runs, its best first.
std::vector<Ostrand::TKernel> Kernels()
{
    std::vector<Ostrand::TKernel> kernels;
    for (int k = Ostrand::BestKernel(); k >= Ostrand::KernelPortable; --k)
        kernels.push_back(Ostrand::TKernel(k));
    return kernels;
}

// The outputs a stage gave for the whole input against the model's: all of
// them, or in the block form all but fewer than a pair of blocks' worth,
// which wait for the next call.
bool AllButHeldBack(const Ostrand &stage, std::size_t got, std::size_t want)
{
    return got <= want && want - got <= (stage.TableBlockSize() > 0 ? 2 * stage.TableBlockOutputs() - 1 : 0);
}

// Kernel sets may round differently (the block form is taken by a rule that
// weighs the kernels' own rates): their outputs agree within -140 dB of
// scale.
constexpr long double kKernelsApart = 1e-7L;

// Runs the stage that make creates over every cut of x with every kernel
// set: within 1e-12 of scale of the model, the same bits for every cut of
// one kernel set, and the kernel sets within kKernelsApart of scale of each
// other over the outputs both gave.
template <typename TMake>
void CheckEveryCutAndKernel(const std::vector<double> &x, const std::vector<std::vector<std::size_t>> &splits,
                            const std::vector<long double> &want, long double scale, TMake make)
{
    std::vector<double> best;
    for (Ostrand::TKernel kernel : Kernels()) {
        Ostrand::UseKernel(kernel);
        QCOMPARE(Ostrand::CurrentKernel(), kernel);
        std::vector<double> first;
        for (std::size_t cut = 0; cut < splits.size(); ++cut) {
            Ostrand stage;
            QVERIFY(make(stage));
            const std::vector<double> got = RunStage(stage, x, splits[cut]);
            QVERIFY2(AllButHeldBack(stage, got.size(), want.size()),
                     qPrintable(QStringLiteral("%1 of %2 outputs").arg(got.size()).arg(want.size())));
            long double worst = 0;
            for (std::size_t i = 0; i < got.size(); ++i)
                worst = std::max(worst, std::fabs((long double)got[i] - want[i]));
            QVERIFY2(worst <= 1e-12L * scale, qPrintable(QString::number(double(worst))));
            // Where the blocks are cut changes nothing, not even the rounding.
            if (cut == 0) {
                first = got;
            } else {
                QCOMPARE(got.size(), first.size());
                QVERIFY(std::memcmp(first.data(), got.data(), got.size() * sizeof(double)) == 0);
            }
        }
        if (best.empty()) {
            best = first;
        } else {
            long double apart = 0;
            for (std::size_t i = 0; i < std::min(best.size(), first.size()); ++i)
                apart = std::max(apart, std::fabs((long double)best[i] - first[i]));
            QVERIFY2(apart <= kKernelsApart * scale,
                     qPrintable(QStringLiteral("kernel %1: %2").arg(int(kernel)).arg(double(apart))));
        }
    }
    // The lanes that slide on kept in the stages' scratch, moved back as
    // they go, instead of in rings: the same bits.
    if (Ostrand::BestKernel() == Ostrand::KernelPortable)
        return;
    Ostrand::UseKernel(Ostrand::BestKernel());
    Ostrand::UseLaneRings(false);
    for (std::size_t cut = 0; cut < splits.size(); ++cut) {
        Ostrand stage;
        QVERIFY(make(stage));
        const std::vector<double> got = RunStage(stage, x, splits[cut]);
        QCOMPARE(got.size(), best.size());
        QVERIFY2(std::memcmp(best.data(), got.data(), got.size() * sizeof(double)) == 0,
                 qPrintable(QStringLiteral("cut %1 without rings").arg(cut)));
    }
    Ostrand::UseLaneRings(true);
}

} // namespace

class TstResamplerStage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        Ostrand::ForceFFTForm(Ostrand::FormAuto);
        Ostrand::UseKernel(Ostrand::BestKernel());
        Ostrand::ForceFastFirLevels(-1);
        Ostrand::UseLaneRings(true);
        Ostrand::ForceTableBlocks(-1);
    }
    void firMatchesBruteForce_data();
    void firMatchesBruteForce();
    void firSymmetricTablesFold_data();
    void firSymmetricTablesFold();
    void firFastFirAtEveryDepth_data();
    void firFastFirAtEveryDepth();
    void firBlockForm_data();
    void firBlockForm();
    void firBlockFormWeighsCreation_data();
    void firBlockFormWeighsCreation();
    void firBlockFormUnknownLengthAsBefore();
    void firBlockTablesShared_data();
    void firBlockTablesShared();
    void firKeptLanesAtRepeatedCalls_data();
    void firKeptLanesAtRepeatedCalls();
    void firInfiniteSampleStaysInItsWindows_data();
    void firInfiniteSampleStaysInItsWindows();
    void firCentredWorkedExample();
    void firPhaseLanesAreFusedChains_data();
    void firPhaseLanesAreFusedChains();
    void firJoinedCausalPair_data();
    void firJoinedCausalPair();
    void firJoinRefused_data();
    void firJoinRefused();
    void fftMatchesBlockModel_data();
    void fftMatchesBlockModel();
    void fftStagesTakeTurnsInTheWorkArrays();
    void fftAllOnesMaskIsAnAdvanceByOne();
    void fftApproachesIdealFilter();
    void fftWindowRamps();
    void blockTransformMatchesDft_data();
    void blockTransformMatchesDft();
    void createRefusesWhatEnginesCannotRun_data();
    void createRefusesWhatEnginesCannotRun();
    void createTwiceKeepsRunning();
    void copyContinuesGapless_data();
    void copyContinuesGapless();
    void uncreatedCopyIsEmpty();
    void bufferGrowthRule();
    void failedGrowthIsReported();
};

void TstResamplerStage::firMatchesBruteForce_data()
{
    QTest::addColumn<int>("N");
    QTest::addColumn<int>("L");
    QTest::addColumn<int>("M");
    QTest::addColumn<bool>("centred");
    QTest::newRow("N3 centred 1/1") << 3 << 1 << 1 << true;
    QTest::newRow("N4 causal 1/1") << 4 << 1 << 1 << false;
    QTest::newRow("N64 even centred 2/1") << 64 << 2 << 1 << true;
    QTest::newRow("N65 odd centred 2/3") << 65 << 2 << 3 << true;
    QTest::newRow("N101 causal 3/2") << 101 << 3 << 2 << false;
    QTest::newRow("N31<L centred 147/3") << 31 << 147 << 3 << true;
    QTest::newRow("N31<L causal 147/1") << 31 << 147 << 1 << false;
    QTest::newRow("N300 centred 147/3") << 300 << 147 << 3 << true;
    QTest::newRow("N40 even causal 7/5") << 40 << 7 << 5 << false;
    QTest::newRow("N10 centred 1/3") << 10 << 1 << 3 << true;
    QTest::newRow("N241 odd centred 1/2") << 241 << 1 << 2 << true;
    // Shapes the plain chains run most.
    QTest::newRow("N266 centred 1/1") << 266 << 1 << 1 << true;
    QTest::newRow("N266 centred 7/1") << 266 << 7 << 1 << true;
    QTest::newRow("N156 centred 7/10") << 156 << 7 << 10 << true;
    QTest::newRow("N74 centred 16/3") << 74 << 16 << 3 << true;
    QTest::newRow("N81 centred 8/1") << 81 << 8 << 1 << true;
    QTest::newRow("N169 causal 1/8") << 169 << 1 << 8 << false;
    QTest::newRow("N69 causal 80/1") << 69 << 80 << 1 << false;
    QTest::newRow("N256 centred 7/2") << 256 << 7 << 2 << true;
    QTest::newRow("N156 centred 7/20") << 156 << 7 << 20 << true;
    QTest::newRow("N74 centred 3/16") << 74 << 3 << 16 << true;
    QTest::newRow("N457 centred 3/8") << 457 << 3 << 8 << true;
    QTest::newRow("N266 centred 1/7") << 266 << 1 << 7 << true;
    QTest::newRow("N41 causal 1/1") << 41 << 1 << 1 << false;
    // The minimum-phase and DSD-rate chains' shapes; a window's phases side
    // by side filling half a vector (L 4), part of one (L 5), part of the
    // last of several (L 147 above).
    QTest::newRow("N113 centred 4/1") << 113 << 4 << 1 << true;
    QTest::newRow("N83 causal 8/1") << 83 << 8 << 1 << false;
    QTest::newRow("N30 causal 5/1") << 30 << 5 << 1 << false;
    QTest::newRow("N45 causal 1/4") << 45 << 1 << 4 << false;
    QTest::newRow("N261 causal 1/1") << 261 << 1 << 1 << false;
    // Outputs of one row 131 input samples apart, more sub-rows than the
    // vector kernel splits the input into: every output on its own.
    QTest::newRow("N300 centred 2/131") << 300 << 2 << 131 << true;
}

// Against the brute-force model within 1e-12 of full scale, with either
// dot-product kernel (within 1e-13 of each other); blocks of 1, 7, 1000 and
// random sizes give the same bits.
void TstResamplerStage::firMatchesBruteForce()
{
    QFETCH(int, N);
    QFETCH(int, L);
    QFETCH(int, M);
    QFETCH(bool, centred);
    const std::vector<double> h = RandomVector(std::size_t(N), 11u + unsigned(N));
    const std::vector<double> x = RandomVector(1500, 7u);
    const std::vector<long double> want = BruteForceFIR(x, h, L, M, centred);
    const long double scale = MaxAbs(want) + 1;

    const std::vector<std::vector<std::size_t>> splits = {FixedSplit(x.size(), 1), FixedSplit(x.size(), 7),
                                                          FixedSplit(x.size(), 1000), RandomSplit(x.size(), 60, 2),
                                                          RandomSplit(x.size(), 600, 3)};
    CheckEveryCutAndKernel(x, splits, want, scale, [&](Ostrand &stage) {
        return stage.Create(TableParams(h, std::uint64_t(L), std::uint64_t(M), centred));
    });
}

void TstResamplerStage::firSymmetricTablesFold_data()
{
    QTest::addColumn<int>("N");
    QTest::addColumn<int>("L");
    QTest::addColumn<int>("M");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<int>("skewedTap");  // -1: the table reads the same backwards
    QTest::addColumn<bool>("folded");
    QTest::addColumn<int>("fastFir");  // times the rows are split for the fast FIR form
    QTest::addColumn<int>("samples");
    QTest::newRow("N2 1/1") << 2 << 1 << 1 << true << -1 << true << 0 << 1500;
    QTest::newRow("N3 1/1") << 3 << 1 << 1 << true << -1 << true << 0 << 1500;
    QTest::newRow("N88 even 1/2") << 88 << 1 << 2 << true << -1 << true << 0 << 1500;
    QTest::newRow("N95 odd 1/4") << 95 << 1 << 4 << true << -1 << true << 0 << 1500;
    QTest::newRow("N266 1/7") << 266 << 1 << 7 << true << -1 << true << 0 << 1500;
    QTest::newRow("N181 odd 1/1") << 181 << 1 << 1 << true << -1 << true << 0 << 1500;
    // The DSD-rate chains' first stages with calls long enough for the lanes
    // to take several runs of the kernel, each run's rows interleaved in
    // turn (the rows it shares with the run before moved up first).
    QTest::newRow("N128 even 1/4 long calls") << 128 << 1 << 4 << true << -1 << true << 0 << 9000;
    QTest::newRow("N95 odd 1/4 long calls") << 95 << 1 << 4 << true << -1 << true << 0 << 9000;
    // The other steps of the chains' folded stages, each fixed in the
    // kernel as four is (the 5.6448 MHz chains' first stages take eight).
    QTest::newRow("N245 odd 1/8 long calls") << 245 << 1 << 8 << true << -1 << true << 0 << 9000;
    QTest::newRow("N300 even 1/16 long calls") << 300 << 1 << 16 << true << -1 << true << 0 << 9000;
    QTest::newRow("N201 odd 1/3 long calls") << 201 << 1 << 3 << true << -1 << true << 0 << 9000;
    QTest::newRow("N266 even 1/7 long calls") << 266 << 1 << 7 << true << -1 << true << 0 << 9000;
    // Long rows at M = 1: the fast FIR form, the formula of each output
    // following the parity of its index in the stream, odd and even rows,
    // split once or twice.
    QTest::newRow("N266 even 1/1") << 266 << 1 << 1 << true << -1 << true << 1 << 6000;
    QTest::newRow("N237 odd 1/1 causal") << 237 << 1 << 1 << false << -1 << true << 1 << 6000;
    QTest::newRow("N591 odd 1/1") << 591 << 1 << 1 << true << -1 << true << 2 << 6000;
    QTest::newRow("N878 even 1/1") << 878 << 1 << 1 << true << -1 << true << 1 << 6000;
    // M = 2: the even and odd taps each over their own half of the input,
    // either half-row odd or even, of one length or not; the longest rows
    // keep the direct sums.
    QTest::newRow("N591 odd 1/2") << 591 << 1 << 2 << true << -1 << true << 1 << 6000;
    QTest::newRow("N801 odd 1/2") << 801 << 1 << 2 << true << -1 << true << 1 << 6000;
    QTest::newRow("N600 even 1/2") << 600 << 1 << 2 << true << -1 << true << 1 << 6000;
    QTest::newRow("N287 odd 1/2") << 287 << 1 << 2 << true << -1 << true << 0 << 1500;
    QTest::newRow("N1097 odd 1/2") << 1097 << 1 << 2 << true << -1 << true << 1 << 6000;
    QTest::newRow("N1201 odd 1/2") << 1201 << 1 << 2 << true << -1 << true << 0 << 1500;
    // One tap an ulp off its mirror: the plain sum, or from 250 taps the
    // rows split twice.
    QTest::newRow("N266 skewed 1/1") << 266 << 1 << 1 << true << 10 << false << 2 << 6000;
    QTest::newRow("N229 skewed 1/1") << 229 << 1 << 1 << true << 10 << false << 0 << 1500;
    QTest::newRow("N95 skewed middle pair 1/4") << 95 << 1 << 4 << true << 46 << false << 0 << 1500;
    // L > 1: the plain sums.
    QTest::newRow("N229 2/1") << 229 << 2 << 1 << true << -1 << false << 0 << 1500;
    QTest::newRow("N74 16/3") << 74 << 16 << 3 << true << -1 << false << 0 << 1500;
}

// An L = 1 table that reads the same backwards (every linear-phase table of
// the chains), decided bit for bit, adds mirrored taps first, or with long
// rows takes the fast FIR form: still within 1e-12 of the model, the same
// bits for every cut, the processor kernels the same bits as each other and
// the portable ones within 1e-13. The fast form's signal is long enough for
// a call to run its outputs in more than one chunk.
void TstResamplerStage::firSymmetricTablesFold()
{
    Ostrand::ForceTableBlocks(0);  // the direct sums' forms (the block form: firBlockForm)
    QFETCH(int, N);
    QFETCH(int, L);
    QFETCH(int, M);
    QFETCH(bool, centred);
    QFETCH(int, skewedTap);
    QFETCH(bool, folded);
    QFETCH(int, fastFir);
    QFETCH(int, samples);
    std::vector<double> h = RandomVector(std::size_t(N), 23u + unsigned(N));
    for (int k = 0; k < N / 2; ++k)
        h[std::size_t(N - 1 - k)] = h[std::size_t(k)];
    if (skewedTap >= 0)
        h[std::size_t(skewedTap)] = std::nextafter(h[std::size_t(skewedTap)], 2.0);
    const std::vector<double> x = RandomVector(std::size_t(samples), 9u);
    const std::vector<long double> want = BruteForceFIR(x, h, L, M, centred);
    const long double scale = MaxAbs(want) + 1;
    {
        Ostrand stage;
        QVERIFY(stage.Create(TableParams(h, std::uint64_t(L), std::uint64_t(M), centred)));
        QCOMPARE(stage.IsFolded(), folded);
        QCOMPARE(stage.FastFirLevels(), fastFir);
    }
    const std::vector<std::vector<std::size_t>> splits = {FixedSplit(x.size(), 1), FixedSplit(x.size(), 7),
                                                          FixedSplit(x.size(), 1000), RandomSplit(x.size(), 60, 4),
                                                          {x.size() / 5, x.size() - x.size() / 5}, {x.size()}};
    CheckEveryCutAndKernel(x, splits, want, scale, [&](Ostrand &stage) {
        return stage.Create(TableParams(h, std::uint64_t(L), std::uint64_t(M), centred));
    });
}

void TstResamplerStage::firFastFirAtEveryDepth_data()
{
    QTest::addColumn<int>("N");
    QTest::addColumn<int>("M");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<bool>("symmetric");
    QTest::addColumn<int>("levels");
    // Split twice: the row, its halves and its quarters each odd or even
    // (an odd one adds its last tap apart), symmetric or not.
    QTest::newRow("N600 all even 1/1 twice") << 600 << 1 << true << true << 2;
    QTest::newRow("N601 odd row 1/1 twice") << 601 << 1 << true << true << 2;
    QTest::newRow("N602 odd halves 1/1 twice") << 602 << 1 << false << false << 2;
    QTest::newRow("N603 odd row and halves 1/1 twice") << 603 << 1 << true << false << 2;
    QTest::newRow("N604 odd quarters 1/1 twice") << 604 << 1 << true << true << 2;
    QTest::newRow("N607 all odd 1/1 twice") << 607 << 1 << false << false << 2;
    QTest::newRow("N241 causal 1/1 twice") << 241 << 1 << false << false << 2;
    QTest::newRow("N83 causal 1/1 twice") << 83 << 1 << false << false << 2;
    QTest::newRow("N83 causal 1/1 once") << 83 << 1 << false << false << 1;
    // M = 2: the even and odd taps' rows, each split twice, of one parity
    // or of two.
    QTest::newRow("N1097 1/2 twice") << 1097 << 2 << true << true << 2;
    QTest::newRow("N600 1/2 twice") << 600 << 2 << true << true << 2;
    QTest::newRow("N603 1/2 twice") << 603 << 2 << false << false << 2;
    QTest::newRow("N241 causal 1/2 twice") << 241 << 2 << false << false << 2;
    // Three times: the quarter-rows' sums split once more over their own
    // streams.
    QTest::newRow("N878 1/1 three times") << 878 << 1 << true << true << 3;
    QTest::newRow("N601 1/2 three times") << 601 << 2 << false << false << 3;
}

// The fast FIR form split any number of times, whatever the rule picks for
// the shape: within 1e-12 of the model, the same bits for every cut (which
// formula an output takes at each level follows its index in the stream,
// so calls starting at any index mod 4, of odd and even counts, in lanes or
// alone, agree), and the processor kernels the same bits as each other.
// Long enough for a single call to run in more than one chunk.
void TstResamplerStage::firFastFirAtEveryDepth()
{
    Ostrand::ForceTableBlocks(0);  // the direct sums' forms (the block form: firBlockForm)
    QFETCH(int, N);
    QFETCH(int, M);
    QFETCH(bool, centred);
    QFETCH(bool, symmetric);
    QFETCH(int, levels);
    std::vector<double> h = RandomVector(std::size_t(N), 31u + unsigned(N));
    if (symmetric)
        for (int k = 0; k < N / 2; ++k)
            h[std::size_t(N - 1 - k)] = h[std::size_t(k)];
    const std::vector<double> x = RandomVector(20000, 12u);
    const std::vector<long double> want = BruteForceFIR(x, h, 1, M, centred);
    const long double scale = MaxAbs(want) + 1;
    Ostrand::ForceFastFirLevels(levels);
    {
        Ostrand stage;
        QVERIFY(stage.Create(TableParams(h, 1, std::uint64_t(M), centred)));
        QCOMPARE(stage.FastFirLevels(), Ostrand::BestKernel() == Ostrand::KernelPortable ? 0 : levels);
    }
    const std::vector<std::vector<std::size_t>> splits = {
        {x.size()}, FixedSplit(x.size(), 1), FixedSplit(x.size(), 7), FixedSplit(x.size(), 1000),
        RandomSplit(x.size(), 60, 5), RandomSplit(x.size(), 1500, 6)};
    CheckEveryCutAndKernel(x, splits, want, scale, [&](Ostrand &stage) {
        return stage.Create(TableParams(h, 1, std::uint64_t(M), centred));
    });
}

void TstResamplerStage::firBlockForm_data()
{
    QTest::addColumn<int>("N");
    QTest::addColumn<int>("L");
    QTest::addColumn<int>("M");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<bool>("symmetric");
    QTest::addColumn<bool>("byRule");  // the rule takes the form for every kernel set
    QTest::newRow("N878 1/1") << 878 << 1 << 1 << true << true << true;
    QTest::newRow("N1097 1/2") << 1097 << 1 << 2 << true << true << true;
    QTest::newRow("N591 1/2 causal") << 591 << 1 << 2 << false << false << true;
    QTest::newRow("N300 1/1 causal") << 300 << 1 << 1 << false << false << true;
    QTest::newRow("N128 1/4") << 128 << 1 << 4 << true << true << false;
    QTest::newRow("N88 1/2") << 88 << 1 << 2 << true << true << false;
    QTest::newRow("N337 1/8 causal") << 337 << 1 << 8 << false << false << false;
    // Blocks whose first output lies between two samples.
    QTest::newRow("N591 2/1") << 591 << 2 << 1 << true << true << true;
    QTest::newRow("N592 2/1 causal") << 592 << 2 << 1 << false << false << false;
    QTest::newRow("N301 2/4") << 301 << 2 << 4 << true << true << false;
    QTest::newRow("N257 4/2 causal") << 257 << 4 << 2 << false << false << false;
    QTest::newRow("N90 4/1") << 90 << 4 << 1 << true << true << false;
}

// The block form, wherever the shape allows it: within 1e-12 of the model
// (the transforms round at that level, not the sums' 1e-15), the same bits
// for every cut (every pair of blocks starts at a fixed output of the
// stream), a pair's outputs held back until its last window is stored but
// given by a settle, and an infinite sample kept to the windows that hold
// it. The rule takes it for the long rows.
void TstResamplerStage::firBlockForm()
{
    QFETCH(int, N);
    QFETCH(int, L);
    QFETCH(int, M);
    QFETCH(bool, centred);
    QFETCH(bool, symmetric);
    QFETCH(bool, byRule);
    std::vector<double> h = RandomVector(std::size_t(N), 71u + unsigned(N));
    if (symmetric)
        for (int k = 0; k < N / 2; ++k)
            h[std::size_t(N - 1 - k)] = h[std::size_t(k)];
    if (byRule) {
        for (const Ostrand::TKernel kernel : Kernels()) {
            Ostrand::UseKernel(kernel);
            Ostrand stage;
            QVERIFY(stage.Create(TableParams(h, std::uint64_t(L), std::uint64_t(M), centred)));
            QVERIFY(stage.TableBlockSize() > 0);
        }
    }
    Ostrand::ForceTableBlocks(1);
    std::vector<double> x = RandomVector(40000, 13u);
    const std::vector<long double> want = BruteForceFIR(x, h, L, M, centred);
    const long double scale = MaxAbs(want) + 1;
    {
        Ostrand stage;
        QVERIFY(stage.Create(TableParams(h, std::uint64_t(L), std::uint64_t(M), centred)));
        QVERIFY(stage.TableBlockSize() >= 2 * std::uint64_t(N));
        QCOMPARE(stage.FastFirLevels(), 0);
        // A call gives at most MaxOutput; what stays is within HeldBackBound.
        std::size_t pos = 0, given = 0;
        for (const std::size_t b : RandomSplit(x.size(), 3000, 21)) {
            double *o = nullptr;
            const std::uint64_t k = stage.OversampleFilter(&o, x.data() + pos, b, false);
            QVERIFY(k <= stage.MaxOutput(b));
            pos += b;
            given += std::size_t(k);
            const std::size_t due = pos * std::size_t(L) / std::size_t(M);
            QVERIFY2(given + stage.HeldBackBound() >= due, qPrintable(QStringLiteral("%1 of %2").arg(given).arg(due)));
        }
    }
    const std::vector<std::vector<std::size_t>> splits = {
        {x.size()}, FixedSplit(x.size(), 7), FixedSplit(x.size(), 1000), RandomSplit(x.size(), 60, 5),
        RandomSplit(x.size(), 9000, 6)};
    CheckEveryCutAndKernel(x, splits, want, scale, [&](Ostrand &stage) {
        return stage.Create(TableParams(h, std::uint64_t(L), std::uint64_t(M), centred)) && stage.TableBlockSize() > 0;
    });
    // A copy taken in mid-stream, with a pair of blocks held back, goes on
    // with the same bits.
    {
        Ostrand::UseKernel(Ostrand::BestKernel());
        Ostrand whole, source;
        QVERIFY(whole.Create(TableParams(h, std::uint64_t(L), std::uint64_t(M), centred)));
        QVERIFY(source.Create(TableParams(h, std::uint64_t(L), std::uint64_t(M), centred)));
        const std::vector<double> all = RunStage(whole, x, {x.size()});
        std::vector<double> got = RunStage(source, x, RandomSplit(12345, 700, 3));
        Ostrand copy(source);
        const std::vector<double> rest = RunStage(copy, x, RandomSplit(x.size() - 12345, 2000, 4), 12345);
        got.insert(got.end(), rest.begin(), rest.end());
        QCOMPARE(got.size(), all.size());
        QVERIFY(std::memcmp(got.data(), all.data(), all.size() * sizeof(double)) == 0);
    }
    // Settled where no pair of blocks ends (a gapless album's tracks end
    // there): each settle leaves held back what the stage in the sums'
    // form holds back, the outputs stay within the model's tolerance, and a
    // copy of a settled stage, fed in other blocks, goes on with the same
    // bits.
    {
        Ostrand::UseKernel(Ostrand::BestKernel());
        Ostrand::ForceTableBlocks(0);
        Ostrand sums;
        QVERIFY(sums.Create(TableParams(h, std::uint64_t(L), std::uint64_t(M), centred)));
        Ostrand::ForceTableBlocks(1);
        Ostrand stage;
        QVERIFY(stage.Create(TableParams(h, std::uint64_t(L), std::uint64_t(M), centred)));
        std::vector<double> got;
        std::size_t pos = 0, sumsGiven = 0;
        unsigned seed = 40;
        for (const std::size_t end : {std::size_t(5), std::size_t(777), std::size_t(5000), std::size_t(5001),
                                      std::size_t(20011)}) {
            const std::vector<double> part = RunStage(stage, x, RandomSplit(end - pos, 900, ++seed), pos);
            got.insert(got.end(), part.begin(), part.end());
            sumsGiven += RunStage(sums, x, {end - pos}, pos).size();
            pos = end;
            double *o = nullptr;
            QCOMPARE(sums.Settle(&o), std::uint64_t(0));
            const std::uint64_t k = stage.Settle(&o);
            QVERIFY(!stage.LastCallFailed());
            got.insert(got.end(), o, o + k);
            QCOMPARE(got.size(), sumsGiven);
        }
        Ostrand copy(stage);
        std::vector<double> rest = RunStage(stage, x, RandomSplit(x.size() - pos, 3000, 50), pos);
        const std::vector<double> copyRest = RunStage(copy, x, RandomSplit(x.size() - pos, 700, 51), pos);
        QCOMPARE(copyRest.size(), rest.size());
        QVERIFY(std::memcmp(copyRest.data(), rest.data(), rest.size() * sizeof(double)) == 0);
        got.insert(got.end(), rest.begin(), rest.end());
        QVERIFY(AllButHeldBack(stage, got.size(), want.size()));
        for (std::size_t i = 0; i < got.size(); ++i)
            QVERIFY2(std::fabs((long double)got[i] - want[i]) <= 1e-12L * scale, qPrintable(QString::number(i)));
    }
    // An infinite sample: the outputs whose windows hold it are not finite,
    // every other one as without it.
    const std::size_t at = 12345;
    std::vector<double> impulse(x.size(), 0.0);
    impulse[at] = 1.0;
    const std::vector<long double> reach = BruteForceFIR(impulse, h, L, M, centred);
    x[at] = 0.0;
    const std::vector<long double> clean = BruteForceFIR(x, h, L, M, centred);
    x[at] = std::numeric_limits<double>::infinity();
    for (const std::vector<std::size_t> &split : {std::vector<std::size_t>{x.size()}, RandomSplit(x.size(), 5000, 7)}) {
        Ostrand stage;
        QVERIFY(stage.Create(TableParams(h, std::uint64_t(L), std::uint64_t(M), centred)));
        const std::vector<double> got = RunStage(stage, x, split);
        QVERIFY(AllButHeldBack(stage, got.size(), clean.size()));
        // As in the sums: at most one output more per phase row, whose
        // leading zero meets the sample.
        std::size_t extra = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (reach[i] != 0)
                QVERIFY2(!std::isfinite(got[i]), qPrintable(QString::number(i)));
            else if (!std::isfinite(got[i]))
                ++extra;
            else
                QVERIFY2(std::fabs((long double)got[i] - clean[i]) <= 1e-12L * scale, qPrintable(QString::number(i)));
        }
        QVERIFY2(extra <= (N % L != 0 ? std::size_t(L) : 0), qPrintable(QString::number(extra)));
    }
}

// The 48 -> 44.1 kHz Fs2 chain's second stage (L 1, M 1, 591 taps folded,
// 96000 outputs a second, the stages behind it holding 28.03 samples per
// output of it): where its input's length is known, the block form is
// taken only where it saves more over that input than it costs to create,
// the buffers behind it counted at what they cost a whole job. Its
// creation is mostly those buffers: with AVX2 it breaks even near 6.5 s,
// with AVX-512, whose sums run twice as fast, near 18 s, so a 4 s input
// keeps the sums and a 60 s one takes the blocks; the portable kernels'
// sums are so slow that both take them; unknown, the shape alone decides,
// as before.
void TstResamplerStage::firBlockFormWeighsCreation_data()
{
    QTest::addColumn<int>("kernel");
    QTest::addColumn<qulonglong>("outputs");
    QTest::addColumn<qulonglong>("blockSize");
    const struct
    {
        const char *Name;
        Ostrand::TKernel Kernel;
        bool ShortTakesBlocks;
    } kernels[] = {{"portable", Ostrand::KernelPortable, true},
                   {"avx2", Ostrand::KernelAvx2, false},
                   {"avx512", Ostrand::KernelAvx512, false}};
    for (const auto &k : kernels) {
        QTest::addRow("%s 4 s", k.Name) << int(k.Kernel) << qulonglong(4 * 96000)
                                        << qulonglong(k.ShortTakesBlocks ? 8192 : 0);
        QTest::addRow("%s 60 s", k.Name) << int(k.Kernel) << qulonglong(60 * 96000) << qulonglong(8192);
        QTest::addRow("%s unknown", k.Name) << int(k.Kernel) << qulonglong(0) << qulonglong(8192);
    }
}

void TstResamplerStage::firBlockFormWeighsCreation()
{
    QFETCH(int, kernel);
    QFETCH(qulonglong, outputs);
    QFETCH(qulonglong, blockSize);
    const double behind = 3.0 + 9.0 + 9.45 + 3.36875 + 1.8375 + 1.378125;
    QCOMPARE(qulonglong(Ostrand::BlockSizeFor(1, 1, 591, true, Ostrand::TKernel(kernel), outputs, behind)),
             blockSize);
    // The form only goes where the inputs are long enough: an input ten
    // times as long never takes the sums where this one takes the blocks.
    if (blockSize > 0 && outputs > 0)
        QCOMPARE(qulonglong(Ostrand::BlockSizeFor(1, 1, 591, true, Ostrand::TKernel(kernel), 10 * outputs, behind)),
                 blockSize);
    // The seam that forces the form still rules over the length.
    Ostrand::ForceTableBlocks(0);
    QCOMPARE(Ostrand::BlockSizeFor(1, 1, 591, true, Ostrand::TKernel(kernel), outputs, behind), std::uint64_t(0));
    Ostrand::ForceTableBlocks(1);
    QCOMPARE(Ostrand::BlockSizeFor(1, 1, 591, true, Ostrand::TKernel(kernel), 1000, behind), std::uint64_t(8192));
}

// An unknown length leaves the rule as it was, for every shape and every
// kernel set this processor runs: the stage created without a length takes
// the form the shape alone gives it, whatever lies behind it.
void TstResamplerStage::firBlockFormUnknownLengthAsBefore()
{
    for (Ostrand::TKernel kernel : Kernels()) {
        Ostrand::UseKernel(kernel);
        int blocks = 0;
        for (std::uint64_t L : {1, 2, 3, 4, 8})
            for (std::uint64_t M : {1, 2, 4, 7})
                for (std::uint64_t taps : {8, 44, 88, 128, 295, 591, 1097, 4096})
                    for (bool folded : {false, true}) {
                        const std::uint64_t n = Ostrand::BlockSizeFor(L, M, taps, folded);
                        blocks += n > 0;
                        QCOMPARE(Ostrand::BlockSizeFor(L, M, taps, folded, kernel, 0, 0.0), n);
                        QCOMPARE(Ostrand::BlockSizeFor(L, M, taps, folded, kernel, 0, 40.0), n);
                    }
        QVERIFY(blocks > 0);
        std::vector<double> h = RandomVector(591, 5u);
        for (int k = 0; k < 591 / 2; ++k)
            h[std::size_t(590 - k)] = h[std::size_t(k)];
        Ostrand::TParams params = TableParams(h, 1, 1, true);
        params.OutputsBehind = 28.0;
        Ostrand stage;
        QVERIFY(stage.Create(params));
        QVERIFY(stage.IsFolded());
        QCOMPARE(stage.TableBlockSize(), Ostrand::BlockSizeFor(1, 1, 591, true));
    }
}

void TstResamplerStage::firBlockTablesShared_data()
{
    QTest::addColumn<int>("N");
    QTest::addColumn<int>("L");
    QTest::addColumn<int>("M");
    QTest::addColumn<bool>("centred");
    QTest::newRow("N878 1/1 folded") << 878 << 1 << 1 << true;
    QTest::newRow("N591 2/1") << 591 << 2 << 1 << true;
    QTest::newRow("N591 1/2 causal") << 591 << 1 << 2 << false;
}

// The block form's spectra and factors are made once for every stage of the
// same rows and block size alive at a time (the channels of a job, copies,
// jobs side by side, threads creating the same chain at once) and shared
// read-only: such stages give the bits of a stage made alone; rows one bit
// apart, or another transform kernel, get their own; the last stage to let
// go frees them.
void TstResamplerStage::firBlockTablesShared()
{
    QFETCH(int, N);
    QFETCH(int, L);
    QFETCH(int, M);
    QFETCH(bool, centred);
    Ostrand::ForceTableBlocks(1);
    std::vector<double> h = RandomVector(std::size_t(N), 97u + unsigned(N));
    if (centred)
        for (int k = 0; k < N / 2; ++k)
            h[std::size_t(N - 1 - k)] = h[std::size_t(k)];
    const Ostrand::TParams params = TableParams(h, std::uint64_t(L), std::uint64_t(M), centred);
    const std::vector<double> x = RandomVector(60000, 17u);
    QCOMPARE(Ostrand::LiveBlockTables(), 0);
    std::vector<double> alone;
    {
        Ostrand stage;
        QVERIFY(stage.Create(params));
        QVERIFY(stage.TableBlockSize() > 0);
        QCOMPARE(Ostrand::LiveBlockTables(), 2);
        alone = RunStage(stage, x, {x.size()});
        QVERIFY(!alone.empty());
    }
    QCOMPARE(Ostrand::LiveBlockTables(), 0);
    const auto sameBits = [&](const std::vector<double> &got) {
        return got.size() == alone.size() && std::memcmp(got.data(), alone.data(), got.size() * sizeof(double)) == 0;
    };
    {
        // Two channels, and a copy of one taken in mid-stream.
        Ostrand a, b;
        QVERIFY(a.Create(params));
        QVERIFY(b.Create(params));
        QVERIFY(a.TableBlockSpectra() != nullptr);
        QCOMPARE(b.TableBlockSpectra(), a.TableBlockSpectra());
        QCOMPARE(b.TableBlockFactors(), a.TableBlockFactors());
        QCOMPARE(Ostrand::LiveBlockTables(), 2);
        QVERIFY(sameBits(RunStage(a, x, RandomSplit(x.size(), 5000, 8))));
        std::vector<double> got = RunStage(b, x, RandomSplit(23456, 900, 9));
        Ostrand copy(b);
        QCOMPARE(copy.TableBlockSpectra(), a.TableBlockSpectra());
        b.Destroy();
        const std::vector<double> rest = RunStage(copy, x, RandomSplit(x.size() - 23456, 3000, 10), 23456);
        got.insert(got.end(), rest.begin(), rest.end());
        QVERIFY(sameBits(got));
        // Rows one bit apart are another filter: spectra of their own, the
        // factors of the size shared.
        std::vector<double> g = h;
        g[std::size_t(N / 3)] = std::nextafter(g[std::size_t(N / 3)], 2.0);
        Ostrand other;
        QVERIFY(other.Create(TableParams(g, std::uint64_t(L), std::uint64_t(M), centred)));
        QVERIFY(other.TableBlockSpectra() != a.TableBlockSpectra());
        QCOMPARE(other.TableBlockFactors(), a.TableBlockFactors());
        QVERIFY(!sameBits(RunStage(other, x, {x.size()})));
        QCOMPARE(Ostrand::LiveBlockTables(), 3);
        // The portable transform rounds otherwise: its own spectra.
        if (Ostrand::BestKernel() != Ostrand::KernelPortable) {
            Ostrand::UseKernel(Ostrand::KernelPortable);
            Ostrand portable;
            QVERIFY(portable.Create(params));
            Ostrand::UseKernel(Ostrand::BestKernel());
            QVERIFY(portable.TableBlockSpectra() != a.TableBlockSpectra());
            QCOMPARE(Ostrand::LiveBlockTables(), 4);
        }
    }
    QCOMPARE(Ostrand::LiveBlockTables(), 0);
    // Threads creating the same stage at once: one set of spectra, the bits
    // of the stage made alone.
    constexpr int kThreads = 4;
    std::vector<Ostrand> stages(kThreads);
    std::vector<std::vector<double>> outs(kThreads);
    std::vector<char> created(kThreads, 0);
    {
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t]() {
                ++ready;
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                const std::size_t i = std::size_t(t);
                created[i] = stages[i].Create(params);
                if (created[i])
                    outs[i] = RunStage(stages[i], x, RandomSplit(x.size(), 4000, 11u + unsigned(t)));
            });
        for (std::thread &thread : threads)
            thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        QVERIFY(created[std::size_t(t)]);
        QCOMPARE(stages[std::size_t(t)].TableBlockSpectra(), stages[0].TableBlockSpectra());
        QVERIFY2(sameBits(outs[std::size_t(t)]), qPrintable(QString::number(t)));
    }
    QCOMPARE(Ostrand::LiveBlockTables(), 2);
    stages.clear();
    QCOMPARE(Ostrand::LiveBlockTables(), 0);
    // Out of memory anywhere in the making: no stage, no half-made table
    // left for the next stage to take.
    bool failed = false, made = false;
    for (long long n = 0; n < 64 && !made; ++n) {
        Ostrand::FailAllocationAfter(n);
        Ostrand stage;
        made = stage.Create(params);
        Ostrand::FailAllocationAfter(-1);
        if (!made) {
            failed = true;
            QVERIFY(!stage.IsCreated());
            QCOMPARE(Ostrand::LiveBlockTables(), 0);
        } else {
            QVERIFY(sameBits(RunStage(stage, x, {x.size()})));
        }
    }
    QVERIFY(failed);
    QVERIFY(made);
}

void TstResamplerStage::firKeptLanesAtRepeatedCalls_data()
{
    QTest::addColumn<int>("N");
    QTest::addColumn<int>("M");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<bool>("symmetric");
    QTest::addColumn<QVector<int>>("calls");  // call sizes, repeated to the end
    QTest::addColumn<bool>("switchKernels");  // the processor sets by turns, call by call
    QTest::addColumn<int>("levels");          // the fast FIR form's splits (-1: as the rule picks)
    // The 2.8224 MHz chains' last stage at the job's call size: every call's
    // lanes mostly the last call's, moved on; then moves of two sizes, and
    // calls too short for the lanes or of other lane counts in between.
    QTest::newRow("N1097 1/2 calls of 512") << 1097 << 2 << true << true << QVector<int>{512} << false << -1;
    QTest::newRow("N1097 1/2 calls of 512 and 500") << 1097 << 2 << true << true << QVector<int>{512, 500} << false
                                                    << -1;
    // The most outputs per lane of eight that keep their lanes (624 outputs
    // move them by all but three of their 1251 rows), then one more.
    QTest::newRow("N1097 1/2 calls of 1248, the last rows kept") << 1097 << 2 << true << true << QVector<int>{1248}
                                                                 << false << -1;
    QTest::newRow("N1097 1/2 calls of 1264, none kept") << 1097 << 2 << true << true << QVector<int>{1264} << false
                                                        << -1;
    QTest::newRow("N1097 1/2 calls of 512, 64, 20") << 1097 << 2 << true << true << QVector<int>{512, 64, 20}
                                                    << false << -1;
    // Lanes of eight and of four by turns, the same count of vectors per lane.
    QTest::newRow("N1097 1/2 kernels by turns") << 1097 << 2 << true << true << QVector<int>{512, 256} << true
                                                << -1;
    QTest::newRow("N128 1/4 calls of 256") << 128 << 4 << true << true << QVector<int>{256} << false << -1;
    QTest::newRow("N95 odd 1/4 calls of 200") << 95 << 4 << true << true << QVector<int>{200} << false << -1;
    QTest::newRow("N41 causal 1/1 calls of 40") << 41 << 1 << false << false << QVector<int>{40} << false << -1;
    QTest::newRow("N169 causal 1/8 calls of 512") << 169 << 8 << false << false << QVector<int>{512, 520} << false
                                                  << -1;
    // The fast FIR form's lanes of the rows split once, kept from pair to
    // pair of outputs: calls from even and from odd outputs, lanes of both
    // widths by turns, calls the lanes do not take in between, M = 1 and 2.
    QTest::newRow("N878 1/1 calls of 512") << 878 << 1 << true << true << QVector<int>{512} << false << -1;
    QTest::newRow("N878 1/1 calls of 511 and 513") << 878 << 1 << true << true << QVector<int>{511, 513} << false
                                                   << -1;
    QTest::newRow("N878 1/1 calls of 512, 64, 20") << 878 << 1 << true << true << QVector<int>{512, 64, 20}
                                                   << false << -1;
    QTest::newRow("N878 1/1 calls of 512 and 20") << 878 << 1 << true << true << QVector<int>{512, 20} << false
                                                  << -1;
    // The most rows of lanes of eight that are kept (416 pairs, 52 rows,
    // of 439-tap half-rows), calls from odd and from even outputs.
    QTest::newRow("N878 1/1 calls of 830 and 829") << 878 << 1 << true << true << QVector<int>{830, 829} << false
                                                   << -1;
    QTest::newRow("N878 1/1 kernels by turns") << 878 << 1 << true << true << QVector<int>{512, 256} << true << -1;
    QTest::newRow("N1097 1/2 split once, calls of 512") << 1097 << 2 << true << true << QVector<int>{512} << false
                                                        << 1;
    QTest::newRow("N591 1/2 calls of 512 and 514") << 591 << 2 << true << true << QVector<int>{512, 514} << false
                                                   << -1;
    QTest::newRow("N603 odd halves 1/1 causal split once, calls of 300")
        << 603 << 1 << false << false << QVector<int>{300, 301} << false << 1;
}

// Calls of one size, over and over, as a converter makes them: a stage
// whose outputs' windows overlap far more than a call moves them keeps its
// input interleaved for the next call (the direct sums' lanes, or the fast
// FIR form's even and odd samples). Within 1e-12 of the model, the same
// bits as one call, with each processor set and with the sets taking turns
// too; a stage that ran the same shape over another signal and is then
// assigned from one in mid-stream goes on as its source does.
void TstResamplerStage::firKeptLanesAtRepeatedCalls()
{
    Ostrand::ForceTableBlocks(0);  // the direct sums' forms (the block form: firBlockForm)
    QFETCH(int, N);
    QFETCH(int, M);
    QFETCH(bool, centred);
    QFETCH(bool, symmetric);
    QFETCH(QVector<int>, calls);
    QFETCH(bool, switchKernels);
    QFETCH(int, levels);
    Ostrand::ForceFastFirLevels(levels);
    std::vector<double> h = RandomVector(std::size_t(N), 41u + unsigned(N));
    if (symmetric)
        for (int k = 0; k < N / 2; ++k)
            h[std::size_t(N - 1 - k)] = h[std::size_t(k)];
    const std::vector<double> x = RandomVector(12000, 13u), other = RandomVector(12000, 14u);
    const std::vector<long double> want = BruteForceFIR(x, h, 1, M, centred);
    const long double scale = MaxAbs(want) + 1;
    const Ostrand::TParams params = TableParams(h, 1, std::uint64_t(M), centred);
    std::vector<std::size_t> blocks;
    for (std::size_t used = 0, k = 0; used < x.size(); ++k) {
        blocks.push_back(std::min(std::size_t(calls[int(k % std::size_t(calls.size()))]), x.size() - used));
        used += blocks.back();
    }
    std::vector<Ostrand::TKernel> kernels = Kernels();
    if (kernels.size() > 1)
        kernels.pop_back();  // the processor sets only: the same bits
    Ostrand whole;
    QVERIFY(whole.Create(params));
    const std::vector<double> one = RunStage(whole, x, {x.size()});
    QCOMPARE(one.size(), want.size());
    long double worst = 0;
    for (std::size_t i = 0; i < one.size(); ++i)
        worst = std::max(worst, std::fabs((long double)one[i] - want[i]));
    QVERIFY2(worst <= 1e-12L * scale, qPrintable(QString::number(double(worst))));

    // Each processor set over the whole stream (its own lane width, rows
    // per lane and rooms), or the sets by turns, call by call; the lanes in
    // rings, then in the scratch.
    std::vector<std::vector<Ostrand::TKernel>> runs;
    if (switchKernels)
        runs.push_back(kernels);
    else
        for (const Ostrand::TKernel kernel : kernels)
            runs.push_back({kernel});
    std::vector<std::pair<bool, std::vector<Ostrand::TKernel>>> ringRuns;
    for (const bool rings : {true, false})
        for (const std::vector<Ostrand::TKernel> &turns : runs)
            ringRuns.push_back({rings, turns});
    for (const auto &[rings, turns] : ringRuns) {
        Ostrand::UseLaneRings(rings);
        Ostrand source, assigned;
        QVERIFY(source.Create(params));
        QVERIFY(assigned.Create(params));
        std::vector<double> got, copied;
        std::size_t pos = 0;
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            Ostrand::UseKernel(turns[k % turns.size()]);
            double *o = nullptr;
            std::uint64_t n = source.OversampleFilter(&o, x.data() + pos, blocks[k], false);
            got.insert(got.end(), o, o + n);
            if (k == blocks.size() / 2) {
                assigned = source;
                copied = got;
            } else if (k > blocks.size() / 2) {
                n = assigned.OversampleFilter(&o, x.data() + pos, blocks[k], false);
                copied.insert(copied.end(), o, o + n);
            } else {
                assigned.OversampleFilter(&o, other.data() + pos, blocks[k], false);
            }
            pos += blocks[k];
        }
        Ostrand::UseKernel(kernels.front());
        const QByteArray how = rings ? "in rings" : "in the scratch";
        QCOMPARE(got.size(), one.size());
        QVERIFY2(std::memcmp(got.data(), one.data(), one.size() * sizeof(double)) == 0, how.constData());
        QCOMPARE(copied.size(), one.size());
        QVERIFY2(std::memcmp(copied.data(), one.data(), one.size() * sizeof(double)) == 0, how.constData());
    }
}

void TstResamplerStage::firInfiniteSampleStaysInItsWindows_data()
{
    QTest::addColumn<int>("N");
    QTest::addColumn<int>("L");
    QTest::addColumn<int>("M");
    QTest::addColumn<bool>("centred");
    // Phase rows with a leading zero (N not a multiple of L), centred and
    // causal, and L = 1 rows in lanes and in the fast FIR form.
    QTest::newRow("N65 odd centred 2/3") << 65 << 2 << 3 << true;
    QTest::newRow("N40 even causal 7/5") << 40 << 7 << 5 << false;
    QTest::newRow("N156 centred 7/10") << 156 << 7 << 10 << true;
    QTest::newRow("N113 centred 4/1") << 113 << 4 << 1 << true;
    QTest::newRow("N95 odd centred 1/4") << 95 << 1 << 4 << true;
    QTest::newRow("N878 centred 1/1") << 878 << 1 << 1 << true;
}

// One infinite input sample: the outputs whose windows hold it are not
// finite, the others are what the stream with that sample zero gives
// (within 1e-12 of the model), and which are which, and every bit, does not
// depend on where the blocks were cut (a window's phase row may meet the
// sample before its oldest one with a leading zero: the product is no number
// whether or not a call has dropped that sample already).
void TstResamplerStage::firInfiniteSampleStaysInItsWindows()
{
    Ostrand::ForceTableBlocks(0);  // the direct sums' forms (the block form: firBlockForm)
    QFETCH(int, N);
    QFETCH(int, L);
    QFETCH(int, M);
    QFETCH(bool, centred);
    std::vector<double> h = RandomVector(std::size_t(N), 61u + unsigned(N));
    if (L == 1)
        for (int k = 0; k < N / 2; ++k)
            h[std::size_t(N - 1 - k)] = h[std::size_t(k)];
    std::vector<double> x = RandomVector(3000, 17u);
    const std::size_t at = 1234;
    x[at] = 0.0;
    const std::vector<long double> want = BruteForceFIR(x, h, L, M, centred);
    std::vector<double> impulse(x.size(), 0.0);
    impulse[at] = 1.0;
    const std::vector<long double> reach = BruteForceFIR(impulse, h, L, M, centred);
    QCOMPARE(reach.size(), want.size());
    const long double scale = MaxAbs(want) + 1;
    x[at] = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<std::size_t>> splits = {{x.size()}, FixedSplit(x.size(), 1), FixedSplit(x.size(), 7),
                                                          FixedSplit(x.size(), 512), RandomSplit(x.size(), 60, 8),
                                                          RandomSplit(x.size(), 700, 9)};
    for (const Ostrand::TKernel kernel : Kernels()) {
        Ostrand::UseKernel(kernel);
        std::vector<double> first;
        for (std::size_t cut = 0; cut < splits.size(); ++cut) {
            Ostrand stage;
            QVERIFY(stage.Create(TableParams(h, std::uint64_t(L), std::uint64_t(M), centred)));
            const std::vector<double> got = RunStage(stage, x, splits[cut]);
            QCOMPARE(got.size(), want.size());
            std::size_t held = 0, lost = 0;
            for (std::size_t i = 0; i < got.size(); ++i) {
                const QByteArray where =
                    QStringLiteral("kernel %1, cut %2, output %3").arg(int(kernel)).arg(cut).arg(i).toUtf8();
                held += reach[i] != 0 ? 1 : 0;
                if (!std::isfinite(got[i])) {
                    ++lost;
                    continue;
                }
                QVERIFY2(reach[i] == 0, where.constData());
                QVERIFY2(std::fabs((long double)got[i] - want[i]) <= 1e-12L * scale, where.constData());
            }
            // The windows that hold the sample, and at most one output per
            // phase row whose leading zero meets it.
            QVERIFY(held > 0);
            QVERIFY2(lost >= held && lost <= held + std::size_t(L), qPrintable(QString::number(lost)));
            if (cut == 0)
                first = got;
            else
                QVERIFY2(std::memcmp(first.data(), got.data(), got.size() * sizeof(double)) == 0,
                         qPrintable(QStringLiteral("kernel %1, cut %2").arg(int(kernel)).arg(cut)));
        }
    }
}

// h = (a, b, c) centred: (x0..x3) gives a x1 + b x0, a x2 + b x1 + c x0,
// a x3 + b x2 + c x1; then (x4) gives a x4 + b x3 + c x2.
void TstResamplerStage::firCentredWorkedExample()
{
    const std::vector<double> h = {0.5, 0.25, 0.125};
    const std::vector<double> x = {1, 2, 4, 8, 16};
    Ostrand stage;
    QVERIFY(stage.Create(TableParams(h, 1, 1, true)));
    double *o = nullptr;
    QCOMPARE(stage.OversampleFilter(&o, x.data(), 4, false), std::uint64_t(3));
    QCOMPARE(o[0], 0.5 * 2 + 0.25 * 1);
    QCOMPARE(o[1], 0.5 * 4 + 0.25 * 2 + 0.125 * 1);
    QCOMPARE(o[2], 0.5 * 8 + 0.25 * 4 + 0.125 * 2);
    QCOMPARE(stage.GetInCount(), std::uint64_t(2));
    QCOMPARE(stage.GetOutPos(), std::int64_t(1));
    QCOMPARE(stage.OversampleFilter(&o, x.data() + 4, 1, false), std::uint64_t(1));
    QCOMPARE(o[0], 0.5 * 16 + 0.25 * 8 + 0.125 * 4);
    // count 0 changes nothing.
    QCOMPARE(stage.OversampleFilter(&o, x.data(), 0, false), std::uint64_t(0));
    QCOMPARE(stage.GetInCount(), std::uint64_t(2));
}

void TstResamplerStage::firPhaseLanesAreFusedChains_data()
{
    QTest::addColumn<int>("N");
    QTest::addColumn<int>("L");
    QTest::addColumn<bool>("centred");
    // Eleven and 22 taps per phase at L = 8 (the chains' last stages to
    // 5.6448 MHz and above), with and without a padded tap, their outputs
    // starting on a window or inside one; a window's phases filling one
    // vector, part of one, and two.
    QTest::newRow("N81 8/1 centred") << 81 << 8 << true;
    QTest::newRow("N83 8/1 causal") << 83 << 8 << false;
    QTest::newRow("N88 8/1 centred") << 88 << 8 << true;
    QTest::newRow("N169 8/1 causal") << 169 << 8 << false;
    QTest::newRow("N176 8/1 centred") << 176 << 8 << true;
    QTest::newRow("N113 4/1 centred") << 113 << 4 << true;
    QTest::newRow("N30 5/1 causal") << 30 << 5 << false;
    QTest::newRow("N200 16/1 centred") << 200 << 16 << true;
}

// M = 1 stages that run a window's L outputs side by side: with each
// processor set, every output is bit for bit one chain of fused
// multiply-adds over its taps from the oldest input sample on, times L (as
// std::fma gives it, whatever the kernel does to share loads between
// windows), for calls of every size from one input sample to 41 (no whole
// window up to 40 windows and a few left over) and calls of random sizes.
void TstResamplerStage::firPhaseLanesAreFusedChains()
{
    if (Ostrand::BestKernel() == Ostrand::KernelPortable)
        QSKIP("no processor kernel set here; the portable one rounds each product");
    Ostrand::ForceTableBlocks(0);
    QFETCH(int, N);
    QFETCH(int, L);
    QFETCH(bool, centred);
    const std::vector<double> h = RandomVector(std::size_t(N), 61u + unsigned(N));
    const std::vector<double> x = RandomVector(700, 19u);
    // Zero-stuffed as BruteForceFIR, the terms taken from the oldest input
    // sample on; the taps before the stream's start add nothing.
    const long H = centred ? N / 2 : N - 1;
    const long C = N - 1 - H;
    const long T = long(x.size()) * L;
    std::vector<double> want;
    for (long p = 0; p + C < T; ++p) {
        double s = 0;
        for (long j = N - 1; j >= 0; --j) {
            const long q = p + C - j;
            if (q >= 0 && q % L == 0)
                s = std::fma(x[std::size_t(q / L)], h[std::size_t(j)], s);
        }
        want.push_back(s * L);
    }
    std::vector<std::vector<std::size_t>> splits;
    for (std::size_t call = 1; call <= 41; ++call)
        splits.push_back(FixedSplit(x.size(), call));
    splits.push_back(RandomSplit(x.size(), 90, 5));
    for (Ostrand::TKernel kernel : Kernels()) {
        if (kernel == Ostrand::KernelPortable)
            continue;
        Ostrand::UseKernel(kernel);
        for (std::size_t cut = 0; cut < splits.size(); ++cut) {
            Ostrand stage;
            QVERIFY(stage.Create(TableParams(h, std::uint64_t(L), 1, centred)));
            const std::vector<double> got = RunStage(stage, x, splits[cut]);
            QCOMPARE(got.size(), want.size());
            for (std::size_t i = 0; i < got.size(); ++i)
                if (std::memcmp(&got[i], &want[i], sizeof(double)) != 0)
                    QFAIL(qPrintable(QStringLiteral("kernel %1, cut %2, output %3: %4, the chain %5")
                                         .arg(int(kernel))
                                         .arg(cut)
                                         .arg(i)
                                         .arg(got[i], 0, 'g', 17)
                                         .arg(want[i], 0, 'g', 17)));
        }
    }
}

namespace {

// Whether a stage of this shape takes the segment form when asked to: M =
// 1, blocks a whole number of input samples apart, three chunks of one hop
// or more to a block.
bool SegmentsAllowed(int n, int L, int M, double overlap)
{
    const int ov = overlap > 0 ? int(overlap * n) : 0;
    const int hop = n - 2 * ov;
    return M == 1 && n % L == 0 && hop % L == 0 && n / L > 2 * (hop / L);
}

} // namespace

void TstResamplerStage::fftMatchesBlockModel_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("L");
    QTest::addColumn<int>("M");
    QTest::addColumn<double>("overlap");
    QTest::addColumn<double>("taper");
    QTest::addColumn<double>("passband");
    QTest::addColumn<double>("transition");
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("phases");
    struct TShape
    {
        const char *Name;
        int n, L, M;
        double overlap, taper, passband, transition;
        // Phases of the transform form (where the product's last non-zero
        // bin, passband plus transition, lies below n / (2 phases) and M is
        // odd).
        int phases;
    };
    // Small shapes of every kind of block, then the shapes the FP and
    // FPtrans chains run most (large overlaps, L and M up to ten), then
    // products that end at or just below n / (2 phases) (their last bin
    // passband + transition n / (2 M)), and one just above it.
    const TShape shapes[] = {
        {"64 1/1 ov.25 taper0", 64, 1, 1, 0.25, 0.0, 0.9, 0.1, 1},
        {"64 2/1 ov.47 taper.3", 64, 2, 1, 0.47, 0.3, 0.8, 0.15, 1},
        {"64 1/2 ov.3 taper.6", 64, 1, 2, 0.3, 0.6, 0.7, 0.3, 1},
        {"128 3/2 ov.4 taper.3", 128, 3, 2, 0.4, 0.3, 0.6, 0.2, 1},
        {"256 4/3 ov.44 taper0", 256, 4, 3, 0.43999999999999995, 0.0, 0.34, 0.41, 1},
        {"32 1/1 no overlap", 32, 1, 1, -0.1, 0.6, 0.5, 0.2, 1},
        {"64 2/3 edge past Nyquist", 64, 2, 3, 0.2, 0.0, 0.95, 0.2, 1},
        {"8192 7/8 ov.47", 8192, 7, 8, 0.47, 0.0, 0.9, 0.08, 1},
        {"4096 7/5 ov.47 taper.3", 4096, 7, 5, 0.47, 0.3, 0.88, 0.1, 4},
        {"2048 3/4 ov.47", 2048, 3, 4, 0.47, 0.0, 0.85, 0.12, 1},
        {"4096 10/9 ov.47 taper.3", 4096, 10, 9, 0.47, 0.3, 0.9, 0.05, 8},
        {"1024 1/1 ov.45", 1024, 1, 1, 0.45, 0.3, 0.5, 0.1, 1},
        {"512 2/1 ov.2", 512, 2, 1, 0.2, 0.6, 0.9, 0.1, 1},
        // Few outputs per phase row, so the direct form puts two rows in one
        // vector: an odd number of rows, two outputs per row (also in AVX2)
        // and four (AVX-512 only), the second row of a pair one or two
        // positions behind the first.
        {"512 5/6 ov.45 rows paired", 512, 5, 6, 0.45, 0.3, 0.8, 0.15, 1},
        {"4096 7/10 ov.47 rows paired", 4096, 7, 10, 0.47, 0.0, 0.6, 0.1, 1},
        // Last bin 127 of 1024, 254 of 2048 and 4096 (243 with L = M = 1).
        {"1024 8/1 ov.47 bins at n/8", 1024, 8, 1, 0.47, 0.3, 0.2, 0.052, 4},
        {"2048 5/3 ov.4 bins below n/8", 2048, 5, 3, 0.4, 0.0, 0.6, 0.15, 4},
        {"4096 16/1 ov.47 bins below n/16", 4096, 16, 1, 0.47, 0.3, 0.1, 0.025, 8},
        {"2048 1/1 ov.3 bins below n/8", 2048, 1, 1, 0.3, 0.3, 0.2, 0.04, 4},
        // Last bin one below the first transform's half (255 of 256), as in
        // the chains' L = 8 and 16 stages: eight and sixteen phases.
        {"4096 8/1 ov.47 bins at first half", 4096, 8, 1, 0.47, 0.3, 0.1, 0.025, 8},
        {"8192 16/1 ov.47 bins at first half", 8192, 16, 1, 0.47, 0.3, 0.05, 0.0125, 16},
        // Last bin 255 and 256 of the first transform's 256: its last bin
        // made like the others, then the one made from bin 0.
        {"8192 16/1 ov.47 bins to first half", 8192, 16, 1, 0.47, 0.3, 0.05, 0.0127, 16},
        {"8192 16/1 ov.47 bins past first half", 8192, 16, 1, 0.47, 0.3, 0.05, 0.013, 8},
        // Short overlap: runs of thousands of outputs per block, read out
        // and given the floor's terms by pieces.
        {"8192 16/1 ov.1 bins below n/16", 8192, 16, 1, 0.1, 0.3, 0.1, 0.02, 8},
        {"2048 1/3 ov.45 bins below n/8", 2048, 1, 3, 0.45, 0.3, 0.6, 0.15, 4},
        // An overlap of one position and L = 4: the first transform's
        // placement three positions on, so a block's first emitted positions
        // lie past its wrap.
        {"1024 4/3 ov of 1 bins below n/8", 1024, 4, 3, 0.001, 0.0, 0.3, 0.1, 4},
        // Last bin 199 of 1024: two phases, room behind the pair's spectrum
        // for the split vectors' work.
        {"1024 2/1 ov.3 bins below n/4", 1024, 2, 1, 0.3, 0.3, 0.3, 0.09, 2},
        // Last bin 255 and 256 of 1024: two phases, then one.
        {"1024 2/1 ov.3 bins at n/4", 1024, 2, 1, 0.3, 0.3, 0.4, 0.102, 2},
        {"1024 2/1 ov.3 bins past n/4", 1024, 2, 1, 0.3, 0.3, 0.4, 0.104, 1},
        // Blocks one whole number of input samples apart, M = 1: chunks of
        // one hop for the segment form. A flat window (every chunk kept from
        // block to block), the chains' L = 2 first stage (seventeen chunks,
        // the last cut short), ramps over chunks with one cut short, input
        // samples at positions 2 mod 4 of the blocks (ov not a multiple of
        // L), and sixteen phases.
        {"4096 8/1 ov.46875 flat", 4096, 8, 1, 0.46875, 0.0, 0.1, 0.025, 8},
        {"8192 2/1 ov.47 flat", 8192, 2, 1, 0.47, 0.0, 0.45, 0.07, 1},
        {"2048 4/1 ov.42 taper.6 chunk cut short", 2048, 4, 1, 0.42, 0.6, 0.2, 0.05, 4},
        {"2048 4/1 ov of 850 inputs at 2 mod 4", 2048, 4, 1, 850.0 / 2048, 0.3, 0.2, 0.05, 4},
        {"4096 16/1 ov.4375 flat", 4096, 16, 1, 0.4375, 0.0, 0.05, 0.0125, 16},
    };
    const struct {
        const char *Name;
        Ostrand::TFFTForm Form;
    } forms[] = {{"transforms", Ostrand::FormTransform}, {"direct", Ostrand::FormDirect}};
    for (const TShape &shape : shapes) {
        for (const auto &form : forms)
            QTest::addRow("%s %s", shape.Name, form.Name)
                << shape.n << shape.L << shape.M << shape.overlap << shape.taper << shape.passband
                << shape.transition << int(form.Form) << shape.phases;
        if (SegmentsAllowed(shape.n, shape.L, shape.M, shape.overlap))
            QTest::addRow("%s segments", shape.Name)
                << shape.n << shape.L << shape.M << shape.overlap << shape.taper << shape.passband
                << shape.transition << int(Ostrand::FormSegments) << shape.phases;
    }
}

// Every form of the block filter against the long-double block model, with
// either dot-product kernel: within 1e-12 of full scale, the kernels within
// 1e-13 of each other, and blocks of 1, 7, 1000 and random sizes giving the
// same bits.
void TstResamplerStage::fftMatchesBlockModel()
{
    QFETCH(int, n);
    QFETCH(int, L);
    QFETCH(int, M);
    QFETCH(double, overlap);
    QFETCH(double, taper);
    QFETCH(double, passband);
    QFETCH(double, transition);
    QFETCH(int, form);
    QFETCH(int, phases);
    const Ostrand::TParams p = FFTParams(std::uint64_t(n), std::uint64_t(L), std::uint64_t(M), overlap, taper,
                                         passband, transition, -120);
    const long ov = overlap > 0 ? long(overlap * n) : 0;
    // Room for a dozen blocks.
    const std::size_t length = std::max<std::size_t>(300, std::size_t((n + 12 * (n - 2 * ov)) / L + 50));
    const std::vector<double> x = RandomVector(length, 5u);
    const std::vector<long double> want = BlockModel(x, p);
    QVERIFY(!want.empty());
    const long double scale = MaxAbs(want) + 1;

    const std::vector<std::vector<std::size_t>> splits = {
        FixedSplit(x.size(), 1), FixedSplit(x.size(), 7), FixedSplit(x.size(), 1000),
        RandomSplit(x.size(), 90, 2), RandomSplit(x.size(), 3000, 3)};
    Ostrand::ForceFFTForm(Ostrand::TFFTForm(form));
    CheckEveryCutAndKernel(x, splits, want, scale, [&](Ostrand &stage) {
        return stage.Create(p) && int(stage.GetFFTForm()) == form;
    });
    if (form == Ostrand::FormTransform) {
        Ostrand stage;
        QVERIFY(stage.Create(p));
        RunStage(stage, x, {x.size()});
        QCOMPARE(int(stage.GetTransformPhases()), phases);
    }
}

// The transform form's work arrays belong to the thread, and every stage it
// runs takes its turn in them: stages of other sizes and kinds (a fold, one,
// two, eight and sixteen phases, the compact first transform, the split
// vectors' room), called in turn block by block on one thread, each
// give the bits they give alone on a fresh one, whatever the others left in
// the arrays.
void TstResamplerStage::fftStagesTakeTurnsInTheWorkArrays()
{
    const Ostrand::TParams shapes[] = {
        FFTParams(8192, 7, 8, 0.47, 0.0, 0.9, 0.08, -120),
        FFTParams(64, 1, 2, 0.3, 0.6, 0.7, 0.3, -120),
        FFTParams(256, 4, 3, 0.44, 0.0, 0.34, 0.41, -120),
        FFTParams(4096, 10, 9, 0.47, 0.3, 0.9, 0.05, -120),
        FFTParams(1024, 2, 1, 0.3, 0.3, 0.3, 0.09, -120),
        FFTParams(8192, 16, 1, 0.47, 0.3, 0.05, 0.0125, -120),
    };
    constexpr std::size_t kShapes = std::size(shapes);
    const std::vector<double> x = RandomVector(6000, 12u);
    const std::vector<std::size_t> blocks = RandomSplit(x.size(), 700, 5);
    Ostrand::ForceFFTForm(Ostrand::FormTransform);
    // Each alone on a thread of its own, whose arrays no other stage touched.
    std::vector<std::vector<double>> alone(kShapes);
    for (std::size_t i = 0; i < kShapes; ++i) {
        std::thread([&, i] {
            Ostrand stage;
            if (stage.Create(shapes[i]))
                alone[i] = RunStage(stage, x, blocks);
        }).join();
        QVERIFY(!alone[i].empty());
    }
    Ostrand stages[kShapes];
    for (std::size_t i = 0; i < kShapes; ++i)
        QVERIFY(stages[i].Create(shapes[i]));
    Ostrand::ForceFFTForm(Ostrand::FormAuto);
    std::vector<std::vector<double>> inTurn(kShapes);
    std::size_t pos = 0;
    for (std::size_t b : blocks) {
        for (std::size_t i = 0; i < kShapes; ++i) {
            const std::vector<double> out = RunStage(stages[i], x, {b}, pos);
            inTurn[i].insert(inTurn[i].end(), out.begin(), out.end());
        }
        pos += b;
    }
    for (std::size_t i = 0; i < kShapes; ++i)
        QCOMPARE(inTurn[i], alone[i]);
}

// With the mask 1 everywhere the block filter only advances the signal by one
// position: output k is input k + 1 (k M + 1 with M = 2).
void TstResamplerStage::fftAllOnesMaskIsAnAdvanceByOne()
{
    const std::vector<double> x = RandomVector(1100, 3u);
    for (std::uint64_t M : {1, 2}) {
        const Ostrand::TParams p = FFTParams(32, 1, M, 0.25, 0, 0.9, 0.5, 0);
        Ostrand stage;
        QVERIFY(stage.Create(p));
        double *o = nullptr;
        if (M == 1) {
            Ostrand shortFirst;
            QVERIFY(shortFirst.Create(p));
            QCOMPARE(shortFirst.OversampleFilter(&o, x.data(), 23, false), std::uint64_t(0));
            QCOMPARE(stage.OversampleFilter(&o, x.data(), 24, false), std::uint64_t(16));
            for (int k = 0; k < 16; ++k)
                QVERIFY(std::fabs(o[k] - x[std::size_t(k + 1)]) < 1e-14);
            QCOMPARE(stage.GetInCount(), std::uint64_t(16));
            QCOMPARE(stage.GetFFTPhase(), 0);
            const std::vector<double> rest = RunStage(stage, x, {1, 7, 1000, 68}, 24);
            for (std::size_t k = 0; k < rest.size(); ++k)
                QVERIFY(std::fabs(rest[k] - x[k + 17]) < 1e-14);
        } else {
            const std::vector<double> got = RunStage(stage, x, {1, 7, 1000, 92});
            QVERIFY(got.size() > 500);
            for (std::size_t k = 0; k < got.size(); ++k)
                QVERIFY(std::fabs(got[k] - x[2 * k + 1]) < 1e-14);
        }
    }
}

// A block filter is not a linear convolution, but for a signal well inside the
// passband it comes within 1e-6 (about -120 dB) of the ideal band-limited
// result: output j lies at input time (1 + j M) / L.
void TstResamplerStage::fftApproachesIdealFilter()
{
    const double freqs[] = {0.013, 0.071, 0.152};  // cycles per input sample
    auto signal = [&](double t) {
        double v = 0;
        for (int i = 0; i < 3; ++i)
            v += 0.3 * std::sin(2 * M_PI * freqs[i] * t + i);
        return v;
    };
    std::vector<double> x(6000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = signal(double(i));
    for (std::uint64_t L : {1, 3}) {
        // Passband to 0.8 of the lower Nyquist frequency, 0.15 of it for the
        // transition; band fields are fractions of the output Nyquist.
        const double outNyquist = 0.5 * double(L) / 2;
        const double edge = std::min(outNyquist, 0.5);
        Ostrand stage;
        QVERIFY(stage.Create(FFTParams(2048, L, 2, 0.4, 0.3, 0.8 * edge / outNyquist, 0.15 * edge / outNyquist, -200)));
        const std::vector<double> y = RunStage(stage, x, RandomSplit(x.size(), 500, 9));
        QVERIFY(y.size() > 2000);
        double worst = 0;
        // Skip the start, where the signal begins abruptly.
        for (std::size_t j = 1000; j < y.size(); ++j)
            worst = std::max(worst, std::fabs(y[j] - signal((1.0 + double(j) * 2) / double(L))));
        QVERIFY2(worst < 1e-6, qPrintable(QString::number(worst)));
    }
}

// n = 16, L = 2, ov = 4, taper 0.5: t = 2 ramp elements at each end.
void TstResamplerStage::fftWindowRamps()
{
    Ostrand stage;
    QVERIFY(stage.Create(FFTParams(16, 2, 1, 0.25, 0.5, 0.5, 0.2, -200)));
    const double *w = stage.GetWindow().Data;
    QCOMPARE(w[0], 0.0);
    QCOMPARE(w[1], 2 * std::sin(M_PI / 4));
    QCOMPARE(w[7], 2.0);
    QCOMPARE(w[14], 2 * std::cos(M_PI / 4));
    QCOMPARE(w[15], 2 * std::cos(M_PI / 2));
}

void TstResamplerStage::blockTransformMatchesDft_data()
{
    QTest::addColumn<int>("n");
    // Every size up to the largest block of the chains' first transforms
    // (odd and even powers of two take different last passes); the naive
    // sums only up to 4096.
    for (int n = 1; n <= 65536; n *= 2)
        QTest::addRow("%d", n) << n;
}

// The FFT stages' own transform against a long-double sum of the definition
// (smaller sizes) or against applying it twice, which gives n times the
// input reversed in index (larger sizes); the vector kernels give the same
// bits as each other and the portable one comes within its roundings of
// them (the vector kernels fuse a product into each sum of a complex
// product), also with the windowing in the first pass and with the input
// given in split chunks.
void TstResamplerStage::blockTransformMatchesDft()
{
    QFETCH(int, n);
    constexpr int kLargest = 65536;
    constexpr long double kPi = 3.141592653589793238462643383279502884L;
    // The roots the stage makes, exp(-2 pi i k / (2 n)), here for the
    // largest size, so every smaller size reads a prefix of the factors.
    std::vector<TCplx_double> roots(kLargest);
    for (int k = 0; k < kLargest; ++k) {
        const long double angle = kPi * (long double)k / (long double)kLargest;
        roots[std::size_t(k)] = {double(std::cos(angle)), double(-std::sin(angle))};
    }
    std::vector<TCplx_double> factors(OstrandRadix4::FactorCount(kLargest));
    OstrandRadix4::MakeFactors(kLargest, roots.data(), factors.data());

    const std::vector<double> re = RandomVector(std::size_t(n), 11u);
    const std::vector<double> im = RandomVector(std::size_t(n), 12u);
    std::vector<TCplx_double> x(static_cast<std::size_t>(n));
    for (std::size_t j = 0; j < x.size(); ++j)
        x[j] = {re[j], im[j]};
    const auto transform = [&](const std::vector<TCplx_double> &in) {
        std::vector<TCplx_double> work = in, out(in.size());
        OstrandRadix4::Forward(out.data(), work.data(), n, factors.data());
        return out;
    };
    // Every kernel set the processor runs gives the same bits, the portable
    // one the same within roundings; so does the windowing done as the first
    // pass reads the block, against the products formed first.
    const std::vector<double> window = RandomVector(2 * std::size_t(n), 13u);
    std::vector<double> u(2 * std::size_t(n));
    std::vector<TCplx_double> products(x.size());
    for (std::size_t j = 0; j < x.size(); ++j) {
        u[2 * j] = re[j];
        u[2 * j + 1] = im[j];
        products[j] = {re[j] * window[2 * j], im[j] * window[2 * j + 1]};
    }
    // Chunk k of the split input: the real parts of elements 8 k .. 8 k + 7,
    // then their imaginary parts.
    std::vector<TCplx_double> split(x.size());
    if (n % 8 == 0) {
        double *flat = &split[0].re;
        for (std::size_t j = 0; j < x.size(); ++j) {
            flat[16 * (j / 8) + j % 8] = re[j];
            flat[16 * (j / 8) + 8 + j % 8] = im[j];
        }
    }
    const std::vector<TCplx_double> fast = transform(x);
    const std::vector<TCplx_double> windowed = transform(products);
    for (Ostrand::TKernel kernel : Kernels()) {
        Ostrand::UseKernel(kernel);
        const std::vector<TCplx_double> got = transform(x);
        std::vector<TCplx_double> work(x.size()), out(x.size());
        OstrandRadix4::ForwardWindowed(out.data(), work.data(), n, factors.data(), u.data(), window.data());
        std::vector<TCplx_double> splitWork = split, fromSplit(x.size());
        if (n % 8 == 0)
            OstrandRadix4::ForwardSplit(fromSplit.data(), splitWork.data(), n, factors.data());
        // A window of ones given as none (an FFT stage of L = 1 without a
        // taper reads its block alone): the bits of the ones read, with
        // every kernel set, and the block left as it was.
        const std::vector<double> ones(2 * std::size_t(n), 1.0);
        std::vector<TCplx_double> onesWork(x.size()), byOnes(x.size()), noWork(x.size()), byNone(x.size());
        const std::vector<double> uBefore = u;
        OstrandRadix4::ForwardWindowed(byOnes.data(), onesWork.data(), n, factors.data(), u.data(), ones.data());
        OstrandRadix4::ForwardWindowed(byNone.data(), noWork.data(), n, factors.data(), u.data(), nullptr);
        QVERIFY2(std::memcmp(byOnes.data(), byNone.data(), byOnes.size() * sizeof(TCplx_double)) == 0,
                 qPrintable(QString("no window, kernel %1").arg(int(kernel))));
        QVERIFY(u == uBefore);
        Ostrand::UseKernel(Ostrand::BestKernel());
        // The largest difference from want, or -1 where the processor sets'
        // bits differ.
        const auto apart = [&](const std::vector<TCplx_double> &have, const std::vector<TCplx_double> &want) {
            if (kernel != Ostrand::KernelPortable)
                return std::memcmp(have.data(), want.data(), want.size() * sizeof(TCplx_double)) == 0 ? 0.0L : -1.0L;
            long double most = 0;
            for (std::size_t m = 0; m < want.size(); ++m)
                most = std::max({most, std::fabs((long double)have[m].re - want[m].re),
                                 std::fabs((long double)have[m].im - want[m].im)});
            return most;
        };
        // Roundings of log2(n) passes on terms up to sqrt(2 n), as below.
        const long double within = 1e-15L * n;
        const long double direct = apart(got, fast);
        QVERIFY2(direct >= 0 && direct <= within,
                 qPrintable(QString("kernel %1: %2").arg(int(kernel)).arg(double(direct))));
        const long double byWindow = apart(out, windowed);
        QVERIFY2(byWindow >= 0 && byWindow <= within,
                 qPrintable(QString("windowed, kernel %1: %2").arg(int(kernel)).arg(double(byWindow))));
        const long double bySplit = n % 8 != 0 ? 0.0L : apart(fromSplit, fast);
        QVERIFY2(bySplit >= 0 && bySplit <= within,
                 qPrintable(QString("split input, kernel %1: %2").arg(int(kernel)).arg(double(bySplit))));
    }

    long double worst = 0;
    if (n <= 4096) {
        for (int m = 0; m < n; ++m) {
            long double sr = 0, si = 0;
            for (int j = 0; j < n; ++j) {
                const long double angle = -2 * kPi * (long double)((long long)j * m % n) / (long double)n;
                const long double c = std::cos(angle), s = std::sin(angle);
                sr += re[std::size_t(j)] * c - im[std::size_t(j)] * s;
                si += re[std::size_t(j)] * s + im[std::size_t(j)] * c;
            }
            worst = std::max({worst, std::fabs(sr - fast[std::size_t(m)].re), std::fabs(si - fast[std::size_t(m)].im)});
        }
        // About sqrt(n) log2(n) roundings of terms up to sqrt(2 n).
        QVERIFY2(worst <= 1e-15L * n, qPrintable(QString::number(double(worst))));
    } else {
        const std::vector<TCplx_double> twice = transform(fast);
        for (int s = 0; s < n; ++s) {
            const TCplx_double &want = x[std::size_t((n - s) % n)];
            worst = std::max({worst, std::fabs((long double)twice[std::size_t(s)].re / n - want.re),
                              std::fabs((long double)twice[std::size_t(s)].im / n - want.im)});
        }
        QVERIFY2(worst <= 1e-14L, qPrintable(QString::number(double(worst))));
    }
}

void TstResamplerStage::createRefusesWhatEnginesCannotRun_data()
{
    static const std::vector<double> h(8, 0.125);
    QTest::addColumn<Ostrand::TParams>("params");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("table") << TableParams(h, 3, 7, true) << true;
    QTest::newRow("table L 0") << TableParams(h, 0, 1, true) << false;
    QTest::newRow("table M 0") << TableParams(h, 1, 0, true) << false;
    QTest::newRow("table N = M") << TableParams(h, 1, 8, true) << false;
    Ostrand::TParams noTable = TableParams(h, 1, 1, true);
    noTable.Coeffs = nullptr;
    QTest::newRow("table without coefficients") << noTable << false;
    Ostrand::TParams empty = TableParams(h, 1, 1, true);
    empty.CoeffsLen = 0;
    QTest::newRow("table of length 0") << empty << false;
    QTest::newRow("fft") << FFTParams(64, 2, 3, 0.47, 0.3, 0.9, 0.1, -200) << true;
    QTest::newRow("fft n 2") << FFTParams(2, 1, 1, -0.1, 0, 0.9, 0.1, -200) << true;
    QTest::newRow("fft n 0") << FFTParams(0, 1, 1, 0.25, 0, 0.9, 0.1, -200) << false;
    QTest::newRow("fft n 1") << FFTParams(1, 1, 1, 0.25, 0, 0.9, 0.1, -200) << false;
    QTest::newRow("fft n 96") << FFTParams(96, 1, 1, 0.25, 0, 0.9, 0.1, -200) << false;
    QTest::newRow("fft n 2^30") << FFTParams(std::uint64_t(1) << 30, 1, 1, 0.25, 0, 0.9, 0.1, -200) << false;
    QTest::newRow("fft L 0") << FFTParams(64, 0, 1, 0.25, 0, 0.9, 0.1, -200) << false;
    QTest::newRow("fft overlap 0.5") << FFTParams(64, 1, 1, 0.5, 0, 0.9, 0.1, -200) << false;
    QTest::newRow("fft overlap NaN") << FFTParams(64, 1, 1, std::nan(""), 0, 0.9, 0.1, -200) << false;
    // ov = 30, hop = 4: a block could emit nothing with M = 5.
    QTest::newRow("fft hop below M") << FFTParams(64, 1, 5, 0.47, 0, 0.9, 0.1, -200) << false;
    QTest::newRow("fft hop equal M") << FFTParams(64, 1, 4, 0.47, 0, 0.9, 0.1, -200) << true;
    QTest::newRow("fft transition half the transform") << FFTParams(64, 1, 1, 0.25, 0, 0.9, 1.0, -200) << false;
    QTest::newRow("fft negative passband") << FFTParams(64, 1, 1, 0.25, 0, -0.5, 0.1, -200) << false;
    QTest::newRow("fft passband NaN") << FFTParams(64, 1, 1, 0.25, 0, std::nan(""), 0.1, -200) << false;
    QTest::newRow("fft taper above 1") << FFTParams(64, 1, 1, 0.25, 1.5, 0.9, 0.1, -200) << false;
    QTest::newRow("fft huge passband") << FFTParams(64, 1, 1, 0.25, 0, 1e300, 0.1, -200) << true;
}

void TstResamplerStage::createRefusesWhatEnginesCannotRun()
{
    QFETCH(Ostrand::TParams, params);
    QFETCH(bool, accepted);
    Ostrand stage;
    QCOMPARE(stage.Create(params), accepted);
    QCOMPARE(stage.IsCreated(), accepted);
    QCOMPARE(stage.GetCoeffOverSample(), accepted ? params.OverSample : std::uint64_t(1));
    if (accepted) {
        const std::vector<double> x = RandomVector(500, 1u);
        const std::vector<double> y = RunStage(stage, x, {100, 400});
        QVERIFY(!y.empty());
        for (double v : y)
            QVERIFY(std::isfinite(v));
    }
}

void TstResamplerStage::createTwiceKeepsRunning()
{
    const std::vector<double> h = RandomVector(33, 2u);
    const std::vector<double> x = RandomVector(200, 4u);
    Ostrand stage, reference;
    QVERIFY(stage.Create(TableParams(h, 2, 1, true)));
    QVERIFY(reference.Create(TableParams(h, 2, 1, true)));
    const std::vector<double> a = RunStage(stage, x, {50});
    QVERIFY(!stage.Create(FFTParams(64, 1, 1, 0.25, 0, 0.9, 0.1, -200)));
    QCOMPARE(stage.GetCoeffOverSample(), std::uint64_t(2));
    const std::vector<double> b = RunStage(stage, x, {150}, 50);
    const std::vector<double> whole = RunStage(reference, x, {200});
    std::vector<double> joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    QCOMPARE(joined, whole);
    stage.Destroy();
    QCOMPARE(stage.GetCoeffOverSample(), std::uint64_t(1));
}

void TstResamplerStage::copyContinuesGapless_data()
{
    static const std::vector<double> h = RandomVector(57, 8u);
    QTest::addColumn<Ostrand::TParams>("params");
    QTest::addColumn<int>("form");
    QTest::newRow("table 3/2 centred") << TableParams(h, 3, 2, true) << int(Ostrand::FormAuto);
    QTest::newRow("table 1/1 causal") << TableParams(h, 1, 1, false) << int(Ostrand::FormAuto);
    // Reads the same backwards: the copy adds mirrored taps first too.
    static const std::vector<double> mirrored = [] {
        std::vector<double> m = RandomVector(95, 5u);
        std::copy(m.begin(), m.begin() + 47, m.rbegin());
        return m;
    }();
    QTest::newRow("table 1/2 symmetric") << TableParams(mirrored, 1, 2, true) << int(Ostrand::FormAuto);
    // Long enough for the fast FIR form: the copy's outputs take the formulas
    // its source's would (the source has had an odd count of outputs).
    static const std::vector<double> longMirrored = [] {
        std::vector<double> m = RandomVector(499, 15u);
        std::copy(m.begin(), m.begin() + 249, m.rbegin());
        return m;
    }();
    QTest::newRow("table 1/1 long symmetric") << TableParams(longMirrored, 1, 1, true) << int(Ostrand::FormAuto);
    QTest::newRow("table 1/2 long symmetric") << TableParams(longMirrored, 1, 2, true) << int(Ostrand::FormAuto);
    // Rows split twice: the copy's outputs take the formulas at both levels
    // that its source's would.
    static const std::vector<double> longerMirrored = [] {
        std::vector<double> m = RandomVector(601, 16u);
        std::copy(m.begin(), m.begin() + 300, m.rbegin());
        return m;
    }();
    static const std::vector<double> causalRow = RandomVector(261, 17u);
    QTest::newRow("table 1/1 longer symmetric") << TableParams(longerMirrored, 1, 1, true) << int(Ostrand::FormAuto);
    QTest::newRow("table 1/1 long causal") << TableParams(causalRow, 1, 1, false) << int(Ostrand::FormAuto);
    QTest::newRow("fft 4/3 transforms") << FFTParams(256, 4, 3, 0.47, 0.3, 0.34, 0.41, -200)
                                        << int(Ostrand::FormTransform);
    QTest::newRow("fft 4/3 direct") << FFTParams(256, 4, 3, 0.47, 0.3, 0.34, 0.41, -200) << int(Ostrand::FormDirect);
    QTest::newRow("fft 7/8 direct") << FFTParams(1024, 7, 8, 0.47, 0.0, 0.9, 0.08, -200) << int(Ostrand::FormDirect);
    // The copy makes its chunks' spectra again where its source kept them.
    QTest::newRow("fft 2/1 segments") << FFTParams(1024, 2, 1, 0.3, 0.3, 0.4, 0.1, -200)
                                      << int(Ostrand::FormSegments);
    Ostrand::TParams inPlace = TableParams(h, 2, 1, true);
    inPlace.CoeffsInPlace = true;
    QTest::newRow("table in place") << inPlace << int(Ostrand::FormAuto);
}

namespace {

// The two stages called in turn, as a chain calls them: what each call
// gives, and every output.
struct TPairRun
{
    std::vector<std::uint64_t> Counts;
    std::vector<double> Out;
};

TPairRun RunPair(Ostrand &first, Ostrand &second, const std::vector<double> &x, const std::vector<std::size_t> &blocks,
                 std::size_t from = 0)
{
    TPairRun run;
    std::size_t pos = from;
    for (std::size_t b : blocks) {
        double *mid = nullptr, *o = nullptr;
        const std::uint64_t n = first.OversampleFilter(&mid, x.data() + pos, b, false);
        const std::uint64_t k = second.OversampleFilter(&o, mid, n, false);
        run.Counts.push_back(k);
        if (k > 0)
            run.Out.insert(run.Out.end(), o, o + k);
        pos += b;
    }
    return run;
}

} // namespace

void TstResamplerStage::firJoinedCausalPair_data()
{
    QTest::addColumn<int>("L");
    QTest::addColumn<int>("NA");
    QTest::addColumn<int>("NB");
    QTest::addColumn<int>("MB");
    // The minimum-phase chains' pairs (each table again at L = 1, taking
    // every output or every M-th), a second table shorter than the first,
    // an even one, window lanes (L >= 4, M = 1), row lanes and the fast FIR
    // form (long L = 1 rows, M 1 and 2).
    QTest::newRow("L8 83+83") << 8 << 83 << 83 << 1;
    QTest::newRow("L8 169+169") << 8 << 169 << 169 << 1;
    QTest::newRow("L2 241+241") << 2 << 241 << 241 << 1;
    QTest::newRow("L4 41+9") << 4 << 41 << 9 << 1;
    QTest::newRow("L3 40+40") << 3 << 40 << 40 << 1;
    QTest::newRow("L1 300+120") << 1 << 300 << 120 << 1;
    QTest::newRow("L1 5+5") << 1 << 5 << 5 << 1;
    QTest::newRow("L1 169+169 M8") << 1 << 169 << 169 << 8;
    QTest::newRow("L1 103+103 M7") << 1 << 103 << 103 << 7;
    QTest::newRow("L80 69+69 M7") << 80 << 69 << 69 << 7;
    QTest::newRow("L1 241+241 M2") << 1 << 241 << 241 << 2;
    QTest::newRow("L3 40+33 M2") << 3 << 40 << 33 << 2;
}

// A causal stage that absorbed the causal L = 1 stage behind it gives, call
// by call, as many samples as the two apart, within rounding of theirs and
// of the brute-force model of the two; the same bits however the stream is
// cut (single samples and first calls too short for one stage's table
// among them), and from a copy made in mid-stream.
void TstResamplerStage::firJoinedCausalPair()
{
    // The pair apart in the direct sums, as the joined stage runs them.
    Ostrand::ForceTableBlocks(0);
    QFETCH(int, L);
    QFETCH(int, NA);
    QFETCH(int, NB);
    QFETCH(int, MB);
    const std::vector<double> ha = RandomVector(std::size_t(NA), 21u + unsigned(NA));
    const std::vector<double> hb = RandomVector(std::size_t(NB), 22u + unsigned(NB));
    const std::vector<double> x = RandomVector(1200, 9u);
    std::vector<long double> want = BruteForceFIR(x, ha, L, 1, false);
    want = BruteForceFIR(want, hb, 1, MB, false);
    const long double scale = MaxAbs(want) + 1;

    const std::size_t tiny = std::size_t((NA + L - 1) / L);  // the first call reaches NA positions
    const std::vector<std::vector<std::size_t>> splits = {
        FixedSplit(x.size(), 1), FixedSplit(x.size(), 7), {x.size()}, RandomSplit(x.size(), 90, 4),
        {tiny - 1, 1, 1, x.size() - tiny - 1}, {tiny, x.size() - tiny}, {0, tiny + 3, x.size() - tiny - 3}};
    std::vector<double> joinedBits;
    for (const std::vector<std::size_t> &blocks : splits) {
        Ostrand a, b, ja, jb;
        QVERIFY(a.Create(TableParams(ha, std::uint64_t(L), 1, false)));
        QVERIFY(b.Create(TableParams(hb, 1, std::uint64_t(MB), false)));
        QVERIFY(ja.Create(TableParams(ha, std::uint64_t(L), 1, false)));
        QVERIFY(jb.Create(TableParams(hb, 1, std::uint64_t(MB), false)));
        QVERIFY(ja.Absorb(jb));
        QVERIFY(jb.IsAbsorbed() && !ja.IsAbsorbed());
        QCOMPARE(ja.MaxOutput(100), a.MaxOutput(100));
        QCOMPARE(ja.HeldBackBound(), a.HeldBackBound());
        QCOMPARE(ja.GetCoeffDownSample(), std::uint64_t(1));
        const TPairRun apart = RunPair(a, b, x, blocks);
        const TPairRun joined = RunPair(ja, jb, x, blocks);
        QCOMPARE(joined.Counts, apart.Counts);
        QCOMPARE(joined.Out.size(), want.size());
        long double fromApart = 0, fromModel = 0;
        for (std::size_t i = 0; i < want.size(); ++i) {
            fromApart = std::max(fromApart, std::fabs((long double)joined.Out[i] - apart.Out[i]));
            fromModel = std::max(fromModel, std::fabs((long double)joined.Out[i] - want[i]));
        }
        QVERIFY2(fromApart <= 1e-13L * scale, qPrintable(QString::number(double(fromApart))));
        QVERIFY2(fromModel <= 1e-12L * scale, qPrintable(QString::number(double(fromModel))));
        if (joinedBits.empty())
            joinedBits = joined.Out;
        else
            QVERIFY(std::memcmp(joinedBits.data(), joined.Out.data(), joinedBits.size() * sizeof(double)) == 0);
    }

    Ostrand ja, jb;
    QVERIFY(ja.Create(TableParams(ha, std::uint64_t(L), 1, false)));
    QVERIFY(jb.Create(TableParams(hb, 1, std::uint64_t(MB), false)));
    QVERIFY(ja.Absorb(jb));
    const TPairRun head = RunPair(ja, jb, x, {500});
    Ostrand ca(ja), cb(jb);
    QVERIFY(cb.IsAbsorbed());
    const TPairRun rest = RunPair(ja, jb, x, RandomSplit(700, 50, 5), 500);
    QCOMPARE(RunPair(ca, cb, x, RandomSplit(700, 130, 6), 500).Out, rest.Out);
    std::vector<double> whole = head.Out;
    whole.insert(whole.end(), rest.Out.begin(), rest.Out.end());
    QVERIFY(std::memcmp(joinedBits.data(), whole.data(), whole.size() * sizeof(double)) == 0);
}

void TstResamplerStage::firJoinRefused_data()
{
    QTest::addColumn<Ostrand::TParams>("first");
    QTest::addColumn<Ostrand::TParams>("second");
    QTest::addColumn<bool>("afterCall");
    static const std::vector<double> h31 = RandomVector(31, 31u), h41 = RandomVector(41, 41u);
    const Ostrand::TParams fft = FFTParams(256, 2, 1, 0.25, 0.5, 0.9, 0.1, -200);
    // Centred stages see the positions before the stream as zeros: the
    // second of two would see the first one's response to the start.
    QTest::newRow("centred pair") << TableParams(h41, 2, 1, true) << TableParams(h31, 1, 1, true) << false;
    QTest::newRow("causal then centred") << TableParams(h41, 2, 1, false) << TableParams(h31, 1, 1, true) << false;
    QTest::newRow("first decimates") << TableParams(h41, 2, 3, false) << TableParams(h31, 1, 1, false) << false;
    QTest::newRow("second interpolates") << TableParams(h41, 1, 1, false) << TableParams(h31, 2, 1, false) << false;
    QTest::newRow("second longer") << TableParams(h31, 2, 1, false) << TableParams(h41, 1, 1, false) << false;
    QTest::newRow("FFT stage first") << fft << TableParams(h31, 1, 1, false) << false;
    QTest::newRow("after a call") << TableParams(h41, 2, 1, false) << TableParams(h31, 1, 1, false) << true;
}

// Pairs that are not one causal filter stay two stages, running as before.
void TstResamplerStage::firJoinRefused()
{
    QFETCH(Ostrand::TParams, first);
    QFETCH(Ostrand::TParams, second);
    QFETCH(bool, afterCall);
    const std::vector<double> x = RandomVector(900, 10u);
    Ostrand a, b, ra, rb;
    QVERIFY(a.Create(first) && b.Create(second) && ra.Create(first) && rb.Create(second));
    std::vector<double> got, want;
    std::size_t from = 0;
    if (afterCall) {
        got = RunPair(a, b, x, {100}).Out;
        want = RunPair(ra, rb, x, {100}).Out;
        from = 100;
    }
    QVERIFY(!a.Absorb(b));
    QVERIFY(!b.IsAbsorbed());
    const std::vector<std::size_t> blocks = RandomSplit(x.size() - from, 80, 7);
    const std::vector<double> restGot = RunPair(a, b, x, blocks, from).Out;
    const std::vector<double> restWant = RunPair(ra, rb, x, blocks, from).Out;
    QVERIFY(!restWant.empty());
    QCOMPARE(restGot, restWant);
}

// Copy construction, assignment and self-assignment in mid-stream: each copy
// then goes on exactly as the source does, however the rest is cut.
void TstResamplerStage::copyContinuesGapless()
{
    Ostrand::ForceTableBlocks(0);  // the direct sums' forms (the block form: firBlockForm)
    QFETCH(Ostrand::TParams, params);
    QFETCH(int, form);
    const std::vector<double> x = RandomVector(3000, 6u);
    Ostrand::ForceFFTForm(Ostrand::TFFTForm(form));
    Ostrand source;
    QVERIFY(source.Create(params));
    Ostrand::ForceFFTForm(Ostrand::FormAuto);
    if (form != Ostrand::FormAuto)
        QCOMPARE(int(source.GetFFTForm()), form);
    RunStage(source, x, RandomSplit(1234, 100, 1));

    Ostrand constructed(source);
    Ostrand assigned;
    QVERIFY(assigned.Create(FFTParams(64, 1, 1, 0.25, 0, 0.9, 0.1, -200)));
    assigned = source;
    Ostrand selfAssigned(source);
    Ostrand &alias = selfAssigned;
    selfAssigned = alias;

    const std::vector<double> want = RunStage(source, x, RandomSplit(3000 - 1234, 100, 2), 1234);
    QVERIFY(!want.empty());
    QCOMPARE(RunStage(constructed, x, RandomSplit(3000 - 1234, 7, 3), 1234), want);
    QCOMPARE(RunStage(assigned, x, RandomSplit(3000 - 1234, 700, 4), 1234), want);
    QCOMPARE(RunStage(selfAssigned, x, {3000 - 1234}, 1234), want);
}

void TstResamplerStage::uncreatedCopyIsEmpty()
{
    Ostrand empty;
    Ostrand copy(empty);
    QVERIFY(!copy.IsCreated());
    QCOMPARE(copy.GetInCount(), std::uint64_t(0));
    double *o = nullptr;
    const double x = 1;
    QCOMPARE(copy.OversampleFilter(&o, &x, 1, false), std::uint64_t(0));
}

void TstResamplerStage::bufferGrowthRule()
{
    double *buf = nullptr;
    std::uint64_t size = 5;
    QVERIFY(!Ostrand::BufferResize_int(&buf, &size, 6, 10));
    QCOMPARE(size, std::uint64_t(5));
    size = 0;
    QVERIFY(Ostrand::BufferResize_int(&buf, &size, 0, 10));
    QCOMPARE(size, std::uint64_t(10));
    for (int i = 0; i < 10; ++i)
        buf[i] = i;
    double *before = buf;
    QVERIFY(Ostrand::BufferResize_int(&buf, &size, 10, 10));
    QCOMPARE(buf, before);
    QVERIFY(Ostrand::BufferResize_int(&buf, &size, 4, 12));
    QCOMPARE(size, std::uint64_t(12));
    QCOMPARE(buf[3], 3.0);
    delete[] buf;

    Ostrand uncreated;
    buf = nullptr;
    size = 0;
    QVERIFY(!uncreated.BufferResize(&buf, &size, 0, 4));
}

// A block whose input buffer cannot grow is not taken, and the stage says so;
// the stage then goes on as if the call had not happened.
void TstResamplerStage::failedGrowthIsReported()
{
    const std::vector<double> x = RandomVector(400, 12u);
    const std::vector<double> h = RandomVector(21, 13u);
    for (const Ostrand::TParams &p : {TableParams(h, 2, 1, true), FFTParams(64, 2, 1, 0.25, 0, 0.9, 0.1, -200)}) {
        Ostrand stage, reference;
        QVERIFY(stage.Create(p));
        QVERIFY(reference.Create(p));
        const std::vector<double> want = RunStage(reference, x, {100, 300});
        std::vector<double> got = RunStage(stage, x, {100});
        const std::uint64_t held = stage.GetInCount();
        Ostrand::FailAllocationAfter(0);
        double *o = nullptr;
        QCOMPARE(stage.OversampleFilter(&o, x.data() + 100, 300, false), std::uint64_t(0));
        Ostrand::FailAllocationAfter(-1);
        QVERIFY(stage.LastCallFailed());
        QCOMPARE(stage.GetInCount(), held);
        const std::vector<double> rest = RunStage(stage, x, {300}, 100);
        QVERIFY(!stage.LastCallFailed());
        got.insert(got.end(), rest.begin(), rest.end());
        QCOMPARE(got, want);
    }
}

QTEST_APPLESS_MAIN(TstResamplerStage)
#include "tst_resampler_stage.moc"
