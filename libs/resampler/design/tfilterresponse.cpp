/*
 * Measures the frequency response of a finished coefficient table. Measure takes the sum, peak and
 * symmetry from the coefficients, then scans a zero-padded FFT for the worst pass-band deviation
 * and stop-band level. MagnitudeAt evaluates single frequencies directly, since a band edge need
 * not fall on an FFT bin. Levels are relative to the DC gain, so the table's scale does not affect
 * them.
 */
#include "tfilterresponse.h"

#include "tfp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const long double kPi = 3.141592653589793238462643383279502884L;

double toDb(long double ratio)
{
    // 1e-30 is exactly -600 dB, so the floor joins the curve without a step; the negated test also
    // catches zero and NaN.
    if (!(ratio > 1e-30L))
        return -600;
    return double(20 * std::log10(ratio));
}

} // namespace

long double TFilterResponse::MagnitudeAt(const double *h, int n, long double cyclesPerSample)
{
    long double re = 0;
    long double im = 0;
    for (int i = 0; i < n; ++i) {
        // The phase reduced to one turn keeps cos and sin exact for long tables.
        const long double turns = std::fmod(cyclesPerSample * i, 1.0L);
        re += h[i] * std::cos(2 * kPi * turns);
        im -= h[i] * std::sin(2 * kPi * turns);
    }
    return std::sqrt(re * re + im * im);
}

bool TFilterResponse::Measure(const double *h, int n, double rate, double passEdge, double stopEdge)
{
    *this = TFilterResponse();
    if (n < 1 || !(rate > 0) || !(passEdge > 0) || !(stopEdge > 0) || passEdge > rate / 2 || stopEdge > rate / 2)
        return false;

    long double sum = 0;
    double largest = -1;
    for (int i = 0; i < n; ++i) {
        sum += h[i];
        if (std::fabs(h[i]) > largest) {
            largest = std::fabs(h[i]);
            PeakIndex = i;
        }
    }
    Sum = double(sum);
    Symmetric = true;
    // Compares bits, so 0.0 and -0.0 count as different. The middle coefficient of an odd length
    // has no partner.
    for (int i = 0; i < n / 2; ++i)
        if (std::memcmp(&h[i], &h[n - 1 - i], sizeof(double)) != 0)
            Symmetric = false;
    const long double dc = std::fabs(sum);
    if (!(dc > 0))
        return false;

    // Aims at 32 bins per coefficient, within 2^15 and 2^22: n = 5000 needs 160000 and gets
    // 262144.
    int size = 1 << 15;
    while (size < 32 * n && size < (1 << 22))
        size *= 2;
    TFP fft;
    if (!fft.Create(size))
        return false;
    std::vector<TCplx_double> in(size_t(size), TCplx_double{0, 0});
    std::vector<TCplx_double> out(static_cast<size_t>(size));
    for (int i = 0; i < n; ++i)
        in[size_t(i)].re = h[i];
    fft.FP(out.data(), in.data(), size);

    const long double passAt = MagnitudeAt(h, n, passEdge / (long double)rate) / dc;
    const long double stopAt = MagnitudeAt(h, n, stopEdge / (long double)rate) / dc;
    const long double nyquistAt = MagnitudeAt(h, n, 0.5L) / dc;
    // Both maxima start from the exact edge values, which the bins may straddle.
    long double deviation = std::fabs(passAt - 1);
    long double worst = std::max(stopAt, nyquistAt);
    for (int k = 0; k <= size / 2; ++k) {
        const double f = double(k) * rate / size;
        const TCplx_double &v = out[size_t(k)];
        const long double mag = std::sqrt((long double)v.re * v.re + (long double)v.im * v.im) / dc;
        if (f <= passEdge)
            deviation = std::max(deviation, std::fabs(mag - 1));
        if (f >= stopEdge)
            worst = std::max(worst, mag);
    }
    PassEdgeLevel = toDb(passAt);
    Deviation = double(deviation);
    StopEdgeLevel = toDb(stopAt);
    WorstStopLevel = toDb(worst);
    return true;
}
