#pragma once

#include <vector>

// Minimum-phase spectral factor by the cepstrum. Given the zero-phase
// coefficients p[0..2n-2] (centre at n-1) of a real response G(w), returns
// the n coefficients of the minimum-phase H with |H(w)|^2 = G(w) + lift, the
// lift being liftScale times the depth of G's lowest dip below zero, at least
// minimumLift. A larger lift moves the zeros further inside the unit circle
// and the energy of H towards its start.
//
// The log spectrum is folded on an FFT of at least 512 points per coefficient
// (at least 2^16), enough that the cepstrum's time aliasing stays below the
// double rounding of the result for the stop-band depths used here.
class TMinPhase
{
public:
    // Returns false for an empty or even-length p or a response that stays
    // non-positive after the lift.
    static bool Factor(const std::vector<long double> &p, double minimumLift, double liftScale,
                       std::vector<long double> &h);
};
