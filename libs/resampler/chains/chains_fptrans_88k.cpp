/*
 * Describes, per output rate, a chain that ends at 55/54 of that rate, and publishes the chains as
 * one set. Each row starts with a band limit at 88200 Hz and then climbs through either 147000 and
 * 539000 Hz or 252000, 396000 and 440000 Hz before a last step or two to the target. Stages store
 * their edges in Hz, because the fractions depend on the ratio r and are worked out when the chain
 * is built. Nyquist values are passed along from stage to stage with their rounding, so changing
 * one stage's rate means redoing the N and S of those after it.
 */
#include "chainsets.h"

// FPtrans kind, 88200 Hz input: FFT stages that resample to 55/54 times the
// requested rate, so that played at the requested rate 440 Hz becomes 432 Hz.
// The factor 55 = 5*11 enters through integer stages (5/3, 11/3 or 20/7, 11/7,
// 10/9); no single stage carries 55/54.
//
// Band edges are computed from the ratio r when the chain is built: Passband =
// r*P/N and Transition = (S - r*P)/N, with P the untransposed passband edge in
// Hz, N the stage's output Nyquist frequency as the chain carries it (rounded
// down to a multiple of 0.5 Hz) and S the lower of its input and output Nyquist
// frequencies. Stage 0 band-limits at the input rate with a constant
// transition.
namespace OstrandChains {
namespace {

// One unit in the last place below 0.4656 (0.48 * 0.97 in double arithmetic).
constexpr double kOverlap4656 = 0.46559999999999996;

// With r = 55/54 the passband edge is 20000 * 55/54 = 20370.4 Hz, and the fixed transition puts
// the stop edge 1700 Hz higher, at about 22070 Hz. The division by 44100 turns Hz into the
// fraction that FixedTransition holds.
constexpr TStageDesc kBand1700 = TransposedFirstStage(4096, 1, 1, 20000, 44100, 1700.0 / 44100.0, 0.48);
// 2/2 leaves the rate at 88200 Hz; the stop edge is about 22370 Hz.
constexpr TStageDesc kBand2000x2 = TransposedFirstStage(4096, 2, 2, 20000, 44100, 2000.0 / 44100.0, 0.48);
// 88200 * 5/3 = 147000. Passband = 20370.4/73500 = 0.277 and Transition = (44100 - 20370.4)/73500
// = 0.323, which add up to 0.6 = 44100/73500, the input Nyquist frequency.
constexpr TStageDesc kTo147000 = TransposedStage(16384, 5, 3, 20000, 73500, 44100, 0.37);
constexpr TStageDesc kTo539000 = TransposedStage(65536, 11, 3, 20000, 269500, 73500, 0.251);
constexpr TStageDesc kTo252000 = TransposedStage(131072, 20, 7, 23000, 126000, 44100, 0.17);
constexpr TStageDesc kTo396000 = TransposedStage(65536, 11, 7, 20000, 198000, 126000, 0.17);
constexpr TStageDesc kTo440000 = TransposedStage(4096, 10, 9, 20000, 220000, 198000, kOverlap4656);
// 440000/3 = 146666.67, whose Nyquist frequency 73333.33 is carried as 73333. This stage lowers
// the rate, so S equals N and the stop band starts at the output Nyquist frequency.
constexpr TStageDesc kTo146666 = TransposedStage(8192, 1, 3, 23000, 73333, 73333, 0.17);
// Heads of the DSD-rate rows.
constexpr TStageDesc kDSDTo147000 = TransposedStage(16384, 5, 3, 20000, 73500, 44100, 0.37);
// Same ratio and edges as kTo539000 with a smaller transform: 16384 here for the 2822400 Hz row,
// 32768 for the rows above it.
constexpr TStageDesc kDSDTo539000Small = TransposedStage(16384, 11, 3, 20000, 269500, 73500, 0.251);
constexpr TStageDesc kDSDTo539000 = TransposedStage(32768, 11, 3, 20000, 269500, 73500, 0.251);
constexpr TStageDesc kDSDTo718666 = TransposedStage(131072, 4, 3, 20000, 359333, 269500, 0.17);
// N is eight times the already rounded 359333, giving 2874664 rather than the exact 2874666.67.
// The later stages multiply this value again by 2, 4 or 8, so it must change together with them.
constexpr TStageDesc kDSDTo5749333 = TransposedStage(65536, 8, 1, 20000, 2874664, 359333, 0.17);
constexpr TStageDesc kDSDBand2500 = TransposedFirstStage(2048, 1, 1, 20000, 44100, 2500.0 / 44100.0, 0.48);

// 5/3 * 11/3 * 1/12 = 55/108, and 88200 * 55/108 = 44916.67 = 44100 * 55/54.
constexpr TStageDesc kOut44100[] = {kBand1700, kTo147000, kTo539000,
                                    TransposedStage(32768, 1, 12, 20000, 22458, 22458, 0.48)};
// The drop by 9 from 440000 Hz is split into two stages of 1/3, through 146666.67 to 48888.89 Hz.
constexpr TStageDesc kOut48000[] = {TransposedFirstStage(4096, 1, 1, 20000, 44100, 2500.0 / 44100.0, 0.48),
                                    kTo252000, kTo396000, kTo440000, kTo146666,
                                    TransposedStage(4096, 1, 3, 20000, 24444, 24444, kOverlap4656)};
// Equal nominal rates still need the whole chain, since 5/3 * 11/3 * 1/6 = 55/54 is not 1.
constexpr TStageDesc kOut88200[] = {kBand1700, kTo147000, kTo539000,
                                    TransposedStage(32768, 1, 6, 20000, 44916.5, 44916.5, 0.48)};
constexpr TStageDesc kOut96000[] = {kBand2000x2, kTo252000, kTo396000, kTo440000, kTo146666,
                                    TransposedStage(16384, 2, 3, 20000, 48888.5, 48888.5, 0.34)};
constexpr TStageDesc kOut176400[] = {kBand1700, kTo147000, kTo539000,
                                     TransposedStage(65536, 1, 3, 20000, 89833, 89833, 0.17)};
// This last stage raises the rate by 4/3, so S is the input's 73333 Hz; in the 96000 Hz row it
// lowers the rate and S is its own 48888.5 Hz.
constexpr TStageDesc kOut192000[] = {kBand2000x2, kTo252000, kTo396000, kTo440000, kTo146666,
                                     TransposedStage(16384, 4, 3, 20000, 97777, 73333, 0.34)};
constexpr TStageDesc kOut352800[] = {kBand1700, kTo147000, kTo539000,
                                     TransposedStage(65536, 2, 3, 20000, 179666.5, 179666.5, 0.17)};
constexpr TStageDesc kOut384000[] = {kBand2000x2, kTo252000, kTo396000, kTo440000, kTo146666,
                                     TransposedStage(16384, 8, 3, 20000, 195554.5, 73333, 0.34)};
constexpr TStageDesc kOut705600[] = {kBand1700, kTo147000, kTo539000,
                                     TransposedStage(65536, 4, 3, 20000, 359333, 269500, 0.17)};
// The 1/3 stage is written out because it differs from kTo146666 in its passband edge, 25000
// instead of 23000 Hz.
constexpr TStageDesc kOut768000[] = {kBand2000x2, kTo252000, kTo396000, kTo440000,
                                     TransposedStage(8192, 1, 3, 25000, 73333, 73333, 0.17),
                                     TransposedStage(32768, 16, 3, 20000, 391109, 73333, 0.34)};
constexpr TStageDesc kOut1411200[] = {kBand1700, kTo147000, kTo539000,
                                      TransposedStage(65536, 8, 3, 20000, 718666.5, 269500, 0.17)};
// The 252000 and 396000 Hz stages use overlap 0.34 here, and the first of them a 20000 Hz edge, so
// the shared constants do not fit. The rate then goes 440000 * 2/3 * 16/3 = 1564444.44 = 1536000 *
// 55/54.
constexpr TStageDesc kOut1536000[] = {TransposedFirstStage(4096, 2, 2, 20000, 44100, 2500.0 / 44100.0, 0.48),
                                      TransposedStage(131072, 20, 7, 20000, 126000, 44100, 0.34),
                                      TransposedStage(65536, 11, 7, 20000, 198000, 126000, 0.34),
                                      kTo440000,
                                      TransposedStage(8192, 2, 3, 25000, 146666.5, 146666.5, 0.17),
                                      TransposedStage(32768, 16, 3, 20000, 782221, 146666.5, 0.34)};
// 539000 * 8/3 * 2 = 2874666.67 = 2822400 * 55/54.
constexpr TStageDesc kOut2822400[] = {TransposedFirstStage(2048, 1, 1, 20000, 44100, 2000.0 / 44100.0, 0.48),
                                      kDSDTo147000, kDSDTo539000Small,
                                      TransposedStage(32768, 8, 3, 20000, 718666.5, 269500, 0.17),
                                      TransposedStage(8192, 2, 1, 20000, 1437333, 718666.5, 0.17)};
constexpr TStageDesc kOut5644800[] = {kDSDBand2500, kDSDTo147000, kDSDTo539000, kDSDTo718666, kDSDTo5749333};
constexpr TStageDesc kOut11289600[] = {kDSDBand2500, kDSDTo147000, kDSDTo539000, kDSDTo718666, kDSDTo5749333,
                                       TransposedStage(16384, 2, 1, 20000, 5749328, 2874664, 0.17)};
constexpr TStageDesc kOut22579200[] = {kDSDBand2500, kDSDTo147000, kDSDTo539000, kDSDTo718666, kDSDTo5749333,
                                       TransposedStage(32768, 4, 1, 20000, 11498656, 2874664, 0.17)};
constexpr TStageDesc kOut45158400[] = {kDSDBand2500, kDSDTo147000, kDSDTo539000, kDSDTo718666, kDSDTo5749333,
                                       TransposedStage(65536, 8, 1, 20000, 22997312, 2874664, 0.17)};

// OutRate is the requested rate, without the 55/54, because chains are picked by it. The gain
// differs from row to row, from -0.001 to -0.004 dB.
constexpr TChainDesc kChains[] = {
    Chain(44100, false, GainDb(-0.004), kOut44100),
    Chain(48000, false, GainDb(-0.003), kOut48000),
    Chain(88200, false, GainDb(-0.003), kOut88200),
    Chain(96000, false, GainDb(-0.003), kOut96000),
    Chain(176400, false, GainDb(-0.003), kOut176400),
    Chain(192000, false, GainDb(-0.003), kOut192000),
    Chain(352800, false, GainDb(-0.003), kOut352800),
    Chain(384000, false, GainDb(-0.003), kOut384000),
    Chain(705600, false, GainDb(-0.002), kOut705600),
    Chain(768000, false, GainDb(-0.003), kOut768000),
    Chain(1411200, false, GainDb(-0.003), kOut1411200),
    Chain(1536000, false, GainDb(-0.002), kOut1536000),
    Chain(2822400, false, GainDb(-0.001), kOut2822400),
    Chain(5644800, false, GainDb(-0.001), kOut5644800),
    Chain(11289600, false, GainDb(-0.001), kOut11289600),
    Chain(22579200, false, GainDb(-0.001), kOut22579200),
    Chain(45158400, false, GainDb(-0.001), kOut45158400),
};

} // namespace

// The count comes from the array, so a new row needs no second edit here.
const TChainSet FPtrans88Chains = {kChains, sizeof kChains / sizeof kChains[0]};

} // namespace OstrandChains
