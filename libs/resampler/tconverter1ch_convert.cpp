#include "tconverter1ch.h"

#include "ostrandradix4.h"
#include "sampleallocation.h"

#include <QRandomGenerator64>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint64_t kMaxPerCall = std::uint64_t(std::numeric_limits<std::int32_t>::max());

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Calls whose output runs past this many samples (2 MiB) write it past the
// caches: it would not stay there until read, and an ordinary store first
// reads every line it writes, a third of the memory traffic of the gain pass.
constexpr std::uint64_t kStreamedLimit = std::uint64_t(1) << 18;

#if defined(__SSE2__)
// StreamScale's stores a whole cache line at a time (AVX-512): the gain
// pass took about a third longer in 16-byte streamed stores. From out's
// first line on; returns the samples written.
__attribute__((target("avx512f"))) std::uint64_t StreamScale512(double *out, const double *source,
                                                                std::uint64_t count, double gain)
{
    std::uint64_t i = 0;
    for (; i < count && (reinterpret_cast<std::uintptr_t>(out + i) & 63) != 0; ++i)
        out[i] = source[i] * gain;
    const __m512d g = _mm512_set1_pd(gain);
    for (; i + 8 <= count; i += 8)
        _mm512_stream_pd(out + i, _mm512_mul_pd(_mm512_loadu_pd(source + i), g));
    return i;
}
#endif

