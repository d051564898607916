/*
 * Lists the filter stages for one input rate as compile-time constants, one chain per output rate,
 * and exposes them as a single chain set. The stages of a chain run in order, each multiplying the
 * rate by its L/M, so the ratios of a row must multiply to output rate / 88200. The 44.1 kHz
 * family is reached by whole factors, the 48 kHz family through 117600 and 84000 Hz, and the rates
 * from 1411200 Hz up in that first family through 705600 Hz. Stages used by several rows are named
 * constants, so editing one changes every row that lists it.
 */
#include "chainsets.h"

// FP kind, 88200 Hz input: FFT stages with constant band edges (fractions of
// each stage's output Nyquist frequency). The first stage passes up to
// 20000 Hz, later ones up to 20500 or 21500 Hz; every rate-raising stage stops
// at or below its input Nyquist frequency, every rate-lowering one at or below
// its output Nyquist frequency.
namespace OstrandChains {
namespace {

// 0.43999999999999995 is one unit in the last place below 0.44.
constexpr double kOverlapLast = 0.43999999999999995;

// 88200 -> 117600 -> 84000, the common head of the 48 kHz family rows.
constexpr TStageDesc kTo117600Small = FFTStage(1024, 4, 3, 0.3401360544217687, 0.4098639455782313, 0.47, 0);
// 117600 * 5/7 = 84000. Against the output Nyquist frequency of 42000 Hz the passband is
// 20500/42000 and the transition 21500/42000; they add up to 1, so the stop band starts right at
// 42000 Hz.
constexpr TStageDesc kTo84000Small = FFTStage(2048, 5, 7, 0.4880952380952381, 0.5119047619047619, 0.47, 0);
constexpr TStageDesc kTo117600 = FFTStage(4096, 4, 3, 0.3401360544217687, 0.4098639455782313, 0.47, 0);
constexpr TStageDesc kTo84000 = FFTStage(4096, 5, 7, 0.4880952380952381, 0.5119047619047619, 0.47, 0);
// 88200 -> 705600 (two sizes) and 705600 -> 2822400, the head of the DSD rows.
constexpr TStageDesc kTo705600Large = FFTStage(32768, 8, 1, 0.05668934240362812, 0.008503401360544218, 0.47, 0);
// Edges against 352800 Hz: passband 20000, transition 3000, stop band from 23000 Hz. Rows that
// continue to 2822400 Hz take this half-size transform; the 705600 and 1411200 Hz rows take the
// large one.
constexpr TStageDesc kTo705600 = FFTStage(16384, 8, 1, 0.05668934240362812, 0.008503401360544218, 0.47, 0);
constexpr TStageDesc kTo2822400Plain = FFTStage(64, 4, 1, 0.014526643990929705, 0.2354733560090703, 0.47, 0);
constexpr TStageDesc kTo2822400Tapered = FFTStage(64, 4, 1, 0.014526643990929705, 0.2354733560090703, 0.47, 0.3);
constexpr TStageDesc kTo2822400Wide = FFTStage(256, 4, 1, 0.014526643990929705, 0.2354733560090703, 0.47, 0.3);
// 84000 * 64/7 = 768000, with edges 21500 and 3000 Hz over 384000.
constexpr TStageDesc kTo768000 = FFTStage(131072, 64, 7, 0.055989583333333336, 0.0078125, 0.47, 0);

constexpr TStageDesc kOut44100[] = {FFTStage(8192, 1, 2, 0.9070294784580499, 0.09297052154195011, 0.47, 0)};
constexpr TStageDesc kOut48000[] = {kTo117600Small, kTo84000Small,
                                    FFTStage(16384, 4, 7, 0.8958333333333334, 0.10416666666666667, 0.47, 0)};
constexpr TStageDesc kOut88200[] = {FFTStage(4096, 1, 1, 0.45351473922902497, 0.06802721088435375, 0.47, 0)};
constexpr TStageDesc kOut96000[] = {kTo117600, kTo84000,
                                    FFTStage(16384, 8, 7, 0.4479166666666667, 0.0625, 0.47, 0)};
constexpr TStageDesc kOut176400[] = {FFTStage(4096, 2, 1, 0.22675736961451248, 0.034013605442176874, 0.47, 0)};
// From 96000 to 768000 Hz the last 7-denominator stage doubles L and the transform size with each
// doubling of the rate, while the edges stay at 21500 and 24500 Hz.
constexpr TStageDesc kOut192000[] = {kTo117600, kTo84000,
                                     FFTStage(32768, 16, 7, 0.22395833333333334, 0.03125, 0.47, 0)};
constexpr TStageDesc kOut352800[] = {FFTStage(8192, 4, 1, 0.11337868480725624, 0.017006802721088437, 0.47, 0)};
constexpr TStageDesc kOut384000[] = {kTo117600, kTo84000,
                                     FFTStage(65536, 32, 7, 0.11197916666666667, 0.015625, 0.47, 0)};
constexpr TStageDesc kOut705600[] = {kTo705600Large};
constexpr TStageDesc kOut768000[] = {kTo117600, kTo84000, kTo768000};
// Passband and transition add up to 0.5 of 705600 Hz, which is the 352800 Hz input Nyquist
// frequency: the stop band must cover the images that doubling creates above it.
constexpr TStageDesc kOut1411200[] = {kTo705600Large,
                                      FFTStage(32768, 2, 1, 0.030470521541950114, 0.4695294784580499, 0.055, 0.3)};
constexpr TStageDesc kOut1536000[] = {kTo117600, kTo84000, kTo768000,
                                      FFTStage(32768, 2, 1, 0.027994791666666668, 0.4720052083333333, 0.055, 0.3)};
constexpr TStageDesc kOut2822400[] = {kTo705600, kTo2822400Plain};
constexpr TStageDesc kOut5644800[] = {kTo705600, kTo2822400Tapered,
                                      FFTStage(1024, 2, 1, 0.007263321995464853, 0.49273667800453513, kOverlapLast, 0.3)};
// For a last stage of factor L the two fractions add up to 1/L, here 0.25. A changed passband
// needs the transition changed by the opposite amount to keep the stop edge at 1411200 Hz.
constexpr TStageDesc kOut11289600[] = {kTo705600, kTo2822400Tapered,
                                       FFTStage(1024, 4, 1, 0.0036316609977324263, 0.24636833900226757, kOverlapLast, 0.3)};
constexpr TStageDesc kOut22579200[] = {kTo705600, kTo2822400Wide,
                                       FFTStage(1024, 8, 1, 0.0018158304988662131, 0.12318416950113378, kOverlapLast, 0.3)};
constexpr TStageDesc kOut45158400[] = {kTo705600, kTo2822400Wide,
                                       FFTStage(1024, 16, 1, 0.0009079152494331066, 0.06159208475056689, kOverlapLast, 0.3)};

// Every entry is for MinPhase false, so a minimum-phase request matches none of them.
constexpr TChainDesc kChains[] = {
    Chain(44100, false, GainDb(-0.002), kOut44100),
    Chain(48000, false, GainDb(-0.001), kOut48000),
    Chain(88200, false, GainDb(-0.001), kOut88200),
    Chain(96000, false, GainDb(-0.001), kOut96000),
    Chain(176400, false, GainDb(-0.001), kOut176400),
    Chain(192000, false, GainDb(-0.001), kOut192000),
    Chain(352800, false, GainDb(-0.001), kOut352800),
    Chain(384000, false, GainDb(-0.001), kOut384000),
    Chain(705600, false, GainDb(-0.001), kOut705600),
    Chain(768000, false, GainDb(-0.001), kOut768000),
    Chain(1411200, false, GainDb(-0.001), kOut1411200),
    Chain(1536000, false, GainDb(-0.001), kOut1536000),
    Chain(2822400, false, GainDb(-0.001), kOut2822400),
    Chain(5644800, false, GainDb(-0.001), kOut5644800),
    Chain(11289600, false, GainDb(-0.001), kOut11289600),
    Chain(22579200, false, GainDb(-0.001), kOut22579200),
    Chain(45158400, false, GainDb(-0.001), kOut45158400),
};

} // namespace

const TChainSet FP88Chains = {kChains, sizeof kChains / sizeof kChains[0]};

} // namespace OstrandChains
