// Read by libs/resampler/planner/wideplanner.py, which plans the chains of other
// input rates from these: after changing this file, build the target
// ostrand_wideplanner and commit what it writes into planned/.
#include "chainsets.h"

#include "coefficienttables.h"

// Fs100 kind, 88200 Hz input: the PCM rows are the Fs2 kind's chains; the
// DSD-rate rows keep the input's band up to 42 kHz (three stages on the
// 525-tap 176.4 kHz table), then rise with wide-passband tables (44.1 kHz,
// 100 kHz, 100/105 kHz). Linear phase, every chain -0.001 dB. Equal rates
// bypass, so 88200 Hz has no chain.
namespace OstrandChains {
namespace {

// Passed as the Centred argument of every stage below, so changing it would switch all chains at
// once.
constexpr bool kCentred = true;

// Both stages use one table, which works because both filter at 88200 Hz. Two passes multiply the
// responses, so the attenuation in dB doubles; the second pass also keeps one sample in two.
constexpr TStageDesc kLin44100[] = {
    TableStageOf<287>(1, 1, H88200_20000_22050_100dB_287_g4, kCentred),
    TableStageOf<287>(1, 2, H88200_20000_22050_100dB_287_g4, kCentred),
};
// A table belongs to the rate its stage filters at, input rate times L. Here 88200 * 8 = 705600,
// /3 = 235200, * 20 = 4704000, /7 = 672000, /7 = 96000, and the last stage halves to 48000.
// Changing one L or M therefore calls for other tables from that stage on.
constexpr TStageDesc kLin48000[] = {
    TableStageOf<52>(8, 3, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<312>(1, 7, H672kHz_24050_48000Hz_200d_1em6_311, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 2, H96kHz_23002_24000Hz_100d_590, kCentred),
};
// The third stage has L = 2 and so filters at 672000 * 2 = 1344000 Hz, landing on 192000 Hz. The
// two long filters run there, and the second halves the rate.
constexpr TStageDesc kLin96000[] = {
    TableStageOf<95>(8, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 2, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
// The first stage doubles the rate and removes the images; the two 1/1 stages leave the rate alone
// and apply one more filter twice, deepening its stop band.
constexpr TStageDesc kLin176400[] = {
    TableStageOf<1097>(2, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
};
// As the 96000 Hz row, but the last stage is 1/1, so the rate stays at 192000 Hz. With L = 20 the
// 156-tap table costs at most 8 products per output sample, while a 1/1 stage of 1178 taps uses
// the whole table; that is why the long filters sit at a low rate.
constexpr TStageDesc kLin192000[] = {
    TableStageOf<95>(8, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
// The 176400 Hz chain followed by a doubling. After the long filters little is left above 44100
// Hz, so 78 taps are enough to remove the images.
constexpr TStageDesc kLin352800[] = {
    TableStageOf<1097>(2, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
};
// The first stage takes a 78-tap table where the 96000 and 192000 Hz rows take one of 95 taps; the
// rates along the way are the same.
constexpr TStageDesc kLin384000[] = {
    TableStageOf<78>(8, 3, H705kHz_88200_176400Hz_205d_77, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
};
// Extends the 352800 Hz row by one more doubling. The stages are repeated, not shared, so a change
// to the common part must be made in each row that has it.
constexpr TStageDesc kLin705600[] = {
    TableStageOf<1097>(2, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
};
// The 384000 Hz row with one more doubling.
constexpr TStageDesc kLin768000[] = {
    TableStageOf<78>(8, 3, H705kHz_88200_176400Hz_205d_77, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
};
// Doubles 705600 to 1411200 Hz, then runs the same 41-tap table again at 1/1 to double its
// attenuation in dB.
constexpr TStageDesc kLin1411200[] = {
    TableStageOf<1097>(2, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<41>(2, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
    TableStageOf<41>(1, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
};
// Nine stages, the longest chain in this set; Chain() accepts up to 20. It ends like the 1411200
// Hz row, with a doubling and a second pass through the same table.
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
// The ratios multiply to 2 * 2 * 4 * 2 = 32, and 88200 * 32 = 2822400. The number that ends a
// table's name is not a dependable length: the fourth table's name ends in 88 but it holds 78
// coefficients, as the template argument requires.
constexpr TStageDesc kLin2822400[] = {
    TableStageOf<525>(2, 1, H176kHz_42000_44100Hz_70d_1em6_524, kCentred),
    TableStageOf<525>(1, 1, H176kHz_42000_44100Hz_70d_1em6_524, kCentred),
    TableStageOf<525>(1, 1, H176kHz_42000_44100Hz_70d_1em6_524, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_1e6_88, kCentred),
    TableStageOf<204>(4, 1, H1411kHz_100000_176400Hz_200d_1em6_203, kCentred),
    TableStageOf<53>(2, 1, H2822kHz_105_705kHz_200d_1em6_52, kCentred),
};
// From 1411200 Hz one stage of 4 leads to 5644800 Hz. The 1411200 Hz stage uses the 205-tap table,
// not the 204-tap one of the 2822400 Hz row; the names differ in the last digit alone.
constexpr TStageDesc kLin5644800[] = {
    TableStageOf<525>(2, 1, H176kHz_42000_44100Hz_70d_1em6_524, kCentred),
    TableStageOf<525>(1, 1, H176kHz_42000_44100Hz_70d_1em6_524, kCentred),
    TableStageOf<525>(1, 1, H176kHz_42000_44100Hz_70d_1em6_524, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_1e6_88, kCentred),
    TableStageOf<205>(4, 1, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<103>(4, 1, H5644kHz_100_705kHz_200d_1em6_102, kCentred),
};
// The 5644800 Hz chain with a doubling at the end.
constexpr TStageDesc kLin11289600[] = {
    TableStageOf<525>(2, 1, H176kHz_42000_44100Hz_70d_1em6_524, kCentred),
    TableStageOf<525>(1, 1, H176kHz_42000_44100Hz_70d_1em6_524, kCentred),
    TableStageOf<525>(1, 1, H176kHz_42000_44100Hz_70d_1em6_524, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_1e6_88, kCentred),
    TableStageOf<205>(4, 1, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<103>(4, 1, H5644kHz_100_705kHz_200d_1em6_102, kCentred),
    TableStageOf<94>(2, 1, H11289kHz_100_1411kHz_200d_1em6_93, kCentred),
};
// Goes from 5644800 to 22579200 Hz in one stage of 4 instead of passing through 11289600 Hz. Its
// table also has 94 taps but belongs to another rate, so the two cannot be swapped.
constexpr TStageDesc kLin22579200[] = {
    TableStageOf<525>(2, 1, H176kHz_42000_44100Hz_70d_1em6_524, kCentred),
    TableStageOf<525>(1, 1, H176kHz_42000_44100Hz_70d_1em6_524, kCentred),
    TableStageOf<525>(1, 1, H176kHz_42000_44100Hz_70d_1em6_524, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_1e6_88, kCentred),
    TableStageOf<205>(4, 1, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<103>(4, 1, H5644kHz_100_705kHz_200d_1em6_102, kCentred),
    TableStageOf<94>(4, 1, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
};
// Adds a doubling to the 22579200 Hz chain: 2 * 2 * 4 * 4 * 4 * 2 = 512, and 88200 * 512 =
// 45158400.
constexpr TStageDesc kLin45158400[] = {
    TableStageOf<525>(2, 1, H176kHz_42000_44100Hz_70d_1em6_524, kCentred),
    TableStageOf<525>(1, 1, H176kHz_42000_44100Hz_70d_1em6_524, kCentred),
    TableStageOf<525>(1, 1, H176kHz_42000_44100Hz_70d_1em6_524, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_1e6_88, kCentred),
    TableStageOf<205>(4, 1, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<103>(4, 1, H5644kHz_100_705kHz_200d_1em6_102, kCentred),
    TableStageOf<94>(4, 1, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<66>(2, 1, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
};

// Each OutRate must equal 88200 times the product of the L/M of its stages. The compiler checks
// table lengths and stage counts but not this product, so work it out by hand after changing a
// row.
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
    Chain(22579200, false, GainDb(-0.001), kLin22579200),
    Chain(45158400, false, GainDb(-0.001), kLin45158400),
};

} // namespace

// Points into kChains, which has static storage, as do the stage arrays it refers to, so the
// pointers stay valid for the life of the program.
const TChainSet Fs100_88Chains = {kChains, sizeof kChains / sizeof kChains[0]};

} // namespace OstrandChains
