#include "ostrand.h"

#include "cacheline.h"
#include "ostranddot.h"
#include "ostrandrings.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

namespace {

// A stage runs its outputs in vector lanes once every lane holds this many
// outputs of each phase row in a call; each kernel call then takes at most
// this many vectors of lanes in all rows (a multiple of the kernels' widest
// pass), so that the outputs it writes stay in the first-level cache.
constexpr std::int64_t kLaneVectors = 4;
constexpr std::int64_t kRunVectors = 48;
// The zeros the lanes read past the filled samples, this many rows at a
// time.
constexpr std::int64_t kZeroRows = 1024;
const double kZeros[kZeroRows] = {};
// The most bytes of interleaved rows a run holds in the first-level cache
// (half of its 48 KB, beside the kernel's outputs and the input).
constexpr std::int64_t kRunBytes = 24 * 1024;
// Most phase rows the lanes take; stages with more run output by output.
constexpr std::int64_t kMaxClasses = 256;
// The widest lanes.
constexpr int kMaxLanes = 8;
// M = 1 stages run a window's L outputs side by side once a call has this
// many windows.
constexpr std::int64_t kPhaseWindows = 8;
// Doubles before a cache line.
constexpr std::uint64_t kLineSlack = 7;

// Vectors of lanes per kernel call with P phase rows: with more than four
// rows, still a full pass of twelve per row while a run's outputs take at
// most four times kRunVectors vectors (12 KB of lanes of eight), where a
// share of kRunVectors left each row's short kernel calls passes of four
// and two (seven rows: six vectors each).
std::int64_t RunVectors(std::int64_t P)
{
    return std::max<std::int64_t>({1, kRunVectors / P, std::min<std::int64_t>(12, 4 * kRunVectors / P)});
}

// The most vectors per lane with which a call keeps its interleaved input
// for the next call (L = 1, P = 1, lanes of W; 0: none): where the lanes
// hold mostly the rows' overlap (each lane's outputs moving over at most
// half the row), the next call's lanes are most of the same rows, moved by
// the samples the call consumed, at most the W Q S of its lanes' outputs;
// lanes moved by as many rows as they have keep nothing.
std::int64_t KeptUpTo(std::int64_t W, std::int64_t S, std::int64_t P, std::int64_t taps)
{
    if (P != 1 || W < 2 || taps <= S)
        return 0;
    return std::min(taps / (2 * S), (taps - S - 1) / ((W - 1) * S));
}

bool KeepsLanes(std::int64_t W, std::int64_t S, std::int64_t P, std::int64_t Q, std::int64_t taps)
{
    return Q <= KeptUpTo(W, S, P, taps);
}

} // namespace

// Doubles of scratch a call with P phase rows and Q vectors per lane needs
// (S input samples between the windows of one row's outputs): the
// interleaved input (at most S + (Q - 1) S + taps rows of W, the rows'
// first windows lying within S of each other; where the lanes are kept
// from call to call, (Q - 1) S + taps rows in a room for the moves of a few
// calls of W Q S rows, OstrandKeptLanes::Room), a run of the kernel's
// outputs, and room to align the start.
std::uint64_t Ostrand::LaneScratch(std::int64_t W, std::int64_t S, std::int64_t P, std::int64_t Q, std::int64_t taps)
{
    const std::int64_t room = KeepsLanes(W, S, P, Q, taps) ? OstrandKeptLanes::Room((Q - 1) * S + taps, Q * W * S)
                                                            : Q * S + taps;
    return std::uint64_t(room) * std::uint64_t(W) + std::uint64_t(RunVectors(P) * P * W) + 8;
}

// The most LaneScratch asks for any count of vectors per lane up to Q (the
// kept lanes' room can be the larger one below Q).
std::uint64_t Ostrand::LaneScratchUpTo(std::int64_t W, std::int64_t S, std::int64_t P, std::int64_t Q,
                                       std::int64_t taps)
{
    const std::int64_t kept = std::min(Q, KeptUpTo(W, S, P, taps));
    return std::max(LaneScratch(W, S, P, Q, taps), kept > 0 ? LaneScratch(W, S, P, kept, taps) : 0);
}

// Room in OutBuf beyond a call's outputs: the doubles before its first
// cache line, where the outputs start (TableOut), and the outputs past the
// last one that the lanes may write (and that are never kept): less than a
// vector of lanes of each phase row, the widest lanes holding 8.
std::uint64_t Ostrand::LaneSlack(std::int64_t L, std::int64_t M)
{
    const std::int64_t P = L / std::gcd(L, M);
    return kLineSlack + (P <= kMaxClasses ? std::uint64_t(P * 9) : 0);
}

