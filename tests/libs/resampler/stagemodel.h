#pragma once

// Long-double models of the two stage engines, written from their
// definitions and nothing else: the table stage as zero-stuff, convolve and
// decimate; the FFT stage as its literal block algorithm (window, transform,
// mask, transform forward again, read backwards on the output grid).

#include "ostrand.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace StageModel {

using LComplex = std::complex<long double>;
const long double kPi = 3.141592653589793238462643383279502884L;

// Zero-stuff by L, y(p) = L * sum h[j] u[p + C - j], keep p = 0, M, 2M, ...
// while p + C lies inside the stuffed stream.
template <class TSample>
std::vector<long double> BruteForceFIR(const std::vector<TSample> &x, const std::vector<double> &h, long L, long M,
                                       bool centred)
{
    const long N = long(h.size());
    const long H = centred ? N / 2 : N - 1;
    const long C = N - 1 - H;
    const long T = long(x.size()) * L;
    std::vector<long double> u(std::size_t(T), 0.0L);
    for (std::size_t i = 0; i < x.size(); ++i)
        u[i * std::size_t(L)] = x[i];
    std::vector<long double> y;
    for (long p = 0; p + C < T; p += M) {
        long double sum = 0;
        for (long j = 0; j < N; ++j) {
            const long q = p + C - j;
            if (q >= 0 && q < T)
                sum += (long double)h[std::size_t(j)] * u[std::size_t(q)];
        }
        y.push_back(sum * L);
    }
    return y;
}

// Forward transform in long double, unscaled: a plain DFT for small n, an
// iterative radix-2 transform (bit-reversed order first) for large n, where
// the plain one would take minutes.
inline std::vector<LComplex> ForwardL(const std::vector<LComplex> &a, const std::vector<LComplex> &tw)
{
    const std::size_t n = a.size();
    std::vector<LComplex> r(n);
    if (n <= 256) {
        for (std::size_t m = 0; m < n; ++m) {
            LComplex s = 0;
            for (std::size_t j = 0; j < n; ++j)
                s += a[j] * tw[(j * m) % n];
            r[m] = s;
        }
        return r;
    }
    std::size_t bits = 0;
    while ((std::size_t(1) << bits) < n)
        ++bits;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t rev = 0;
        for (std::size_t b = 0; b < bits; ++b)
            rev |= ((i >> b) & 1) << (bits - 1 - b);
        r[rev] = a[i];
    }
    for (std::size_t len = 2; len <= n; len *= 2) {
        const std::size_t stride = n / len;
        for (std::size_t start = 0; start < n; start += len) {
            for (std::size_t k = 0; k < len / 2; ++k) {
                const LComplex t = r[start + k + len / 2] * tw[k * stride];
                r[start + k + len / 2] = r[start + k] - t;
                r[start + k] += t;
            }
        }
    }
    return r;
}

// The block filter as the design states it, in long double:
// window and mask from the band parameters, ov leading zeros, blocks of n at
// a hop of n - 2 ov, each windowed, transformed, masked, transformed forward
// again and read backwards from n - ov - 1 - phase down to ov in steps of M.
template <class TSample>
std::vector<long double> BlockModel(const std::vector<TSample> &x, const Ostrand::TParams &p)
{
    const long n = long(p.CoeffsLen), L = long(p.OverSample), M = long(p.DownSample);
    const long ov = p.Overlap > 0 ? long(p.Overlap * double(n)) : 0;
    const long hop = n - 2 * ov;

    std::vector<long double> w(std::size_t(n), (long double)L);
    // The ramps' arguments are running sums of 1/t in double, as designed
    // (over thousands of elements they drift from i/t by more than the
    // tolerance of the comparisons).
    const long t = long(double(ov) * p.Taper);
    const double step = t > 0 ? 1.0 / double(t) : 0.0;
    double rise = 0, fall = step;
    for (long i = 0; i < t; ++i) {
        w[std::size_t(i)] = std::sin(kPi / 2 * (long double)rise) * L;
        w[std::size_t(n - t + i)] = std::cos(kPi / 2 * (long double)fall) * L;
        rise += step;
        fall += step;
    }
    std::vector<long double> mask(std::size_t(n), 1.0L);
    const long double floor = std::pow(10.0L, (long double)p.StopBand_dB / 20);
    const long half = n / 2;
    const long tr = long(p.Transition * double(n) * 0.5 / double(M));
    const long pb = long(double(n) * p.Passband * 0.5 / double(M));
    long start = pb + tr > half ? half - tr : pb;
    for (long k = start; k < half; ++k) {
        const long i = k - start;
        mask[std::size_t(k)] = i < tr ? (tr == 1 ? 1.0L : (0.5L * std::cos(i * kPi / (tr - 1)) + 0.5L) * (1 - floor) + floor)
                                      : floor;
    }
    for (long i = 0; i < half; ++i)
        mask[std::size_t(n - 1 - i)] = mask[std::size_t(i)];

    std::vector<LComplex> tw(static_cast<std::size_t>(n));
    for (long k = 0; k < n; ++k)
        tw[std::size_t(k)] = std::polar(1.0L, -2 * kPi * k / n);
    auto dft = [&](const std::vector<LComplex> &a) { return ForwardL(a, tw); };

    std::vector<long double> u(std::size_t(ov) + x.size() * std::size_t(L), 0.0L);
    for (std::size_t i = 0; i < x.size(); ++i)
        u[std::size_t(ov) + i * std::size_t(L)] = x[i];
    std::vector<long double> y;
    long phase = 0;
    for (long b = 0; b + n <= long(u.size()); b += hop) {
        std::vector<LComplex> block(static_cast<std::size_t>(n));
        for (long j = 0; j < n; ++j)
            block[std::size_t(j)] = u[std::size_t(b + j)] * w[std::size_t(j)];
        std::vector<LComplex> spectrum = dft(block);
        for (long j = 0; j < n; ++j)
            spectrum[std::size_t(j)] *= mask[std::size_t(j)];
        const std::vector<LComplex> twice = dft(spectrum);
        long last = n - ov - 1 - phase;
        for (long s = last; s >= ov; s -= M) {
            y.push_back(twice[std::size_t(s)].real() / n);
            last = s;
        }
        phase = ov + M - 1 - last;
    }
    return y;
}

inline long double MaxAbs(const std::vector<long double> &v)
{
    long double m = 0;
    for (long double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

} // namespace StageModel
