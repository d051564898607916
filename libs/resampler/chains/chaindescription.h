#pragma once

#include "tconverter1ch.h"

#include <cstdint>

// Constant descriptions of the stage chains. One member describes one input
// rate and filter kind; TConverter1Ch::FilterIn runs any member the same way:
// pick the case by output rate and phase, multiply the gain once, create the
// stages in order, stop at the first that fails.
namespace OstrandChains {

enum class TStageKind : std::uint8_t {
    Table,          // polyphase FIR over a coefficient table
    FFT,            // FFT block filter with constant band edges
    FFTTransposed,  // FFT block filter whose edges scale with the 55/54 transposition
};

// One stage. Which fields count depends on Kind.
struct TStageDesc
{
    TStageKind Kind;
    std::uint32_t L;
    std::uint32_t M;
    // Table: the table's first coefficient and its full length N.
    const double *Coeffs;
    std::uint64_t CoeffsLen;
    bool Centred;
    // FFT kinds: transform size n, overlap, taper, stop-band floor.
    std::uint64_t FFTSize;
    double Overlap;
    double Taper;
    double StopBand_dB;
    // FFT: Passband and Transition as the record takes them.
    // FFTTransposed: with r the transposition ratio, Passband = r*PassHz/NyquistHz
    // and Transition = (StopHz - r*PassHz)/NyquistHz, unless FixedTransition
    // is positive, which is then the Transition itself.
    double Passband;
    double Transition;
    double PassHz;
    double NyquistHz;
    double StopHz;
    double FixedTransition;
};

constexpr TStageDesc TableStage(std::uint32_t L, std::uint32_t M, const double *coeffs, std::uint64_t length, bool centred)
{
    return {TStageKind::Table, L, M, coeffs, length, centred, 0, -0.1, 0.6, -200, 0.9, 0.1, 0, 0, 0, 0};
}

// A table stage over a whole table whose length the chain states as N: a
// table of any other length does not match and the chain does not compile.
template <std::uint64_t N>
constexpr TStageDesc TableStageOf(std::uint32_t L, std::uint32_t M, const double (&table)[N], bool centred)
{
    return TableStage(L, M, table, N, centred);
}

constexpr TStageDesc FFTStage(std::uint64_t n, std::uint32_t L, std::uint32_t M, double passband, double transition,
                              double overlap, double taper)
{
    return {TStageKind::FFT, L, M, nullptr, 0, true, n, overlap, taper, -200, passband, transition, 0, 0, 0, 0};
}

constexpr TStageDesc TransposedStage(std::uint64_t n, std::uint32_t L, std::uint32_t M, double passHz, double nyquistHz,
                                     double stopHz, double overlap)
{
    return {TStageKind::FFTTransposed, L, M, nullptr, 0, true, n, overlap, 0, -200, 0, 0, passHz, nyquistHz, stopHz, 0};
}

// The band-limiting first stage of a transposing chain: passband edge
// r*passHz, a constant transition.
constexpr TStageDesc TransposedFirstStage(std::uint64_t n, std::uint32_t L, std::uint32_t M, double passHz,
                                          double nyquistHz, double transition, double overlap)
{
    return {TStageKind::FFTTransposed, L, M, nullptr, 0, true, n, overlap, 0, -200, 0, 0, passHz, nyquistHz, 0, transition};
}

enum class TGainForm : std::uint8_t {
    None,      // GainFactor stays as it is
    Constant,  // x Convert_dB(Db[0]) x Scale (Scale 1 leaves the factor alone)
    DSDLevel,  // x Convert_dB(DSDLevel_dB + Db[0] + Db[1] + ...), added in order
};

struct TChainGain
{
    TGainForm Form;
    double Db[3];
    std::uint8_t DbCount;
    double Scale;
};

constexpr TChainGain NoGain() { return {TGainForm::None, {0, 0, 0}, 0, 1.0}; }
constexpr TChainGain GainDb(double dB) { return {TGainForm::Constant, {dB, 0, 0}, 1, 1.0}; }
constexpr TChainGain GainDbScaled(double dB, double scale) { return {TGainForm::Constant, {dB, 0, 0}, 1, scale}; }
constexpr TChainGain DSDLevelGain(double dB) { return {TGainForm::DSDLevel, {dB, 0, 0}, 1, 1.0}; }
constexpr TChainGain DSDLevelGain(double dB1, double dB2) { return {TGainForm::DSDLevel, {dB1, dB2, 0}, 2, 1.0}; }
constexpr TChainGain DSDLevelGain(double dB1, double dB2, double dB3)
{
    return {TGainForm::DSDLevel, {dB1, dB2, dB3}, 3, 1.0};
}

// The chain of one output rate and phase.
struct TChainDesc
{
    std::int32_t OutRate;
    bool MinPhase;
    TChainGain Gain;
    const TStageDesc *Stages;
    std::uint32_t StageCount;
};

template <std::uint32_t K>
constexpr TChainDesc Chain(std::int32_t outRate, bool minPhase, TChainGain gain, const TStageDesc (&stages)[K])
{
    static_assert(K >= 1 && K <= 20, "a converter holds 20 stages");
    return {outRate, minPhase, gain, stages, K};
}

// The chains of one member.
struct TChainSet
{
    const TChainDesc *Chains;
    std::uint32_t Count;
};

// The filter kinds of TConverter1Ch, by their names in this namespace.
using TFilterKind = TConverter1Ch::TFilterKind;
constexpr TFilterKind KindPlain = TConverter1Ch::KindPlain;
constexpr TFilterKind KindFs2 = TConverter1Ch::KindFs2;
constexpr TFilterKind KindFs100 = TConverter1Ch::KindFs100;
constexpr TFilterKind KindFP = TConverter1Ch::KindFP;
constexpr TFilterKind KindFPtrans = TConverter1Ch::KindFPtrans;

struct TMemberDesc
{
    const char *Name;
    std::int32_t InRate;
    TFilterKind Kind;
    // Output rates the member accepts; the rest take the default path.
    const std::int32_t *OutRates;
    std::uint32_t OutRateCount;
    // The equal-rate case only sets BypassEqualRates, in either phase.
    bool BypassAtEqualRate;
    // The member's chains; an accepted rate without a chain takes the
    // default path.
    const TChainSet *ChainSet;
};

// A planned member's chains, by kind and input rate (planned/plannedsets.h,
// written by the planners).
struct TPlannedSet
{
    TFilterKind Kind;
    std::int32_t InRate;
    const TChainSet *Chains;
};

// The chain routine that TConverter1Ch::Create calls, by its dispatch rule,
// or null for an input rate without one.
const TMemberDesc *FindMember(std::int32_t inRate, std::int32_t filterType);

} // namespace OstrandChains