// out = source * gain, the same product per sample as the cached loop.
void StreamScale(double *out, const double *source, std::uint64_t count, double gain)
{
    std::uint64_t i = 0;
#if defined(__SSE2__)
    if (OstrandRadix4::KernelWidth() == 2)
        i = StreamScale512(out, source, count, gain);
    for (; i < count && (reinterpret_cast<std::uintptr_t>(out + i) & 15) != 0; ++i)
        out[i] = source[i] * gain;
    const __m128d g = _mm_set1_pd(gain);
    for (; i + 2 <= count; i += 2)
        _mm_stream_pd(out + i, _mm_mul_pd(_mm_loadu_pd(source + i), g));
#endif
    for (; i < count; ++i)
        out[i] = source[i] * gain;
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace

double TConverter1Ch::NoiseGen(double x)
{
    if (Created == 0)
        return 0.0;
    // One 32-bit draw: the base class's generate(), not the 64-bit one.
    QRandomGenerator *source = QRandomGenerator64::global();
    const std::uint32_t r = source->generate();
    const double u = r / 4294967295.0 - 0.5;
    const double magnitude = std::fabs(x);
    if (DitherAmp > magnitude)
        return x + u * magnitude;
    return x + u * DitherAmp;
}

// Gain, and dither unless DitherLevel is negative (zero and NaN dither).
void TConverter1Ch::ScaleInto(double *out, const double *source, std::uint64_t count)
{
    const double gain = GainFactor;
    if (Params.DitherLevel < 0) {
        for (std::uint64_t i = 0; i < count; ++i)
            out[i] = source[i] * gain;
    } else {
        for (std::uint64_t i = 0; i < count; ++i)
            out[i] = NoiseGen(source[i] * gain);
    }
}

// Appends count scaled samples to the held ones. source is read completely
// before the caller writes anything, which keeps in-place calls right.
bool TConverter1Ch::HoldOutput(const double *source, std::uint64_t count)
{
    if (HeldStart > 0) {
        std::memmove(HeldBuf, HeldBuf + HeldStart, std::size_t(HeldCount) * sizeof(double));
        HeldStart = 0;
    }
    if (count > std::numeric_limits<std::uint64_t>::max() - HeldCount)
        return false;
    const std::uint64_t need = HeldCount + count;
    if (need > HeldCapacity) {
        double *grown = OstrandAlloc::NewDoubles(need);
        if (!grown)
            return false;
        if (HeldCount > 0)
            std::copy(HeldBuf, HeldBuf + HeldCount, grown);
        delete[] HeldBuf;
        HeldBuf = grown;
        HeldCapacity = need;
    }
    ScaleInto(HeldBuf + HeldCount, source, count);
    HeldCount = need;
    return true;
}

std::int32_t TConverter1Ch::Convert4(double *out, std::uint64_t capacity, const double *in, std::uint64_t count)
{
    if (Created == 0)
        return 0;
    if (StreamBroken)
        return -1;
    const std::uint64_t limit = std::min(capacity, kMaxPerCall);

    const bool bypass = Params.BypassEqualRates && Params.InSampleRate == Params.OutSampleRate;
    if (bypass)
        return Deliver(out, limit, in, count, 0);
    if (!Stages[0].IsCreated())
        return 0;
    // The chain runs piece by piece, so that the stages' buffers stay small
    // enough for the processor's caches (and few pages are touched the first
    // time); every stage gives the same samples however its input is cut.
    // Pieces go straight to out until one does not fit; with out on top of
    // in, everything waits in the held buffer until the input is read.
    const std::uintptr_t inFrom = reinterpret_cast<std::uintptr_t>(in);
    const std::uintptr_t outFrom = reinterpret_cast<std::uintptr_t>(out);
    const bool overlapping = outFrom < inFrom + count * sizeof(double) && inFrom < outFrom + limit * sizeof(double);
    const std::uint64_t piece = overlapping ? std::max<std::uint64_t>(count, 1) : PieceLength();
    const int stages = CreatedStages();
    TPieceCall call;
    call.Out = out;
    call.Limit = limit;
    for (std::uint64_t done = 0; done < count || (count == 0 && done == 0); done += piece) {
        const double *p = in + done;
        std::uint64_t n = std::min(piece, count - done);
        if (!RunStages(0, stages, p, n))
            return FailPieces(true);
        if (n == 0 && count == 0)
            break;
        if (!Take(call, p, n, overlapping))
            return FailPieces(false);
    }
    return EndPieces(call);
}

std::int32_t TConverter1Ch::Settle(double *out, std::uint64_t capacity)
{
    TPieceCall call;
    if (!BeginPieces(call, out, capacity))
        return Convert4(out, capacity, nullptr, 0);
    // Stage k settles once the stages before it have handed it all they
    // had, so the last one settles on everything the chain received.
    const int stages = CreatedStages();
    for (int k = 0; k < stages; ++k) {
        double *settled = nullptr;
        std::uint64_t n = Stages[k].Settle(&settled);
        if (Stages[k].LastCallFailed())
            return FailPieces(true);
        if (n == 0)
            continue;
        const double *p = settled;
        if (!RunStages(k + 1, stages, p, n))
            return FailPieces(true);
        if (!Take(call, p, n, false))
            return FailPieces(false);
    }
    return EndPieces(call);
}

int TConverter1Ch::CreatedStages() const
{
    if (Created == 0 || (Params.BypassEqualRates && Params.InSampleRate == Params.OutSampleRate))
        return 0;
    int k = 0;
    while (k < StageCount && Stages[k].IsCreated())
        ++k;
    return k;
}

std::uint64_t TConverter1Ch::PieceOutputBound(int stages) const
{
    std::uint64_t n = PieceLength();
    for (int k = 0; k < stages && k < StageCount && Stages[k].IsCreated(); ++k)
        n = Stages[k].MaxOutput(n);
    return n;
}

bool TConverter1Ch::BeginPieces(TPieceCall &call, double *out, std::uint64_t capacity) const
{
    call = TPieceCall();
    if (StreamBroken || CreatedStages() == 0)
        return false;
    call.Out = out;
    call.Limit = std::min(capacity, kMaxPerCall);
    return true;
}

bool TConverter1Ch::RunStages(int first, int last, const double *&p, std::uint64_t &n)
{
    for (int k = first; k < last; ++k) {
        double *stageOut = nullptr;
        n = Stages[k].OversampleFilter(&stageOut, p, n, false);
        // A stage that could not take its block has lost it; going on would
        // leave a silent gap in the stream.
        if (Stages[k].LastCallFailed())
            return false;
        p = stageOut;
    }
    return true;
}

bool TConverter1Ch::TakePiece(TPieceCall &call, const double *p, std::uint64_t n)
{
    return Take(call, p, n, false);
}

bool TConverter1Ch::Take(TPieceCall &call, const double *p, std::uint64_t n, bool overlapping)
{
    if (n == 0)
        return true;
    if (HeldCount == 0 && !overlapping && call.Written + n <= call.Limit) {
        if (call.Limit >= kStreamedLimit && Params.DitherLevel < 0)
            StreamScale(call.Out + call.Written, p, n, GainFactor);
        else
            ScaleInto(call.Out + call.Written, p, n);
        call.Written += n;
        return true;
    }
    return HoldOutput(p, n);
}

std::int32_t TConverter1Ch::EndPieces(TPieceCall &call)
{
    return Deliver(call.Out, call.Limit, nullptr, 0, call.Written);
}

std::int32_t TConverter1Ch::FailPieces(bool stage)
{
    StreamBroken = true;
    ErrorText = stage ? QStringLiteral("Resampler stage buffer: Need more memory!")
                      : QStringLiteral("Resampler output buffer: Need more memory!");
    return -1;
}

// Writes the held samples after the written ones, as many as fit limit, or
// with fresh samples (the bypass) those after the held ones.
std::int32_t TConverter1Ch::Deliver(double *out, std::uint64_t limit, const double *fresh, std::uint64_t freshCount,
                                    std::uint64_t written)
{
    if (HeldCount == 0 && written + freshCount <= limit) {
        ScaleInto(out + written, fresh, freshCount);
        return std::int32_t(written + freshCount);
    }
    if (freshCount > 0 && !HoldOutput(fresh, freshCount)) {
        StreamBroken = true;
        ErrorText = QStringLiteral("Resampler output buffer: Need more memory!");
        return -1;
    }
    const std::uint64_t more = std::min(limit - written, HeldCount);
    std::copy(HeldBuf + HeldStart, HeldBuf + HeldStart + more, out + written);
    HeldStart += more;
    HeldCount -= more;
    if (HeldCount == 0)
        HeldStart = 0;
    return std::int32_t(written + more);
}

// Input samples per piece: the stage that handles the most positions per
// input sample gets about kPiecePositions of them per piece.
std::uint64_t TConverter1Ch::PieceLength() const
{
    constexpr double kPiecePositions = 32768;
    double rate = 1, widest = 1;
    for (int k = 0; k < StageCount && Stages[k].IsCreated(); ++k) {
        const double L = double(Stages[k].GetCoeffOverSample());
        widest = std::max(widest, rate * L);
        rate = rate * L / double(Stages[k].GetCoeffDownSample());
    }
    return std::max<std::uint64_t>(64, std::uint64_t(kPiecePositions / widest));
}

std::uint64_t TConverter1Ch::MaxOutputCount(std::uint64_t count) const
{
    if (Created == 0)
        return 0;
    if (Params.BypassEqualRates && Params.InSampleRate == Params.OutSampleRate)
        return SaturatingAdd(HeldCount, count);
    std::uint64_t n = count;
    for (int k = 0; k < StageCount && Stages[k].IsCreated(); ++k)
        n = Stages[k].MaxOutput(n);
    return SaturatingAdd(HeldCount, n);
}

std::uint64_t TConverter1Ch::HeldBackBound() const
{
    if (Created == 0 || (Params.BypassEqualRates && Params.InSampleRate == Params.OutSampleRate))
        return 0;
    // What stage k keeps back reaches the output scaled by every later
    // stage's L/M; each stage may round one more sample away.
    double samples = 0;
    for (int k = 0; k < StageCount && Stages[k].IsCreated(); ++k) {
        const Ostrand &stage = Stages[k];
        samples = samples * double(stage.GetCoeffOverSample()) / double(stage.GetCoeffDownSample())
                  + double(stage.HeldBackBound()) + 1;
    }
    return std::uint64_t(std::ceil(samples));
}
