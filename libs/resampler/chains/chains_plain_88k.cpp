// Read by libs/resampler/planner/tableplanner.py, which plans the chains of other
// input rates from these: after changing this file, build the target
// ostrand_tableplanner and commit what it writes into planned/.
#include "chainsets.h"

#include "coefficienttables.h"

// Plain kind, 88200 Hz input: table stages only, a minimum-phase and a
// linear-phase chain for every output rate.
//
// Minimum phase: two passes of the 88.2 kHz no-pre-ringing table first (the
// second decimates for 44100 Hz), then every later table serves two stages in
// a row. The 48 kHz family climbs by 80 to 7056000 Hz and comes down by 7, 7
// and 3 to 48000 Hz before rising again; the 44.1 kHz and DSD rates rise by
// powers of two from 88200 Hz. Stages run uncentred (causal).
//
// Linear phase: the 48 kHz family goes 16/3, 10/7, 1/7 to 96000 Hz and takes
// two passes of the 96 kHz band table there; the other rates start with two
// 1/1 passes of the 229-tap 88.2 kHz table (44100 Hz: the 287-tap one, the
// second pass decimating). Stages run centred.
//
// Each stage names its table with the length the table must have, so a table
// of another length does not compile.
namespace OstrandChains {
namespace {

// Passed as the last argument of the stages in the kLin arrays. It has to agree with the false
// phase flag those arrays get in kChains, since nothing in this file ties the two together.
constexpr bool kCentred = true;
// Counterpart for the kMin arrays, whose rows in kChains carry true. The named pair keeps the
// meaning of a bare bool readable in the long stage lists.
constexpr bool kCausal = false;

// Both passes filter at 88200 Hz and only the second halves the rate. Halving in the first would
// run the second pass at 44100 Hz, and since a table's cutoff scales with the rate it runs at, its
// band edge would land at half the intended frequency.
constexpr TStageDesc kMin44100[] = {
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 2, H88kHz_20_22kHz_83d_no_pre, kCausal),
};
// Same shape as the minimum-phase chain: 88200 stays 88200 after the first pass, then 88200 / 2 =
// 44100. The 287-tap table is used by this chain alone; the other linear chains that begin at
// 88200 Hz use the 229-tap one.
constexpr TStageDesc kLin44100[] = {
    TableStageOf<287>(1, 1, H88200_20000_22050_100dB_287_g4, kCentred),
    TableStageOf<287>(1, 2, H88200_20000_22050_100dB_287_g4, kCentred),
};
// Rates after each stage: 88200, 88200, 7056000, 1008000, 1008000, 144000, 144000, 48000. Each
// later table first runs at the rate just reached and then again in the stage that decimates, so
// both passes are done before the rate drops. The product 80 / (7 * 7 * 3) = 80 / 147 is exactly
// 48000 / 88200, so changing one factor means rebalancing the others.
constexpr TStageDesc kMin48000[] = {
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<69>(80, 1, H7056kHz_20_504kHz_83d_no_pre, kCausal),
    TableStageOf<69>(1, 7, H7056kHz_20_504kHz_83d_no_pre, kCausal),
    TableStageOf<103>(1, 1, H1008kHz_20_72kHz_83d_no_pre, kCausal),
    TableStageOf<103>(1, 7, H1008kHz_20_72kHz_83d_no_pre, kCausal),
    TableStageOf<193>(1, 1, H144kHz_20_24Hz_83d_no_pre, kCausal),
    TableStageOf<193>(1, 3, H144kHz_20_24Hz_83d_no_pre, kCausal),
};
// Each fraction filters at the input rate times its first number, then divides: 88200 * 16 =
// 1411200, / 3 = 470400; * 10 = 4704000, / 7 = 672000; / 7 = 96000. The last pass halves 96000 to
// 48000. The 10/7 step has its own 156-tap table here, while the higher rates of this family use a
// 168-tap one, so the two are not interchangeable copies.
constexpr TStageDesc kLin48000[] = {
    TableStageOf<74>(16, 3, H1411kHz_30000_235200Hz_200d_1em6_73, kCentred),
    TableStageOf<156>(10, 7, H4704kHz_44100_336000Hz_200d_155, kCentred),
    TableStageOf<266>(1, 7, H672kHz_20_48kHz_200d_1em6_265, kCentred),
    TableStageOf<266>(1, 1, H96kHz_20000_24000kHz_200d_1em6_265, kCentred),
    TableStageOf<266>(1, 2, H96kHz_20000_24000kHz_200d_1em6_265, kCentred),
};
// Input and output rates are equal, so both stages only filter. This pair also opens the
// minimum-phase chains of all higher output rates, and of 48000 Hz, which makes it the common
// starting point to keep in step.
constexpr TStageDesc kMin88200[] = {
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
};
// Two filter passes with no rate change. The linear chains for 176400 Hz and its doublings start
// with the same pair, so a different table here would make this output differ in its band edge
// from those.
constexpr TStageDesc kLin88200[] = {
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
};
// The first eight stages are those of kMin48000 and end at 48000 Hz; the last two double to 96000
// and filter once more there. The 192000 and 384000 Hz chains repeat the same eight, so an edit to
// them belongs in all four arrays.
constexpr TStageDesc kMin96000[] = {
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<69>(80, 1, H7056kHz_20_504kHz_83d_no_pre, kCausal),
    TableStageOf<69>(1, 7, H7056kHz_20_504kHz_83d_no_pre, kCausal),
    TableStageOf<103>(1, 1, H1008kHz_20_72kHz_83d_no_pre, kCausal),
    TableStageOf<103>(1, 7, H1008kHz_20_72kHz_83d_no_pre, kCausal),
    TableStageOf<193>(1, 1, H144kHz_20_24Hz_83d_no_pre, kCausal),
    TableStageOf<193>(1, 3, H144kHz_20_24Hz_83d_no_pre, kCausal),
    TableStageOf<129>(2, 1, H96kHz_20_24kHz_83d_no_pre, kCausal),
    TableStageOf<129>(1, 1, H96kHz_20_24kHz_83d_no_pre, kCausal),
};
// Follows kLin48000 down to 96000 Hz, but with the 168-tap table in the 10/7 step, and the second
// 96 kHz pass keeps the rate instead of halving it. The linear chains for 192000 Hz and its
// doublings up to 1536000 Hz build on these five stages.
constexpr TStageDesc kLin96000[] = {
    TableStageOf<74>(16, 3, H1411kHz_30000_235200Hz_200d_1em6_73, kCentred),
    TableStageOf<168>(10, 7, H4704kHz_30020_336000Hz_200d_1em6_167, kCentred),
    TableStageOf<266>(1, 7, H672kHz_20_48kHz_200d_1em6_265, kCentred),
    TableStageOf<266>(1, 1, H96kHz_20000_24000kHz_200d_1em6_265, kCentred),
    TableStageOf<266>(1, 1, H96kHz_20000_24000kHz_200d_1em6_265, kCentred),
};
// 88200 * 2 = 176400 in the third stage; the fourth repeats the 45-tap table at the new rate. The
// higher rates do not pass through this step, as they jump from 88200 by 4 or 8.
constexpr TStageDesc kMin176400[] = {
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<45>(2, 1, H176kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<45>(1, 1, H176kHz_20_41kHz_83d_no_pre, kCausal),
};
// A single doubling follows the opening pair, with one pass of its table where the minimum-phase
// chain takes two. These three stages are also the start of the linear chains from 705600 Hz
// upwards in this family.
constexpr TStageDesc kLin176400[] = {
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<80>(2, 1, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
};
// After the shared descent to 48000 Hz, one step of 4 gives 192000 directly. It does not go
// through 96000 Hz, so the doubling table of kMin96000 has no part in this chain.
constexpr TStageDesc kMin192000[] = {
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<69>(80, 1, H7056kHz_20_504kHz_83d_no_pre, kCausal),
    TableStageOf<69>(1, 7, H7056kHz_20_504kHz_83d_no_pre, kCausal),
    TableStageOf<103>(1, 1, H1008kHz_20_72kHz_83d_no_pre, kCausal),
    TableStageOf<103>(1, 7, H1008kHz_20_72kHz_83d_no_pre, kCausal),
    TableStageOf<193>(1, 1, H144kHz_20_24Hz_83d_no_pre, kCausal),
    TableStageOf<193>(1, 3, H144kHz_20_24Hz_83d_no_pre, kCausal),
    TableStageOf<261>(4, 1, H192kHz_20_24kHz_83d_no_pre, kCausal),
    TableStageOf<261>(1, 1, H192kHz_20_24kHz_83d_no_pre, kCausal),
};
// Continues kLin96000 with one doubling, 96000 * 2 = 192000. Since that chain is repeated here
// stage by stage, a table swapped in one of the two arrays does not reach the other.
constexpr TStageDesc kLin192000[] = {
    TableStageOf<74>(16, 3, H1411kHz_30000_235200Hz_200d_1em6_73, kCentred),
    TableStageOf<168>(10, 7, H4704kHz_30020_336000Hz_200d_1em6_167, kCentred),
    TableStageOf<266>(1, 7, H672kHz_20_48kHz_200d_1em6_265, kCentred),
    TableStageOf<266>(1, 1, H96kHz_20000_24000kHz_200d_1em6_265, kCentred),
    TableStageOf<266>(1, 1, H96kHz_20000_24000kHz_200d_1em6_265, kCentred),
    TableStageOf<75>(2, 1, H192kHz_20300_48000_200d_1em6_74, kCentred),
};
// 88200 * 4 = 352800 in one step, then a second pass at that rate. The 705600 and 1411200 Hz
// minimum-phase chains extend exactly these four stages.
constexpr TStageDesc kMin352800[] = {
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<93>(4, 1, H352kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<93>(1, 1, H352kHz_20_41kHz_83d_no_pre, kCausal),
};
// Goes from 88200 by 4 in one stage, unlike the linear chains for higher rates, which pass through
// 176400 Hz first. The 160-tap table is therefore used only here.
constexpr TStageDesc kLin352800[] = {
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<160>(4, 1, H352kHz_20020_44100Hz_200d_1em6_159, kCentred),
};
// The eight stages down to 48000 Hz match kMin48000, then 48000 * 8 = 384000 in one step. The
// 768000 and 1536000 Hz chains use the same 515-tap table for that step but add passes on the way.
constexpr TStageDesc kMin384000[] = {
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<69>(80, 1, H7056kHz_20_504kHz_83d_no_pre, kCausal),
    TableStageOf<69>(1, 7, H7056kHz_20_504kHz_83d_no_pre, kCausal),
    TableStageOf<103>(1, 1, H1008kHz_20_72kHz_83d_no_pre, kCausal),
    TableStageOf<103>(1, 7, H1008kHz_20_72kHz_83d_no_pre, kCausal),
    TableStageOf<193>(1, 1, H144kHz_20_24Hz_83d_no_pre, kCausal),
    TableStageOf<193>(1, 3, H144kHz_20_24Hz_83d_no_pre, kCausal),
    TableStageOf<515>(8, 1, H384kHz_20_24kHz_83d_no_pre, kCausal),
    TableStageOf<515>(1, 1, H384kHz_20_24kHz_83d_no_pre, kCausal),
};
// Adds one step of 4 to the kLin96000 stages, 96000 * 4 = 384000. The 192000 Hz step is skipped,
// so its 75-tap table does not appear.
constexpr TStageDesc kLin384000[] = {
    TableStageOf<74>(16, 3, H1411kHz_30000_235200Hz_200d_1em6_73, kCentred),
    TableStageOf<168>(10, 7, H4704kHz_30020_336000Hz_200d_1em6_167, kCentred),
    TableStageOf<266>(1, 7, H672kHz_20_48kHz_200d_1em6_265, kCentred),
    TableStageOf<266>(1, 1, H96kHz_20000_24000kHz_200d_1em6_265, kCentred),
    TableStageOf<266>(1, 1, H96kHz_20000_24000kHz_200d_1em6_265, kCentred),
    TableStageOf<152>(4, 1, H384kHz_20400_48000kHz_200d_1em6_156, kCentred),
};
// Climbs 88200 to 352800 to 705600, with two passes at each new rate. The DSD chains reach 705600
// Hz in one step of 8 with another table, so these stages are not shared with them.
constexpr TStageDesc kMin705600[] = {
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<93>(4, 1, H352kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<93>(1, 1, H352kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<21>(2, 1, H705kHz_20000_176400kHz_83d_20_no_pre, kCausal),
    TableStageOf<21>(1, 1, H705kHz_20000_176400kHz_83d_20_no_pre, kCausal),
};
// 88200 * 2 * 4 = 705600. The linear chains for 1411200 Hz and above all repeat these four stages
// and go on from 705600 Hz, so a change here has to be carried through to them.
constexpr TStageDesc kLin705600[] = {
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<80>(2, 1, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<113>(4, 1, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
};
// The 69-, 103- and 515-tap tables take three stages here instead of two. The extra 1/1 pass
// leaves the rates as in the sibling chains: 7056000, 1008000, 144000, 48000, 384000, then 384000
// * 2 = 768000. This head is thus not a copy of kMin384000 and should not be replaced by one.
constexpr TStageDesc kMin768000[] = {
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<69>(80, 1, H7056kHz_20_504kHz_83d_no_pre, kCausal),
    TableStageOf<69>(1, 1, H7056kHz_20_504kHz_83d_no_pre, kCausal),
    TableStageOf<69>(1, 7, H7056kHz_20_504kHz_83d_no_pre, kCausal),
    TableStageOf<103>(1, 1, H1008kHz_20_72kHz_83d_no_pre, kCausal),
    TableStageOf<103>(1, 1, H1008kHz_20_72kHz_83d_no_pre, kCausal),
    TableStageOf<103>(1, 7, H1008kHz_20_72kHz_83d_no_pre, kCausal),
    TableStageOf<193>(1, 1, H144kHz_20_24Hz_83d_no_pre, kCausal),
    TableStageOf<193>(1, 3, H144kHz_20_24Hz_83d_no_pre, kCausal),
    TableStageOf<515>(8, 1, H384kHz_20_24kHz_83d_no_pre, kCausal),
    TableStageOf<515>(1, 1, H384kHz_20_24kHz_83d_no_pre, kCausal),
    TableStageOf<515>(1, 1, H384kHz_20_24kHz_83d_no_pre, kCausal),
    TableStageOf<21>(2, 1, H768kHz_20000_192000Hz_84d_20_no_pre, kCausal),
    TableStageOf<21>(1, 1, H768kHz_20000_192000Hz_84d_20_no_pre, kCausal),
};
// Continues the kLin384000 stages with a doubling to 768000 Hz. The 1536000 Hz chain leaves from
// 384000 Hz as well, so this last table is not on its path.
constexpr TStageDesc kLin768000[] = {
    TableStageOf<74>(16, 3, H1411kHz_30000_235200Hz_200d_1em6_73, kCentred),
    TableStageOf<168>(10, 7, H4704kHz_30020_336000Hz_200d_1em6_167, kCentred),
    TableStageOf<266>(1, 7, H672kHz_20_48kHz_200d_1em6_265, kCentred),
    TableStageOf<266>(1, 1, H96kHz_20000_24000kHz_200d_1em6_265, kCentred),
    TableStageOf<266>(1, 1, H96kHz_20000_24000kHz_200d_1em6_265, kCentred),
    TableStageOf<152>(4, 1, H384kHz_20400_48000kHz_200d_1em6_156, kCentred),
    TableStageOf<49>(2, 1, H768kHz_20020_192000Hz_200d_1em7_48, kCentred),
};
// The kMin705600 chain plus a doubling, giving 88200 * 4 * 2 * 2 = 1411200. As elsewhere in the
// causal chains, the raising stage comes first and the repeat pass filters at the rate it
// produced.
constexpr TStageDesc kMin1411200[] = {
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<93>(4, 1, H352kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<93>(1, 1, H352kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<21>(2, 1, H705kHz_20000_176400kHz_83d_20_no_pre, kCausal),
    TableStageOf<21>(1, 1, H705kHz_20000_176400kHz_83d_20_no_pre, kCausal),
    TableStageOf<39>(2, 1, min1411kHz_20000_352800Hz_100dB_39, kCausal),
    TableStageOf<39>(1, 1, min1411kHz_20000_352800Hz_100dB_39, kCausal),
};
// 705600 * 2 = 1411200 follows the four stages of kLin705600, again with a single pass for the new
// table.
constexpr TStageDesc kLin1411200[] = {
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<80>(2, 1, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<113>(4, 1, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<88>(2, 1, H1411kHz_20080_176400Hz_200d_87, kCentred),
};
// Only the 69-tap table gets a third pass here; the 103- and 515-tap ones keep two, so the head
// matches neither kMin384000 nor kMin768000. From 48000 Hz the rate goes up by 8 to 384000 and by
// 4 to 1536000, without stopping at 768000.
constexpr TStageDesc kMin1536000[] = {
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<69>(80, 1, H7056kHz_20_504kHz_83d_no_pre, kCausal),
    TableStageOf<69>(1, 1, H7056kHz_20_504kHz_83d_no_pre, kCausal),
    TableStageOf<69>(1, 7, H7056kHz_20_504kHz_83d_no_pre, kCausal),
    TableStageOf<103>(1, 1, H1008kHz_20_72kHz_83d_no_pre, kCausal),
    TableStageOf<103>(1, 7, H1008kHz_20_72kHz_83d_no_pre, kCausal),
    TableStageOf<193>(1, 1, H144kHz_20_24Hz_83d_no_pre, kCausal),
    TableStageOf<193>(1, 3, H144kHz_20_24Hz_83d_no_pre, kCausal),
    TableStageOf<515>(8, 1, H384kHz_20_24kHz_83d_no_pre, kCausal),
    TableStageOf<515>(1, 1, H384kHz_20_24kHz_83d_no_pre, kCausal),
    TableStageOf<68>(4, 1, min1536kHz_20000_192000Hz_90dB_68, kCausal),
    TableStageOf<68>(1, 1, min1536kHz_20000_192000Hz_90dB_68, kCausal),
};
// After kLin384000 the last table takes two passes, 384000 * 4 = 1536000 and then 1/1. It is the
// one linear chain that repeats the table of its final rise, and its row in kChains has a gain of
// 0 dB.
constexpr TStageDesc kLin1536000[] = {
    TableStageOf<74>(16, 3, H1411kHz_30000_235200Hz_200d_1em6_73, kCentred),
    TableStageOf<168>(10, 7, H4704kHz_30020_336000Hz_200d_1em6_167, kCentred),
    TableStageOf<266>(1, 7, H672kHz_20_48kHz_200d_1em6_265, kCentred),
    TableStageOf<266>(1, 1, H96kHz_20000_24000kHz_200d_1em6_265, kCentred),
    TableStageOf<266>(1, 1, H96kHz_20000_24000kHz_200d_1em6_265, kCentred),
    TableStageOf<152>(4, 1, H384kHz_20400_48000kHz_200d_1em6_156, kCentred),
    TableStageOf<97>(4, 1, lin1536kHz_20000_192000Hz_100dB_97, kCentred),
    TableStageOf<97>(1, 1, lin1536kHz_20000_192000Hz_100dB_97, kCentred),
};
// Reaches 705600 Hz in one step of 8 with a 169-tap table, then 705600 * 4 = 2822400. The
// 11289600, 22579200 and 45158400 Hz minimum-phase chains begin with these same six stages.
constexpr TStageDesc kMin2822400[] = {
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<169>(8, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<169>(1, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<41>(4, 1, H2822kHz_20_352kHz_88d_no_pre, kCausal),
    TableStageOf<41>(1, 1, H2822kHz_20_352kHz_88d_no_pre, kCausal),
};
// 705600 * 4 = 2822400 added to the kLin705600 stages. The linear chains for the three highest
// rates start from this result, which makes this array the base of the upper DSD group.
constexpr TStageDesc kLin2822400[] = {
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<80>(2, 1, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<113>(4, 1, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
};
// Shares only the way to 705600 Hz with kMin2822400, then takes 8 in one step: 705600 * 8 =
// 5644800. The higher rates branch off at 2822400 instead, so nothing builds on these last two
// stages.
constexpr TStageDesc kMin5644800[] = {
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<169>(8, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<169>(1, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<83>(8, 1, H5644kHz_20_352kHz_88d_no_pre, kCausal),
    TableStageOf<83>(1, 1, H5644kHz_20_352kHz_88d_no_pre, kCausal),
};
// One step of 8 from 705600 Hz ends at 5644800. The chain for 22579200 Hz also touches this rate,
// but gets there from 2822400 Hz with a different table.
constexpr TStageDesc kLin5644800[] = {
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<80>(2, 1, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<113>(4, 1, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<81>(8, 1, H5644800_20000_352000_200d_81_g4, kCentred),
};
// kMin2822400 followed by 2822400 * 4 = 11289600. Across the whole chain the rises are 8 * 4 * 4 =
// 128, and 88200 * 128 is the output rate.
constexpr TStageDesc kMin11289600[] = {
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<169>(8, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<169>(1, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<41>(4, 1, H2822kHz_20_352kHz_88d_no_pre, kCausal),
    TableStageOf<41>(1, 1, H2822kHz_20_352kHz_88d_no_pre, kCausal),
    TableStageOf<43>(4, 1, H11289kHz_20_1411kHz_89d_no_pre, kCausal),
    TableStageOf<43>(1, 1, H11289kHz_20_1411kHz_89d_no_pre, kCausal),
};
// 2 * 4 * 4 * 4 = 128 gives the same overall rise as the minimum-phase chain, divided into smaller
// first steps with one pass each.
constexpr TStageDesc kLin11289600[] = {
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<80>(2, 1, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<113>(4, 1, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<89>(4, 1, H11289kHz_28_1411kHz_200d_1em6_88, kCentred),
};
// From 2822400 Hz a single step of 8 gives 22579200, bypassing 11289600. The 45158400 Hz chain
// carries on from these eight stages.
constexpr TStageDesc kMin22579200[] = {
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<169>(8, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<169>(1, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<41>(4, 1, H2822kHz_20_352kHz_88d_no_pre, kCausal),
    TableStageOf<41>(1, 1, H2822kHz_20_352kHz_88d_no_pre, kCausal),
    TableStageOf<65>(8, 1, H22579kHz_20_1411kHz_89d_no_pre, kCausal),
    TableStageOf<65>(1, 1, H22579kHz_20_1411kHz_89d_no_pre, kCausal),
};
// The rise from 2822400 Hz is split as 2 and 4: 5644800, then 22579200. The next linear chain
// covers the same span in one step of 8, so the two part ways after the 96-tap stage.
constexpr TStageDesc kLin22579200[] = {
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<80>(2, 1, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<113>(4, 1, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<93>(2, 1, H5644kHz_100_1411kHz_200d_1em7_46, kCentred),
    TableStageOf<82>(4, 1, H22579kHz_20_2820kHz_200d_1em6_81, kCentred),
};
// kMin22579200 plus a doubling to 45158400 Hz, where the 41-tap table runs three times. It shares
// its length with the table of the 2822400 Hz step, so the length check cannot tell these two
// apart if their names are swapped.
constexpr TStageDesc kMin45158400[] = {
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<169>(8, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<169>(1, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<41>(4, 1, H2822kHz_20_352kHz_88d_no_pre, kCausal),
    TableStageOf<41>(1, 1, H2822kHz_20_352kHz_88d_no_pre, kCausal),
    TableStageOf<65>(8, 1, H22579kHz_20_1411kHz_89d_no_pre, kCausal),
    TableStageOf<65>(1, 1, H22579kHz_20_1411kHz_89d_no_pre, kCausal),
    TableStageOf<41>(2, 1, H451584kHz_384_11289kHz_77d_no_pre, kCausal),
    TableStageOf<41>(1, 1, H451584kHz_384_11289kHz_77d_no_pre, kCausal),
    TableStageOf<41>(1, 1, H451584kHz_384_11289kHz_77d_no_pre, kCausal),
};
// Branches off after 2822400 Hz: 2822400 * 8 = 22579200, * 2 = 45158400. The 22579200 Hz rate is
// thus reached with a different table than in kLin22579200.
constexpr TStageDesc kLin45158400[] = {
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<229>(1, 1, H88200_20000_22050_100dB_229_g4, kCentred),
    TableStageOf<80>(2, 1, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<113>(4, 1, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<66>(8, 1, H22579200_1728000_1728000_190dB_66_g4, kCentred),
    TableStageOf<36>(2, 1, H45158400_1728000_1728000_190dB_36_g4, kCentred),
};

// Two rows per output rate, minimum phase (true) before linear phase (false), in rising order of
// rate. The rate, the flag and the array are written separately, so a new row must name a chain
// whose ratios multiply to that rate: for 96000, 88200 * 80 / 147 * 2. The gain belongs to the
// chain as a whole, so adding or dropping a pass may call for a new value. Some rows use NoGain()
// and others GainDb(0); keep whichever form a row has.
constexpr TChainDesc kChains[] = {
    Chain(44100, true, GainDb(0), kMin44100),
    Chain(44100, false, GainDb(-0.001), kLin44100),
    Chain(48000, true, GainDb(0.011), kMin48000),
    Chain(48000, false, GainDb(-0.001), kLin48000),
    Chain(88200, true, GainDb(0), kMin88200),
    Chain(88200, false, GainDb(-0.001), kLin88200),
    Chain(96000, true, GainDb(0.018), kMin96000),
    Chain(96000, false, GainDb(-0.001), kLin96000),
    Chain(176400, true, GainDb(0.002), kMin176400),
    Chain(176400, false, GainDb(-0.001), kLin176400),
    Chain(192000, true, GainDb(0.023), kMin192000),
    Chain(192000, false, GainDb(-0.001), kLin192000),
    Chain(352800, true, GainDb(0), kMin352800),
    Chain(352800, false, GainDb(-0.001), kLin352800),
    Chain(384000, true, GainDb(0.018), kMin384000),
    Chain(384000, false, GainDb(-0.001), kLin384000),
    Chain(705600, true, NoGain(), kMin705600),
    Chain(705600, false, GainDb(-0.001), kLin705600),
    Chain(768000, true, GainDb(0.019), kMin768000),
    Chain(768000, false, GainDb(-0.001), kLin768000),
    Chain(1411200, true, NoGain(), kMin1411200),
    Chain(1411200, false, GainDb(-0.001), kLin1411200),
    Chain(1536000, true, GainDb(0.018), kMin1536000),
    Chain(1536000, false, GainDb(0), kLin1536000),
    Chain(2822400, true, GainDb(0.003), kMin2822400),
    Chain(2822400, false, GainDb(-0.001), kLin2822400),
    Chain(5644800, true, GainDb(0.003), kMin5644800),
    Chain(5644800, false, GainDb(-0.001), kLin5644800),
    Chain(11289600, true, GainDb(0.003), kMin11289600),
    Chain(11289600, false, GainDb(-0.001), kLin11289600),
    Chain(22579200, true, GainDb(0.003), kMin22579200),
    Chain(22579200, false, GainDb(-0.001), kLin22579200),
    Chain(45158400, true, GainDb(0.003), kMin45158400),
    Chain(45158400, false, GainDb(4.781), kLin45158400),
};

} // namespace

// The count comes from the array itself, 34 rows at present, so added rows are picked up without a
// second edit. This works only while kChains is an array in scope; applied to a pointer, the
// division would give a wrong count. The rows have static storage and outlive any use of the set.
// A const at namespace scope is local to its file unless declared extern beforehand, so the
// header's declaration matters for use elsewhere.
const TChainSet Plain88Chains = {kChains, sizeof kChains / sizeof kChains[0]};

} // namespace OstrandChains
