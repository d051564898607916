#pragma once

#include "ostrand_global.h"

#include <cstddef>

// The dot products the table stages spend their time in, several outputs
// per pass so that one load of a coefficient serves several sums. The
// fastest kernel set the processor allows is picked when the library loads
// (below), and the FFT stages' kernels follow the same choice; the processor
// sets and the portable one differ only in rounding.
namespace OstrandDot {

// The table stages' kernels. Every output of a table stage is one chain of
// multiply-adds from zero over its taps in one fixed order, then times the
// gain: the processor kernels run the chain with fused multiply-adds, the
// portable ones with a multiply and an add. Computed alone (FirOne) or in a
// vector lane beside other outputs (FirLanes), an output gets the same bits,
// so a stream cut into calls differently gives the same samples.

// A run of taps: for output t of a FirLanes call, X[t + m] * Row[m] for
// m < Len.
struct TFirPart
{
    const double *X;
    const double *Row;
    std::size_t Len;
};

// out[t * outStride] = gain * (the parts' terms summed in order, each part's
// in order of m), t < count. Outputs of one phase row side by side in the
// processor's lanes, several vectors of them per pass, so that one load of a
// coefficient serves them all.
using TFirLanes = void (*)(const TFirPart *parts, std::size_t partCount, std::size_t count, double gain,
                           double *out, std::size_t outStride);
// One output, unscaled: the terms x[c + k stride] * row[...] for c < stride
// and c + k stride < len, in order of c then k, the row holding the entries
// of each c one after the other (len entries in all). With x split into
// stride streams, part c of FirLanes holds the same terms in the same order.
using TFirOne = double (*)(const double *x, const double *row, std::size_t len, std::size_t stride);

extern TFirLanes FirLanes;
extern TFirOne FirOne;

// L = 1 stages whose table reads the same backwards (bit for bit): every
// output adds each pair of taps that share a coefficient first,
// (x[m] + x[len - 1 - m]) * row[m] for m < len / 2 in order of m, then the
// middle tap where len is odd; half the multiply-adds. Their vector lanes
// read the input interleaved: lane j of row i at x[i * width + j].
//
// y[v * width + j] = gain * that sum over x[(v * step + m) * width + j],
// v < count; x aligned to 64 bytes.
using TFoldLanes = void (*)(const double *x, std::size_t step, const double *row, std::size_t len,
                            std::size_t count, double gain, double *y);
// One output, unscaled, over contiguous x.
using TFoldOne = double (*)(const double *x, const double *row, std::size_t len);
// out[i * width + j] = x[j * laneStride + i], i < rows; out aligned to 64 bytes.
using TInterleave = void (*)(const double *x, std::size_t laneStride, std::size_t rows, double *out);

extern TFoldLanes FoldLanes;
extern TFoldOne FoldOne;
extern TInterleave Interleave;
// The other way: x[j * laneStride + i] = in[i * width + j], i < rows.
using TDeinterleave = void (*)(const double *in, std::size_t rows, double *x, std::size_t laneStride);
extern TDeinterleave Deinterleave;

// Other L = 1 stages (minimum-phase tables): every output one chain over its
// taps in order, x[m] * row[m] for m < len, the same terms and order as
// FirOne with stride 1, which computes an output alone. Lanes read the input
// interleaved as for FoldLanes; with step 1 the processor kernels keep each
// input row in a register for every output of a pass that meets it.
extern TFoldLanes PlainLanes;

// M = 1 stages with L > 1: the L outputs that share one window of input,
// side by side in lanes, lane j phase j's row:
// out[i * phases + j] = gain * (x[i + m] * cols[m * stride + j] summed in
// order of m from zero, m < taps), i < count, j < phases; the terms and
// order of FirOne with stride 1 over row j, so either computes the same
// bits. cols holds the rows transposed, stride at least phases rounded up
// to 8, zeros past phases.
using TPhaseLanes = void (*)(const double *x, const double *cols, std::size_t stride, std::size_t taps,
                             std::size_t phases, std::size_t count, double gain, double *out);
extern TPhaseLanes PhaseLanes;
// The width of FoldLanes and Interleave: 8 for AVX-512, 4 for AVX2, 1 for
// the portable kernels (table stages then run FoldOne alone).
std::size_t LaneWidth();

// The kernel sets, each needing the one before: portable C++, AVX2 with
// FMA, and AVX-512 (eight outputs per vector in FirLanes, its other kernels
// AVX2's). AVX-512 and AVX2 lanes run the same chains of fused
// multiply-adds, so the two give the same bits.
enum TLevel : int { LevelPortable = 0, LevelAvx2 = 1, LevelAvx512 = 2 };
// The best set this processor runs, picked when the library loads.
TLevel BestLevel();
TLevel Level();
// Selects that set (at most the best one) for every stage of the process.
// Not thread-safe against running stages.
void SetLevel(TLevel level);

// True when a processor kernel set is in use, false for the portable one.
bool FastKernel();
// SetLevel(LevelPortable) (true) or SetLevel(BestLevel()) (false).
void SetPortable(bool portable);

} // namespace OstrandDot
