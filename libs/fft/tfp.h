#pragma once

#include "corvane_global.h"
#include "tcplx_double.h"

#include <QByteArray>

// Radix-2 complex FFT of power-of-two length, self-sorting (Stockham): input
// and output in natural order, no bit reversal.
//
//   dst[m] = sum_j src[j] * exp(-2*pi*i*j*m/n)      (forward, unscaled)
//
// Applying FP twice gives n * x[(n - s) mod n] at index s; the FFT filter
// stages use that in place of an inverse transform.
//
// The twiddle factors are prepared once per size by rotation, with fused
// multiply-adds, and stored as Y, X + Y and X - Y so that every complex product
// takes three multiplications. Tables of one size are made once per process
// and shared by every transform of that size (and by copies), which only read
// them.
class CORVANE_EXPORT TFP
{
public:
    // sin and cos of pi / 2^(k+1), k = 0..28, as the C library computes them.
    static const double SinData[29];
    static const double CosData[29];

    // The largest size the constant tables allow.
    static constexpr int MaxSize = 1 << 29;

    QByteArray TwSin;   // Y of every factor w = X + iY
    QByteArray TwSum;   // X + Y
    QByteArray TwDiff;  // X - Y

    TFP() = default;

    // Empties the tables and builds them for n (a power of two). n < 2 leaves
    // them empty. Returns false, with empty tables, for n above MaxSize.
    bool Create(int n);

    // Forward transform of n elements of src into dst. src is work space and is
    // overwritten; dst and src must not overlap. The tables must have been
    // built for n or a larger power of two.
    void FP(TCplx_double *dst, TCplx_double *src, int n);

    // Selects the portable transform kernel instead of the fastest one the
    // processor allows (both give the same bits), for every TFP in the
    // process. For tests and benchmarks; not thread-safe against running
    // transforms.
    static void SetPortableKernel(bool portable);

    // Number of twiddle factors in the tables.
    int FactorCount() const { return int(TwSin.size() / qsizetype(sizeof(double))); }

private:
    bool MakeTables(int n);
    void Interleave(int n);

    // The same factors laid out for the vector kernel: per factor P, Q
    // side by side, and Y twice.
    QByteArray TwPQ;
    QByteArray TwYY;
};
