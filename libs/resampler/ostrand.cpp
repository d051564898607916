#include "ostrand.h"

#include "ostranddot.h"
#include "ostrandradix4.h"
#include "ostrandrings.h"
#include "sampleallocation.h"
#include "tfp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <vector>

namespace {

constexpr std::uint64_t kMaxFFTSize = std::uint64_t(1) << 29;
// Growths by at least this many doubles get their new part pre-filled, so
// the pages are committed here and not somewhere inside the filter loop.
constexpr std::uint64_t kPrefillThreshold = 10000001;
constexpr std::uint64_t kPrefillChunk = 65536;

Ostrand::TFFTForm gForcedForm = Ostrand::FormAuto;

// Only every stride-th position of a block goes into the first transform,
// stride the power of two in L as far as it leaves a transform of eight.
std::uint64_t CompactStride(std::uint64_t n, std::uint64_t L)
{
    std::uint64_t stride = 1;
    while (L % (2 * stride) == 0 && n / (2 * stride) >= 8)
        stride *= 2;
    return stride;
}

// Operations per block of the direct sum against those of the two real
// transforms (about 5 m log2 m for a complex transform of m, butterflies
// counted as the transform does them, the second one shrunk by the power of
// two in M, plus the passes that split, fold and join the spectra): the
// direct sum wins on the large overlaps and high L of the
// chains, the transforms on short overlaps. A multiply-add of the direct
// sums counts as two operations: the transforms, in split vectors with
// three passes per sweep, run about as many operations per second as the
// direct sums' lanes (measured on the chains' stages nearest the boundary
// in both forms: L 1 M 2 n 1024 and L 8 M 7 n 32768 take 0.7-0.9 of the
// direct sums' time as transforms, L 3 M 4 and L 4 M 3 n 2048 1.1-2.3).
double FormOperations(Ostrand::TFFTForm form, std::uint64_t n, std::uint64_t L, std::uint64_t M, std::int64_t ov)
{
    if (form == Ostrand::FormDirect) {
        const double emitted = std::ceil(double(std::int64_t(n) - 2 * ov) / double(M));
        return 2.0 * emitted * std::ceil(double(n) / double(L));
    }
    std::uint64_t fold = 1;
    while (M % (2 * fold) == 0 && n / (2 * fold) >= 8)
        fold *= 2;
    const double half = double(n) / 2;
    const double first = half / double(CompactStride(n, L));
    const double second = half / double(fold);
    return 5.0 * first * std::log2(first) + 5.0 * second * std::log2(second) + 24.0 * double(n);
}

Ostrand::TFFTForm CheaperForm(std::uint64_t n, std::uint64_t L, std::uint64_t M, std::int64_t ov)
{
    return FormOperations(Ostrand::FormDirect, n, L, M, ov) < FormOperations(Ostrand::FormTransform, n, L, M, ov)
               ? Ostrand::FormDirect
               : Ostrand::FormTransform;
}

// Shortest second transform a pair of phases gets.
constexpr std::uint64_t kMinPhaseLength = 256;

// Where M is odd (no fold) and the product's non-zero bins all lie below
// n / (2 P) for a power of two P >= 2, the filtered block's positions mod P
// are transforms of n / P of their own (ostrand_fft.cpp); the largest such
// P, as far as it leaves transforms of kMinPhaseLength, else 1.
std::uint64_t PhaseCount(std::uint64_t n, std::uint64_t M, std::uint64_t bins)
{
    std::uint64_t phases = 1;
    if (M % 2 == 0)
        return phases;
    while (bins <= n / (4 * phases) && n / (2 * phases) >= kMinPhaseLength)
        phases *= 2;
    return phases;
}

bool IsPowerOfTwo(std::uint64_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

// a * b, or false when the product does not fit 64 bits.
bool MulU64(std::uint64_t a, std::uint64_t b, std::uint64_t *product)
{
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
        return false;
    *product = a * b;
    return true;
}

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// ov = trunc(Overlap * n) for Overlap > 0, else 0; Overlap is known < 0.5.
std::int64_t OverlapPositions(double overlap, std::uint64_t n)
{
    return overlap > 0 ? static_cast<std::int64_t>(overlap * double(n)) : 0;
}

// What the engines need to run without reading outside their buffers or
// stalling the output grid.
bool ParamsRunnable(const Ostrand::TParams &p)
{
    if (p.OverSample < 1 || p.DownSample < 1 || p.CoeffsLen == 0)
        return false;
    if (!p.IsFFT) {
        // A call discards up to the oldest sample that a later output needs;
        // with N <= M that could be more than the buffer holds.
        return p.Coeffs != nullptr && p.CoeffsLen > p.DownSample;
    }
    const std::uint64_t n = p.CoeffsLen;
    if (!IsPowerOfTwo(n) || n < 2 || n > kMaxFFTSize)
        return false;
    if (!(p.Overlap < 0.5) || !std::isfinite(p.Passband) || !std::isfinite(p.Transition)
        || !std::isfinite(p.Taper) || !std::isfinite(p.StopBand_dB))
        return false;
    // Negative band edges would index the mask below 0; a taper above 1
    // would run the ramps past the overlap.
    if (p.Passband < 0 || p.Transition < 0 || p.Taper > 1)
        return false;
    const std::int64_t ov = OverlapPositions(p.Overlap, n);
    const std::int64_t hop = std::int64_t(n) - 2 * ov;
    // Every block has to emit at least one sample, or the grid stalls.
    if (hop < 1 || std::uint64_t(hop) < p.DownSample)
        return false;
    std::uint64_t reserve = 0;
    return MulU64(p.OverSample, std::uint64_t(ov), &reserve);
}

} // namespace

Ostrand::Ostrand()
{
    Init();
}

Ostrand::Ostrand(const Ostrand &other)
{
    Init();
    *this = other;
}

Ostrand::~Ostrand()
{
    Destroy();
}

void Ostrand::Init()
{
    Created = false;
    InBuf = nullptr;
    InBufSize = 0;
    InStart = 0;
    InCount = 0;
    OutBuf = nullptr;
    OutBufSize = 0;
    OutCount = 0;
    CoeffsBuf = nullptr;
    CoeffsCnt = 0;
    AllocationFailed = false;
    Window.Create(0);
    WindowOnes = false;
    Mask.Create(0);
    PhaseRows.Create(0);
    Gathered.Create(0);
    FFTForm = FormTransform;
    DirectDesigned = false;
    RealDesigned = false;
    SegmentsDesigned = false;
    SegmentBlock = 0;
    SegmentPrimed = false;
    SegmentKernels.Create(0);
    SegmentFactors.Create(0);
    SegmentTurns.Create(0);
    SegmentRamps.Create(0);
    SegmentFlat.clear();
    SegmentWork.Create(0);
    SegmentChunks.clear();
    RealTables.Create(0);
    RadixFactors.Create(0);
    PhaseFactors.Create(0);
    SplitFactors.Create(0);
    Phases = 1;
    RowLen = 0;
    RowsFolded = false;
    PhaseCols = false;
    FfaLevels = 0;
    FfaRows.Create(0);
    BlockSize = 0;
    BlockOuts = 0;
    BlockSpectrum.reset();
    BlockFactors.reset();
    OutIndex = 0;
    BlockOrigin = 0;
    LaneKeep = OstrandKeptLanes();
    Rings = nullptr;
}

OstrandRings *Ostrand::StageRings()
{
    if (!OstrandRings::InUse()) {
        delete Rings;
        Rings = nullptr;
        return nullptr;
    }
    if (!Rings)
        Rings = new (std::nothrow) OstrandRings;
    return Rings;
}

OstrandRings *Ostrand::LaneRings(int count, std::int64_t rows, std::int64_t W, bool *fresh)
{
    *fresh = true;
    OstrandRings *rings = StageRings();
    if (!rings || !rings->Make(count, rows, W * std::int64_t(sizeof(double)), fresh))
        return nullptr;
    return rings;
}

void Ostrand::ReleaseCoefficients()
{
    if (!Params.CoeffsInPlace)
        delete[] CoeffsBuf;
    CoeffsBuf = nullptr;
    CoeffsCnt = 0;
}

bool Ostrand::Destroy()
{
    Created = false;
    Absorbed = false;
    delete[] InBuf;
    InBuf = nullptr;
    InBufSize = 0;
    InStart = 0;
    InCount = 0;
    delete[] OutBuf;
    OutBuf = nullptr;
    OutBufSize = 0;
    OutCount = 0;
    ReleaseCoefficients();
    delete Rings;
    Rings = nullptr;
    LaneKeep = OstrandKeptLanes();
    // Shared with other stages: let go, so that the last stage holding
    // them frees them.
    BlockSpectrum.reset();
    BlockFactors.reset();
    return true;
}

bool Ostrand::Create(TParams params)
{
    if (Created)
        return false;
    if (!ParamsRunnable(params))
        return false;

    Params = std::move(params);
    CoeffsCnt = Params.CoeffsLen;
    if (Params.CoeffsInPlace) {
        CoeffsBuf = const_cast<double *>(Params.Coeffs);
    } else if (!Params.IsFFT) {
        CoeffsBuf = OstrandAlloc::NewDoubles(CoeffsCnt);
        if (!CoeffsBuf) {
            Destroy();
            return false;
        }
        std::copy(Params.Coeffs, Params.Coeffs + CoeffsCnt, CoeffsBuf);
    }

    InCount = 0;
    OutPos = 0;
    InPhase = 0;
    OutCount = 0;
    OutIndex = 0;
    BlockOrigin = 0;
    LaneKeep = OstrandKeptLanes();
    FfaLevels = 0;
    FFTPhase = 0;
    OverlapLen = 0;
    FirstBlock = true;
    AllocationFailed = false;
    FFTForm = FormTransform;
    DirectDesigned = false;
    RealDesigned = false;
    SegmentsDesigned = false;
    SegmentBlock = 0;
    SegmentPrimed = false;

    RunTaps = CoeffsCnt;
    RunM = Params.DownSample;
    Absorbed = false;
    if (!Params.IsFFT) {
        if (!DesignRows(CoeffsBuf, CoeffsCnt)) {
            Destroy();
            return false;
        }
        Created = true;
        return true;
    }
    if (!DesignFFT())
        return false;
    Created = true;
    return true;
}

// Window (carrying the gain L) and raised-cosine mask of an FFT stage.
bool Ostrand::DesignFFT()
{
    const std::uint64_t n64 = Params.CoeffsLen;
    const std::int32_t n = static_cast<std::int32_t>(n64);
    const std::uint64_t L = Params.OverSample;
    const std::uint64_t M = Params.DownSample;
    const double dn = double(n);
    const double dL = double(L);
    const double dM = double(M);

    if (Params.Overlap > 0) {
        OverlapLen = static_cast<std::int32_t>(OverlapPositions(Params.Overlap, n64));
        // The first call of the stream sets InBuf up anew; reserving here
        // only saves that call an allocation (InBuf holds input samples only).
        const std::uint64_t reserve = std::uint64_t(OverlapLen) / M;
        if (!BufferResize_int(&InBuf, &InBufSize, 0, reserve))
            return false;
        if (InBuf)
            std::fill(InBuf, InBuf + InBufSize, 0.0);
    }

    if (!Window.Create(std::uint32_t(n)) || !Mask.Create(std::uint32_t(n)))
        return false;

    double *w = Window.Data;
    std::fill(w, w + n, dL);
    const std::int32_t t = static_cast<std::int32_t>(double(OverlapLen) * Params.Taper);
    if (t > 0) {
        const double step = 1.0 / t;
        double x = 0;
        for (std::int32_t i = 0; i < t; ++i) {
            w[i] = std::sin(x * M_PI * 0.5) * dL;
            x += step;
        }
        double y = step;
        for (std::int32_t i = n - t; i < n; ++i) {
            w[i] = std::cos(y * M_PI * 0.5) * dL;
            y += step;
        }
    }
    WindowOnes = std::all_of(w, w + n, [](double v) { return v == 1.0; });

    double *m = Mask.Data;
    const double floor = std::pow(10.0, Params.StopBand_dB / 20.0);
    const std::int32_t half = n / 2;
    std::fill(m, m + half, 1.0);

    const double trBins = Params.Transition * dn * 0.5 / dM;
    if (trBins >= dn * 0.5)
        return false;
    const std::int32_t tr = static_cast<std::int32_t>(trBins);
    // Clamped before the conversion: an edge above Nyquist only moves the
    // transition down, below.
    const double pbBins = std::min(dn * Params.Passband * 0.5 / dM, dn);
    const std::int32_t pb = static_cast<std::int32_t>(pbBins);
    std::int32_t start = pb;
    if (double(pb) + double(tr) > dn * 0.5)
        start = static_cast<std::int32_t>(dn * 0.5 - tr);
    if (start < half) {
        std::fill(m + start, m + half, floor);
        const std::int32_t fall = std::min(tr, half - start);
        for (std::int32_t k = 0; k < fall; ++k) {
            // A one-bin transition keeps that bin at 1 (the formula's 0/0).
            m[start + k] = tr == 1 ? 1.0 : (0.5 * std::cos(k * M_PI / (tr - 1)) + 0.5) * (1 - floor) + floor;
        }
    }
    for (std::int32_t i = 0; i < half; ++i)
        m[n - 1 - i] = m[i];

    // The direct form's rows are made by the stage's first block (the
    // transform form's tables are too, its work arrays being the thread's),
    // so that creating a chain costs no more than its windows and masks.
    FFTForm = gForcedForm != FormAuto && gForcedForm != FormSegments ? gForcedForm
                                                                      : CheaperForm(n64, L, M, OverlapLen);
    // The real transforms split the block into halves of at least four.
    if (n64 < 8)
        FFTForm = FormDirect;
    // The segment form's operations, many in short transforms and passes of
    // a few hundred bins, run at a half to a quarter of the rate of the
    // other two forms' (measured on the chains' M = 1 stages: L 1, 2 and 8,
    // n 2048 to 32768, overlaps of 0.47 to 0.48): it takes a stage where it
    // needs under a third of their operations.
    const double segments = SegmentOperations(n64, L, M, OverlapLen, Params.Taper);
    if (segments >= 0 && gForcedForm != FormTransform && gForcedForm != FormDirect
        && (gForcedForm == FormSegments || 3 * segments < FormOperations(FFTForm, n64, L, M, OverlapLen)))
        FFTForm = FormSegments;
    return true;
}

// The table as L reversed phase rows of RowLen = ceil(N / L) entries, zeros
// in front where a phase has fewer taps (and everywhere for phases at or
// beyond N), and the input buffer's leading zeros (ostrand_fir.cpp). Every
// output sums the taps of its row in order; an L = 1 stage whose table
// reads the same backwards, bit for bit (every linear-phase table), is
// folded: every output adds the taps that share a coefficient first.
bool Ostrand::DesignRows(const double *table, std::uint64_t N)
{
    const std::uint64_t L = Params.OverSample;
    const std::uint64_t taps = (N + L - 1) / L;
    std::uint64_t size = 0;
    if (taps > std::numeric_limits<std::uint32_t>::max() || !MulU64(taps, L, &size)
        || size > std::numeric_limits<std::uint32_t>::max())
        return false;
    RowLen = std::uint32_t(taps);
    // M = 1 with L >= 4: the rows again behind them, transposed, for lanes
    // that take a window's L outputs side by side (ostrand_fir.cpp).
    PhaseCols = RunM == 1 && L >= 4;
    const std::uint64_t stride = (L + 7) / 8 * 8;
    if (PhaseCols && (taps * stride > std::numeric_limits<std::uint32_t>::max() - size))
        PhaseCols = false;
    if (!PhaseRows.Create(std::uint32_t(PhaseCols ? size + taps * stride : size)))
        return false;
    // An exact test, never a tolerance: a table folded that is not symmetric
    // would be another filter.
    RowsFolded = L == 1;
    for (std::uint64_t k = 0; k < N / 2 && RowsFolded; ++k)
        RowsFolded = std::memcmp(table + k, table + N - 1 - k, sizeof(double)) == 0;
    for (std::uint64_t j = 0; j < L; ++j) {
        double *row = PhaseRows.Data + j * taps;
        for (std::uint64_t i = 0; i < taps; ++i) {
            const std::uint64_t tap = j + (taps - 1 - i) * L;
            row[i] = tap < N ? table[tap] : 0.0;
        }
    }
    if (PhaseCols) {
        double *cols = PhaseRows.Data + size;
        for (std::uint64_t m = 0; m < taps; ++m)
            for (std::uint64_t j = 0; j < stride; ++j)
                cols[m * stride + j] = j < L ? PhaseRows.Data[j * taps + m] : 0.0;
    }
    // The block form first: where it takes the stage, the fast FIR form's
    // rows are not made.
    if (!DesignBlocks() || (BlockSize == 0 && !DesignFastFir()) || !BufferResize_int(&InBuf, &InBufSize, 0, taps))
        return false;
    std::fill(InBuf, InBuf + taps, 0.0);
    return true;
}

// FP(Mask), whose real parts over n are G. The complex transform and its
// arrays serve the design only, and go with it: a stage of the transform form
// never makes them.
bool Ostrand::MaskResponse(TSmartPointerArr<TCplx_double> *spectrum) const
{
    const std::uint32_t n = std::uint32_t(Params.CoeffsLen);
    TSmartPointerArr<TCplx_double> mask;
    try {
        TFP transform;
        if (!transform.Create(int(n)) || !mask.Create(n) || !spectrum->Create(n))
            return false;
        for (std::uint32_t j = 0; j < n; ++j)
            mask.Data[j] = {Mask.Data[j], 0.0};
        transform.FP(spectrum->Data, mask.Data, int(n));
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// G = Re(FP(Mask)) / n, laid out as L rows of stride-L samples, each long
// enough for any start inside the transform plus a whole block of input
// samples (so no index wraps in the sums), behind S zeros.
bool Ostrand::DesignDirect()
{
    const std::uint32_t n = std::uint32_t(Params.CoeffsLen);
    const std::uint32_t L = std::uint32_t(Params.OverSample);
    const std::uint32_t terms = (n + L - 1) / L;
    const TDirectLayout layout = DirectLayout();
    const std::uint32_t front = std::uint32_t(layout.S);
    RowLen = front + 2 * terms + 1;
    const std::uint32_t copies = layout.Paired ? 2 : 1;
    TSmartPointerArr<TCplx_double> spectrum;
    if (!MaskResponse(&spectrum) || !Gathered.Create(std::uint32_t(layout.S * layout.K) * copies)
        || !PhaseRows.Create(RowLen * L * (2 * copies - 1)))
        return false;
    const double scale = 1.0 / double(n);
    for (std::uint32_t r = 0; r < L; ++r) {
        double *row = PhaseRows.Data + std::size_t(r) * RowLen;
        std::fill(row, row + front, 0.0);
        row += front;
        std::uint64_t t = r % n;
        for (std::uint32_t m = 0; m < RowLen - front; ++m) {
            row[m] = spectrum.Data[t].re * scale;
            t = (t + L) % n;
        }
    }
    if (layout.Paired) {
        // The second of a pair is the row of the outputs M positions
        // before: it starts `shift` entries earlier, ceil((M - r) / L).
        const std::int64_t M = std::int64_t(Params.DownSample);
        const std::int64_t len = RowLen;
        for (std::int64_t r = 0; r < std::int64_t(L); ++r) {
            const std::int64_t other = ((r - M) % L + L) % L;
            const std::int64_t shift = (M - r + L - 1) / std::int64_t(L);
            const double *first = PhaseRows.Data + r * len;
            const double *second = PhaseRows.Data + other * len;
            double *pair = PhaseRows.Data + L * len + 2 * r * len;
            for (std::int64_t i = 0; i < len; ++i) {
                pair[2 * i] = first[i];
                pair[2 * i + 1] = i - shift >= 0 && i - shift < len ? second[i - shift] : 0.0;
            }
        }
    }
    DirectDesigned = true;
    return true;
}

// The factors and the even mask of the real transforms (see the member).
// The mask is read at bin k and n - k alike, since only the real part of the
// filtered block is kept: its even part alone does that, and with it the
// filtered block of a real input is real, which halves both transforms.
// The mask's floor is taken out of it: a constant mask only scales the
// block, which the read-out adds in the time domain, and what is left is zero
// beyond the pass and transition bins, so the product and the fold touch
// those bins only.
bool Ostrand::DesignRealTransform()
{
    const std::uint32_t n = std::uint32_t(Params.CoeffsLen);
    const std::uint32_t half = n / 2;
    const std::uint32_t L = std::uint32_t(Params.OverSample);
    // With L > 1 the window by the input positions of each phase too (see
    // the member), c = ceil(n / L) of each.
    const std::uint32_t c = L > 1 ? (n + L - 1) / L : 0;
    if (!RealTables.Create(n + half + 3 + L * c)
        || !RadixFactors.Create(std::uint32_t(OstrandRadix4::FactorCount(int(half)))))
        return false;
    double *factors = RealTables.Data;
    // The first eighth of the turn from long-double sine and cosine, the
    // rest by the exact symmetries of a quarter turn (a sine or cosine taken
    // is a slow call, and a stage's first block made n / 2 of each).
    const long double step = 2.0L * 3.141592653589793238462643383279502884L / (long double)n;
    const std::uint32_t eighth = n / 8, quarter = n / 4;
    for (std::uint32_t k = 0; k < half; ++k) {
        if (k <= eighth) {
            const long double angle = step * (long double)k;
            factors[2 * k] = double(std::cos(angle));
            factors[2 * k + 1] = double(-std::sin(angle));
        } else if (k <= quarter) {
            const std::uint32_t j = quarter - k;  // angle pi/2 - that of j
            factors[2 * k] = -factors[2 * j + 1];
            factors[2 * k + 1] = -factors[2 * j];
        } else {
            const std::uint32_t j = k - quarter;  // angle pi/2 + that of j
            factors[2 * k] = factors[2 * j + 1];
            factors[2 * k + 1] = -factors[2 * j];
        }
    }
    OstrandRadix4::MakeFactors(int(half), reinterpret_cast<const TCplx_double *>(factors), RadixFactors.Data);
    double *even = RealTables.Data + n;
    const double *m = Mask.Data;
    const double floor = std::pow(10.0, Params.StopBand_dB / 20.0);
    std::uint32_t bins = 0;
    for (std::uint32_t k = 0; k <= half; ++k) {
        even[k] = 0.5 * (m[k] + m[(n - k) % n]) - floor;
        if (even[k] != 0)
            bins = k + 1;
    }
    even[half + 1] = floor;
    even[half + 2] = double(bins);
    Phases = std::int32_t(PhaseCount(n, Params.DownSample, bins));
    if (Phases > 1) {
        // (Every turn below n / 2, as bins <= n / (2 Phases).)
        constexpr std::uint32_t kLowTurns = kPhaseLowTurns;
        const std::uint32_t highCount = (bins + kLowTurns - 1) / kLowTurns;
        if (!PhaseFactors.Create(std::uint32_t(Phases / 2) * (kLowTurns + highCount)))
            return false;
        const TCplx_double *w = reinterpret_cast<const TCplx_double *>(factors);
        TCplx_double *to = PhaseFactors.Data;
        for (std::uint32_t a = 0; a < std::uint32_t(Phases); a += 2) {
            for (std::uint32_t l = 0; l < kLowTurns; ++l)
                *to++ = w[l * a];
            for (std::uint32_t h = 0; h < highCount; ++h)
                *to++ = w[h * kLowTurns * a];
        }
    }
    const std::uint32_t stride = std::uint32_t(CompactStride(n, L));
    if (stride > 1) {
        const std::uint32_t count = n / (2 * stride);
        if (!SplitFactors.Create(count))
            return false;
        const TCplx_double *w = reinterpret_cast<const TCplx_double *>(factors);
        for (std::uint32_t i = 0; i < count; ++i)
            SplitFactors.Data[i] = w[i * stride];
    }
    if (L > 1) {
        double *byPhase = even + half + 3;
        for (std::uint32_t r = 0; r < L; ++r)
            for (std::uint32_t j = 0; j < c; ++j)
                byPhase[r * c + j] = r + j * L < n ? Window.Data[r + j * L] : 0.0;
    }
    RealDesigned = true;
    return true;
}

std::uint64_t Ostrand::GetCoeffOverSample() const
{
    return Created ? Params.OverSample : 1;
}

std::uint64_t Ostrand::GetCoeffDownSample() const
{
    return Created ? Params.DownSample : 1;
}

bool Ostrand::BufferResize(double **buf, std::uint64_t *size, std::uint64_t keep, std::uint64_t need)
{
    if (!Created)
        return false;
    return BufferResize_int(buf, size, keep, need);
}

bool Ostrand::BufferResize_int(double **buf, std::uint64_t *size, std::uint64_t keep, std::uint64_t need)
{
    if (*size < keep)
        return false;
    if (*size >= need)
        return true;
    double *grown = OstrandAlloc::NewDoubles(need);
    if (!grown)
        return false;
    if (*buf) {
        std::copy(*buf, *buf + keep, grown);
        delete[] *buf;
    }
    *buf = grown;
    *size = need;
    if (need - keep >= kPrefillThreshold) {
        for (std::uint64_t from = keep; from < need; from += kPrefillChunk) {
            const std::uint64_t chunk = std::min(kPrefillChunk, need - from);
            std::memset(grown + from, 0x30, chunk * sizeof(double));
        }
    }
    return true;
}

// Two causal stages in a row, the second at the first one's output rate
// (the minimum-phase chains run each table twice so, the second time at
// L = 1, often taking every M-th output), are one filter: the first one's
// table convolved with the second's, in one stage that takes every M-th
// output. An L = 8 stage of 83 taps and its L = 1 pass summed 11 + 83
// products per output, joined 21; an L = 1 stage of 169 taps and its pass
// at M = 8 summed 8 x 169 + 169, joined 337. Causal stages only: a
// centred stage's first outputs see the positions before the stream as
// zeros, where the second of two centred stages would see the first one's
// response to the stream's start.
bool Ostrand::Absorb(Ostrand &next)
{
    if (!Created || !next.Created || Params.IsFFT || next.Params.IsFFT || Params.Centred || next.Params.Centred
        || Absorbed || next.Absorbed || RunTaps != CoeffsCnt || next.RunTaps != next.CoeffsCnt
        || Params.DownSample != 1 || next.Params.OverSample != 1 || next.CoeffsCnt > CoeffsCnt || InCount != 0
        || next.InCount != 0 || OutIndex != 0)
        return false;
    // The stage still gives its first output once N_A positions have come
    // (ostrand_fir.cpp), in the call where next would have given its first
    // (N_B <= N_A), and then next's outputs: every M-th position from the
    // stream's first. MaxOutput and HeldBackBound of the two stay as they
    // were, and the chain's bounds with them.
    const std::uint64_t NA = CoeffsCnt, NB = next.CoeffsCnt, N = NA + NB - 1;
    std::vector<double> joined;
    try {
        joined.resize(N);
    } catch (const std::bad_alloc &) {
        return false;
    }
    for (std::uint64_t t = 0; t < N; ++t) {
        long double sum = 0;
        const std::uint64_t k0 = t >= NB ? t - NB + 1 : 0, k1 = std::min(t, NA - 1);
        for (std::uint64_t k = k0; k <= k1; ++k)
            sum += static_cast<long double>(CoeffsBuf[k]) * next.CoeffsBuf[t - k];
        joined[t] = double(sum);
    }
    RunM = next.Params.DownSample;
    Joining = true;
    const bool designed = DesignRows(joined.data(), N);
    Joining = false;
    if (!designed) {
        // The stage's own rows again, or no stage (Create's rows fitted).
        RunM = Params.DownSample;
        if (!DesignRows(CoeffsBuf, CoeffsCnt))
            Destroy();
        return false;
    }
    RunTaps = N;
    next.Absorbed = true;
    // Its block form's spectra are not used (its bounds stay).
    next.BlockSpectrum.reset();
    next.BlockFactors.reset();
    return true;
}

std::uint64_t Ostrand::OversampleFilter(double **out, const double *in, std::uint64_t count, bool)
{
    if (Absorbed) {
        // The stage before ran this one's table.
        *out = const_cast<double *>(in);
        return in ? count : 0;
    }
    if (Params.IsFFT)
        return OversampleFilterFP(out, in, count, false);
    return OversampleFilterFIR(out, in, count, false);
}

bool Ostrand::Reserve(std::uint64_t count)
{
    if (!Created)
        return false;
    if (Absorbed)
        return true;  // its calls hold nothing
    const std::uint64_t L = Params.OverSample;
    const std::uint64_t M = RunM;
    std::uint64_t positions = 0;
    if (!MulU64(count, L, &positions))
        return false;
    // Between calls a table stage keeps fewer than N positions of u (at most
    // N / L + 1 input samples behind its RowLen leading zeros, and InSpare
    // behind a call's samples, ostrand_fir.cpp), an FFT stage fewer than n
    // (at most n / L input samples; both store those only); a call adds
    // count L positions and emits at most one output per M of them plus
    // one.
    const std::uint64_t span = Params.IsFFT ? CoeffsCnt : RunTaps;
    std::uint64_t inNeed = 0, keep = 0;
    if (Params.IsFFT) {
        inNeed = SaturatingAdd(span / L + 1, count);
        keep = FirstBlock ? 0 : InCount / L;
    } else {
        inNeed = SaturatingAdd(SaturatingAdd(std::uint64_t(RowLen) + span / L + 1 + BlockPositions(), count),
                               InSpare());
        keep = std::uint64_t(RowLen) + (InCount - InPhase) / L;
        if (InStart > 0) {
            std::memmove(InBuf, InBuf + InStart, std::size_t(keep) * sizeof(double));
            InStart = 0;
        }
    }
    const std::uint64_t outNeed = SaturatingAdd(SaturatingAdd(span, positions), BlockPositions()) / M + 1
                                  + (Params.IsFFT ? 0 : LaneSlack(std::int64_t(L), std::int64_t(M)));
    if (inNeed == std::numeric_limits<std::uint64_t>::max() || outNeed > std::numeric_limits<std::uint64_t>::max() / 2)
        return false;  // no allocation could hold it
    if (!BufferResize_int(&InBuf, &InBufSize, keep, inNeed)
        || !BufferResize_int(&OutBuf, &OutBufSize, OutCount, outNeed))
        return false;
    // A table stage interleaves its stored input for the vector lanes: at
    // most outNeed outputs, outNeed / P + 1 of each of its P phase rows, in
    // lanes of W (ostrand_fir.cpp), sized for either lane width. M = 1
    // stages that run a window's phases side by side need none.
    const std::uint64_t g = std::gcd(L, M);
    const std::uint64_t P = L / g, S = M / g;
    if (Params.IsFFT || PhaseCols || FfaLevels > 0 || BlockSize > 0)
        return true;  // (the fast FIR and block forms size their scratch at creation)
    if (outNeed > (std::uint64_t(1) << 34) || S > (std::uint64_t(1) << 20) || P > (std::uint64_t(1) << 20))
        return true;  // such calls run output by output
    std::uint64_t lanes = 0;
    for (const std::uint64_t W : {4, 8})
        lanes = std::max(lanes, LaneScratchUpTo(std::int64_t(W), std::int64_t(S), std::int64_t(P),
                                                std::int64_t((outNeed / P + 1 + W) / W), std::int64_t(RowLen)));
    if (lanes > std::numeric_limits<std::uint32_t>::max())
        return true;
    LaneKeep = OstrandKeptLanes();
    return Gathered.Create(std::uint32_t(lanes)) != nullptr;
}

std::uint64_t Ostrand::MaxOutput(std::uint64_t count) const
{
    if (!Created)
        return 0;
    // New outputs lie on the grid within the positions the block adds plus at
    // most one filter or transform span that was waiting for it.
    std::uint64_t positions = 0;
    if (!MulU64(count, Params.OverSample, &positions))
        return std::numeric_limits<std::uint64_t>::max();
    // The block form also gives the outputs of a pair of blocks it kept back.
    return SaturatingAdd(SaturatingAdd(SaturatingAdd(positions, CoeffsCnt), BlockPositions()) / Params.DownSample,
                         2);
}

std::uint64_t Ostrand::HeldBackBound() const
{
    if (!Created)
        return 0;
    const std::uint64_t M = Params.DownSample;
    if (Params.IsFFT) {
        // Everything after the next block's start waits: fewer than n - ov
        // positions of signal.
        return (CoeffsCnt - std::uint64_t(OverlapLen)) / M + 2;
    }
    // Centred: the last C positions; causal: nothing once N positions have
    // arrived, up to N - 1 before.
    // The block form keeps back at most a pair of blocks' outputs more.
    return (CoeffsCnt + BlockPositions() + M - 1) / M + 1;
}

Ostrand &Ostrand::operator=(const Ostrand &other)
{
    if (&other == this)
        return *this;
    Destroy();
    LaneKeep = OstrandKeptLanes();  // the lanes are not copied, only the scratch's size
    Created = other.Created;
    Params = other.Params;
    AllocationFailed = other.AllocationFailed;
    if (!other.Created) {
        InCount = 0;
        OutPos = 0;
        InPhase = 0;
        OutCount = 0;
        FirstBlock = false;
        return *this;
    }

    bool ok = true;
    CoeffsCnt = other.CoeffsCnt;
    if (Params.CoeffsInPlace) {
        CoeffsBuf = other.CoeffsBuf;
    } else if (other.CoeffsBuf) {
        CoeffsBuf = OstrandAlloc::NewDoubles(CoeffsCnt);
        if (CoeffsBuf)
            std::copy(other.CoeffsBuf, other.CoeffsBuf + CoeffsCnt, CoeffsBuf);
        else
            ok = false;
    }
    if (ok && other.InBufSize > 0) {
        InBuf = OstrandAlloc::NewDoubles(other.InBufSize);
        if (InBuf) {
            InBufSize = other.InBufSize;
            std::copy(other.InBuf, other.InBuf + InBufSize, InBuf);
        } else {
            ok = false;
        }
    }
    InStart = other.InStart;
    InCount = other.InCount;
    OutPos = other.OutPos;
    InPhase = other.InPhase;
    if (ok && other.OutBufSize > 0) {
        OutBuf = OstrandAlloc::NewDoubles(other.OutBufSize);
        if (OutBuf) {
            OutBufSize = other.OutBufSize;
            std::copy(other.OutBuf, other.OutBuf + OutBufSize, OutBuf);
        } else {
            ok = false;
        }
    }
    OutCount = other.OutCount;
    OutIndex = other.OutIndex;
    BlockOrigin = other.BlockOrigin;
    FFTPhase = other.FFTPhase;
    FirstBlock = other.FirstBlock;
    OverlapLen = other.OverlapLen;

    RunTaps = other.RunTaps;
    RunM = other.RunM;
    Absorbed = other.Absorbed;
    RowLen = other.RowLen;
    RowsFolded = other.RowsFolded;
    PhaseCols = other.PhaseCols;
    FfaLevels = other.FfaLevels;
    BlockSize = other.BlockSize;
    BlockOuts = other.BlockOuts;
    DirectDesigned = false;
    RealDesigned = false;
    SegmentsDesigned = false;
    if (ok && !Params.IsFFT) {
        ok = PhaseRows.Copy(other.PhaseRows) && FfaRows.Copy(other.FfaRows);
        // Never written after they are made: shared, not copied.
        BlockSpectrum = other.BlockSpectrum;
        BlockFactors = other.BlockFactors;
        // The scratch only as large, so a copy grows no more than its source.
        if (ok && other.Gathered.Capacity > 0)
            ok = Gathered.Create(other.Gathered.Capacity) != nullptr;
    }
    if (ok && Params.IsFFT) {
        ok = Window.Copy(other.Window) && Mask.Copy(other.Mask);
        WindowOnes = other.WindowOnes;
        FFTForm = other.FFTForm;
        DirectDesigned = other.DirectDesigned;
        if (DirectDesigned)
            ok = ok && PhaseRows.Copy(other.PhaseRows) && Gathered.Copy(other.Gathered);
        SegmentsDesigned = other.SegmentsDesigned;
        SegmentBlock = other.SegmentBlock;
        SegmentPrimed = false;
        if (SegmentsDesigned) {
            ok = ok && SegmentKernels.Copy(other.SegmentKernels) && SegmentFactors.Copy(other.SegmentFactors)
                 && SegmentTurns.Copy(other.SegmentTurns) && SegmentRamps.Copy(other.SegmentRamps);
            SegmentFlat = other.SegmentFlat;
        }
        RealDesigned = other.RealDesigned;
        if (RealDesigned)
            ok = ok && RealTables.Copy(other.RealTables) && RadixFactors.Copy(other.RadixFactors)
                 && PhaseFactors.Copy(other.PhaseFactors) && SplitFactors.Copy(other.SplitFactors);
        Phases = other.Phases;
    }
    if (!ok) {
        // Half a copy would run a different filter: leave nothing running.
        Destroy();
        InCount = 0;
        OutCount = 0;
    }
    return *this;
}

void Ostrand::ForceFFTForm(TFFTForm form)
{
    gForcedForm = form;
}

void Ostrand::UseLaneRings(bool use)
{
    OstrandRings::Use(use);
}

void Ostrand::SetPortableKernel(bool portable)
{
    OstrandDot::SetPortable(portable);
    TFP::SetPortableKernel(portable);
}

void Ostrand::UseKernel(TKernel kernel)
{
    OstrandDot::SetLevel(OstrandDot::TLevel(kernel));
    TFP::SetPortableKernel(kernel == KernelPortable);
}

Ostrand::TKernel Ostrand::BestKernel()
{
    return TKernel(OstrandDot::BestLevel());
}

Ostrand::TKernel Ostrand::CurrentKernel()
{
    return TKernel(OstrandDot::Level());
}

void Ostrand::FailAllocationAfter(long long n)
{
    OstrandAlloc::SetFailAfter(n);
}
