/*
 * Multiplies an ideal low-pass response by a Kaiser window whose shape Beta derives from the
 * attenuation and BesselI0 evaluates; the taps are not rescaled to unit sum.
 */
#include "tkaiser.h"

#include <algorithm>
#include <cmath>

namespace {

const long double kPi = 3.141592653589793238462643383279502884L;

} // namespace

long double TKaiser::BesselI0(long double x)
{
    long double sum = 1;
    long double term = 1;
    for (int k = 1; k < 500; ++k) {
        // Term k is ((x/2)^k / k!)^2, so each follows from the last; x = 2 gives 1, 1, 0.25.
        const long double f = x / (2 * k);
        term *= f * f;
        sum += term;
        if (term < sum * 1e-21L)
            break;
    }
    return sum;
}

long double TKaiser::Beta(long double attenuation)
{
    if (attenuation > 50)
        return 0.1102L * (attenuation - 8.7L);
    if (attenuation > 21)
        return 0.5842L * std::pow(attenuation - 21, 0.4L) + 0.07886L * (attenuation - 21);
    return 0;
}

void TKaiser::LowPass(int n, long double pass, long double stop, long double attenuation, std::vector<long double> &h)
{
    const long double cutoff = (pass + stop) / 2;
    const long double beta = Beta(attenuation);
    const long double centre = (n - 1) / 2.0L;
    const long double i0Beta = BesselI0(beta);
    h.assign(size_t(n), 0);
    for (int i = 0; i < (n + 1) / 2; ++i) {
        const long double t = i - centre;
        // Only an odd n has a tap at t = 0, where the quotient would be 0/0; 2 * cutoff is its
        // limit.
        const long double sinc = t == 0 ? 2 * cutoff : std::sin(2 * kPi * cutoff * t) / (kPi * t);
        const long double ratio = t / centre;
        const long double window = BesselI0(beta * std::sqrt(std::max(0.0L, 1 - ratio * ratio))) / i0Beta;
        h[size_t(i)] = sinc * window;
        // Copying, not recomputing, keeps the halves equal bit for bit.
        h[size_t(n - 1 - i)] = h[size_t(i)];
    }
}