// A table stage's outputs start on a cache line of OutBuf: stores of
// whole vectors then never split two lines, nor do the next stage's loads
// of them (the M 4 N 128 stage from 2.8224 MHz took about 1.1 times as long
// with its outputs 16, 32 or 48 bytes past a line, as new[] and the heap
// place them three times in four).
double *Ostrand::TableOut() const
{
    return AtCacheLine(OutBuf);
}

// Rows' worth of room InBuf keeps behind a call's samples, so that the
// stored samples move back to its start every few calls only.
std::uint64_t Ostrand::InSpare() const
{
    return 3 * std::uint64_t(RowLen);
}

// Room for count samples behind the stored ones (the leading zeros' room
// included) from InBuf + InStart on: they move back to InBuf's start where
// the room behind them runs out, and InBuf grows with InSpare to spare.
bool Ostrand::InRoom(std::uint64_t stored, std::uint64_t count)
{
    if (InStart + stored + count <= InBufSize)
        return true;
    if (InStart > 0) {
        std::memmove(InBuf, InBuf + InStart, std::size_t(stored) * sizeof(double));
        InStart = 0;
    }
    if (stored + count <= InBufSize)
        return true;
    const std::uint64_t need = stored + count;
    return BufferResize_int(&InBuf, &InBufSize, stored,
                            need > std::numeric_limits<std::uint64_t>::max() - InSpare() ? need : need + InSpare());
}

