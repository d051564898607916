#include "ostrand.h"

#include "ostranddot.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

namespace {

// Vector lanes pay once each row has this many outputs in a call.
constexpr std::int64_t kLaneRun = 8;
// Outputs of a row per kernel call (a multiple of the kernels' widest pass)
// at most, and about how many outputs of all rows one round of calls writes
// (16 KiB, so they stay in the first-level cache).
constexpr std::int64_t kChunk = 256;
constexpr std::int64_t kRoundOutputs = 2048;
// Most sub-rows (S) the lanes take; finer splits run one output at a time.
constexpr std::int64_t kMaxParts = 64;

// A folded stage interleaves its input for the vector lanes once every lane
// holds this many outputs of a call; each kernel call then takes this many
// vectors of lanes at most (a multiple of the kernels' widest pass).
constexpr std::int64_t kLaneVectors = 4;
constexpr std::int64_t kRunVectors = 48;

// The interleaved input's first row, on a 64-byte boundary.
double *AlignedLanes(double *scratch)
{
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(scratch);
    return reinterpret_cast<double *>((at + 63) / 64 * 64);
}

} // namespace

// Doubles of scratch a folded call with Q vectors per lane needs: the
// interleaved input ((Q - 1) S + taps rows of W), a run of the kernel's
// outputs, and room to align the start.
std::uint64_t Ostrand::LaneScratch(std::int64_t W, std::int64_t S, std::int64_t Q, std::int64_t taps)
{
    return std::uint64_t((Q - 1) * S + taps) * std::uint64_t(W) + std::uint64_t(kRunVectors * W) + 8;
}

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
// contiguous input samples with one contiguous row (kept as S sub-rows
// where S > 1, see DesignRows), summed in a fixed order by the kernels of
// ostranddot.h. An L = 1 stage keeps its row whole (OneRowOutputs); a folded
// one (its table reads the same backwards) adds the taps that share a
// coefficient first.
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

    const std::int64_t phase = std::int64_t(InPhase);
    // Output positions advance by M from OutPos while the window's newest
    // position p + C is stored: K outputs. Output k's newest input position
    // w = phase + q L lies offset positions before its window end; the pair
    // is carried from one output to the next, so no output pays for a
    // division. Positions are never negative here (OutPos >= 0).
    const std::int64_t K = OutPos + C < count64 ? (count64 - C - OutPos - 1) / M + 1 : 0;
    const std::int64_t p = OutPos + K * M;
    std::int64_t offset0 = 0, q0 = 0;
    if (K > 0) {
        const std::int64_t newest = OutPos + C;
        offset0 = ((newest % L) + L - phase) % L;
        q0 = (newest - offset0 - phase) / L;  // exact: a multiple of L
    }
    // L = 1: one row, the windows of consecutive outputs M samples apart;
    // otherwise L phase rows. Either way the block is in u when the scratch
    // cannot be had, and its outputs come with the next call.
    const std::int64_t filled = std::int64_t(stored + count);
    if (L == 1 ? !OneRowOutputs(K, q0, filled) : !LaneOutputs(K, q0, offset0, filled))
        return 0;
    const std::uint64_t k = std::uint64_t(K);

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

