#include "ostranddot.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include "ostranddot_simd.h"
#define OSTRAND_X86 1
#endif

namespace OstrandDot {

namespace {

double PortableFirOne(const double *x, const double *row, std::size_t len)
{
    double s = 0;
    for (std::size_t m = 0; m < len; ++m)
        s = s + x[m] * row[m];
    return s;
}

double PortableFoldOne(const double *x, const double *row, std::size_t len)
{
    double s = 0;
    const std::size_t half = len / 2;
    for (std::size_t m = 0; m < half; ++m)
        s = s + (x[m] + x[len - 1 - m]) * row[m];
    if (len % 2)
        s = s + x[half] * row[half];
    return s;
}

// One lane; table stages do not interleave for it, but the kernel holds to
// the contract of the others.
void PortableFoldLanes(const double *x, std::size_t step, const double *row, std::size_t len, std::size_t count,
                       double gain, double *y, std::size_t yStride)
{
    for (std::size_t v = 0; v < count; ++v)
        y[v * yStride] = PortableFoldOne(x + v * step, row, len) * gain;
}

void PortablePlainLanes(const double *x, std::size_t step, const double *row, std::size_t len, std::size_t count,
                        double gain, double *y, std::size_t yStride)
{
    for (std::size_t v = 0; v < count; ++v)
        y[v * yStride] = PortableFirOne(x + v * step, row, len) * gain;
}

void PortablePhaseLanes(const double *x, const double *cols, std::size_t stride, std::size_t taps,
                        std::size_t phases, std::size_t count, double gain, double *out)
{
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = 0; j < phases; ++j) {
            double s = 0;
            for (std::size_t m = 0; m < taps; ++m)
                s = s + x[i + m] * cols[m * stride + j];
            out[i * phases + j] = s * gain;
        }
}

void PortableInterleave(const double *const *lane, std::size_t rows, double *out)
{
    std::copy(lane[0], lane[0] + rows, out);
}

void PortableDeinterleave(const double *in, std::size_t rows, double *x, std::size_t)
{
    std::copy(in, in + rows, x);
}

#if defined(OSTRAND_X86)

// Folded lanes take the taps in runs of this many pairs across all the
// vectors of a call, each run's input rows (from the front and the back of
// the windows) staying in the first-level cache; the sums wait in y between
// runs, so every lane is still one chain in order.
constexpr std::size_t kFoldTaps = 128;

// Each processor set in its own namespace, the whole of it compiled for that
// processor: GCC takes a target per function, so the shared kernels
// (ostranddot_lanes.inc) are written once over the set's wrappers
// (ostranddot_simd.h, which the fast FIR form's kernels use too) and
// compiled once per set, rather than a template over both sets that would
// mix targets in one function.
namespace Avx2 {

OSTRAND_TARGET_BEGIN("avx2,fma")

using namespace OstrandSimd::Avx2;
// With sixteen registers: eight vectors per pass for the other steps; for
// step 1 twelve vectors three taps at a time with the rows read, not held:
// holding them (eight rows for six vectors) left six chains in flight and
// the multiply-adds waiting on their latency, at 0.70-0.75 of the rate of
// twelve read (rows of 274 and 439 taps, 66 to 132 vectors, on an AMD
// family 26 core).
constexpr int kFoldWide = 8;
constexpr int kPlainWide = 8;
constexpr int kPlain1Wide = 12;
constexpr int kPlain1WideTaps = 3;
constexpr bool kPlain1Held = false;
constexpr int kPlain1NarrowTaps = 4;

#include "ostranddot_lanes.inc"

// The one-output kernels, AVX-512's too.
double FirOne(const double *x, const double *row, std::size_t len)
{
    double s = 0;
    for (std::size_t m = 0; m < len; ++m)
        s = __builtin_fma(x[m], row[m], s);
    return s;
}

double FoldOne(const double *x, const double *row, std::size_t len)
{
    double s = 0;
    const std::size_t half = len / 2;
    for (std::size_t m = 0; m < half; ++m)
        s = __builtin_fma(x[m] + x[len - 1 - m], row[m], s);
    if (len % 2)
        s = __builtin_fma(x[half], row[half], s);
    return s;
}

void PhaseLanes(const double *x, const double *cols, std::size_t stride, std::size_t taps, std::size_t phases,
                std::size_t count, double gain, double *out)
{
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8)
        PhaseBlock<8>(x, cols, stride, taps, phases, i, gain, out);
    for (; i < count; ++i)
        PhaseBlock<1>(x, cols, stride, taps, phases, i, gain, out);
}

OSTRAND_TARGET_END

} // namespace Avx2

