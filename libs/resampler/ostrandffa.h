#pragma once

#include <cstdint>

// The fast FIR form of long L = 1 table stages. With g0 and g1 a row's even
// and odd taps and E, O the even and odd samples of its input, the outputs
// 2i and 2i + 1 are g0 E(i) + g1 O(i) and (g0 + g1)(O + E')(i) - g0 E(i + 1)
// - g1 O(i) (E' the even samples one on): three sums of half the taps for two
// outputs where the direct form has two of all of them, a quarter fewer
// multiply-adds, and each of the three sums can be split the same way again.
//
// Every output is still a fixed function of its own window: which of the
// two formulas it takes follows the parity of its index in the stream (not
// its place in a call), each half-length sum is one chain of multiply-adds
// over fixed inputs, summed by the table stages' kernels (ostranddot.h),
// which give the same bits alone or in a vector lane, and no sum reaches
// outside the window of the output that needs it. So a stream cut into calls
// differently, or a copy of the stage, gives the same samples.
struct OstrandKeptLanes;
class OstrandRings;

namespace OstrandFfa {

// How many times a stage of this shape splits its rows (0: the direct sums):
// a deterministic function of the shape and of whether the processor's
// kernels are in use (not which), decided at creation.
int Levels(std::uint64_t L, std::uint64_t M, std::uint64_t taps, bool folded);

// Doubles of the split rows of a row of taps entries for M = 1 or 2.
std::uint64_t RowsSize(std::uint64_t taps, std::uint64_t M, int levels);
// Writes them, from the stage's reversed row (output = sum of row[m] x[m]).
void MakeRows(const double *row, std::uint64_t taps, std::uint64_t M, int levels, double *rows);

// Doubles of scratch a call needs, whatever its output count (the outputs
// run in chunks of fixed size).
std::uint64_t ScratchSize(std::uint64_t taps, std::uint64_t M, int levels);

// out[k] = the sum of row[m] x[k M + m] over m < taps, k < K, output k being
// output first + k of the stream; x holds avail samples (at least
// (K - 1) M + taps), none of them read outside an output's window. keep
// (the stage's, or null): the lanes' input the last call left in scratch or
// in rings, which this call takes where it can and replaces with its own;
// rings (the stage's, or null): where the lanes that are kept lie, when
// their rooms can be had there.
void Outputs(const double *x, std::int64_t avail, std::int64_t K, std::uint64_t M, const double *rows,
             std::uint64_t taps, int levels, std::uint64_t first, double *out, double *scratch,
             OstrandKeptLanes *keep, OstrandRings *rings);

} // namespace OstrandFfa
