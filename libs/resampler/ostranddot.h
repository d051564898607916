#pragma once

#include "ostrand_global.h"

#include <cstddef>
#include <cstdint>

// The dot products the table stages spend their time in, several outputs
// per pass so that one load of a coefficient serves several sums. The
// fastest kernel set the processor allows is picked when the library loads
// (below), and the FFT stages' kernels follow the same choice; the processor
// sets and the portable one differ only in rounding.
namespace OstrandDot {

// The table stages' kernels. Every output of a table stage is one chain of
// multiply-adds from zero over the taps of its row in order (folded: over
// the pairs of taps that share a coefficient), then times the gain: the
// processor kernels run the chain with fused multiply-adds, the portable
// ones with a multiply and an add. Computed alone (FirOne, FoldOne) or in a
// vector lane beside other outputs, an output gets the same bits, so a
// stream cut into calls differently gives the same samples.

// One output, unscaled: x[m] * row[m] summed for m < len in order.
using TFirOne = double (*)(const double *x, const double *row, std::size_t len);
// Folded (an L = 1 table that reads the same backwards, bit for bit): the
// pairs of taps that share a coefficient added first, (x[m] + x[len - 1 - m])
// * row[m] summed for m < len / 2 in order, then the middle tap where len is
// odd; half the multiply-adds.
using TFoldOne = double (*)(const double *x, const double *row, std::size_t len);

extern TFirOne FirOne;
extern TFoldOne FoldOne;

// The lanes read the input interleaved: lane j of row i at x[i * width + j]
// (x aligned to 64 bytes), lane j holding a run of the outputs further on.
// y[v * yStride + j] = gain * (the sum of FirOne or FoldOne over
// x[(v * step + m) * width + j]), v < count, yStride a multiple of width.
// With step 1 the processor's PlainLanes keep each input row in a register
// for every output of a pass that meets it.
using TRowLanes = void (*)(const double *x, std::size_t step, const double *row, std::size_t len,
                           std::size_t count, double gain, double *y, std::size_t yStride);
extern TRowLanes PlainLanes;
extern TRowLanes FoldLanes;

// out[i * width + j] = lane[j][i], i < rows, j < width; out aligned to 64
// bytes (the lanes may start anywhere: a stage fills them from its held
// samples and the caller's block without copying the block first).
using TInterleave = void (*)(const double *const *lane, std::size_t rows, double *out);
extern TInterleave Interleave;
// The other way: x[j * laneStride + i] = in[i * width + j], i < rows.
using TDeinterleave = void (*)(const double *in, std::size_t rows, double *x, std::size_t laneStride);
extern TDeinterleave Deinterleave;

// M = 1 stages with L > 1: the L outputs that share one window of input,
// side by side in lanes, lane j phase j's row:
// out[i * phases + j] = gain * (x[i + m] * cols[m * stride + j] summed in
// order of m from zero, m < taps), i < count, j < phases; the terms and
// order of FirOne over row j, so either computes the same bits. cols holds
// the rows transposed, stride at least phases rounded up to 8, zeros past
// phases.
using TPhaseLanes = void (*)(const double *x, const double *cols, std::size_t stride, std::size_t taps,
                             std::size_t phases, std::size_t count, double gain, double *out);
extern TPhaseLanes PhaseLanes;
// The width of the lanes and Interleave: 8 for AVX-512, 4 for AVX2, 1 for
// the portable kernels (table stages then run FirOne and FoldOne alone).
std::size_t LaneWidth();

// The kernel sets, each needing the one before: portable C++, AVX2 with
// FMA, and AVX-512 (eight outputs per vector, its one-output kernels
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
