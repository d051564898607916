#include "chainsets.h"

#include "coefficienttables.h"

// Plain kind, 22050 Hz input: table stages only, six output rates (44100 to
// 192000 Hz), a minimum-phase and a linear-phase chain for each. The input's
// band ends at 11025 Hz, so every table here has its pass edge near 10.7 or
// 11 kHz: these chains use tables of their own that no other input rate
// runs. Each table runs at the rate its name states.
//
// Minimum phase: the input goes up by 2 to 44100 Hz, where two passes of the
// 44.1 kHz no-pre-ringing table remove the images of the input's band. The
// 44.1 kHz family then rises by powers of two, each step filtered twice by a
// table whose stop edge lies below the first image of the step's input. The
// 48 kHz family goes up by 160 to 7056000 Hz and comes down by 7, 7 and 3 to
// 48000 Hz, each table serving an L/1 or 1/1 stage and then the 1/M stage,
// and rises by 2 or 4 from there. Stages run uncentred (causal). Gain: the
// member's fixed 10^(0.17/20) x 0.98 (0.18 dB for 96000 Hz).
//
// Linear phase: the 44.1 kHz family band-limits at 44100 or 88200 Hz with
// the band table of that rate run twice (2/1 or 4/1, then 1/1): one pass of
// these tables leaves the images of the input's band at 120 to 130 dB.
// 176400 Hz goes 2/1 on the 44.1 kHz table, then runs its 90 dB table twice
// (4/1, then 1/1), which removes the images of the step from 44100 Hz twice.
// The 48 kHz family goes up in one stage to 7056000, 14112000 or 28224000 Hz
// and down by 49 to three times the output rate (wide tables: at those rates
// they only have to keep the later decimation free of aliases), then by 3 to
// the output rate, where the output rate's band table removes what is left
// above 11025 Hz. Stages run centred. 44100 and 48000 Hz carry -0.001 dB, the
// other rates no gain, so each rate keeps the net level of the 88200 Hz input
// chains.
//
// Each stage names its table with the length the table must have, so a table
// of another length does not compile.
namespace OstrandChains {
namespace {

constexpr bool kCentred = true;
constexpr bool kCausal = false;

// 10^(0.17/20) x 0.98, or 0.18 dB for 96000 Hz.
constexpr double kMinPhaseScale = 0.98;
constexpr TChainGain kMinPhaseGain = GainDbScaled(0.17, kMinPhaseScale);
constexpr TChainGain kMinPhaseGain96k = GainDbScaled(0.18, kMinPhaseScale);

constexpr TStageDesc kMin44100[] = {
    TableStageOf<551>(2, 1, H44kHz_10_60_11kHz_83d_no_pre, kCausal),
    TableStageOf<551>(1, 1, H44kHz_10_60_11kHz_83d_no_pre, kCausal),
};
constexpr TStageDesc kLin44100[] = {
    TableStageOf<971>(2, 1, F44kHz_10_70_11kHz_129d, kCentred),
    TableStageOf<971>(1, 1, F44kHz_10_70_11kHz_129d, kCentred),
};
constexpr TStageDesc kMin48000[] = {
    TableStageOf<551>(2, 1, H44kHz_10_60_11kHz_83d_no_pre, kCausal),
    TableStageOf<551>(1, 1, H44kHz_10_60_11kHz_83d_no_pre, kCausal),
    TableStageOf<65>(160, 1, H7056kHz_11_504kHz_83d_no_pre, kCausal),
    TableStageOf<65>(1, 7, H7056kHz_11_504kHz_83d_no_pre, kCausal),
    TableStageOf<83>(1, 1, H1008kHz_11_72kHz_83d_no_pre, kCausal),
    TableStageOf<83>(1, 7, H1008kHz_11_72kHz_83d_no_pre, kCausal),
    TableStageOf<59>(1, 1, H144kHz_10700_24000Hz_83d_no_pre, kCausal),
    TableStageOf<59>(1, 3, H144kHz_10700_24000Hz_83d_no_pre, kCausal),
};
constexpr TStageDesc kLin48000[] = {
    TableStageOf<5521>(320, 49, F7MHz_11_24kHz_180d, kCentred),
    TableStageOf<1682>(1, 3, F144kHz_10_69_11_45kHz_178d, kCentred),
    TableStageOf<1067>(1, 1, F48kHz_10_70_11kHz_131d, kCentred),
};
constexpr TStageDesc kMin88200[] = {
    TableStageOf<551>(2, 1, H44kHz_10_60_11kHz_83d_no_pre, kCausal),
    TableStageOf<551>(1, 1, H44kHz_10_60_11kHz_83d_no_pre, kCausal),
    TableStageOf<25>(2, 1, H88kHz_11_29kHz_83d_no_pre, kCausal),
    TableStageOf<25>(1, 1, H88kHz_11_29kHz_83d_no_pre, kCausal),
};
constexpr TStageDesc kLin88200[] = {
    TableStageOf<1865>(4, 1, F88kHz_10_70_11kHz_121d, kCentred),
    TableStageOf<1865>(1, 1, F88kHz_10_70_11kHz_121d, kCentred),
};
constexpr TStageDesc kMin96000[] = {
    TableStageOf<551>(2, 1, H44kHz_10_60_11kHz_83d_no_pre, kCausal),
    TableStageOf<551>(1, 1, H44kHz_10_60_11kHz_83d_no_pre, kCausal),
    TableStageOf<65>(160, 1, H7056kHz_11_504kHz_83d_no_pre, kCausal),
    TableStageOf<65>(1, 7, H7056kHz_11_504kHz_83d_no_pre, kCausal),
    TableStageOf<83>(1, 1, H1008kHz_11_72kHz_83d_no_pre, kCausal),
    TableStageOf<83>(1, 7, H1008kHz_11_72kHz_83d_no_pre, kCausal),
    TableStageOf<59>(1, 1, H144kHz_10700_24000Hz_83d_no_pre, kCausal),
    TableStageOf<59>(1, 3, H144kHz_10700_24000Hz_83d_no_pre, kCausal),
    TableStageOf<41>(2, 1, H96kHz_11_24Hz_83d_no_pre, kCausal),
    TableStageOf<41>(1, 1, H96kHz_11_24Hz_83d_no_pre, kCausal),
};
constexpr TStageDesc kLin96000[] = {
    TableStageOf<7319>(640, 49, F14MHz_11_30_6kHz_180d, kCentred),
    TableStageOf<238>(1, 3, F288kHz_11_22kHz_184d, kCentred),
    TableStageOf<2327>(1, 1, F96kHz_10_69_11kHz_178d, kCentred),
};
constexpr TStageDesc kMin176400[] = {
    TableStageOf<551>(2, 1, H44kHz_10_60_11kHz_83d_no_pre, kCausal),
    TableStageOf<551>(1, 1, H44kHz_10_60_11kHz_83d_no_pre, kCausal),
    TableStageOf<25>(2, 1, H88kHz_11_29kHz_83d_no_pre, kCausal),
    TableStageOf<25>(1, 1, H88kHz_11_29kHz_83d_no_pre, kCausal),
    TableStageOf<29>(2, 1, H176kHz_11_43kHz_83d_no_pre, kCausal),
    TableStageOf<29>(1, 1, H176kHz_11_43kHz_83d_no_pre, kCausal),
};
constexpr TStageDesc kLin176400[] = {
    TableStageOf<971>(2, 1, F44kHz_10_70_11kHz_129d, kCentred),
    TableStageOf<3137>(4, 1, F176kHz_10_70_11kHz_90d, kCentred),
    TableStageOf<3137>(1, 1, F176kHz_10_70_11kHz_90d, kCentred),
};
constexpr TStageDesc kMin192000[] = {
    TableStageOf<551>(2, 1, H44kHz_10_60_11kHz_83d_no_pre, kCausal),
    TableStageOf<551>(1, 1, H44kHz_10_60_11kHz_83d_no_pre, kCausal),
    TableStageOf<65>(160, 1, H7056kHz_11_504kHz_83d_no_pre, kCausal),
    TableStageOf<65>(1, 7, H7056kHz_11_504kHz_83d_no_pre, kCausal),
    TableStageOf<83>(1, 1, H1008kHz_11_72kHz_83d_no_pre, kCausal),
    TableStageOf<83>(1, 7, H1008kHz_11_72kHz_83d_no_pre, kCausal),
    TableStageOf<59>(1, 1, H144kHz_10700_24000Hz_83d_no_pre, kCausal),
    TableStageOf<59>(1, 3, H144kHz_10700_24000Hz_83d_no_pre, kCausal),
    TableStageOf<79>(4, 1, H192kHz_10700_24000Hz_83d_no_pre, kCausal),
    TableStageOf<79>(1, 1, H192kHz_10700_24000Hz_83d_no_pre, kCausal),
};
constexpr TStageDesc kLin192000[] = {
    TableStageOf<5604>(1280, 49, F28MHz_11_60kHz_168d_0001, kCentred),
    TableStageOf<476>(1, 3, F576kHz_11_22kHz_184d, kCentred),
    TableStageOf<4441>(1, 1, F192kHz_10_69_11kHz_169d, kCentred),
};

constexpr TChainDesc kChains[] = {
    Chain(44100, true, kMinPhaseGain, kMin44100),
    Chain(44100, false, GainDb(-0.001), kLin44100),
    Chain(48000, true, kMinPhaseGain, kMin48000),
    Chain(48000, false, GainDb(-0.001), kLin48000),
    Chain(88200, true, kMinPhaseGain, kMin88200),
    Chain(88200, false, NoGain(), kLin88200),
    Chain(96000, true, kMinPhaseGain96k, kMin96000),
    Chain(96000, false, NoGain(), kLin96000),
    Chain(176400, true, kMinPhaseGain, kMin176400),
    Chain(176400, false, NoGain(), kLin176400),
    Chain(192000, true, kMinPhaseGain, kMin192000),
    Chain(192000, false, NoGain(), kLin192000),
};

} // namespace

const TChainSet Plain22Chains = {kChains, sizeof kChains / sizeof kChains[0]};

} // namespace OstrandChains