// The K outputs of an L = 1 stage into OutBuf: output k's window starts at
// input sample q0 + 1 + k M of InBuf, which holds filled samples. Outputs
// side by side in vector lanes where there are enough of them, lane j taking
// Q consecutive ones over the input interleaved for it; each alone
// otherwise, with the same sums (folded where the table reads the same
// backwards, else the taps in order). False when the scratch cannot be had.
bool Ostrand::OneRowOutputs(std::int64_t K, std::int64_t q0, std::int64_t filled)
{
    const std::int64_t S = std::int64_t(Params.DownSample);
    const std::int64_t taps = RowLen;
    const double gain = double(Params.OverSample);
    const double *x = InBuf;
    const double *row = PhaseRows.Data;
    const std::int64_t W = std::int64_t(OstrandDot::LaneWidth());
    const std::int64_t Q = (K + W - 1) / W;
    double *lanes = nullptr;
    if (W > 1 && K >= kLaneVectors * W) {
        const std::uint64_t need = LaneScratch(W, S, Q, taps);
        if (need <= std::numeric_limits<std::uint32_t>::max()) {
            double *scratch = Gathered.Create(std::uint32_t(need));
            if (!scratch) {
                AllocationFailed = true;
                return false;
            }
            lanes = AlignedLanes(scratch);
        }
    }
    if (!lanes) {
        if (RowsFolded) {
            for (std::int64_t k = 0; k < K; ++k)
                OutBuf[k] = OstrandDot::FoldOne(x + q0 + 1 + k * S, row, std::size_t(taps)) * gain;
        } else {
            for (std::int64_t k = 0; k < K; ++k)
                OutBuf[k] = OstrandDot::FirOne(x + q0 + 1 + k * S, row, std::size_t(taps), 1) * gain;
        }
        return true;
    }
    const OstrandDot::TFoldLanes kernel = RowsFolded ? OstrandDot::FoldLanes : OstrandDot::PlainLanes;
    // Row i, lane j of the interleaved input holds input sample b + j Q S + i;
    // output v + j Q starts at row v S. Lanes past the stored input read
    // zeros; their outputs are not kept.
    const std::int64_t b = q0 + 1;
    const std::int64_t rows = (Q - 1) * S + taps;
    std::int64_t whole = rows;  // rows where every lane has a sample
    for (std::int64_t j = 0; j < W; ++j)
        whole = std::min(whole, std::max<std::int64_t>(0, filled - b - j * Q * S));
    OstrandDot::Interleave(x + b, std::size_t(Q * S), std::size_t(whole), lanes);
    for (std::int64_t i = whole; i < rows; ++i)
        for (std::int64_t j = 0; j < W; ++j) {
            const std::int64_t from = b + j * Q * S + i;
            lanes[i * W + j] = from < filled ? x[from] : 0.0;
        }
    double *lanesOut = lanes + rows * W;
    for (std::int64_t v0 = 0; v0 < Q; v0 += kRunVectors) {
        const std::int64_t n = std::min(kRunVectors, Q - v0);
        kernel(lanes + v0 * S * W, std::size_t(S), row, std::size_t(taps), std::size_t(n), gain, lanesOut);
        if (v0 + (W - 1) * Q + n <= K) {
            OstrandDot::Deinterleave(lanesOut, std::size_t(n), OutBuf + v0, std::size_t(Q));
            continue;
        }
        for (std::int64_t j = 0; j < W; ++j) {
            const std::int64_t first = v0 + j * Q;
            const std::int64_t kept = std::min(n, K - first);
            for (std::int64_t v = 0; v < kept; ++v)
                OutBuf[first + v] = lanesOut[v * W + j];
        }
    }
    return true;
}

