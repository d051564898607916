#include "tsdmod.h"

#include <algorithm>

namespace {

// DSD64: a loop of eight states, all sixteen weights in use.
constexpr double DecisionDsd64[8] = {
    0.803652310443052, -5.294484548544924, 14.974123863329552, -23.56658330575455,
    22.28874261804205, -12.667230388774533, 4.005297650249176, -0.543517729716724};
constexpr double StateDsd64[8] = {
    7.1931457766, -22.68630685861116, 40.9778589812719, -46.36939574322227,
    33.66324022655938, -15.31356101838154, 3.991500436793876, -0.456482270283276};

// DSD128 and up: seven states. The next-state weights are the coefficients of
// 1 - (1 - 0.85 z^-1)^7 and the last decision weight is 1 - 0.85^7, both as
// stored (not recomputed, so the bit stream never depends on the C library).
constexpr double StateHigh[7] = {
    5.95, -15.172499999999998, 21.494374999999998, -18.270218749999998,
    9.3178115625, -2.640046609375, 0.32057708828125};
constexpr double DecisionHighC6 = 0.67942291171875;

struct THighRateSet
{
    unsigned Rate;
    double C[6];  // c0 .. c5
};

constexpr THighRateSet HighRateSets[] = {
    {5644800, {1.048964705848738, -5.822323834569305, 13.495272974441676,
               -16.719429224441676, 11.677012272069303, -4.358918096473738}},
    {11289600, {1.049741169255756, -5.826205865362608, 13.503036749808686,
                -16.727192999808686, 11.680894302862606, -4.359694559880756}},
    {22579200, {1.04993529186353, -5.82717646051041, 13.504977922213563,
                -16.729134172213563, 11.681864898010408, -4.359888682488531}},
    {45158400, {1.049983822937731, -5.827419114763208, 13.505463229600963,
                -16.729619479600963, 11.682107552263206, -4.359937213562732}},
};

} // namespace

// At the higher rates c7 and d7 keep whatever they held: the loop leaves the
// eighth state out there (see the modulation kernel).
bool TSDMod::SetFiltersBySampleRate()
{
    if (mSampleRate == 2822400) {
        std::copy(DecisionDsd64, DecisionDsd64 + 8, mC);
        std::copy(StateDsd64, StateDsd64 + 8, mD);
        return true;
    }
    for (const THighRateSet &set : HighRateSets) {
        if (set.Rate != mSampleRate)
            continue;
        std::copy(set.C, set.C + 6, mC);
        mC[6] = DecisionHighC6;
        std::copy(StateHigh, StateHigh + 7, mD);
        return true;
    }
    return false;
}