namespace Avx512 {

OSTRAND_TARGET_BEGIN("avx512f")

using namespace OstrandSimd::Avx512;
// With the 32 registers of AVX-512, twelve vectors per pass, and for step 1
// eight taps at a time over them: eight chains left the multiply-adds
// waiting on each other's latency about a fifth of the time.
constexpr int kFoldWide = 12;
constexpr int kPlainWide = 12;
constexpr int kPlain1Wide = 12;
constexpr int kPlain1WideTaps = 8;
constexpr bool kPlain1Held = true;
constexpr int kPlain1NarrowTaps = 8;

#include "ostranddot_lanes.inc"

// Eight phases in one vector with T taps, all T column vectors held in
// registers: B windows from i0 take each input sample's broadcast once, for
// every window whose taps meet it (input sample i0 + k is tap k - b of
// window b), instead of once per window and tap (nine loads for every eight
// multiply-adds). Window b's chain still runs over its taps in order, so the
// bits are PhaseBlock's.
template <int T, int B>
inline void PhaseBlockHeld(const double *x, const V c[T], std::size_t i0, double gain, double *out)
{
    V acc[B];
    #pragma GCC unroll 32
    for (int b = 0; b < B; ++b)
        acc[b] = _mm512_setzero_pd();
    const double *xi = x + i0;
    #pragma GCC unroll 64
    for (int k = 0; k < B + T - 1; ++k) {
        const V xk = _mm512_set1_pd(xi[k]);
        #pragma GCC unroll 32
        for (int b = 0; b < B; ++b)
            if (k - b >= 0 && k - b < T)
                acc[b] = _mm512_fmadd_pd(xk, c[k - b], acc[b]);
    }
    const V g = _mm512_set1_pd(gain);
    #pragma GCC unroll 32
    for (int b = 0; b < B; ++b)
        _mm512_storeu_pd(out + (i0 + std::size_t(b)) * 8, _mm512_mul_pd(acc[b], g));
}

template <int T, int B>
std::size_t PhaseHeld(const double *x, const double *cols, std::size_t count, double gain, double *out)
{
    V c[T];
    #pragma GCC unroll 32
    for (int m = 0; m < T; ++m)
        c[m] = _mm512_loadu_pd(cols + std::size_t(m) * 8);
    std::size_t i = 0;
    for (; i + B <= count; i += B)
        PhaseBlockHeld<T, B>(x, c, i, gain, out);
    return i;
}

// Four phases or fewer fill half a vector: AVX2's kernel, the same bits.
void PhaseLanes(const double *x, const double *cols, std::size_t stride, std::size_t taps, std::size_t phases,
                std::size_t count, double gain, double *out)
{
    if (phases <= 4) {
        Avx2::PhaseLanes(x, cols, stride, taps, phases, count, gain, out);
        return;
    }
    std::size_t i = 0;
    // The row lengths of the chains' L = 8 stages.
    if (phases == 8 && stride == 8 && taps == 11)
        i = PhaseHeld<11, 16>(x, cols, count, gain, out);
    else if (phases == 8 && stride == 8 && taps == 22)
        i = PhaseHeld<22, 8>(x, cols, count, gain, out);
    for (; i + 8 <= count; i += 8)
        PhaseBlock<8>(x, cols, stride, taps, phases, i, gain, out);
    for (; i < count; ++i)
        PhaseBlock<1>(x, cols, stride, taps, phases, i, gain, out);
}

OSTRAND_TARGET_END

} // namespace Avx512

bool ProcessorHasAvx2Fma()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

bool ProcessorHasAvx512()
{
    __builtin_cpu_init();
    return ProcessorHasAvx2Fma() && __builtin_cpu_supports("avx512f");
}

const TLevel kBest = ProcessorHasAvx512() ? LevelAvx512 : ProcessorHasAvx2Fma() ? LevelAvx2 : LevelPortable;

#else

const TLevel kBest = LevelPortable;

#endif

TLevel gLevel = kBest;

} // namespace

TFirOne FirOne = PortableFirOne;
TRowLanes FoldLanes = PortableFoldLanes;
TFoldOne FoldOne = PortableFoldOne;
TInterleave Interleave = PortableInterleave;
TDeinterleave Deinterleave = PortableDeinterleave;
TRowLanes PlainLanes = PortablePlainLanes;
TPhaseLanes PhaseLanes = PortablePhaseLanes;

TLevel BestLevel()
{
    return kBest;
}

TLevel Level()
{
    return gLevel;
}

void SetLevel(TLevel level)
{
    gLevel = std::min(level, kBest);
    FirOne = PortableFirOne;
    FoldLanes = PortableFoldLanes;
    FoldOne = PortableFoldOne;
    Interleave = PortableInterleave;
    Deinterleave = PortableDeinterleave;
    PlainLanes = PortablePlainLanes;
    PhaseLanes = PortablePhaseLanes;
#if defined(OSTRAND_X86)
    if (gLevel >= LevelAvx2) {
        FirOne = Avx2::FirOne;
        FoldLanes = Avx2::FoldLanes;
        FoldOne = Avx2::FoldOne;
        Interleave = Avx2::Interleave;
        Deinterleave = Avx2::Deinterleave;
        PlainLanes = Avx2::PlainLanes;
        PhaseLanes = Avx2::PhaseLanes;
    }
    if (gLevel >= LevelAvx512) {
        FoldLanes = Avx512::FoldLanes;
        Interleave = Avx512::Interleave;
        Deinterleave = Avx512::Deinterleave;
        PlainLanes = Avx512::PlainLanes;
        PhaseLanes = Avx512::PhaseLanes;
    }
#endif
}

bool FastKernel()
{
    return gLevel != LevelPortable;
}

std::size_t LaneWidth()
{
    return gLevel == LevelAvx512 ? 8 : gLevel == LevelAvx2 ? 4 : 1;
}

void SetPortable(bool portable)
{
    SetLevel(portable ? LevelPortable : kBest);
}

namespace {

// The kernels of the best level from the start; a function of this file, so
// that it runs after kBest is set.
const bool kPicked = (SetLevel(kBest), true);

} // namespace

} // namespace OstrandDot
