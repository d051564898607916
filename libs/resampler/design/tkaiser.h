#pragma once

#include <vector>

// Kaiser-windowed sinc low-pass filters: the starting point of the exchange
// and the designer's fallback. Frequencies in cycles per sample.
class TKaiser
{
public:
    // The modified Bessel function of the first kind, order 0.
    static long double BesselI0(long double x);
    // Kaiser's window parameter for a stop band attenuation in dB.
    static long double Beta(long double attenuation);
    // n symmetric taps, cutoff half way between pass and stop.
    static void LowPass(int n, long double pass, long double stop, long double attenuation,
                        std::vector<long double> &h);
};