// Polyphase FIR engine of a table stage. The zero-stuffed signal u is never
// written out: InBuf holds only its input samples, oldest first, behind
// RowLen zeros that stand for the positions before the stream started, all
// from InBuf + InStart on. The bookkeeping stays in positions of u: InCount
// positions, of which those congruent to InPhase mod L hold input samples
// (InCount is congruent too, as every block adds count L positions), so
// input sample c of InBuf sits at position InPhase + c L.
//
// Once samples are dropped, InStart moves on past them instead of the kept
// ones moving back (they move to InBuf's start only when the room behind
// them runs out, every few calls): the entries before the kept samples are
// then the dropped ones. No window reads further back than the entry before
// its oldest sample, met by a phase row's leading zero where N is no
// multiple of L; that entry always holds the sample before, as in one long
// block, so that the sums do not depend on where the blocks were cut, not
// even for an infinite sample (zero times it is no number) or the sign of a
// zero sum.
//
// The table is kept as L rows, one per phase j (the taps h[j], h[j + L], ...
// that meet input samples when the newest one lies j positions before the
// output's window end), reversed and padded in front with zeros to RowLen =
// ceil(N / L) entries: every output is then one dot product of RowLen
// contiguous input samples with one contiguous row, summed in order of the
// taps by the kernels of ostranddot.h (a folded stage, L = 1 with a table
// that reads the same backwards, adds the taps that share a coefficient
// first).
std::uint64_t Ostrand::OversampleFilterFIR(double **out, const double *in, std::uint64_t count, bool)
{
    *out = nullptr;
    if (count == 0 || !Created)
        return 0;
    AllocationFailed = false;

    const std::int64_t L = std::int64_t(Params.OverSample);
    const std::int64_t M = std::int64_t(RunM);
    const std::int64_t N = std::int64_t(RunTaps);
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
    if (!InRoom(stored, count)) {
        AllocationFailed = true;
        return 0;
    }
    double *const base = InBuf + InStart;
    // The block joins InBuf behind the held samples: at once, or, where the
    // lanes read it straight from in, only the samples the next call still
    // needs, at the end (the lanes' transpose is then the one pass over it).
    bool copied = false;
    const auto takeBlock = [&]() {
        if (!copied)
            std::copy(in, in + count, base + stored);
        copied = true;
    };
    // A block inside the last call's output, which OutBuf may move, is
    // copied before that.
    {
        const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(in);
        const std::uintptr_t outFrom = reinterpret_cast<std::uintptr_t>(OutBuf);
        if (OutBuf && from < outFrom + OutBufSize * sizeof(double) && outFrom < from + count * sizeof(double))
            takeBlock();
    }
    InCount = F + count * std::uint64_t(L);

    if (!BufferResize_int(&OutBuf, &OutBufSize, OutCount, InCount / std::uint64_t(M) + 1 + LaneSlack(L, M))) {
        // The block is in u; its outputs come with the next call.
        takeBlock();
        AllocationFailed = true;
        return 0;
    }
    OutCount = 0;

    // A causal stage gives its first outputs once its own table's length
    // of positions has come, also where it runs the table of the stage it
    // absorbed too (which would have given its first in the same call).
    const std::int64_t count64 = std::int64_t(InCount);
    if ((!Params.Centred && count64 < std::int64_t(CoeffsCnt))
        || (Params.Centred && (N % 2) == 1 && count64 <= C)) {
        takeBlock();
        return 0;
    }

    const std::int64_t phase = std::int64_t(InPhase);
    // Output positions advance by M from OutPos while the window's newest
    // position p + C is stored: K outputs. Output k's newest input position
    // w = phase + q L lies offset positions before its window end; the pair
    // is carried from one output to the next, so no output pays for a
    // division. Positions are never negative here (OutPos >= 0).
    std::int64_t K = OutPos + C < count64 ? (count64 - C - OutPos - 1) / M + 1 : 0;
    std::int64_t p = OutPos + K * M;
    std::int64_t offset0 = 0, q0 = 0;
    if (K > 0) {
        const std::int64_t newest = OutPos + C;
        offset0 = ((newest % L) + L - phase) % L;
        q0 = (newest - offset0 - phase) / L;  // exact: a multiple of L
    }
    // M = 1 with L >= 4: a window's L outputs side by side; otherwise the
    // outputs of each phase row. The block is in u when the scratch cannot
    // be had, and its outputs come with the next call.
    // Long L = 1 rows: the fast FIR form (ostrandffa.cpp), over InBuf.
    // Long rows in the block form (ostrand_firblocks.cpp): the outputs of
    // whole pairs of blocks, the rest with a later call.
    if (BlockSize > 0) {
        takeBlock();
        K = BlockOutputs(K, q0, offset0);
        p = OutPos + K * M;
    } else if (FfaLevels > 0) {
        takeBlock();
        if (!FastFirOutputs(K, q0, std::int64_t(stored + count)))
            return 0;
    } else if (PhaseCols && K >= kPhaseWindows * L) {
        takeBlock();
        PhaseOutputs(K, q0, offset0);
    } else {
        if (!LanesRun(K))
            takeBlock();
        if (!RowOutputs(K, q0, offset0, std::int64_t(stored), copied ? nullptr : in, std::int64_t(count))) {
            takeBlock();
            return 0;
        }
    }
    const std::uint64_t k = std::uint64_t(K);
    OutIndex += k;

    // Keep what the next output's window still reaches: the positions from
    // D on, and with them the input samples at or after D (none yet to drop
    // while the window reaches the positions before the stream, as a causal
    // stage's can that absorbed another's table).
    const std::int64_t D = std::max<std::int64_t>(p - H, 0);
    if (D > 0) {
        const std::int64_t total = std::int64_t(held + count);
        const std::int64_t dropped = D > phase ? std::min(total, (D - phase + L - 1) / L) : 0;
        // The block's samples still needed join the kept ones where they
        // lie, or, where no held sample is kept, go to InBuf's start with the
        // one before them; the room then starts past the dropped samples.
        const std::int64_t first = taps + dropped;
        const std::int64_t blockStart = std::int64_t(stored);
        if (!copied && first >= blockStart) {
            InBuf[taps - 1] = first > blockStart ? in[first - blockStart - 1] : base[blockStart - 1];
            std::copy(in + (first - blockStart), in + count, InBuf + taps);
            InStart = 0;
        } else {
            if (!copied)
                std::copy(in, in + count, base + blockStart);
            InStart += std::uint64_t(dropped);
        }
        InCount = std::uint64_t(count64 - D);
        InPhase = std::uint64_t((phase + L - (D % L)) % L);
    } else {
        takeBlock();
    }
    OutPos = p - D;

    OutCount = k;
    *out = TableOut();
    return k;
}

