// Read by libs/resampler/planner/wideplanner.py, which plans the chains of other
// input rates from these: after changing this file, build the target
// ostrand_wideplanner and commit what it writes into planned/.
#include "chainsets.h"

#include "coefficienttables.h"

// Fs2 kind, 88200 Hz input: linear-phase table stages that keep the input's
// band up to 43.1 kHz for PCM outputs above 88200 Hz. The table that sets the
// passband edge runs twice at the same rate (1/1 then 1/2 an octave below the
// output, 1/1 then 1/1 otherwise); every other rate step is one stage. The
// multiples of 48 kHz go 8/3, 20/7, then 1/7 or 2/7. DSD-rate outputs start
// with two equal-rate stages that pass up to 24 kHz (27 kHz for 45158400 Hz).
// Equal rates bypass (see filterinmembers.cpp), so 88200 Hz has no chain.
//
// Gain -0.001 dB, except the two chains with the 26-tap 5644800 Hz table,
// whose coefficients sum to about 1.0135 (+0.116 dB): -0.117 dB there.
namespace OstrandChains {
namespace {

// Passed to each stage below. A linear-phase table delays every frequency alike, by (taps - 1) / 2
// samples at the rate it runs at, so a stage added to these lists needs a symmetric table as well
// as this flag.
constexpr bool kCentred = true;

// A stage goes up by its first factor and down by its second, and its table runs at the input rate
// times the first. Both passes here run at 88200 Hz, and the halving comes last so that both have
// cut the band above 22050 Hz before it can fold.
constexpr TStageDesc kLin44100[] = {
    TableStageOf<287>(1, 1, H88200_20000_22050_100dB_287_g4, kCentred),
    TableStageOf<287>(1, 2, H88200_20000_22050_100dB_287_g4, kCentred),
};
// 88200 x 8 / 3 = 235200, x 20 / 7 = 672000, / 7 = 96000, / 2 = 48000 Hz. The 591-tap table stops
// at 24000 Hz, half the output rate, so both its passes must come before the halving.
constexpr TStageDesc kLin48000[] = {
    TableStageOf<52>(8, 3, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<312>(1, 7, H672kHz_24050_48000Hz_200d_1em6_311, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 2, H96kHz_23002_24000Hz_100d_590, kCentred),
};
// From 672000 Hz, 2/7 gives 192000 Hz, where the 1178-tap table runs twice; the 1/2 of its second
// pass makes 96000 Hz.
constexpr TStageDesc kLin96000[] = {
    TableStageOf<95>(8, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 2, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
// The 2/1 table passes up to 43300 Hz, a little beyond the 43100 Hz of the next one, so the
// 878-tap table alone sets the edge.
constexpr TStageDesc kLin176400[] = {
    TableStageOf<1097>(2, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
};
// Stage for stage kLin96000, except that the last factor is 1/1, which leaves the result at 192000
// Hz.
constexpr TStageDesc kLin192000[] = {
    TableStageOf<95>(8, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
// kLin176400 and a doubling. With the band cut at 44100 Hz, the first image starts at 176400 -
// 44100 = 132300 Hz, above the 88200 Hz stop edge of the 78-tap table.
constexpr TStageDesc kLin352800[] = {
    TableStageOf<1097>(2, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
};
// Opens with a 78-tap table, not the 95-tap one of kLin192000. Its slope ends at 176400 Hz, which
// folds at 235200 Hz to 58800 Hz, outside the band, where the later tables remove it.
constexpr TStageDesc kLin384000[] = {
    TableStageOf<78>(8, 3, H705kHz_88200_176400Hz_205d_77, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
};
// kLin352800 and a doubling. The 95-tap table also opens kLin96000: 352800 x 2 and 88200 x 8 are
// both 705600 Hz. Stages can share a table only at equal rates, because its edges scale with the
// rate.
constexpr TStageDesc kLin705600[] = {
    TableStageOf<1097>(2, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
};
// kLin384000 and a doubling. The 65-tap table passes up to 48000 Hz, which is enough because the
// band already ends at 44100 Hz.
constexpr TStageDesc kLin768000[] = {
    TableStageOf<78>(8, 3, H705kHz_88200_176400Hz_205d_77, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
};
// kLin705600 and a doubling whose table runs a second time. The 1/1 must follow the 2/1: ahead of
// it, the table would run at 705600 Hz with its edges halved.
constexpr TStageDesc kLin1411200[] = {
    TableStageOf<1097>(2, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<41>(2, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
    TableStageOf<41>(1, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
};
// kLin768000 and a doubling, again with a second pass at the new rate.
constexpr TStageDesc kLin1536000[] = {
    TableStageOf<78>(8, 3, H705kHz_88200_176400Hz_205d_77, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<45>(2, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
    TableStageOf<45>(1, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
};
// 88200 x 4 x 2 x 4 = 2822400 Hz. The opening passes end the band at 27000 Hz, so the first image
// starts at 61200 Hz, beyond the 44100 Hz stop edge of the 4/1 table.
constexpr TStageDesc kLin2822400[] = {
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
};
// Leaves the route of kLin2822400 at 705600 Hz and takes one 8/1 stage to 5644800 Hz.
constexpr TStageDesc kLin5644800[] = {
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<189>(8, 1, H5644kHz_27090_352800Hz_200d_1em6_188, kCentred),
};
// kLin2822400 and a 4/1 stage. It steps over 5644800 Hz, so the 26-tap table and its extra gain
// stay out of this chain.
constexpr TStageDesc kLin11289600[] = {
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<89>(4, 1, H11289kHz_28_1411kHz_200d_1em6_88, kCentred),
};
// 2822400 x 2 x 4 = 22579200 Hz. The 2/1 step brings in the 26-tap table, so the gain in this
// chain's row has to change if that table does.
constexpr TStageDesc kLin22579200[] = {
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
};
// The opening table ends its slope at 34000 Hz, so the first image starts at 88200 - 34000 = 54200
// Hz, still above the 44100 Hz stop edge of the 4/1 table. The later steps are those of
// kLin22579200 and a doubling.
constexpr TStageDesc kLin45158400[] = {
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
    TableStageOf<66>(2, 1, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
};

// The rate in a row must be the one its list produces. For kLin192000 the factors give 8 x 20 x 2
// / (3 x 7 x 7) = 320 / 147, and 88200 x 320 / 147 = 192000.
constexpr TChainDesc kChains[] = {
    Chain(44100, false, GainDb(-0.001), kLin44100),
    Chain(48000, false, GainDb(-0.001), kLin48000),
    Chain(96000, false, GainDb(-0.001), kLin96000),
    Chain(176400, false, GainDb(-0.001), kLin176400),
    Chain(192000, false, GainDb(-0.001), kLin192000),
    Chain(352800, false, GainDb(-0.001), kLin352800),
    Chain(384000, false, GainDb(-0.001), kLin384000),
    Chain(705600, false, GainDb(-0.001), kLin705600),
    Chain(768000, false, GainDb(-0.001), kLin768000),
    Chain(1411200, false, GainDb(-0.001), kLin1411200),
    Chain(1536000, false, GainDb(-0.001), kLin1536000),
    Chain(2822400, false, GainDb(-0.001), kLin2822400),
    Chain(5644800, false, GainDb(-0.001), kLin5644800),
    Chain(11289600, false, GainDb(-0.001), kLin11289600),
    Chain(22579200, false, GainDb(-0.117), kLin22579200),
    Chain(45158400, false, GainDb(-0.117), kLin45158400),
};

} // namespace

// The count follows the array, so a row added to kChains is included without another edit.
const TChainSet Fs2_88Chains = {kChains, sizeof kChains / sizeof kChains[0]};

} // namespace OstrandChains
