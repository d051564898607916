#pragma once

// The measured response of one coefficient table at the rate it runs at:
// levels relative to the gain at DC, from a zero-padded DFT of at least 32
// points per coefficient plus exact evaluations at the band edges.
class TFilterResponse
{
public:
    double Sum = 0;             // sum of the coefficients (the gain at DC, signed)
    double PassEdgeLevel = 0;   // dB at the pass edge
    double Deviation = 0;       // largest | |H(f)/H(0)| - 1 | from DC to the pass edge
    double StopEdgeLevel = 0;   // dB at the stop edge
    double WorstStopLevel = 0;  // highest dB from the stop edge to half the rate
    int PeakIndex = 0;          // index of the largest |coefficient| (the first, on a tie)
    bool Symmetric = false;     // h[i] == h[n-1-i] bit for bit

    // Measures h[0..n-1] at rate (Hz) with the given edges (Hz). Returns false
    // for n < 1 or edges outside (0, rate/2].
    bool Measure(const double *h, int n, double rate, double passEdge, double stopEdge);

    // |H(f)| by direct summation in long double.
    static long double MagnitudeAt(const double *h, int n, long double cyclesPerSample);
};