// The K outputs of an M = 1 stage with its rows transposed into OutBuf
// (q0, offset0 as for RowOutputs): they run through the phases in order,
// one window after another. Whole windows in lanes of phases; the partial
// ones at either end alone, with the same sums.
void Ostrand::PhaseOutputs(std::int64_t K, std::int64_t q0, std::int64_t offset0)
{
    const std::int64_t L = std::int64_t(Params.OverSample);
    const std::int64_t taps = RowLen;
    const double gain = double(L);
    const double *x = InBuf + InStart;
    const double *rows = PhaseRows.Data;
    double *const outs = TableOut();
    const std::int64_t head = offset0 == 0 ? 0 : std::min(K, L - offset0);
    for (std::int64_t k = 0; k < head; ++k)
        outs[k] = OstrandDot::FirOne(x + q0 + 1, rows + (offset0 + k) * taps, std::size_t(taps)) * gain;
    const std::int64_t first = q0 + (offset0 == 0 ? 0 : 1);
    const std::int64_t windows = (K - head) / L;
    const std::int64_t stride = (L + 7) / 8 * 8;
    OstrandDot::PhaseLanes(x + first + 1, rows + L * taps, std::size_t(stride), std::size_t(taps), std::size_t(L),
                           std::size_t(windows), gain, outs + head);
    for (std::int64_t k = head + windows * L; k < K; ++k)
        outs[k] = OstrandDot::FirOne(x + first + windows + 1, rows + (k - head - windows * L) * taps,
                                       std::size_t(taps)) * gain;
}

// Whether RowOutputs runs K outputs in vector lanes: every lane has enough
// outputs of each phase row, and the scratch's size fits.
bool Ostrand::LanesRun(std::int64_t K) const
{
    const std::int64_t L = std::int64_t(Params.OverSample);
    const std::int64_t M = std::int64_t(RunM);
    const std::int64_t g = std::gcd(L, M);
    const std::int64_t P = L / g, S = M / g;
    const std::int64_t W = std::int64_t(OstrandDot::LaneWidth());
    const std::int64_t perRow = (K + P - 1) / P;
    const std::int64_t Q = (perRow + W - 1) / W;
    return W > 1 && perRow >= kLaneVectors * W && P <= kMaxClasses
           && LaneScratch(W, S, P, Q, RowLen) <= std::numeric_limits<std::uint32_t>::max();
}

