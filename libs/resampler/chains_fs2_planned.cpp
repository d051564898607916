// Written by libs/resampler/planner/wideplanner.py; do not edit.
#include "chainsets.h"

#include "coefficienttables.h"

// The Fs2 chains of every input rate but 88200 Hz: linear-phase table
// stages that take the input to 88200 Hz keeping its band up to 43.1 kHz,
// then the 88200 Hz chain of the output rate, or shorter ways where that
// detour is wasteful (see planner/wideplanner.py). Equal rates below
// 2822400 Hz bypass and have no chain.
namespace OstrandChains {
namespace {

constexpr bool kCentred = true;

constexpr TStageDesc kIn48_Out44100[] = {
    TableStageOf<591>(2, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<287>(1, 1, H88200_20000_22050_100dB_287_g4, kCentred),
    TableStageOf<287>(1, 2, H88200_20000_22050_100dB_287_g4, kCentred),
};
constexpr TStageDesc kIn48_Out88200[] = {
    TableStageOf<591>(2, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 8, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn48_Out96000[] = {
    TableStageOf<591>(2, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
};
constexpr TStageDesc kIn48_Out176400[] = {
    TableStageOf<591>(2, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn48_Out192000[] = {
    TableStageOf<591>(2, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
};
constexpr TStageDesc kIn48_Out352800[] = {
    TableStageOf<591>(2, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
};
constexpr TStageDesc kIn48_Out384000[] = {
    TableStageOf<591>(2, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
};
constexpr TStageDesc kIn48_Out705600[] = {
    TableStageOf<591>(2, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn48_Out768000[] = {
    TableStageOf<591>(2, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
};
constexpr TStageDesc kIn48_Out1411200[] = {
    TableStageOf<591>(2, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<41>(2, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
    TableStageOf<41>(1, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
};
constexpr TStageDesc kIn48_Out1536000[] = {
    TableStageOf<591>(2, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<45>(2, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
    TableStageOf<45>(1, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
};
constexpr TStageDesc kIn48_Out2822400[] = {
    TableStageOf<591>(2, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
};
constexpr TStageDesc kIn48_Out5644800[] = {
    TableStageOf<591>(2, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<189>(8, 1, H5644kHz_27090_352800Hz_200d_1em6_188, kCentred),
};
constexpr TStageDesc kIn48_Out11289600[] = {
    TableStageOf<591>(2, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<89>(4, 1, H11289kHz_28_1411kHz_200d_1em6_88, kCentred),
};
constexpr TStageDesc kIn48_Out22579200[] = {
    TableStageOf<591>(2, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
};
constexpr TStageDesc kIn48_Out45158400[] = {
    TableStageOf<591>(2, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
    TableStageOf<66>(2, 1, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
};
constexpr TChainDesc kIn48Chains[] = {
    Chain(44100, false, GainDb(-0.001), kIn48_Out44100),
    Chain(88200, false, GainDb(-0.001), kIn48_Out88200),
    Chain(96000, false, GainDb(-0.001), kIn48_Out96000),
    Chain(176400, false, GainDb(-0.001), kIn48_Out176400),
    Chain(192000, false, GainDb(-0.001), kIn48_Out192000),
    Chain(352800, false, GainDb(-0.001), kIn48_Out352800),
    Chain(384000, false, GainDb(-0.001), kIn48_Out384000),
    Chain(705600, false, GainDb(-0.001), kIn48_Out705600),
    Chain(768000, false, GainDb(-0.001), kIn48_Out768000),
    Chain(1411200, false, GainDb(-0.001), kIn48_Out1411200),
    Chain(1536000, false, GainDb(-0.001), kIn48_Out1536000),
    Chain(2822400, false, GainDb(-0.001), kIn48_Out2822400),
    Chain(5644800, false, GainDb(-0.001), kIn48_Out5644800),
    Chain(11289600, false, GainDb(-0.001), kIn48_Out11289600),
    Chain(22579200, false, GainDb(-0.117), kIn48_Out22579200),
    Chain(45158400, false, GainDb(-0.117), kIn48_Out45158400),
};

constexpr TStageDesc kIn96_Out44100[] = {
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<287>(1, 1, H88200_20000_22050_100dB_287_g4, kCentred),
    TableStageOf<287>(1, 2, H88200_20000_22050_100dB_287_g4, kCentred),
};
constexpr TStageDesc kIn96_Out48000[] = {
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 2, H96kHz_23002_24000Hz_100d_590, kCentred),
};
constexpr TStageDesc kIn96_Out88200[] = {
    TableStageOf<1178>(2, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 8, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn96_Out176400[] = {
    TableStageOf<1178>(2, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn96_Out192000[] = {
    TableStageOf<1178>(2, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn96_Out352800[] = {
    TableStageOf<1178>(2, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
};
constexpr TStageDesc kIn96_Out384000[] = {
    TableStageOf<1178>(2, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
};
constexpr TStageDesc kIn96_Out705600[] = {
    TableStageOf<1178>(2, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn96_Out768000[] = {
    TableStageOf<1178>(2, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
};
constexpr TStageDesc kIn96_Out1411200[] = {
    TableStageOf<1178>(2, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<41>(2, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
    TableStageOf<41>(1, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
};
constexpr TStageDesc kIn96_Out1536000[] = {
    TableStageOf<1178>(2, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<45>(2, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
    TableStageOf<45>(1, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
};
constexpr TStageDesc kIn96_Out2822400[] = {
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
};
constexpr TStageDesc kIn96_Out5644800[] = {
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<189>(8, 1, H5644kHz_27090_352800Hz_200d_1em6_188, kCentred),
};
constexpr TStageDesc kIn96_Out11289600[] = {
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<89>(4, 1, H11289kHz_28_1411kHz_200d_1em6_88, kCentred),
};
constexpr TStageDesc kIn96_Out22579200[] = {
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
};
constexpr TStageDesc kIn96_Out45158400[] = {
    TableStageOf<88>(2, 1, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
    TableStageOf<66>(2, 1, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
};
constexpr TChainDesc kIn96Chains[] = {
    Chain(44100, false, GainDb(-0.001), kIn96_Out44100),
    Chain(48000, false, GainDb(-0.001), kIn96_Out48000),
    Chain(88200, false, GainDb(-0.001), kIn96_Out88200),
    Chain(176400, false, GainDb(-0.001), kIn96_Out176400),
    Chain(192000, false, GainDb(-0.001), kIn96_Out192000),
    Chain(352800, false, GainDb(-0.001), kIn96_Out352800),
    Chain(384000, false, GainDb(-0.001), kIn96_Out384000),
    Chain(705600, false, GainDb(-0.001), kIn96_Out705600),
    Chain(768000, false, GainDb(-0.001), kIn96_Out768000),
    Chain(1411200, false, GainDb(-0.001), kIn96_Out1411200),
    Chain(1536000, false, GainDb(-0.001), kIn96_Out1536000),
    Chain(2822400, false, GainDb(-0.001), kIn96_Out2822400),
    Chain(5644800, false, GainDb(-0.001), kIn96_Out5644800),
    Chain(11289600, false, GainDb(-0.001), kIn96_Out11289600),
    Chain(22579200, false, GainDb(-0.117), kIn96_Out22579200),
    Chain(45158400, false, GainDb(-0.117), kIn96_Out45158400),
};

constexpr TStageDesc kIn192_Out44100[] = {
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<287>(1, 1, H88200_20000_22050_100dB_287_g4, kCentred),
    TableStageOf<287>(1, 2, H88200_20000_22050_100dB_287_g4, kCentred),
};
constexpr TStageDesc kIn192_Out48000[] = {
    TableStageOf<88>(1, 2, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 2, H96kHz_23002_24000Hz_100d_590, kCentred),
};
constexpr TStageDesc kIn192_Out88200[] = {
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 8, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn192_Out96000[] = {
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 2, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn192_Out176400[] = {
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn192_Out352800[] = {
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
};
constexpr TStageDesc kIn192_Out384000[] = {
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
};
constexpr TStageDesc kIn192_Out705600[] = {
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn192_Out768000[] = {
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
};
constexpr TStageDesc kIn192_Out1411200[] = {
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<41>(2, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
    TableStageOf<41>(1, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
};
constexpr TStageDesc kIn192_Out1536000[] = {
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<45>(2, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
    TableStageOf<45>(1, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
};
constexpr TStageDesc kIn192_Out2822400[] = {
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
};
constexpr TStageDesc kIn192_Out5644800[] = {
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<189>(8, 1, H5644kHz_27090_352800Hz_200d_1em6_188, kCentred),
};
constexpr TStageDesc kIn192_Out11289600[] = {
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<89>(4, 1, H11289kHz_28_1411kHz_200d_1em6_88, kCentred),
};
constexpr TStageDesc kIn192_Out22579200[] = {
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
};
constexpr TStageDesc kIn192_Out45158400[] = {
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
    TableStageOf<66>(2, 1, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
};
constexpr TChainDesc kIn192Chains[] = {
    Chain(44100, false, GainDb(-0.001), kIn192_Out44100),
    Chain(48000, false, GainDb(-0.001), kIn192_Out48000),
    Chain(88200, false, GainDb(-0.001), kIn192_Out88200),
    Chain(96000, false, GainDb(-0.001), kIn192_Out96000),
    Chain(176400, false, GainDb(-0.001), kIn192_Out176400),
    Chain(352800, false, GainDb(-0.001), kIn192_Out352800),
    Chain(384000, false, GainDb(-0.001), kIn192_Out384000),
    Chain(705600, false, GainDb(-0.001), kIn192_Out705600),
    Chain(768000, false, GainDb(-0.001), kIn192_Out768000),
    Chain(1411200, false, GainDb(-0.001), kIn192_Out1411200),
    Chain(1536000, false, GainDb(-0.001), kIn192_Out1536000),
    Chain(2822400, false, GainDb(-0.001), kIn192_Out2822400),
    Chain(5644800, false, GainDb(-0.001), kIn192_Out5644800),
    Chain(11289600, false, GainDb(-0.001), kIn192_Out11289600),
    Chain(22579200, false, GainDb(-0.117), kIn192_Out22579200),
    Chain(45158400, false, GainDb(-0.117), kIn192_Out45158400),
};

constexpr TStageDesc kIn384_Out44100[] = {
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<287>(1, 1, H88200_20000_22050_100dB_287_g4, kCentred),
    TableStageOf<287>(1, 2, H88200_20000_22050_100dB_287_g4, kCentred),
};
constexpr TStageDesc kIn384_Out48000[] = {
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<88>(1, 2, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 2, H96kHz_23002_24000Hz_100d_590, kCentred),
};
constexpr TStageDesc kIn384_Out88200[] = {
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 8, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn384_Out96000[] = {
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 2, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn384_Out176400[] = {
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn384_Out192000[] = {
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn384_Out352800[] = {
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
};
constexpr TStageDesc kIn384_Out705600[] = {
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn384_Out768000[] = {
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
};
constexpr TStageDesc kIn384_Out1411200[] = {
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<41>(2, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
    TableStageOf<41>(1, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
};
constexpr TStageDesc kIn384_Out1536000[] = {
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<45>(2, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
    TableStageOf<45>(1, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
};
constexpr TStageDesc kIn384_Out2822400[] = {
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
};
constexpr TStageDesc kIn384_Out5644800[] = {
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<189>(8, 1, H5644kHz_27090_352800Hz_200d_1em6_188, kCentred),
};
constexpr TStageDesc kIn384_Out11289600[] = {
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<89>(4, 1, H11289kHz_28_1411kHz_200d_1em6_88, kCentred),
};
constexpr TStageDesc kIn384_Out22579200[] = {
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
};
constexpr TStageDesc kIn384_Out45158400[] = {
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
    TableStageOf<66>(2, 1, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
};
constexpr TChainDesc kIn384Chains[] = {
    Chain(44100, false, GainDb(-0.001), kIn384_Out44100),
    Chain(48000, false, GainDb(-0.001), kIn384_Out48000),
    Chain(88200, false, GainDb(-0.001), kIn384_Out88200),
    Chain(96000, false, GainDb(-0.001), kIn384_Out96000),
    Chain(176400, false, GainDb(-0.001), kIn384_Out176400),
    Chain(192000, false, GainDb(-0.001), kIn384_Out192000),
    Chain(352800, false, GainDb(-0.001), kIn384_Out352800),
    Chain(705600, false, GainDb(-0.001), kIn384_Out705600),
    Chain(768000, false, GainDb(-0.001), kIn384_Out768000),
    Chain(1411200, false, GainDb(-0.001), kIn384_Out1411200),
    Chain(1536000, false, GainDb(-0.001), kIn384_Out1536000),
    Chain(2822400, false, GainDb(-0.001), kIn384_Out2822400),
    Chain(5644800, false, GainDb(-0.001), kIn384_Out5644800),
    Chain(11289600, false, GainDb(-0.001), kIn384_Out11289600),
    Chain(22579200, false, GainDb(-0.117), kIn384_Out22579200),
    Chain(45158400, false, GainDb(-0.117), kIn384_Out45158400),
};

constexpr TStageDesc kIn768_Out44100[] = {
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<287>(1, 1, H88200_20000_22050_100dB_287_g4, kCentred),
    TableStageOf<287>(1, 2, H88200_20000_22050_100dB_287_g4, kCentred),
};
constexpr TStageDesc kIn768_Out48000[] = {
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<88>(1, 2, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 2, H96kHz_23002_24000Hz_100d_590, kCentred),
};
constexpr TStageDesc kIn768_Out88200[] = {
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 8, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn768_Out96000[] = {
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 2, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn768_Out176400[] = {
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn768_Out192000[] = {
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn768_Out352800[] = {
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
};
constexpr TStageDesc kIn768_Out384000[] = {
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
};
constexpr TStageDesc kIn768_Out705600[] = {
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn768_Out1411200[] = {
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<41>(2, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
    TableStageOf<41>(1, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
};
constexpr TStageDesc kIn768_Out1536000[] = {
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<45>(2, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
    TableStageOf<45>(1, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
};
constexpr TStageDesc kIn768_Out2822400[] = {
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
};
constexpr TStageDesc kIn768_Out5644800[] = {
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<189>(8, 1, H5644kHz_27090_352800Hz_200d_1em6_188, kCentred),
};
constexpr TStageDesc kIn768_Out11289600[] = {
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<89>(4, 1, H11289kHz_28_1411kHz_200d_1em6_88, kCentred),
};
constexpr TStageDesc kIn768_Out22579200[] = {
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
};
constexpr TStageDesc kIn768_Out45158400[] = {
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<93>(2, 1, H5644kHz_100_1411kHz_200d_1em7_46, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
    TableStageOf<66>(2, 1, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
    TableStageOf<36>(1, 1, H45158400_27000_30000_200dB_36_g4, kCentred),
};
constexpr TChainDesc kIn768Chains[] = {
    Chain(44100, false, GainDb(-0.001), kIn768_Out44100),
    Chain(48000, false, GainDb(-0.001), kIn768_Out48000),
    Chain(88200, false, GainDb(-0.001), kIn768_Out88200),
    Chain(96000, false, GainDb(-0.001), kIn768_Out96000),
    Chain(176400, false, GainDb(-0.001), kIn768_Out176400),
    Chain(192000, false, GainDb(-0.001), kIn768_Out192000),
    Chain(352800, false, GainDb(-0.001), kIn768_Out352800),
    Chain(384000, false, GainDb(-0.001), kIn768_Out384000),
    Chain(705600, false, GainDb(-0.001), kIn768_Out705600),
    Chain(1411200, false, GainDb(-0.001), kIn768_Out1411200),
    Chain(1536000, false, GainDb(-0.001), kIn768_Out1536000),
    Chain(2822400, false, GainDb(-0.001), kIn768_Out2822400),
    Chain(5644800, false, GainDb(-0.001), kIn768_Out5644800),
    Chain(11289600, false, GainDb(-0.001), kIn768_Out11289600),
    Chain(22579200, false, GainDb(-0.117), kIn768_Out22579200),
    Chain(45158400, false, DSDLevelGain(0.229), kIn768_Out45158400),
};

constexpr TStageDesc kIn1536_Out44100[] = {
    TableStageOf<64>(1, 2, lin1536kHz_27000_384000Hz_100dB_64, kCentred),
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<287>(1, 1, H88200_20000_22050_100dB_287_g4, kCentred),
    TableStageOf<287>(1, 2, H88200_20000_22050_100dB_287_g4, kCentred),
};
constexpr TStageDesc kIn1536_Out48000[] = {
    TableStageOf<64>(1, 2, lin1536kHz_27000_384000Hz_100dB_64, kCentred),
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<88>(1, 2, H192kHz_24020_48000Hz_200d_1em6_87, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 2, H96kHz_23002_24000Hz_100d_590, kCentred),
};
constexpr TStageDesc kIn1536_Out88200[] = {
    TableStageOf<64>(1, 2, lin1536kHz_27000_384000Hz_100dB_64, kCentred),
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 8, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn1536_Out96000[] = {
    TableStageOf<64>(1, 2, lin1536kHz_27000_384000Hz_100dB_64, kCentred),
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 2, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn1536_Out176400[] = {
    TableStageOf<64>(1, 2, lin1536kHz_27000_384000Hz_100dB_64, kCentred),
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn1536_Out192000[] = {
    TableStageOf<64>(1, 2, lin1536kHz_27000_384000Hz_100dB_64, kCentred),
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn1536_Out352800[] = {
    TableStageOf<64>(1, 2, lin1536kHz_27000_384000Hz_100dB_64, kCentred),
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
};
constexpr TStageDesc kIn1536_Out384000[] = {
    TableStageOf<64>(1, 2, lin1536kHz_27000_384000Hz_100dB_64, kCentred),
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
};
constexpr TStageDesc kIn1536_Out705600[] = {
    TableStageOf<64>(1, 2, lin1536kHz_27000_384000Hz_100dB_64, kCentred),
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn1536_Out768000[] = {
    TableStageOf<64>(1, 2, lin1536kHz_27000_384000Hz_100dB_64, kCentred),
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
};
constexpr TStageDesc kIn1536_Out1411200[] = {
    TableStageOf<64>(1, 2, lin1536kHz_27000_384000Hz_100dB_64, kCentred),
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<95>(3, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<41>(2, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
    TableStageOf<41>(1, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
};
constexpr TStageDesc kIn1536_Out2822400[] = {
    TableStageOf<64>(1, 2, lin1536kHz_27000_384000Hz_100dB_64, kCentred),
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
};
constexpr TStageDesc kIn1536_Out5644800[] = {
    TableStageOf<64>(1, 2, lin1536kHz_27000_384000Hz_100dB_64, kCentred),
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<189>(8, 1, H5644kHz_27090_352800Hz_200d_1em6_188, kCentred),
};
constexpr TStageDesc kIn1536_Out11289600[] = {
    TableStageOf<64>(1, 2, lin1536kHz_27000_384000Hz_100dB_64, kCentred),
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<89>(4, 1, H11289kHz_28_1411kHz_200d_1em6_88, kCentred),
};
constexpr TStageDesc kIn1536_Out22579200[] = {
    TableStageOf<64>(1, 2, lin1536kHz_27000_384000Hz_100dB_64, kCentred),
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
};
constexpr TStageDesc kIn1536_Out45158400[] = {
    TableStageOf<64>(1, 2, lin1536kHz_27000_384000Hz_100dB_64, kCentred),
    TableStageOf<65>(1, 2, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<72>(1, 2, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<256>(7, 2, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<156>(7, 20, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<457>(3, 8, H705kHz_27010_44100Hz_200d_1em6_456, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
    TableStageOf<66>(2, 1, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
};
constexpr TChainDesc kIn1536Chains[] = {
    Chain(44100, false, GainDb(-0.001), kIn1536_Out44100),
    Chain(48000, false, GainDb(-0.001), kIn1536_Out48000),
    Chain(88200, false, GainDb(-0.001), kIn1536_Out88200),
    Chain(96000, false, GainDb(-0.001), kIn1536_Out96000),
    Chain(176400, false, GainDb(-0.001), kIn1536_Out176400),
    Chain(192000, false, GainDb(-0.001), kIn1536_Out192000),
    Chain(352800, false, GainDb(-0.001), kIn1536_Out352800),
    Chain(384000, false, GainDb(-0.001), kIn1536_Out384000),
    Chain(705600, false, GainDb(-0.001), kIn1536_Out705600),
    Chain(768000, false, GainDb(-0.001), kIn1536_Out768000),
    Chain(1411200, false, GainDb(-0.001), kIn1536_Out1411200),
    Chain(2822400, false, GainDb(-0.001), kIn1536_Out2822400),
    Chain(5644800, false, GainDb(-0.001), kIn1536_Out5644800),
    Chain(11289600, false, GainDb(-0.001), kIn1536_Out11289600),
    Chain(22579200, false, GainDb(-0.117), kIn1536_Out22579200),
    Chain(45158400, false, GainDb(-0.117), kIn1536_Out45158400),
};

constexpr TStageDesc kIn176_Out44100[] = {
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<287>(1, 1, H88200_20000_22050_100dB_287_g4, kCentred),
    TableStageOf<287>(1, 2, H88200_20000_22050_100dB_287_g4, kCentred),
};
constexpr TStageDesc kIn176_Out48000[] = {
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<312>(1, 7, H672kHz_24050_48000Hz_200d_1em6_311, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 2, H96kHz_23002_24000Hz_100d_590, kCentred),
};
constexpr TStageDesc kIn176_Out88200[] = {
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<1097>(1, 2, H176kHz_43300_44100Hz_67d_1096, kCentred),
};
constexpr TStageDesc kIn176_Out96000[] = {
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 2, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn176_Out192000[] = {
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn176_Out352800[] = {
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
};
constexpr TStageDesc kIn176_Out384000[] = {
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
};
constexpr TStageDesc kIn176_Out705600[] = {
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn176_Out768000[] = {
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
};
constexpr TStageDesc kIn176_Out1411200[] = {
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<41>(2, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
    TableStageOf<41>(1, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
};
constexpr TStageDesc kIn176_Out1536000[] = {
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<45>(2, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
    TableStageOf<45>(1, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
};
constexpr TStageDesc kIn176_Out2822400[] = {
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
};
constexpr TStageDesc kIn176_Out5644800[] = {
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<189>(8, 1, H5644kHz_27090_352800Hz_200d_1em6_188, kCentred),
};
constexpr TStageDesc kIn176_Out11289600[] = {
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<89>(4, 1, H11289kHz_28_1411kHz_200d_1em6_88, kCentred),
};
constexpr TStageDesc kIn176_Out22579200[] = {
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
};
constexpr TStageDesc kIn176_Out45158400[] = {
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
    TableStageOf<66>(2, 1, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
};
constexpr TChainDesc kIn176Chains[] = {
    Chain(44100, false, GainDb(-0.001), kIn176_Out44100),
    Chain(48000, false, GainDb(-0.001), kIn176_Out48000),
    Chain(88200, false, GainDb(-0.001), kIn176_Out88200),
    Chain(96000, false, GainDb(-0.001), kIn176_Out96000),
    Chain(192000, false, GainDb(-0.001), kIn176_Out192000),
    Chain(352800, false, GainDb(-0.001), kIn176_Out352800),
    Chain(384000, false, GainDb(-0.001), kIn176_Out384000),
    Chain(705600, false, GainDb(-0.001), kIn176_Out705600),
    Chain(768000, false, GainDb(-0.001), kIn176_Out768000),
    Chain(1411200, false, GainDb(-0.001), kIn176_Out1411200),
    Chain(1536000, false, GainDb(-0.001), kIn176_Out1536000),
    Chain(2822400, false, GainDb(-0.001), kIn176_Out2822400),
    Chain(5644800, false, GainDb(-0.001), kIn176_Out5644800),
    Chain(11289600, false, GainDb(-0.001), kIn176_Out11289600),
    Chain(22579200, false, GainDb(-0.117), kIn176_Out22579200),
    Chain(45158400, false, GainDb(-0.117), kIn176_Out45158400),
};

constexpr TStageDesc kIn352_Out44100[] = {
    TableStageOf<78>(1, 2, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<287>(1, 1, H88200_20000_22050_100dB_287_g4, kCentred),
    TableStageOf<287>(1, 2, H88200_20000_22050_100dB_287_g4, kCentred),
};
constexpr TStageDesc kIn352_Out48000[] = {
    TableStageOf<78>(1, 2, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<312>(1, 7, H672kHz_24050_48000Hz_200d_1em6_311, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 2, H96kHz_23002_24000Hz_100d_590, kCentred),
};
constexpr TStageDesc kIn352_Out88200[] = {
    TableStageOf<78>(1, 2, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<1097>(1, 2, H176kHz_43300_44100Hz_67d_1096, kCentred),
};
constexpr TStageDesc kIn352_Out96000[] = {
    TableStageOf<78>(1, 2, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 2, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn352_Out176400[] = {
    TableStageOf<78>(1, 2, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
};
constexpr TStageDesc kIn352_Out192000[] = {
    TableStageOf<78>(1, 2, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn352_Out384000[] = {
    TableStageOf<78>(1, 2, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
};
constexpr TStageDesc kIn352_Out705600[] = {
    TableStageOf<78>(1, 2, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn352_Out768000[] = {
    TableStageOf<78>(1, 2, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
};
constexpr TStageDesc kIn352_Out1411200[] = {
    TableStageOf<78>(1, 2, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<41>(2, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
    TableStageOf<41>(1, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
};
constexpr TStageDesc kIn352_Out1536000[] = {
    TableStageOf<78>(1, 2, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<45>(2, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
    TableStageOf<45>(1, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
};
constexpr TStageDesc kIn352_Out2822400[] = {
    TableStageOf<78>(1, 2, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
};
constexpr TStageDesc kIn352_Out5644800[] = {
    TableStageOf<78>(1, 2, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<189>(8, 1, H5644kHz_27090_352800Hz_200d_1em6_188, kCentred),
};
constexpr TStageDesc kIn352_Out11289600[] = {
    TableStageOf<78>(1, 2, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<89>(4, 1, H11289kHz_28_1411kHz_200d_1em6_88, kCentred),
};
constexpr TStageDesc kIn352_Out22579200[] = {
    TableStageOf<78>(1, 2, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
};
constexpr TStageDesc kIn352_Out45158400[] = {
    TableStageOf<78>(1, 2, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
    TableStageOf<66>(2, 1, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
};
constexpr TChainDesc kIn352Chains[] = {
    Chain(44100, false, GainDb(-0.001), kIn352_Out44100),
    Chain(48000, false, GainDb(-0.001), kIn352_Out48000),
    Chain(88200, false, GainDb(-0.001), kIn352_Out88200),
    Chain(96000, false, GainDb(-0.001), kIn352_Out96000),
    Chain(176400, false, GainDb(-0.001), kIn352_Out176400),
    Chain(192000, false, GainDb(-0.001), kIn352_Out192000),
    Chain(384000, false, GainDb(-0.001), kIn352_Out384000),
    Chain(705600, false, GainDb(-0.001), kIn352_Out705600),
    Chain(768000, false, GainDb(-0.001), kIn352_Out768000),
    Chain(1411200, false, GainDb(-0.001), kIn352_Out1411200),
    Chain(1536000, false, GainDb(-0.001), kIn352_Out1536000),
    Chain(2822400, false, GainDb(-0.001), kIn352_Out2822400),
    Chain(5644800, false, GainDb(-0.001), kIn352_Out5644800),
    Chain(11289600, false, GainDb(-0.001), kIn352_Out11289600),
    Chain(22579200, false, GainDb(-0.117), kIn352_Out22579200),
    Chain(45158400, false, GainDb(-0.117), kIn352_Out45158400),
};

constexpr TStageDesc kIn705_Out44100[] = {
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<287>(1, 1, H88200_20000_22050_100dB_287_g4, kCentred),
    TableStageOf<287>(1, 2, H88200_20000_22050_100dB_287_g4, kCentred),
};
constexpr TStageDesc kIn705_Out48000[] = {
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<312>(1, 7, H672kHz_24050_48000Hz_200d_1em6_311, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 2, H96kHz_23002_24000Hz_100d_590, kCentred),
};
constexpr TStageDesc kIn705_Out88200[] = {
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<1097>(1, 2, H176kHz_43300_44100Hz_67d_1096, kCentred),
};
constexpr TStageDesc kIn705_Out96000[] = {
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 2, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn705_Out176400[] = {
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
};
constexpr TStageDesc kIn705_Out192000[] = {
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn705_Out352800[] = {
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
};
constexpr TStageDesc kIn705_Out384000[] = {
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
};
constexpr TStageDesc kIn705_Out768000[] = {
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
};
constexpr TStageDesc kIn705_Out1411200[] = {
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<41>(2, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
    TableStageOf<41>(1, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
};
constexpr TStageDesc kIn705_Out1536000[] = {
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<45>(2, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
    TableStageOf<45>(1, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
};
constexpr TStageDesc kIn705_Out2822400[] = {
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
};
constexpr TStageDesc kIn705_Out5644800[] = {
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<189>(8, 1, H5644kHz_27090_352800Hz_200d_1em6_188, kCentred),
};
constexpr TStageDesc kIn705_Out11289600[] = {
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<89>(4, 1, H11289kHz_28_1411kHz_200d_1em6_88, kCentred),
};
constexpr TStageDesc kIn705_Out22579200[] = {
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
};
constexpr TStageDesc kIn705_Out45158400[] = {
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
    TableStageOf<66>(2, 1, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
};
constexpr TChainDesc kIn705Chains[] = {
    Chain(44100, false, GainDb(-0.001), kIn705_Out44100),
    Chain(48000, false, GainDb(-0.001), kIn705_Out48000),
    Chain(88200, false, GainDb(-0.001), kIn705_Out88200),
    Chain(96000, false, GainDb(-0.001), kIn705_Out96000),
    Chain(176400, false, GainDb(-0.001), kIn705_Out176400),
    Chain(192000, false, GainDb(-0.001), kIn705_Out192000),
    Chain(352800, false, GainDb(-0.001), kIn705_Out352800),
    Chain(384000, false, GainDb(-0.001), kIn705_Out384000),
    Chain(768000, false, GainDb(-0.001), kIn705_Out768000),
    Chain(1411200, false, GainDb(-0.001), kIn705_Out1411200),
    Chain(1536000, false, GainDb(-0.001), kIn705_Out1536000),
    Chain(2822400, false, GainDb(-0.001), kIn705_Out2822400),
    Chain(5644800, false, GainDb(-0.001), kIn705_Out5644800),
    Chain(11289600, false, GainDb(-0.001), kIn705_Out11289600),
    Chain(22579200, false, GainDb(-0.117), kIn705_Out22579200),
    Chain(45158400, false, GainDb(-0.117), kIn705_Out45158400),
};

constexpr TStageDesc kIn1411_Out44100[] = {
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<287>(1, 1, H88200_20000_22050_100dB_287_g4, kCentred),
    TableStageOf<287>(1, 2, H88200_20000_22050_100dB_287_g4, kCentred),
};
constexpr TStageDesc kIn1411_Out48000[] = {
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<312>(1, 7, H672kHz_24050_48000Hz_200d_1em6_311, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 2, H96kHz_23002_24000Hz_100d_590, kCentred),
};
constexpr TStageDesc kIn1411_Out88200[] = {
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<1097>(1, 2, H176kHz_43300_44100Hz_67d_1096, kCentred),
};
constexpr TStageDesc kIn1411_Out96000[] = {
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 2, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn1411_Out176400[] = {
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
};
constexpr TStageDesc kIn1411_Out192000[] = {
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn1411_Out352800[] = {
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
};
constexpr TStageDesc kIn1411_Out384000[] = {
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
};
constexpr TStageDesc kIn1411_Out705600[] = {
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn1411_Out768000[] = {
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
};
constexpr TStageDesc kIn1411_Out1536000[] = {
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<45>(2, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
    TableStageOf<45>(1, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
};
constexpr TStageDesc kIn1411_Out2822400[] = {
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
};
constexpr TStageDesc kIn1411_Out5644800[] = {
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<189>(8, 1, H5644kHz_27090_352800Hz_200d_1em6_188, kCentred),
};
constexpr TStageDesc kIn1411_Out11289600[] = {
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<89>(4, 1, H11289kHz_28_1411kHz_200d_1em6_88, kCentred),
};
constexpr TStageDesc kIn1411_Out22579200[] = {
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
};
constexpr TStageDesc kIn1411_Out45158400[] = {
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
    TableStageOf<66>(2, 1, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
};
constexpr TChainDesc kIn1411Chains[] = {
    Chain(44100, false, GainDb(-0.001), kIn1411_Out44100),
    Chain(48000, false, GainDb(-0.001), kIn1411_Out48000),
    Chain(88200, false, GainDb(-0.001), kIn1411_Out88200),
    Chain(96000, false, GainDb(-0.001), kIn1411_Out96000),
    Chain(176400, false, GainDb(-0.001), kIn1411_Out176400),
    Chain(192000, false, GainDb(-0.001), kIn1411_Out192000),
    Chain(352800, false, GainDb(-0.001), kIn1411_Out352800),
    Chain(384000, false, GainDb(-0.001), kIn1411_Out384000),
    Chain(705600, false, GainDb(-0.001), kIn1411_Out705600),
    Chain(768000, false, GainDb(-0.001), kIn1411_Out768000),
    Chain(1536000, false, GainDb(-0.001), kIn1411_Out1536000),
    Chain(2822400, false, GainDb(-0.001), kIn1411_Out2822400),
    Chain(5644800, false, GainDb(-0.001), kIn1411_Out5644800),
    Chain(11289600, false, GainDb(-0.001), kIn1411_Out11289600),
    Chain(22579200, false, GainDb(-0.117), kIn1411_Out22579200),
    Chain(45158400, false, GainDb(-0.117), kIn1411_Out45158400),
};

constexpr TStageDesc kIn2822_Out44100[] = {
    TableStageOf<128>(1, 4, H2822kHz_100_352kHz_200d_1em6_127, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<287>(1, 1, H88200_20000_22050_100dB_287_g4, kCentred),
    TableStageOf<287>(1, 2, H88200_20000_22050_100dB_287_g4, kCentred),
};
constexpr TStageDesc kIn2822_Out48000[] = {
    TableStageOf<128>(1, 4, H2822kHz_100_352kHz_200d_1em6_127, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<312>(1, 7, H672kHz_24050_48000Hz_200d_1em6_311, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 2, H96kHz_23002_24000Hz_100d_590, kCentred),
};
constexpr TStageDesc kIn2822_Out88200[] = {
    TableStageOf<128>(1, 4, H2822kHz_100_352kHz_200d_1em6_127, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<1097>(1, 2, H176kHz_43300_44100Hz_67d_1096, kCentred),
};
constexpr TStageDesc kIn2822_Out96000[] = {
    TableStageOf<128>(1, 4, H2822kHz_100_352kHz_200d_1em6_127, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 2, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn2822_Out176400[] = {
    TableStageOf<128>(1, 4, H2822kHz_100_352kHz_200d_1em6_127, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
};
constexpr TStageDesc kIn2822_Out192000[] = {
    TableStageOf<128>(1, 4, H2822kHz_100_352kHz_200d_1em6_127, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn2822_Out352800[] = {
    TableStageOf<128>(1, 4, H2822kHz_100_352kHz_200d_1em6_127, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
};
constexpr TStageDesc kIn2822_Out384000[] = {
    TableStageOf<128>(1, 4, H2822kHz_100_352kHz_200d_1em6_127, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
};
constexpr TStageDesc kIn2822_Out705600[] = {
    TableStageOf<128>(1, 4, H2822kHz_100_352kHz_200d_1em6_127, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn2822_Out768000[] = {
    TableStageOf<128>(1, 4, H2822kHz_100_352kHz_200d_1em6_127, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
};
constexpr TStageDesc kIn2822_Out1411200[] = {
    TableStageOf<128>(1, 4, H2822kHz_100_352kHz_200d_1em6_127, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<41>(2, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
    TableStageOf<41>(1, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
};
constexpr TStageDesc kIn2822_Out1536000[] = {
    TableStageOf<128>(1, 4, H2822kHz_100_352kHz_200d_1em6_127, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<45>(2, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
    TableStageOf<45>(1, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
};
constexpr TStageDesc kIn2822_Out2822400[] = {
    TableStageOf<128>(1, 4, H2822kHz_100_352kHz_200d_1em6_127, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
};
constexpr TStageDesc kIn2822_Out5644800[] = {
    TableStageOf<128>(1, 4, H2822kHz_100_352kHz_200d_1em6_127, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<189>(8, 1, H5644kHz_27090_352800Hz_200d_1em6_188, kCentred),
};
constexpr TStageDesc kIn2822_Out11289600[] = {
    TableStageOf<128>(1, 4, H2822kHz_100_352kHz_200d_1em6_127, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<89>(4, 1, H11289kHz_28_1411kHz_200d_1em6_88, kCentred),
};
constexpr TStageDesc kIn2822_Out22579200[] = {
    TableStageOf<128>(1, 4, H2822kHz_100_352kHz_200d_1em6_127, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
};
constexpr TStageDesc kIn2822_Out45158400[] = {
    TableStageOf<128>(1, 4, H2822kHz_100_352kHz_200d_1em6_127, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
    TableStageOf<66>(2, 1, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
};
constexpr TChainDesc kIn2822Chains[] = {
    Chain(44100, false, DSDLevelGain(-0.001), kIn2822_Out44100),
    Chain(48000, false, DSDLevelGain(-0.001), kIn2822_Out48000),
    Chain(88200, false, DSDLevelGain(-0.001), kIn2822_Out88200),
    Chain(96000, false, DSDLevelGain(-0.001), kIn2822_Out96000),
    Chain(176400, false, DSDLevelGain(-0.001), kIn2822_Out176400),
    Chain(192000, false, DSDLevelGain(-0.001), kIn2822_Out192000),
    Chain(352800, false, DSDLevelGain(-0.001), kIn2822_Out352800),
    Chain(384000, false, DSDLevelGain(-0.001), kIn2822_Out384000),
    Chain(705600, false, DSDLevelGain(-0.001), kIn2822_Out705600),
    Chain(768000, false, DSDLevelGain(-0.001), kIn2822_Out768000),
    Chain(1411200, false, DSDLevelGain(-0.001), kIn2822_Out1411200),
    Chain(1536000, false, DSDLevelGain(-0.001), kIn2822_Out1536000),
    Chain(2822400, false, DSDLevelGain(-0.001), kIn2822_Out2822400),
    Chain(5644800, false, DSDLevelGain(-0.001), kIn2822_Out5644800),
    Chain(11289600, false, DSDLevelGain(-0.001), kIn2822_Out11289600),
    Chain(22579200, false, DSDLevelGain(-0.117), kIn2822_Out22579200),
    Chain(45158400, false, DSDLevelGain(-0.117), kIn2822_Out45158400),
};

constexpr TStageDesc kIn5644_Out44100[] = {
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<287>(1, 1, H88200_20000_22050_100dB_287_g4, kCentred),
    TableStageOf<287>(1, 2, H88200_20000_22050_100dB_287_g4, kCentred),
};
constexpr TStageDesc kIn5644_Out48000[] = {
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<312>(1, 7, H672kHz_24050_48000Hz_200d_1em6_311, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 2, H96kHz_23002_24000Hz_100d_590, kCentred),
};
constexpr TStageDesc kIn5644_Out88200[] = {
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<1097>(1, 2, H176kHz_43300_44100Hz_67d_1096, kCentred),
};
constexpr TStageDesc kIn5644_Out96000[] = {
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 2, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn5644_Out176400[] = {
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
};
constexpr TStageDesc kIn5644_Out192000[] = {
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn5644_Out352800[] = {
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
};
constexpr TStageDesc kIn5644_Out384000[] = {
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
};
constexpr TStageDesc kIn5644_Out705600[] = {
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn5644_Out768000[] = {
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
};
constexpr TStageDesc kIn5644_Out1411200[] = {
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<41>(2, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
    TableStageOf<41>(1, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
};
constexpr TStageDesc kIn5644_Out1536000[] = {
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<45>(2, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
    TableStageOf<45>(1, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
};
constexpr TStageDesc kIn5644_Out2822400[] = {
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
};
constexpr TStageDesc kIn5644_Out5644800[] = {
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<189>(8, 1, H5644kHz_27090_352800Hz_200d_1em6_188, kCentred),
};
constexpr TStageDesc kIn5644_Out11289600[] = {
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<89>(4, 1, H11289kHz_28_1411kHz_200d_1em6_88, kCentred),
};
constexpr TStageDesc kIn5644_Out22579200[] = {
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
};
constexpr TStageDesc kIn5644_Out45158400[] = {
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
    TableStageOf<66>(2, 1, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
};
constexpr TChainDesc kIn5644Chains[] = {
    Chain(44100, false, DSDLevelGain(-0.001), kIn5644_Out44100),
    Chain(48000, false, DSDLevelGain(-0.001), kIn5644_Out48000),
    Chain(88200, false, DSDLevelGain(-0.001), kIn5644_Out88200),
    Chain(96000, false, DSDLevelGain(-0.001), kIn5644_Out96000),
    Chain(176400, false, DSDLevelGain(-0.001), kIn5644_Out176400),
    Chain(192000, false, DSDLevelGain(-0.001), kIn5644_Out192000),
    Chain(352800, false, DSDLevelGain(-0.001), kIn5644_Out352800),
    Chain(384000, false, DSDLevelGain(-0.001), kIn5644_Out384000),
    Chain(705600, false, DSDLevelGain(-0.001), kIn5644_Out705600),
    Chain(768000, false, DSDLevelGain(-0.001), kIn5644_Out768000),
    Chain(1411200, false, DSDLevelGain(-0.001), kIn5644_Out1411200),
    Chain(1536000, false, DSDLevelGain(-0.001), kIn5644_Out1536000),
    Chain(2822400, false, DSDLevelGain(-0.001), kIn5644_Out2822400),
    Chain(5644800, false, DSDLevelGain(-0.001), kIn5644_Out5644800),
    Chain(11289600, false, DSDLevelGain(-0.001), kIn5644_Out11289600),
    Chain(22579200, false, DSDLevelGain(-0.117), kIn5644_Out22579200),
    Chain(45158400, false, DSDLevelGain(-0.117), kIn5644_Out45158400),
};

constexpr TStageDesc kIn11289_Out44100[] = {
    TableStageOf<174>(1, 8, H11289kHz_100_806kHz_200d_1em6_173, kCentred),
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<287>(1, 1, H88200_20000_22050_100dB_287_g4, kCentred),
    TableStageOf<287>(1, 2, H88200_20000_22050_100dB_287_g4, kCentred),
};
constexpr TStageDesc kIn11289_Out48000[] = {
    TableStageOf<174>(1, 8, H11289kHz_100_806kHz_200d_1em6_173, kCentred),
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<312>(1, 7, H672kHz_24050_48000Hz_200d_1em6_311, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 2, H96kHz_23002_24000Hz_100d_590, kCentred),
};
constexpr TStageDesc kIn11289_Out88200[] = {
    TableStageOf<174>(1, 8, H11289kHz_100_806kHz_200d_1em6_173, kCentred),
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<1097>(1, 2, H176kHz_43300_44100Hz_67d_1096, kCentred),
};
constexpr TStageDesc kIn11289_Out96000[] = {
    TableStageOf<174>(1, 8, H11289kHz_100_806kHz_200d_1em6_173, kCentred),
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 2, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn11289_Out176400[] = {
    TableStageOf<174>(1, 8, H11289kHz_100_806kHz_200d_1em6_173, kCentred),
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
};
constexpr TStageDesc kIn11289_Out192000[] = {
    TableStageOf<174>(1, 8, H11289kHz_100_806kHz_200d_1em6_173, kCentred),
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn11289_Out352800[] = {
    TableStageOf<174>(1, 8, H11289kHz_100_806kHz_200d_1em6_173, kCentred),
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
};
constexpr TStageDesc kIn11289_Out384000[] = {
    TableStageOf<174>(1, 8, H11289kHz_100_806kHz_200d_1em6_173, kCentred),
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
};
constexpr TStageDesc kIn11289_Out705600[] = {
    TableStageOf<174>(1, 8, H11289kHz_100_806kHz_200d_1em6_173, kCentred),
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn11289_Out768000[] = {
    TableStageOf<174>(1, 8, H11289kHz_100_806kHz_200d_1em6_173, kCentred),
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
};
constexpr TStageDesc kIn11289_Out1411200[] = {
    TableStageOf<174>(1, 8, H11289kHz_100_806kHz_200d_1em6_173, kCentred),
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<41>(2, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
    TableStageOf<41>(1, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
};
constexpr TStageDesc kIn11289_Out1536000[] = {
    TableStageOf<174>(1, 8, H11289kHz_100_806kHz_200d_1em6_173, kCentred),
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<45>(2, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
    TableStageOf<45>(1, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
};
constexpr TStageDesc kIn11289_Out2822400[] = {
    TableStageOf<174>(1, 8, H11289kHz_100_806kHz_200d_1em6_173, kCentred),
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
};
constexpr TStageDesc kIn11289_Out5644800[] = {
    TableStageOf<174>(1, 8, H11289kHz_100_806kHz_200d_1em6_173, kCentred),
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<189>(8, 1, H5644kHz_27090_352800Hz_200d_1em6_188, kCentred),
};
constexpr TStageDesc kIn11289_Out11289600[] = {
    TableStageOf<174>(1, 8, H11289kHz_100_806kHz_200d_1em6_173, kCentred),
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<89>(4, 1, H11289kHz_28_1411kHz_200d_1em6_88, kCentred),
};
constexpr TStageDesc kIn11289_Out22579200[] = {
    TableStageOf<174>(1, 8, H11289kHz_100_806kHz_200d_1em6_173, kCentred),
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
};
constexpr TStageDesc kIn11289_Out45158400[] = {
    TableStageOf<174>(1, 8, H11289kHz_100_806kHz_200d_1em6_173, kCentred),
    TableStageOf<205>(1, 2, H1411kHz_100000_176400Hz_200d_1em6_204, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
    TableStageOf<66>(2, 1, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
};
constexpr TChainDesc kIn11289Chains[] = {
    Chain(44100, false, DSDLevelGain(-0.001), kIn11289_Out44100),
    Chain(48000, false, DSDLevelGain(-0.001), kIn11289_Out48000),
    Chain(88200, false, DSDLevelGain(-0.001), kIn11289_Out88200),
    Chain(96000, false, DSDLevelGain(-0.001), kIn11289_Out96000),
    Chain(176400, false, DSDLevelGain(-0.001), kIn11289_Out176400),
    Chain(192000, false, DSDLevelGain(-0.001), kIn11289_Out192000),
    Chain(352800, false, DSDLevelGain(-0.001), kIn11289_Out352800),
    Chain(384000, false, DSDLevelGain(-0.001), kIn11289_Out384000),
    Chain(705600, false, DSDLevelGain(-0.001), kIn11289_Out705600),
    Chain(768000, false, DSDLevelGain(-0.001), kIn11289_Out768000),
    Chain(1411200, false, DSDLevelGain(-0.001), kIn11289_Out1411200),
    Chain(1536000, false, DSDLevelGain(-0.001), kIn11289_Out1536000),
    Chain(2822400, false, DSDLevelGain(-0.001), kIn11289_Out2822400),
    Chain(5644800, false, DSDLevelGain(-0.001), kIn11289_Out5644800),
    Chain(11289600, false, DSDLevelGain(-0.001), kIn11289_Out11289600),
    Chain(22579200, false, DSDLevelGain(-0.117), kIn11289_Out22579200),
    Chain(45158400, false, DSDLevelGain(-0.117), kIn11289_Out45158400),
};

constexpr TStageDesc kIn22579_Out44100[] = {
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<287>(1, 1, H88200_20000_22050_100dB_287_g4, kCentred),
    TableStageOf<287>(1, 2, H88200_20000_22050_100dB_287_g4, kCentred),
};
constexpr TStageDesc kIn22579_Out48000[] = {
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<312>(1, 7, H672kHz_24050_48000Hz_200d_1em6_311, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 2, H96kHz_23002_24000Hz_100d_590, kCentred),
};
constexpr TStageDesc kIn22579_Out88200[] = {
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<1097>(1, 2, H176kHz_43300_44100Hz_67d_1096, kCentred),
};
constexpr TStageDesc kIn22579_Out96000[] = {
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 2, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn22579_Out176400[] = {
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
};
constexpr TStageDesc kIn22579_Out192000[] = {
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn22579_Out352800[] = {
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
};
constexpr TStageDesc kIn22579_Out384000[] = {
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
};
constexpr TStageDesc kIn22579_Out705600[] = {
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn22579_Out768000[] = {
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
};
constexpr TStageDesc kIn22579_Out1411200[] = {
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<41>(2, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
    TableStageOf<41>(1, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
};
constexpr TStageDesc kIn22579_Out1536000[] = {
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<45>(2, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
    TableStageOf<45>(1, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
};
constexpr TStageDesc kIn22579_Out2822400[] = {
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
};
constexpr TStageDesc kIn22579_Out5644800[] = {
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<189>(8, 1, H5644kHz_27090_352800Hz_200d_1em6_188, kCentred),
};
constexpr TStageDesc kIn22579_Out11289600[] = {
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<89>(4, 1, H11289kHz_28_1411kHz_200d_1em6_88, kCentred),
};
constexpr TStageDesc kIn22579_Out22579200[] = {
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
};
constexpr TStageDesc kIn22579_Out45158400[] = {
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
    TableStageOf<66>(2, 1, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
};
constexpr TChainDesc kIn22579Chains[] = {
    Chain(44100, false, DSDLevelGain(-0.001), kIn22579_Out44100),
    Chain(48000, false, DSDLevelGain(-0.001), kIn22579_Out48000),
    Chain(88200, false, DSDLevelGain(-0.001), kIn22579_Out88200),
    Chain(96000, false, DSDLevelGain(-0.001), kIn22579_Out96000),
    Chain(176400, false, DSDLevelGain(-0.001), kIn22579_Out176400),
    Chain(192000, false, DSDLevelGain(-0.001), kIn22579_Out192000),
    Chain(352800, false, DSDLevelGain(-0.001), kIn22579_Out352800),
    Chain(384000, false, DSDLevelGain(-0.001), kIn22579_Out384000),
    Chain(705600, false, DSDLevelGain(-0.001), kIn22579_Out705600),
    Chain(768000, false, DSDLevelGain(-0.001), kIn22579_Out768000),
    Chain(1411200, false, DSDLevelGain(-0.001), kIn22579_Out1411200),
    Chain(1536000, false, DSDLevelGain(-0.001), kIn22579_Out1536000),
    Chain(2822400, false, DSDLevelGain(-0.001), kIn22579_Out2822400),
    Chain(5644800, false, DSDLevelGain(-0.001), kIn22579_Out5644800),
    Chain(11289600, false, DSDLevelGain(-0.001), kIn22579_Out11289600),
    Chain(22579200, false, DSDLevelGain(-0.117), kIn22579_Out22579200),
    Chain(45158400, false, DSDLevelGain(-0.117), kIn22579_Out45158400),
};

constexpr TStageDesc kIn45158_Out44100[] = {
    TableStageOf<66>(1, 2, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<287>(1, 1, H88200_20000_22050_100dB_287_g4, kCentred),
    TableStageOf<287>(1, 2, H88200_20000_22050_100dB_287_g4, kCentred),
};
constexpr TStageDesc kIn45158_Out48000[] = {
    TableStageOf<66>(1, 2, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<312>(1, 7, H672kHz_24050_48000Hz_200d_1em6_311, kCentred),
    TableStageOf<591>(1, 1, H96kHz_23002_24000Hz_100d_590, kCentred),
    TableStageOf<591>(1, 2, H96kHz_23002_24000Hz_100d_590, kCentred),
};
constexpr TStageDesc kIn45158_Out88200[] = {
    TableStageOf<66>(1, 2, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<1097>(1, 2, H176kHz_43300_44100Hz_67d_1096, kCentred),
};
constexpr TStageDesc kIn45158_Out96000[] = {
    TableStageOf<66>(1, 2, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 2, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn45158_Out176400[] = {
    TableStageOf<66>(1, 2, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
};
constexpr TStageDesc kIn45158_Out192000[] = {
    TableStageOf<66>(1, 2, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
};
constexpr TStageDesc kIn45158_Out352800[] = {
    TableStageOf<66>(1, 2, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
};
constexpr TStageDesc kIn45158_Out384000[] = {
    TableStageOf<66>(1, 2, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
};
constexpr TStageDesc kIn45158_Out705600[] = {
    TableStageOf<66>(1, 2, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
};
constexpr TStageDesc kIn45158_Out768000[] = {
    TableStageOf<66>(1, 2, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
};
constexpr TStageDesc kIn45158_Out1411200[] = {
    TableStageOf<66>(1, 2, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<1097>(1, 1, H176kHz_43300_44100Hz_67d_1096, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<878>(1, 1, H176kHz_43100_44100Hz_67d_877, kCentred),
    TableStageOf<78>(2, 1, H352kHz_44100_88200Hz_206d_77, kCentred),
    TableStageOf<95>(2, 1, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<41>(2, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
    TableStageOf<41>(1, 1, lin1411kHz_44100_352800Hz_90dB_41, kCentred),
};
constexpr TStageDesc kIn45158_Out1536000[] = {
    TableStageOf<66>(1, 2, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<95>(4, 3, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<156>(20, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<256>(2, 7, H1344kHz_44100_96000Hz_200d_255, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<1178>(1, 1, H192kHz_43100_44100Hz_200d_1177, kCentred),
    TableStageOf<72>(2, 1, H384kHz_44100_96000Hz_200d_71, kCentred),
    TableStageOf<65>(2, 1, H768kHz_48000_176400Hz_200d_1em6_64, kCentred),
    TableStageOf<45>(2, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
    TableStageOf<45>(1, 1, lin1536kHz_48000_384000Hz_90dB_45, kCentred),
};
constexpr TStageDesc kIn45158_Out2822400[] = {
    TableStageOf<66>(1, 2, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
};
constexpr TStageDesc kIn45158_Out5644800[] = {
    TableStageOf<66>(1, 2, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<189>(8, 1, H5644kHz_27090_352800Hz_200d_1em6_188, kCentred),
};
constexpr TStageDesc kIn45158_Out11289600[] = {
    TableStageOf<66>(1, 2, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<89>(4, 1, H11289kHz_28_1411kHz_200d_1em6_88, kCentred),
};
constexpr TStageDesc kIn45158_Out22579200[] = {
    TableStageOf<66>(1, 2, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<220>(1, 1, H88kHz_24000_27000Hz_100d_1em6_219, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
};
constexpr TStageDesc kIn45158_Out45158400[] = {
    TableStageOf<66>(1, 2, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
    TableStageOf<94>(1, 4, H22579kHz_100_2822kHz_200d_1em6_93, kCentred),
    TableStageOf<245>(1, 8, H5644kHz_100000_352800Hz_200d_1em6_244, kCentred),
    TableStageOf<95>(1, 4, H705kHz_44100_117600Hz_200d_94, kCentred),
    TableStageOf<115>(1, 2, H176kHz_27060_44100Hz_200d_1em6_114, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<107>(1, 1, H88200_27000_34000_100dB_107_g4, kCentred),
    TableStageOf<227>(4, 1, H352kHz_27010_44100Hz_200d_1em6_226, kCentred),
    TableStageOf<52>(2, 1, H705kHz_30090_176400Hz_200d_1em6_51, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<26>(2, 1, H5644800_1411200_1411200_190dB_26_g4, kCentred),
    TableStageOf<93>(4, 1, H22579kHz_80_2822kHz_200d_1em6_92, kCentred),
    TableStageOf<66>(2, 1, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
};
constexpr TChainDesc kIn45158Chains[] = {
    Chain(44100, false, DSDLevelGain(-0.001), kIn45158_Out44100),
    Chain(48000, false, DSDLevelGain(-0.001), kIn45158_Out48000),
    Chain(88200, false, DSDLevelGain(-0.001), kIn45158_Out88200),
    Chain(96000, false, DSDLevelGain(-0.001), kIn45158_Out96000),
    Chain(176400, false, DSDLevelGain(-0.001), kIn45158_Out176400),
    Chain(192000, false, DSDLevelGain(-0.001), kIn45158_Out192000),
    Chain(352800, false, DSDLevelGain(-0.001), kIn45158_Out352800),
    Chain(384000, false, DSDLevelGain(-0.001), kIn45158_Out384000),
    Chain(705600, false, DSDLevelGain(-0.001), kIn45158_Out705600),
    Chain(768000, false, DSDLevelGain(-0.001), kIn45158_Out768000),
    Chain(1411200, false, DSDLevelGain(-0.001), kIn45158_Out1411200),
    Chain(1536000, false, DSDLevelGain(-0.001), kIn45158_Out1536000),
    Chain(2822400, false, DSDLevelGain(-0.001), kIn45158_Out2822400),
    Chain(5644800, false, DSDLevelGain(-0.001), kIn45158_Out5644800),
    Chain(11289600, false, DSDLevelGain(-0.001), kIn45158_Out11289600),
    Chain(22579200, false, DSDLevelGain(-0.117), kIn45158_Out22579200),
    Chain(45158400, false, DSDLevelGain(-0.117), kIn45158_Out45158400),
};

} // namespace

const TChainSet Fs2_48Chains = {kIn48Chains, sizeof kIn48Chains / sizeof kIn48Chains[0]};
const TChainSet Fs2_96Chains = {kIn96Chains, sizeof kIn96Chains / sizeof kIn96Chains[0]};
const TChainSet Fs2_192Chains = {kIn192Chains, sizeof kIn192Chains / sizeof kIn192Chains[0]};
const TChainSet Fs2_384Chains = {kIn384Chains, sizeof kIn384Chains / sizeof kIn384Chains[0]};
const TChainSet Fs2_768Chains = {kIn768Chains, sizeof kIn768Chains / sizeof kIn768Chains[0]};
const TChainSet Fs2_1536Chains = {kIn1536Chains, sizeof kIn1536Chains / sizeof kIn1536Chains[0]};
const TChainSet Fs2_176Chains = {kIn176Chains, sizeof kIn176Chains / sizeof kIn176Chains[0]};
const TChainSet Fs2_352Chains = {kIn352Chains, sizeof kIn352Chains / sizeof kIn352Chains[0]};
const TChainSet Fs2_705Chains = {kIn705Chains, sizeof kIn705Chains / sizeof kIn705Chains[0]};
const TChainSet Fs2_1411Chains = {kIn1411Chains, sizeof kIn1411Chains / sizeof kIn1411Chains[0]};
const TChainSet Fs2_2822Chains = {kIn2822Chains, sizeof kIn2822Chains / sizeof kIn2822Chains[0]};
const TChainSet Fs2_5644Chains = {kIn5644Chains, sizeof kIn5644Chains / sizeof kIn5644Chains[0]};
const TChainSet Fs2_11289Chains = {kIn11289Chains, sizeof kIn11289Chains / sizeof kIn11289Chains[0]};
const TChainSet Fs2_22579Chains = {kIn22579Chains, sizeof kIn22579Chains / sizeof kIn22579Chains[0]};
const TChainSet Fs2_45158Chains = {kIn45158Chains, sizeof kIn45158Chains / sizeof kIn45158Chains[0]};

} // namespace OstrandChains
