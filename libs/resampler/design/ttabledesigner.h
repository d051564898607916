#pragma once

#include "ttablename.h"

#include <QString>

#include <vector>

// Designs one coefficient table from what its name states (TTableName).
//
// Linear-phase tables are Parks-McClellan designs of exactly N taps, aimed at
// the named attenuation plus a small margin in the stop band and at a tenth of
// the named tolerance (10^-5 without one) in the passband. Minimum-phase
// tables are the spectral factors of a linear-phase design of 2N-1 taps whose
// response, lifted by its stop-band ripple, is |H|^2: twice the attenuation in
// dB and twice the passband deviation. Every table is finally scaled to the
// sum its name calls for. The result depends on nothing but the name.
class TTableDesigner
{
public:
    struct TResult
    {
        std::vector<double> Coeffs;
        long double Delta = 0;     // the exchange's weighted error (below 1: both aims met)
        int Iterations = 0;
        double PassDeviationAim = 0;  // the passband aim of the final exchange
        bool Converged = false;
        bool KaiserFallback = false;  // the exchange failed: windowed sinc instead
        double DesignPassEdge = 0;    // Hz, the edges the design used
        double DesignStopEdge = 0;
    };

    // Margin in dB added to the named attenuation.
    static constexpr double AttenuationMargin = 3.0;
    // The largest passband deviation the stop band may claim when N is short
    // (0.0043 dB): chains run up to two such tables, and their level at 1 kHz
    // must stay within 0.01 dB of the tables' gains at DC. Beyond it the stop
    // band gives way.
    static constexpr long double PassCap = 5e-4L;

    static bool Design(const TTableName &name, TResult &result, QString *errorText = nullptr);
};