// The K outputs into OutBuf: output k's window starts at sample q_k + 1 of
// InBuf followed by the block (InBuf holds stored samples, then the block's
// count at in, or, with in null, InBuf holds the block too) and its newest
// input sample lies offset_k positions before the window's end, q_0 = q0
// and offset_0 = offset0, the pair carried from one output to the next.
// Every P-th output uses the same phase row, its window S input samples
// further on (P M = S L positions): the outputs of each row side by side in
// vector lanes where LanesRun(K), lane j taking Q consecutive ones over the
// input interleaved for it; each alone otherwise (the block then in InBuf),
// with the same sums (folded where the table reads the same backwards, else
// the taps in order). False when the scratch cannot be had.
bool Ostrand::RowOutputs(std::int64_t K, std::int64_t q0, std::int64_t offset0, std::int64_t stored,
                         const double *in, std::int64_t blockCount)
{
    const std::int64_t L = std::int64_t(Params.OverSample);
    const std::int64_t M = std::int64_t(RunM);
    const std::int64_t taps = RowLen;
    const double gain = double(L);
    const double *x = InBuf + InStart;
    const double *rows = PhaseRows.Data;
    double *const outs = TableOut();
    const std::int64_t stepRem = M % L, stepQuot = M / L;
    const std::int64_t g = std::gcd(L, M);
    const std::int64_t P = L / g, S = M / g;
    const std::int64_t W = std::int64_t(OstrandDot::LaneWidth());
    const std::int64_t perRow = (K + P - 1) / P;
    const std::int64_t Q = (perRow + W - 1) / W;
    const std::int64_t filled = stored + blockCount;
    if (!LanesRun(K)) {
        std::int64_t offset = offset0, q = q0;
        for (std::int64_t k = 0; k < K; ++k) {
            const double *row = rows + offset * taps;
            outs[k] = (RowsFolded ? OstrandDot::FoldOne(x + q + 1, row, std::size_t(taps))
                                    : OstrandDot::FirOne(x + q + 1, row, std::size_t(taps))) * gain;
            offset += stepRem;
            const bool carry = offset >= L;
            if (carry)
                offset -= L;
            q += stepQuot + (carry ? 1 : 0);
        }
        return true;
    }
    double *scratch = Gathered.Create(std::uint32_t(LaneScratch(W, S, P, Q, taps)));
    if (!scratch) {
        AllocationFailed = true;
        return false;
    }
    // The kernel's outputs first, then the lanes: in a room of their own, or
    // kept from the last call in a room that holds their rows and a few
    // calls' moves (OstrandKeptLanes::Room), from row LaneKeep.Row0 on.
    double *lanesOut = AtCacheLine(scratch);
    double *lanes = lanesOut + RunVectors(P) * P * W;
    // Row k: the phase row and the first window of outputs k, k + P, ...
    const double *row[kMaxClasses];
    std::int64_t start[kMaxClasses];
    {
        std::int64_t offset = offset0, q = q0;
        for (std::int64_t k = 0; k < P; ++k) {
            row[k] = rows + offset * taps;
            start[k] = q + 1;
            offset += stepRem;
            const bool carry = offset >= L;
            if (carry)
                offset -= L;
            q += stepQuot + (carry ? 1 : 0);
        }
    }
    // Sample t of the stream InBuf and the block make.
    const auto at = [&](std::int64_t t) { return !in || t < stored ? x + t : in + (t - stored); };
    // Row i, lane j of the interleaved input holds sample b + j Q S + i;
    // output k + (v + j Q) P starts at row start[k] - b + v S. Lanes past
    // the filled samples read zeros; their outputs are not kept. Each lane
    // changes from InBuf to the block at one row at most: the rows between
    // two such changes go through one transpose.
    const std::int64_t b = start[0];
    const std::int64_t count = start[P - 1] - b + (Q - 1) * S + taps;
    std::int64_t whole = count;  // rows where every lane has a sample
    for (std::int64_t j = 0; j < W; ++j)
        whole = std::min(whole, std::max<std::int64_t>(0, filled - b - j * Q * S));
    // Kept lanes: with L = 1, row i, lane j holds input sample OutIndex M + j
    // Q M + i of the stream (the constant of its windows' place left out), so
    // the last call's rows from the first output's move on are this call's
    // first ones when Q and the lanes' width are the same, and only the rows
    // after them are interleaved from the input. They lie in a ring where
    // there is one (ostrandrings.h): row i at ring[(i mod ringRows) W], any
    // stretch of up to ringRows rows from there contiguous, so that they are
    // never moved back.
    std::int64_t from = 0;  // the first row to interleave
    const bool keeps = KeepsLanes(W, S, P, Q, taps);
    if (keeps) {
        double *ring = nullptr;
        std::int64_t ringRows = 0;
        bool fresh = true;
        if (const OstrandRings *rings = LaneRings(1, count, W, &fresh)) {
            ring = rings->Room(0);
            ringRows = rings->Rows();
        }
        if (fresh)
            LaneKeep = OstrandKeptLanes();
        const double *home = ring ? ring : scratch;
        const std::uint64_t first = OutIndex * std::uint64_t(M);
        const std::int64_t moved = std::int64_t(first - LaneKeep.First);
        const bool same = LaneKeep.Scratch == home && LaneKeep.Q == Q && LaneKeep.Width == W
                          && first >= LaneKeep.First && moved >= LaneKeep.Lo && moved < LaneKeep.Rows;
        if (!same) {
            LaneKeep.Row0 = 0;
        } else {
            const std::int64_t kept = std::min(LaneKeep.Rows - moved, whole);
            if (ring) {
                LaneKeep.Row0 = (LaneKeep.Row0 + moved) % ringRows;
            } else if (LaneKeep.Row0 + moved + count <= OstrandKeptLanes::Room(count, Q * W * S)) {
                LaneKeep.Row0 += moved;
            } else {
                std::memmove(lanes, lanes + (LaneKeep.Row0 + moved) * W, std::size_t(kept * W) * sizeof(double));
                LaneKeep.Row0 = 0;
            }
            from = kept;
        }
        lanes = (ring ? ring : lanes) + LaneKeep.Row0 * W;
        LaneKeep.Scratch = home;
        LaneKeep.Q = Q;
        LaneKeep.Width = W;
        LaneKeep.First = first;
        LaneKeep.Lo = 0;
        LaneKeep.Rows = whole;
    } else {
        LaneKeep = OstrandKeptLanes();  // the lanes below write over any kept ones
    }
    // The changes come in the order of the lanes from the last.
    std::int64_t cuts[kMaxLanes + 2];
    int cutCount = 0;
    cuts[cutCount++] = 0;
    for (std::int64_t j = W - 1; in && j >= 0; --j) {
        const std::int64_t c = stored - b - j * Q * S;
        if (c > 0 && c < whole)
            cuts[cutCount++] = c;
    }
    cuts[cutCount++] = whole;
    // The rows are interleaved run by run, as the kernel comes to them:
    // lanes[(i - lo) W] holds row i for lo <= i < hi. Where the rows of a run
    // fit in the first-level cache and it shares at most two thirds as many
    // with the next run as the next one adds, lanes that are not kept hold
    // only the rows of the run at hand, the ones the last run left for it
    // moved to the start: the rows are then written and read there, where
    // all the rows of a long call at once would each be fetched from the
    // second-level cache to be written, and again to be read (the stages
    // from 2.8224 MHz that take a quarter of the rate: 0.92-0.95 of their
    // time). With more rows to move, the moves cost more than they save. In
    // a ring, where there is one, the shared rows stay where they are.
    const std::int64_t run = RunVectors(P);
    const std::int64_t carried = start[P - 1] - b + taps - S;
    const std::int64_t runRows = start[P - 1] - b + (run - 1) * S + taps;
    const bool slides = !keeps && Q > run && 3 * carried <= 2 * run * S
                        && runRows * W * std::int64_t(sizeof(double)) <= kRunBytes;
    double *slideRing = nullptr;
    std::int64_t slideRows = 0;
    if (slides) {
        bool fresh = true;  // (nothing kept: any rows there are the last call's)
        if (const OstrandRings *rings = LaneRings(1, runRows, W, &fresh)) {
            slideRing = rings->Room(0);
            slideRows = rings->Rows();
            lanes = slideRing;
        }
    }
    std::int64_t lo = 0, hi = from;
    const auto interleaveTo = [&](std::int64_t upTo) {
        for (int c = 0; c + 1 < cutCount && hi < upTo; ++c) {
            const std::int64_t i0 = std::max(cuts[c], hi), i1 = std::min(cuts[c + 1], upTo);
            if (i1 <= i0)
                continue;
            const double *lane[kMaxLanes];
            for (std::int64_t j = 0; j < W; ++j)
                lane[j] = at(b + j * Q * S + i0);
            OstrandDot::Interleave(lane, std::size_t(i1 - i0), lanes + (i0 - lo) * W);
            hi = i1;
        }
        // From row whole on, lane j has samples below row filled - b - j Q S
        // (the further lanes fewer) and reads zeros after them; it changes
        // from InBuf to the block at row stored - b - j Q S. Each stretch
        // where no lane does either goes through one transpose.
        for (std::int64_t i0 = std::max(whole, hi); i0 < upTo;) {
            std::int64_t i1 = std::min(upTo, i0 + kZeroRows);
            const double *lane[kMaxLanes];
            for (std::int64_t j = 0; j < W; ++j) {
                const std::int64_t first = b + j * Q * S;
                if (i0 >= filled - first) {
                    lane[j] = kZeros;
                    continue;
                }
                i1 = std::min(i1, filled - first);
                if (in && i0 < stored - first)
                    i1 = std::min(i1, stored - first);
                lane[j] = at(first + i0);
            }
            OstrandDot::Interleave(lane, std::size_t(i1 - i0), lanes + (i0 - lo) * W);
            i0 = i1;
        }
        hi = std::max(hi, upTo);
    };
    if (!slides)
        interleaveTo(count);
    // A run of n vectors of every row: vector v of row k at
    // lanesOut[(v P + k) W], so that a transpose puts them in order.
    for (std::int64_t v0 = 0; v0 < Q; v0 += run) {
        const std::int64_t n = std::min(run, Q - v0);
        if (slides && v0 > 0) {
            const std::int64_t first = v0 * S;
            if (slideRing)
                lanes = slideRing + (first % slideRows) * W;
            else if (first < hi)
                std::memmove(lanes, lanes + (first - lo) * W, std::size_t((hi - first) * W) * sizeof(double));
            lo = first;
            hi = std::max(hi, first);
        }
        interleaveTo(std::min(count, start[P - 1] - b + (v0 + n - 1) * S + taps));
        for (std::int64_t k = 0; k < P; ++k) {
            const double *from = lanes + (start[k] - b + v0 * S - lo) * W;
            if (RowsFolded)
                OstrandDot::FoldLanes(from, std::size_t(S), row[k], std::size_t(taps), std::size_t(n), gain,
                                      lanesOut + k * W, std::size_t(P * W));
            else
                OstrandDot::PlainLanes(from, std::size_t(S), row[k], std::size_t(taps), std::size_t(n), gain,
                                       lanesOut + k * W, std::size_t(P * W));
        }
        // Lanes past the K outputs land within OutBuf's slack.
        OstrandDot::Deinterleave(lanesOut, std::size_t(n * P), outs + v0 * P, std::size_t(Q * P));
    }
    return true;
}
