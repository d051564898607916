#include "tminphase.h"

#include "tfp.h"

#include <algorithm>
#include <cmath>

namespace {

// The inverse transform through the forward one: conj(FFT(conj(x))) / n.
void inverse(TFP &fft, std::vector<TCplx_double> &dst, std::vector<TCplx_double> &src, int n)
{
    for (TCplx_double &v : src)
        v.im = -v.im;
    fft.FP(dst.data(), src.data(), n);
    for (TCplx_double &v : dst) {
        v.re /= n;
        v.im = -v.im / n;
    }
}

} // namespace

bool TMinPhase::Factor(const std::vector<long double> &p, double minimumLift, double liftScale,
                       std::vector<long double> &h)
{
    h.clear();
    if (p.empty() || p.size() % 2 == 0)
        return false;
    const int taps = int(p.size() + 1) / 2;
    int size = 1 << 16;
    while (size < 512 * taps && size < (1 << 24))
        size *= 2;
    TFP fft;
    if (!fft.Create(size))
        return false;
    std::vector<TCplx_double> a(size_t(size), TCplx_double{0, 0});
    std::vector<TCplx_double> b(size_t(size), TCplx_double{0, 0});

    // Zero-phase placement: centre at index 0, the two sides wrapped.
    const int centre = taps - 1;
    a[0].re = double(p[size_t(centre)]);
    for (int k = 1; k < taps; ++k) {
        a[size_t(k)].re = double(p[size_t(centre + k)]);
        a[size_t(size - k)].re = double(p[size_t(centre - k)]);
    }
    fft.FP(b.data(), a.data(), size);

    // Lift by the deepest dip times liftScale (above 1), so that P is
    // positive and its zeros stay off the unit circle.
    double lowest = b[0].re;
    for (int k = 1; k < size; ++k)
        lowest = std::min(lowest, b[size_t(k)].re);
    const double lift = std::max(-lowest * liftScale, minimumLift);
    for (int k = 0; k < size; ++k)
        b[size_t(k)].re += lift;

    // log |H| = log(P) / 2.
    for (int k = 0; k < size; ++k) {
        const double power = b[size_t(k)].re;
        if (!(power > 0) || !std::isfinite(power))
            return false;
        a[size_t(k)].re = 0.5 * std::log(power);
        a[size_t(k)].im = 0;
    }
    inverse(fft, b, a, size);

    // Fold the real cepstrum onto positive quefrencies: the log spectrum of
    // the minimum-phase factor.
    for (int k = 0; k < size; ++k) {
        double c = 0;
        if (k == 0 || k == size / 2)
            c = b[size_t(k)].re;
        else if (k < size / 2)
            c = 2 * b[size_t(k)].re;
        a[size_t(k)].re = c;
        a[size_t(k)].im = 0;
    }
    fft.FP(b.data(), a.data(), size);
    for (int k = 0; k < size; ++k) {
        const double mag = std::exp(b[size_t(k)].re);
        const double phase = b[size_t(k)].im;
        a[size_t(k)].re = mag * std::cos(phase);
        a[size_t(k)].im = mag * std::sin(phase);
    }
    inverse(fft, b, a, size);
    h.resize(size_t(taps));
    for (int k = 0; k < taps; ++k)
        h[size_t(k)] = b[size_t(k)].re;
    return true;
}
