#pragma once

#include "tconverter1ch.h"

#include <cstdint>
#include <vector>

// Measures a converter chain from the outside: signals in, samples out.
// Tones are placed so that each makes a whole number of cycles inside the
// analysis section of the output; there the tones are orthogonal, so a plain
// DFT at a tone's frequency gives its exact amplitude and subtracting all
// fitted tones leaves exactly what the chain added (images, aliases, block
// artefacts).
namespace ChainMeasure {

// A converter from 64-bit floating point to 64-bit floating point that
// builds its chain at equal rates too (no bypass), so that every chain can
// be measured.
TConverter1Ch::TParams FloatParams(int inRate, int outRate, int filterType, bool minPhase = false);

struct TTone
{
    double Hz;         // at the input
    double Amplitude;
};

// dc + sum of a*sin(2*pi*f*t + phase_k), t = i/rate, phases spread so the
// peaks do not add up.
std::vector<double> MakeSignal(double rate, std::uint64_t count, double dc, const std::vector<TTone> &tones);

struct TStreamResult
{
    std::vector<double> Output;        // after flushing, cut to Expected
    std::uint64_t AfterInput = 0;      // samples out once the whole input was in
    std::uint64_t Expected = 0;        // round(input count * ratio)
    std::uint64_t HeldBackBound = 0;   // what the converter says it may keep
    std::uint64_t FlushZeros = 0;      // zeros fed until Expected samples were out
    bool CallsWithinBound = true;      // no call wrote more than MaxOutputCount
    bool NothingHeld = true;           // with that capacity, nothing was held
    bool Failed = false;               // a call returned -1
};

// Feeds input in blocks of the given sizes (cycled), each call with capacity
// MaxOutputCount(block), then zeros until Expected samples are out.
TStreamResult Run(TConverter1Ch &converter, const std::vector<double> &input, double ratio,
                  const std::vector<std::uint64_t> &blockSizes);
// The same for the first count samples at input, so that a longer signal made
// once can serve shorter runs. With enough above 0 the run stops feeding once
// that many samples are out: a measurement of the start of the output gets
// the same samples there without the rest of the input and the flush
// (Output then holds at least enough samples, or all there were).
TStreamResult Run(TConverter1Ch &converter, const double *input, std::uint64_t count, double ratio,
                  const std::vector<std::uint64_t> &blockSizes, std::uint64_t enough = 0);

// Complex amplitude of a tone with a whole number of cycles in x[0..n):
// amplitude and phase (of a cosine) at cycles/n cycles per sample.
struct TFit
{
    double Amplitude;
    double Phase;
};
TFit FitOnBin(const double *x, std::uint64_t n, double cycles);

// Least-squares fit of a*cos + b*sin + c at a frequency (cycles per sample)
// with no whole-cycle requirement.
TFit FitSine(const double *x, std::uint64_t n, double cyclesPerSample, double *dc = nullptr);

// Frequency in Hz of the single tone near nominalHz in x (rate in Hz), from
// the phase advance between the two halves.
double MeasureFrequency(const double *x, std::uint64_t n, double rate, double nominalHz);

// RMS of x minus dc and the given whole-cycle tones (cycles over n each),
// using their fitted amplitudes and phases.
double ResidualRms(const double *x, std::uint64_t n, double dc, const std::vector<double> &cycles,
                   const std::vector<TFit> &fits);

double ToDb(double ratio);

} // namespace ChainMeasure
