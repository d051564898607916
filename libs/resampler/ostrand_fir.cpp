#include "ostrand.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // Output positions advance by M. With L > 1 the newest input position
    // of a sum, w = phase + q*L, and the table offset j (w = newest - j) are
    // carried from one output to the next, so no output pays for a division.
    // Positions are never negative here: OutPos >= 0, so newest >= 0.
    const std::int64_t stepRem = M % L, stepQuot = M / L;
    const std::int64_t lastQuot = (N - 1) / L, lastRem = (N - 1) % L;
    std::int64_t offset = 0, q = 0;
    if (L > 1 && p + C < count64) {
        const std::int64_t newest = p + C;
        offset = ((newest % L) + L - phase) % L;
        q = (newest - offset - phase) / L;  // exact: a multiple of L
    }
    for (; p + C < count64; p += M) {
        std::int64_t w, j, lastTerm = -1;
        if (L == 1) {
            w = p + C;
            j = 0;
            lastTerm = std::min(N - 1, w);
        } else {
            w = phase + q * L;
            j = offset;
            if (j < N && w >= 0)
                lastTerm = std::min(lastQuot - (offset > lastRem ? 1 : 0), q);
            offset += stepRem;
            const bool carry = offset >= L;
            if (carry)
                offset -= L;
            q += stepQuot + (carry ? 1 : 0);
        }
        double sum = 0;
        if (lastTerm >= 0) {
            // Terms t = 0..terms-1 pair u[w - t*L] with h[j + t*L]. Four
            // running sums keep the adds from waiting on each other.
            const std::int64_t terms = lastTerm + 1;
            const double *uu = u + w;
            const double *hh = h + j;
            double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
            std::int64_t t = 0;
            if (L == 1) {
#if defined(__SSE2__)
                // The same four sums, two to a register: the same products
                // added in the same order, so the same result to the bit.
                __m128d lo = _mm_setzero_pd(), hi = _mm_setzero_pd();
                for (; t + 4 <= terms; t += 4) {
                    const __m128d u01 = _mm_loadu_pd(uu - t - 1);  // u[w-t-1], u[w-t]
                    const __m128d u23 = _mm_loadu_pd(uu - t - 3);  // u[w-t-3], u[w-t-2]
                    lo = _mm_add_pd(lo, _mm_mul_pd(_mm_shuffle_pd(u01, u01, 1), _mm_loadu_pd(hh + t)));
                    hi = _mm_add_pd(hi, _mm_mul_pd(_mm_shuffle_pd(u23, u23, 1), _mm_loadu_pd(hh + t + 2)));
                }
                double lanes[4];
                _mm_storeu_pd(lanes, lo);
                _mm_storeu_pd(lanes + 2, hi);
                s0 = lanes[0];
                s1 = lanes[1];
                s2 = lanes[2];
                s3 = lanes[3];
#else
                for (; t + 4 <= terms; t += 4) {
                    s0 += uu[-t] * hh[t];
                    s1 += uu[-t - 1] * hh[t + 1];
                    s2 += uu[-t - 2] * hh[t + 2];
                    s3 += uu[-t - 3] * hh[t + 3];
                }
#endif
                for (; t < terms; ++t)
                    s0 += uu[-t] * hh[t];
            } else {
                for (; t + 4 <= terms; t += 4) {
                    const std::int64_t a = t * L;
                    s0 += uu[-a] * hh[a];
                    s1 += uu[-a - L] * hh[a + L];
                    s2 += uu[-a - 2 * L] * hh[a + 2 * L];
                    s3 += uu[-a - 3 * L] * hh[a + 3 * L];
                }
                for (; t < terms; ++t)
                    s0 += uu[-t * L] * hh[t * L];
            }
            sum = (s0 + s1) + (s2 + s3);
        }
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