// The K outputs of a stage that is not folded into OutBuf: output k's window
// starts at InBuf[q_k + 1], which holds filled samples, and its newest input
// sample lies offset_k positions before the window's end (q_0 = q0,
// offset_0 = offset0, the pair carried from one output to the next).
// Outputs of one phase row side by side in vector lanes where a row has
// enough of them; each alone otherwise, with the same sums. False when the
// scratch cannot be had.
bool Ostrand::LaneOutputs(std::int64_t K, std::int64_t q0, std::int64_t offset0, std::int64_t filled)
{
    const std::int64_t L = std::int64_t(Params.OverSample);
    const std::int64_t M = std::int64_t(Params.DownSample);
    const std::int64_t taps = RowLen;
    const double gain = double(L);
    const double *x = InBuf;
    const double *rows = PhaseRows.Data;
    const std::int64_t stepRem = M % L, stepQuot = M / L;
    if (PhaseCols && K >= kLaneRun * L) {
        // M = 1: the outputs run through the phases in order, one window
        // after another. Whole windows in lanes; the partial ones at either
        // end alone, with the same sums.
        const std::int64_t head = offset0 == 0 ? 0 : std::min(K, L - offset0);
        for (std::int64_t k = 0; k < head; ++k)
            OutBuf[k] = OstrandDot::FirOne(x + q0 + 1, rows + (offset0 + k) * taps, std::size_t(taps), 1) * gain;
        const std::int64_t first = q0 + (offset0 == 0 ? 0 : 1);
        const std::int64_t windows = (K - head) / L;
        const std::int64_t stride = (L + 7) / 8 * 8;
        OstrandDot::PhaseLanes(x + first + 1, rows + L * taps, std::size_t(stride), std::size_t(taps), std::size_t(L),
                               std::size_t(windows), gain, OutBuf + head);
        for (std::int64_t k = head + windows * L; k < K; ++k)
            OutBuf[k] = OstrandDot::FirOne(x + first + windows + 1, rows + (k - head - windows * L) * taps,
                                           std::size_t(taps), 1) * gain;
        return true;
    }
    // Every P-th output uses the same phase row, its window S input samples
    // further on (P M = S L positions).
    const std::int64_t g = std::gcd(L, M);
    const std::int64_t P = L / g, S = M / g;
    const std::int64_t parts = std::min(S, taps);
    // Input sample q is the newest of output k's window; the row's first
    // entry meets sample q - taps + 1, which lies at InBuf[q + 1].
    const std::int64_t b = q0 + 1;
    const std::int64_t streamLen = (filled - b + S - 1) / S;
    bool lanes = K >= kLaneRun * P && parts <= kMaxParts;
    double *streams = nullptr;
    if (lanes && S > 1) {
        // The windows of one row's outputs step by S: split the input from
        // the first window on into S streams (stream e holds the samples at
        // b + e + u S), in which they step by one.
        if (std::uint64_t(S) * std::uint64_t(streamLen) > std::numeric_limits<std::uint32_t>::max()) {
            lanes = false;
        } else {
            streams = Gathered.Create(std::uint32_t(S * streamLen));
            if (!streams) {
                AllocationFailed = true;
                return false;
            }
            // Read in order; the last row may be partial.
            const std::int64_t whole = (filled - b) / S;
            const double *from = x + b;
            for (std::int64_t u = 0; u < whole; ++u, from += S)
                for (std::int64_t e = 0; e < S; ++e)
                    streams[e * streamLen + u] = from[e];
            for (std::int64_t u = whole; u < streamLen; ++u)
                for (std::int64_t e = 0; e < S; ++e)
                    streams[e * streamLen + u] = b + u * S + e < filled ? x[b + u * S + e] : 0.0;
        }
    }

    if (lanes) {
        // Row by row (one call per phase class), a run of chunk outputs of
        // each class at a time, so the outputs written stay near each other.
        OstrandDot::TFirPart part[kMaxParts];
        const std::int64_t classes = std::min(P, K);
        const std::int64_t perClass = (K + P - 1) / P;
        const std::int64_t chunk = std::max<std::int64_t>(64, std::min(kChunk, kRoundOutputs / P) / 64 * 64);
        for (std::int64_t t0 = 0; t0 < perClass; t0 += chunk) {
            std::int64_t offset = offset0, q = q0;
            for (std::int64_t k = 0; k < classes; ++k) {
                const std::int64_t n = std::min(chunk, (K - k + P - 1) / P - t0);
                if (n > 0) {
                    const std::int64_t w = q + 1 + t0 * S;
                    const double *row = rows + offset * taps;
                    if (S == 1) {
                        part[0] = {x + w, row, std::size_t(taps)};
                    } else {
                        for (std::int64_t c = 0; c < parts; ++c) {
                            const std::int64_t e = w - b + c;
                            const std::int64_t len = (taps - c + S - 1) / S;
                            part[c] = {streams + (e % S) * streamLen + e / S, row, std::size_t(len)};
                            row += len;
                        }
                    }
                    OstrandDot::FirLanes(part, std::size_t(parts), std::size_t(n), gain, OutBuf + k + t0 * P,
                                         std::size_t(P));
                }
                offset += stepRem;
                const bool carry = offset >= L;
                if (carry)
                    offset -= L;
                q += stepQuot + (carry ? 1 : 0);
            }
        }
    } else {
        // Few outputs per row (or rows split too finely): one at a time, the
        // same sums.
        std::int64_t offset = offset0, q = q0;
        for (std::int64_t k = 0; k < K; ++k) {
            OutBuf[k] = OstrandDot::FirOne(x + q + 1, rows + offset * taps, std::size_t(taps), std::size_t(S)) * gain;
            offset += stepRem;
            const bool carry = offset >= L;
            if (carry)
                offset -= L;
            q += stepQuot + (carry ? 1 : 0);
        }
    }
    return true;
}
