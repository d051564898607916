#include "ostrand.h"

#include <algorithm>
#include <cstring>
#include <limits>

// Polyphase FIR engine of a table stage. u (the zero-stuffed signal) lives in
// InBuf; input samples sit at the positions congruent to InPhase mod L, and the
// sum for one output visits only those, newest first.
std::uint64_t Ostrand::OversampleFilterFIR(double **out, const double *in, std::uint64_t count, bool)
{
    *out = nullptr;
    if (count == 0 || !Created)
        return 0;
    AllocationFailed = false;

    const std::int64_t L = std::int64_t(Params.OverSample);
    const std::int64_t M = std::int64_t(Params.DownSample);
    const std::int64_t N = std::int64_t(CoeffsCnt);
    const std::int64_t H = Params.Centred ? N / 2 : N - 1;
    const std::int64_t C = N - 1 - H;
    const double *h = CoeffsBuf;
    const double gain = double(L);

    // Positions are signed 64-bit; a block that would overflow them cannot be
    // taken any more than one whose buffer cannot be allocated.
    constexpr std::uint64_t kMaxPositions = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    const std::uint64_t F = InCount;
    if (count > (kMaxPositions - F) / std::uint64_t(L)) {
        AllocationFailed = true;
        return 0;
    }
    const std::uint64_t grownCount = F + count * std::uint64_t(L);
    if (!BufferResize_int(&InBuf, &InBufSize, F, grownCount)) {
        AllocationFailed = true;
        return 0;
    }
    std::fill(InBuf + F, InBuf + grownCount, 0.0);
    for (std::uint64_t i = 0; i < count; ++i)
        InBuf[F + i * std::uint64_t(L)] = in[i];
    InCount = grownCount;

    if (!BufferResize_int(&OutBuf, &OutBufSize, OutCount, InCount / std::uint64_t(M) + 1)) {
        // The block is in u; its outputs come with the next call.
        AllocationFailed = true;
        return 0;
    }
    OutCount = 0;

    const std::int64_t count64 = std::int64_t(InCount);
    if (!Params.Centred && count64 < N)
        return 0;
    if (Params.Centred && (N % 2) == 1 && count64 <= C)
        return 0;

    const double *u = InBuf;
    const std::int64_t phase = std::int64_t(InPhase);
    std::uint64_t k = 0;
    std::int64_t p = OutPos;
    for (; p + C < count64; p += M) {
        const std::int64_t newest = p + C;
        const std::int64_t offset = ((newest % L) + L - phase) % L;
        std::int64_t w = newest - offset;
        std::int64_t j = offset;
        double sum = 0;
        for (; j < N && w >= 0; w -= L, j += L)
            sum = sum + u[w] * h[j];
        OutBuf[k++] = sum * gain;
    }

    // Keep what the next output's window still reaches.
    const std::int64_t d = p - H;
    const std::int64_t D = Params.Centred ? std::max<std::int64_t>(d, 0) : d;
    if (D > 0) {
        std::memmove(InBuf, InBuf + D, std::size_t(count64 - D) * sizeof(double));
        InCount = std::uint64_t(count64 - D);
        InPhase = std::uint64_t((phase + L - (D % L)) % L);
    }
    OutPos = p - D;

    OutCount = k;
    *out = OutBuf;
    return k;
}
