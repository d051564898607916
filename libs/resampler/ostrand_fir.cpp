#include "ostrand.h"

#include "ostranddot.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Rows shorter than this are summed in place, one output at a time.
constexpr std::int64_t kShortRow = 8;

} // namespace

// Polyphase FIR engine of a table stage. The zero-stuffed signal u is never
// written out: InBuf holds only its input samples, oldest first, behind
// RowLen zeros that stand for the positions before the stream started. The
// bookkeeping stays in positions of u: InCount positions, of which those
// congruent to InPhase mod L hold input samples (InCount is congruent too, as
// every block adds count L positions), so input sample c of InBuf sits at
// position InPhase + c L.
//
// The table is kept as L rows, one per phase j (the taps h[j], h[j + L], ...
// that meet input samples when the newest one lies j positions before the
// output's window end), reversed and padded in front with zeros to RowLen =
// ceil(N / L) entries: every output is then one dot product of RowLen
// contiguous input samples with one contiguous row.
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
    const std::int64_t taps = RowLen;
    const double gain = double(L);

    // Positions are signed 64-bit; a block that would overflow them cannot be
    // taken any more than one whose buffer cannot be allocated.
    constexpr std::uint64_t kMaxPositions = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    const std::uint64_t F = InCount;
    if (count > (kMaxPositions - F) / std::uint64_t(L)) {
        AllocationFailed = true;
        return 0;
    }
    const std::uint64_t held = (F - InPhase) / std::uint64_t(L);
    const std::uint64_t stored = std::uint64_t(taps) + held;
    if (!BufferResize_int(&InBuf, &InBufSize, stored, stored + count)) {
        AllocationFailed = true;
        return 0;
    }
    std::copy(in, in + count, InBuf + stored);
    InCount = F + count * std::uint64_t(L);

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

    const double *x = InBuf;
    const double *rows = PhaseRows.Data;
    const std::int64_t phase = std::int64_t(InPhase);
    std::uint64_t k = 0;
    std::int64_t p = OutPos;
    // Output positions advance by M. The newest input position of a window,
    // w = phase + q L, and its distance j to the window end are carried from
    // one output to the next, so no output pays for a division. Positions
    // are never negative here: OutPos >= 0, so the window end is >= 0.
    const std::int64_t stepRem = M % L, stepQuot = M / L;
    std::int64_t offset = 0, q = 0;
    if (p + C < count64) {
        const std::int64_t newest = p + C;
        offset = ((newest % L) + L - phase) % L;
        q = (newest - offset - phase) / L;  // exact: a multiple of L
    }
    const double *windows[4];
    const double *phaseRows[4];
    double sums[4];
    int waiting = 0;
    for (; p + C < count64; p += M) {
        // Input sample q is the newest of the window; the row's first entry
        // meets sample q - taps + 1, which lies at InBuf[q + 1].
        windows[waiting] = x + q + 1;
        phaseRows[waiting] = rows + offset * taps;
        if (taps < kShortRow) {
            // A few taps per phase (L about N): a call and four reductions
            // would cost more than the sum.
            double sum = 0;
            for (std::int64_t i = 0; i < taps; ++i)
                sum += windows[0][i] * phaseRows[0][i];
            OutBuf[k++] = sum * gain;
        } else if (++waiting == 4) {
            // With L = 1 every output meets the one row: loaded once for all four.
            if (L == 1)
                OstrandDot::SeparateRow4(windows, rows, std::size_t(taps), sums);
            else
                OstrandDot::Separate4(windows, phaseRows, std::size_t(taps), sums);
            for (int g = 0; g < 4; ++g)
                OutBuf[k++] = sums[g] * gain;
            waiting = 0;
        }
        offset += stepRem;
        const bool carry = offset >= L;
        if (carry)
            offset -= L;
        q += stepQuot + (carry ? 1 : 0);
    }
    if (waiting > 0) {
        for (int g = waiting; g < 4; ++g) {
            windows[g] = windows[0];
            phaseRows[g] = phaseRows[0];
        }
        OstrandDot::Separate4(windows, phaseRows, std::size_t(taps), sums);
        for (int g = 0; g < waiting; ++g)
            OutBuf[k++] = sums[g] * gain;
    }

    // Keep what the next output's window still reaches: the positions from
    // D on, and with them the input samples at or after D.
    const std::int64_t d = p - H;
    const std::int64_t D = Params.Centred ? std::max<std::int64_t>(d, 0) : d;
    if (D > 0) {
        const std::int64_t total = std::int64_t(held + count);
        const std::int64_t dropped = D > phase ? std::min(total, (D - phase + L - 1) / L) : 0;
        std::memmove(InBuf + taps, InBuf + taps + dropped, std::size_t(total - dropped) * sizeof(double));
        InCount = std::uint64_t(count64 - D);
        InPhase = std::uint64_t((phase + L - (D % L)) % L);
    }
    OutPos = p - D;

    OutCount = k;
    *out = OutBuf;
    return k;
}
