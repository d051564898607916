#include "ostrand.h"

#include "ostranddot.h"
#include "sampleallocation.h"
#include "tfp.h"

#include <algorithm>
#include <cstring>
#include <limits>

// Overlap-save engine of an FFT stage. Each block of n positions of u is
// windowed (the window carries the gain L), transformed, masked and
// transformed forward again, which yields n times the filtered block in
// reversed index order; the part the circular wrap cannot reach is read
// backwards on the output grid, every M-th position.
std::uint64_t Ostrand::OversampleFilterFP(double **out, const double *in, std::uint64_t count, bool)
{
    if (!Window.Data || !Mask.Data || !Created || !Params.IsFFT)
        return 0;
    AllocationFailed = false;

    const std::int64_t n = std::int64_t(CoeffsCnt);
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

    if (FirstBlock) {
        // The stream starts with ov zeros, so its first sample is filtered
        // with full context.
        InCount = std::uint64_t(ov);
        const std::uint64_t need = InCount + positions;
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
        std::fill(InBuf, InBuf + InBufSize, 0.0);
    } else {
        if (!BufferResize_int(&InBuf, &InBufSize, InCount, InCount + positions)) {
            AllocationFailed = true;
            return 0;
        }
        std::fill(InBuf + InCount, InBuf + InCount + positions, 0.0);
    }
    FirstBlock = false;
    for (std::uint64_t i = 0; i < count; ++i)
        InBuf[InCount + i * L] = in[i];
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
        if (!BlockBuf.Create(std::uint32_t(n)) || !SpectrumBuf.Create(std::uint32_t(n))) {
            AllocationFailed = true;
            return 0;
        }
        k = RunTransformBlocks(held, &b);
    }

    if (b >= held) {
        InCount = 0;
    } else if (b > 0) {
        std::memmove(InBuf, InBuf + b, std::size_t(held - b) * sizeof(double));
        InCount = std::uint64_t(held - b);
    }

    OutCount = k;
    *out = OutBuf;
    return k;
}

// Both forms emit, per block, the elements s = n - ov - 1 - FFTPhase, then
// every M-th down to ov, and carry the grid on in FFTPhase; they return the
// number of samples written and the start of the first block not run.
std::uint64_t Ostrand::RunTransformBlocks(std::int64_t held, std::int64_t *next)
{
    const std::int64_t n = std::int64_t(CoeffsCnt);
    const std::int64_t M = std::int64_t(Params.DownSample);
    const std::int64_t ov = OverlapLen;
    const std::int64_t hop = n - 2 * ov;
    TCplx_double *block = BlockBuf.Data;
    TCplx_double *spectrum = SpectrumBuf.Data;
    const double *window = Window.Data;
    const double *mask = Mask.Data;
    const double scale = 1.0 / double(n);
    const int size = int(n);

    std::int64_t b = 0;
    std::uint64_t k = 0;
    for (; b + n <= held; b += hop) {
        const double *u = InBuf + b;
        for (std::int64_t j = 0; j < n; ++j)
            block[j] = {u[j] * window[j], 0.0};
        Transform->FP(spectrum, block, size);
        for (std::int64_t j = 0; j < n; ++j) {
            spectrum[j].re *= mask[j];
            spectrum[j].im *= mask[j];
        }
        Transform->FP(block, spectrum, size);
        std::int64_t s = n - ov - 1 - FFTPhase;
        std::int64_t last = s;
        for (; s >= ov; s -= M) {
            OutBuf[k++] = block[s].re * scale;
            last = s;
        }
        FFTPhase = std::int32_t(ov + M - 1 - last);
    }
    *next = b;
    return k;
}

// Only the block's input samples (every L-th position, the one residue that
// InCount has: everything from the stream start on was appended L apart)
// meet G, so each emitted sample costs ceil(n / L) multiply-adds against
// one stride-L row of G.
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
    double *xw = Gathered.Data;

    std::int64_t b = 0;
    std::uint64_t k = 0;
    for (; b + n <= held; b += hop) {
        // First input position of the block.
        const std::int64_t r = ((held - b) % L + L) % L;
        const std::int64_t terms = (n - r + L - 1) / L;
        const double *u = InBuf + b + r;
        const double *w = window + r;
        for (std::int64_t i = 0; i < terms; ++i)
            xw[i] = u[i * L] * w[i * L];

        const double *pending[4];
        int waiting = 0;
        double sums[4];
        std::int64_t s = n - ov - 1 - FFTPhase;
        std::int64_t last = s;
        for (; s >= ov; s -= M) {
            std::int64_t o = s + r;
            if (o >= n)
                o -= n;
            pending[waiting++] = rows + (o % L) * rowLen + o / L;
            last = s;
            if (waiting == 4) {
                OstrandDot::Shared4(xw, pending, std::size_t(terms), sums);
                for (int g = 0; g < 4; ++g)
                    OutBuf[k++] = sums[g];
                waiting = 0;
            }
        }
        if (waiting > 0) {
            for (int g = waiting; g < 4; ++g)
                pending[g] = pending[0];
            OstrandDot::Shared4(xw, pending, std::size_t(terms), sums);
            for (int g = 0; g < waiting; ++g)
                OutBuf[k++] = sums[g];
        }
        FFTPhase = std::int32_t(ov + M - 1 - last);
    }
    *next = b;
    return k;
}
