#pragma once

#include "ostrand_global.h"

#include <cstddef>

// The dot products both stage engines spend their time in, four outputs per
// pass so that one load of the signal (or of a coefficient row) serves
// several sums. The fastest kernel the processor allows is picked when the
// library loads (AVX2 with FMA where present, else a portable one); the two
// differ only in rounding.
//
// Every output is summed the same way wherever it falls in a group of four,
// so a stream cut into blocks differently gives the same bits.
namespace OstrandDot {

// out[k] = sum over i < count of x[i] * row[k][i], k = 0..3.
using TShared4 = void (*)(const double *x, const double *const row[4], std::size_t count, double out[4]);
// out[k] = sum over i < count of x[k][i] * row[k][i], k = 0..3.
using TSeparate4 = void (*)(const double *const x[4], const double *const row[4], std::size_t count, double out[4]);

// out[k] = sum over i < count of x[k][i] * row[i], k = 0..3: each output
// summed exactly as Separate4 sums it, one load of the row serving four.
using TSeparateRow4 = void (*)(const double *const x[4], const double *row, std::size_t count, double out[4]);

extern TShared4 Shared4;
extern TSeparate4 Separate4;
extern TSeparateRow4 SeparateRow4;

// True when the processor kernel is in use, false for the portable one.
bool FastKernel();
// Selects the portable kernels (true) or the fastest ones (false) for every
// stage of the process. Not thread-safe against running stages.
void SetPortable(bool portable);

} // namespace OstrandDot
