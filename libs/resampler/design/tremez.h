#pragma once

#include <vector>

// Parks-McClellan design of a linear-phase (symmetric) FIR low-pass filter:
// the weighted Chebyshev approximation of 1 on [0, PassEdge] and of 0 on
// [StopEdge, 0.5], frequencies in cycles per sample. Odd lengths give a
// type I filter, even lengths a type II filter (zero at half the rate).
//
// The exchange runs in long double with barycentric interpolation on a dense
// grid, so the result depends on nothing but the arguments: the same bits on
// every run. Long filters (several thousand taps) converge as well; the
// barycentric weights are scaled by 2 per factor to stay within range.
class TRemez
{
public:
    struct TParams
    {
        int Length = 0;
        long double PassEdge = 0;   // cycles per sample
        long double StopEdge = 0;   // cycles per sample
        long double PassWeight = 1; // 1 / the passband deviation aimed at
        long double StopWeight = 1; // 1 / the stop-band level aimed at
        int GridDensity = 16;       // grid points per extremal
        long double RatioStep = 10; // growth of the weight ratio per continuation stage
        int MaxIterations = 60;
    };

    // The weighted error reached: the passband deviates by Delta / PassWeight,
    // the stop band reaches Delta / StopWeight.
    long double Delta = 0;
    int Iterations = 0;
    bool Converged = false;

    // Designs the filter into h (Length coefficients, h[i] == h[Length-1-i]
    // bit for bit). Returns false when the arguments are unusable or the
    // exchange lost its alternation; h is then empty.
    bool Design(const TParams &params, std::vector<long double> &h);

    // Design in two steps, for callers that try several designs and keep
    // one: the exchange (Delta, Iterations and Converged as above), then the
    // coefficients of the last exchange that succeeded, the same bits as
    // Design gives. The coefficients cost about a third of a long design.
    bool Exchange(const TParams &params);
    void Coefficients(std::vector<long double> &h) const;

private:
    // The interpolant the exchange ended with: its nodes and values.
    int Length = 0;
    std::vector<long double> NodeX;
    std::vector<long double> NodeC;
};
