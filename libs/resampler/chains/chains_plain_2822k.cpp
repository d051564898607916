// Read by libs/resampler/planner/tableplanner.py, which plans the chains of other
// input rates from these: after changing this file, build the target
// ostrand_tableplanner and commit what it writes into planned/.
#include "chainsets.h"

#include "coefficienttables.h"

// Plain kind, 2822400 Hz (DSD64) input, one double per 1-bit sample. Every
// chain takes its level from DSDLevel_dB plus its constants, added in the
// listed order. The stream is decimated to a base rate (88200 Hz for the
// multiples of 44.1 kHz; 76800 Hz linear / 48000 Hz minimum phase for the
// multiples of 48 kHz), band-limited there by a table run twice, then
// interpolated to the output rate; outputs at or above the input rate go down
// and up again the same way.
//
// Linear phase: one stage per rate step, centred. Minimum phase: every table
// serves two stages in a row (1/1 then 1/M, L/1 then 1/1, 10/1 then 1/7),
// uncentred; the 45158400 Hz row runs its last table three times.
namespace OstrandChains {
namespace {

// Used by the kLin lists, whose rows in kChains carry false. The flag belongs to a stage, not to a
// chain, so a stage copied from a kMin list into a kLin list needs both its table and its flag
// changed.
constexpr bool kCentred = true;
// Used by the kMin lists, whose rows carry true. A minimum-phase table has most of its energy in
// its first taps, so it has no point of symmetry to centre on.
constexpr bool kCausal = false;

// 2822400 / 4 / 4 / 2 / 2 = 44100 Hz, by way of 705600, 176400 and 88200. In each pair the 1/1
// comes first, so both passes run at the rate the table is made for and both have acted before
// samples are dropped. With the order turned round, the second pass of the first table would run
// at 705600 Hz, a quarter of its rate, and its edges would shrink by four.
constexpr TStageDesc kMin44100[] = {
    TableStageOf<41>(1, 1, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<41>(1, 4, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<45>(1, 1, Hmin705kHz_20_88kHz_70d, kCausal),
    TableStageOf<45>(1, 4, Hmin705kHz_20_88kHz_70d, kCausal),
    TableStageOf<45>(1, 1, H176kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<45>(1, 2, H176kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 2, H88kHz_20_22kHz_83d_no_pre, kCausal),
};
// The same rates as kMin44100 with one pass per step, up to the 237-tap table. The stop edges
// follow the rate each stage leaves: 352800 Hz is half of 705600, 88200 half of 176400, and 22050
// half of the final 44100. The 36-tap table, with its wide slope from 20000 to 70000 Hz, serves
// this list alone; the other linear chains that come down to 88200 Hz use the 80-tap one.
constexpr TStageDesc kLin44100[] = {
    TableStageOf<96>(1, 4, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<113>(1, 4, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<36>(1, 2, H176kHz_20000_70000Hz_200d_1em6_35, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<237>(1, 2, H88200_20000_22050_100dB_237_g4, kCentred),
};
// 2822400 / 4 = 705600, x 10 = 7056000, / 7 = 1008000, / 7 = 144000, / 3 = 48000 Hz. The 10/7 step
// is split into 10/1 and 1/7 so that its table runs twice at 7056000 Hz: the first pass removes
// the images of the rise, and both passes guard the fall, since the stop edge of 504 kHz is half
// of 1008000. One 10/7 stage would filter only once.
constexpr TStageDesc kMin48000[] = {
    TableStageOf<41>(1, 1, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<41>(1, 4, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<105>(10, 1, Hmin7056kHz_20_504kHz_86d, kCausal),
    TableStageOf<105>(1, 7, Hmin7056kHz_20_504kHz_86d, kCausal),
    TableStageOf<105>(1, 1, Hmin1008kHz_20_72kHz_87d, kCausal),
    TableStageOf<105>(1, 7, Hmin1008kHz_20_72kHz_87d, kCausal),
    TableStageOf<209>(1, 1, Hmin144kHz_20_24kHz_87d, kCausal),
    TableStageOf<209>(1, 3, Hmin144kHz_20_24kHz_87d, kCausal),
};
// 2822400 x 4 / 7 = 1612800, / 7 = 230400, / 3 = 76800 Hz, where the 179-tap table runs twice.
// Then x 5 / 4 = 96000 and / 2 = 48000 Hz. The last table is needed although the band is already
// limited: it stops at 24000 Hz, half the output rate, and so clears what the 5/4 step leaves
// above that before the halving.
constexpr TStageDesc kLin48000[] = {
    TableStageOf<151>(4, 7, H11289kHz_20_806kHz_200d_1em6_150, kCentred),
    TableStageOf<185>(1, 7, H1612kHz_20_115kHz_200d_1em6_184, kCentred),
    TableStageOf<139>(1, 3, H230kHz_20100_38400Hz_200d_1em6_138, kCentred),
    TableStageOf<179>(1, 1, H76800_20000_22050_100dB_179_g4, kCentred),
    TableStageOf<179>(1, 1, H76800_20000_22050_100dB_179_g4, kCentred),
    TableStageOf<231>(5, 4, H384kHz_20100_38400kHz_200d_1em6_230, kCentred),
    TableStageOf<266>(1, 2, H96kHz_20000_24000kHz_200d_1em6_265, kCentred),
};
// kMin44100 with 1/1 in place of the final 1/2. The 241-tap table still runs twice at 88200 Hz, so
// the band is the same and only the last halving is gone. The higher multiples of 44.1 kHz up to
// 1411200 Hz start with these eight stages.
constexpr TStageDesc kMin88200[] = {
    TableStageOf<41>(1, 1, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<41>(1, 4, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<45>(1, 1, Hmin705kHz_20_88kHz_70d, kCausal),
    TableStageOf<45>(1, 4, Hmin705kHz_20_88kHz_70d, kCausal),
    TableStageOf<45>(1, 1, H176kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<45>(1, 2, H176kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
};
// Differs from kLin44100 in two places: the 80-tap table brings 176400 down to 88200 Hz, with its
// stop edge at 44100 Hz, half the new rate, and the last stage keeps the rate. The linear chains
// for higher multiples of 44.1 kHz all begin with these five stages, so a change meant for all of
// them has to be made in each list.
constexpr TStageDesc kLin88200[] = {
    TableStageOf<96>(1, 4, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<113>(1, 4, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<80>(1, 2, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
};
// kMin48000 and a pair that doubles 48000 to 96000 Hz. On the way up the order is L/1, then 1/1:
// the rise has to come first so that both passes run at 96000 Hz. The band ends at 24 kHz, so its
// first image starts at 48 - 24 = 24 kHz, just where the 135-tap table stops.
constexpr TStageDesc kMin96000[] = {
    TableStageOf<41>(1, 1, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<41>(1, 4, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<105>(10, 1, Hmin7056kHz_20_504kHz_86d, kCausal),
    TableStageOf<105>(1, 7, Hmin7056kHz_20_504kHz_86d, kCausal),
    TableStageOf<105>(1, 1, Hmin1008kHz_20_72kHz_87d, kCausal),
    TableStageOf<105>(1, 7, Hmin1008kHz_20_72kHz_87d, kCausal),
    TableStageOf<209>(1, 1, Hmin144kHz_20_24kHz_87d, kCausal),
    TableStageOf<209>(1, 3, Hmin144kHz_20_24kHz_87d, kCausal),
    TableStageOf<135>(2, 1, Hmin96kHz_20_24kHz_86d, kCausal),
    TableStageOf<135>(1, 1, Hmin96kHz_20_24kHz_86d, kCausal),
};
// Band-limits at 76800 Hz with the 229-tap table, not the 179-tap one of kLin48000, and then takes
// a single 5/4 stage: 76800 x 5 = 384000, / 4 = 96000 Hz. With the band ending at 22500 Hz, the
// first image starts at 76800 - 22500 = 54300 Hz, above the 38400 Hz stop edge of the 231-tap
// table.
constexpr TStageDesc kLin96000[] = {
    TableStageOf<151>(4, 7, H11289kHz_20_806kHz_200d_1em6_150, kCentred),
    TableStageOf<185>(1, 7, H1612kHz_20_115kHz_200d_1em6_184, kCentred),
    TableStageOf<139>(1, 3, H230kHz_20100_38400Hz_200d_1em6_138, kCentred),
    TableStageOf<229>(1, 1, H76kHz_20000_22500kHz_200d_1em6_228, kCentred),
    TableStageOf<229>(1, 1, H76kHz_20000_22500kHz_200d_1em6_228, kCentred),
    TableStageOf<231>(5, 4, H384kHz_20100_38400kHz_200d_1em6_230, kCentred),
};
// kMin88200 and a doubling. The 45-tap table that guarded the fall from 176400 Hz serves again for
// the rise, as both run at 176400 Hz, so this table makes four passes in one chain and a change to
// it counts four times in the response.
constexpr TStageDesc kMin176400[] = {
    TableStageOf<41>(1, 1, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<41>(1, 4, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<45>(1, 1, Hmin705kHz_20_88kHz_70d, kCausal),
    TableStageOf<45>(1, 4, Hmin705kHz_20_88kHz_70d, kCausal),
    TableStageOf<45>(1, 1, H176kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<45>(1, 2, H176kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<45>(2, 1, H176kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<45>(1, 1, H176kHz_20_41kHz_83d_no_pre, kCausal),
};
// kLin88200 and a doubling. The 80-tap table works on both sides of the band limit, 1/2 on the way
// down and 2/1 on the way up, because 176400 Hz is the filter rate in both.
constexpr TStageDesc kLin176400[] = {
    TableStageOf<96>(1, 4, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<113>(1, 4, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<80>(1, 2, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<80>(2, 1, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
};
// kMin96000 and a doubling to 192000 Hz. The 77-tap table can stop as late as 31 kHz because the
// band ends at 24 kHz, which puts the first image of 96000 Hz at 72 kHz.
constexpr TStageDesc kMin192000[] = {
    TableStageOf<41>(1, 1, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<41>(1, 4, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<105>(10, 1, Hmin7056kHz_20_504kHz_86d, kCausal),
    TableStageOf<105>(1, 7, Hmin7056kHz_20_504kHz_86d, kCausal),
    TableStageOf<105>(1, 1, Hmin1008kHz_20_72kHz_87d, kCausal),
    TableStageOf<105>(1, 7, Hmin1008kHz_20_72kHz_87d, kCausal),
    TableStageOf<209>(1, 1, Hmin144kHz_20_24kHz_87d, kCausal),
    TableStageOf<209>(1, 3, Hmin144kHz_20_24kHz_87d, kCausal),
    TableStageOf<135>(2, 1, Hmin96kHz_20_24kHz_86d, kCausal),
    TableStageOf<135>(1, 1, Hmin96kHz_20_24kHz_86d, kCausal),
    TableStageOf<77>(2, 1, Hmin192kHz_20_31kHz_86d, kCausal),
    TableStageOf<77>(1, 1, Hmin192kHz_20_31kHz_86d, kCausal),
};
// The stages of kLin96000 with 5/2 at the end: 384000 / 2 = 192000 Hz. The table still runs at
// 384000 Hz, so its edges do not move when only the second factor changes.
constexpr TStageDesc kLin192000[] = {
    TableStageOf<151>(4, 7, H11289kHz_20_806kHz_200d_1em6_150, kCentred),
    TableStageOf<185>(1, 7, H1612kHz_20_115kHz_200d_1em6_184, kCentred),
    TableStageOf<139>(1, 3, H230kHz_20100_38400Hz_200d_1em6_138, kCentred),
    TableStageOf<229>(1, 1, H76kHz_20000_22500kHz_200d_1em6_228, kCentred),
    TableStageOf<229>(1, 1, H76kHz_20000_22500kHz_200d_1em6_228, kCentred),
    TableStageOf<231>(5, 2, H384kHz_20100_38400kHz_200d_1em6_230, kCentred),
};
// kMin88200 and one pair that goes from 88200 straight to 352800 Hz, with no stop at 176400. The
// 93-tap table therefore has to remove the images around 88200, 176400 and 264600 Hz; the lowest
// starts near 66 kHz, above its 41 kHz stop edge.
constexpr TStageDesc kMin352800[] = {
    TableStageOf<41>(1, 1, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<41>(1, 4, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<45>(1, 1, Hmin705kHz_20_88kHz_70d, kCausal),
    TableStageOf<45>(1, 4, Hmin705kHz_20_88kHz_70d, kCausal),
    TableStageOf<45>(1, 1, H176kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<45>(1, 2, H176kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<93>(4, 1, H352kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<93>(1, 1, H352kHz_20_41kHz_83d_no_pre, kCausal),
};
// Unlike kMin352800, this chain rises in two doublings, 88200 to 176400 to 352800 Hz. The second
// table can be short, 56 taps, because the first has already cleared the images nearest the band.
constexpr TStageDesc kLin352800[] = {
    TableStageOf<96>(1, 4, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<113>(1, 4, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<80>(1, 2, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<80>(2, 1, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<56>(2, 1, H352kHz_20080_88200Hz_200d_1em6_55, kCentred),
};
// Continues from the 96000 Hz of kMin96000 with a 4/1 pair and skips 192000. The 515-tap table is
// the longest in these lists. In the 4/1 stage only about 129 of its taps meet an input sample for
// each output, since the rest fall on inserted zeros; the 1/1 pass uses all 515.
constexpr TStageDesc kMin384000[] = {
    TableStageOf<41>(1, 1, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<41>(1, 4, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<105>(10, 1, Hmin7056kHz_20_504kHz_86d, kCausal),
    TableStageOf<105>(1, 7, Hmin7056kHz_20_504kHz_86d, kCausal),
    TableStageOf<105>(1, 1, Hmin1008kHz_20_72kHz_87d, kCausal),
    TableStageOf<105>(1, 7, Hmin1008kHz_20_72kHz_87d, kCausal),
    TableStageOf<209>(1, 1, Hmin144kHz_20_24kHz_87d, kCausal),
    TableStageOf<209>(1, 3, Hmin144kHz_20_24kHz_87d, kCausal),
    TableStageOf<135>(2, 1, Hmin96kHz_20_24kHz_86d, kCausal),
    TableStageOf<135>(1, 1, Hmin96kHz_20_24kHz_86d, kCausal),
    TableStageOf<515>(4, 1, H384kHz_20_24kHz_83d_no_pre, kCausal),
    TableStageOf<515>(1, 1, H384kHz_20_24kHz_83d_no_pre, kCausal),
};
// The plain 5/1 form of the step in kLin96000 and kLin192000: 76800 x 5 = 384000 Hz with no
// samples dropped. The three rates share one table and differ only in the divisor of 4, 2 or 1.
constexpr TStageDesc kLin384000[] = {
    TableStageOf<151>(4, 7, H11289kHz_20_806kHz_200d_1em6_150, kCentred),
    TableStageOf<185>(1, 7, H1612kHz_20_115kHz_200d_1em6_184, kCentred),
    TableStageOf<139>(1, 3, H230kHz_20100_38400Hz_200d_1em6_138, kCentred),
    TableStageOf<229>(1, 1, H76kHz_20000_22500kHz_200d_1em6_228, kCentred),
    TableStageOf<229>(1, 1, H76kHz_20000_22500kHz_200d_1em6_228, kCentred),
    TableStageOf<231>(5, 1, H384kHz_20100_38400kHz_200d_1em6_230, kCentred),
};
// kMin352800 and a doubling. A 21-tap table is enough for this pair: the band ends near 22 kHz, so
// the first image of 352800 Hz starts near 330 kHz, far above the 176400 Hz stop edge.
constexpr TStageDesc kMin705600[] = {
    TableStageOf<41>(1, 1, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<41>(1, 4, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<45>(1, 1, Hmin705kHz_20_88kHz_70d, kCausal),
    TableStageOf<45>(1, 4, Hmin705kHz_20_88kHz_70d, kCausal),
    TableStageOf<45>(1, 1, H176kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<45>(1, 2, H176kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<93>(4, 1, H352kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<93>(1, 1, H352kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<21>(2, 1, H705kHz_20000_176400kHz_83d_20_no_pre, kCausal),
    TableStageOf<21>(1, 1, H705kHz_20000_176400kHz_83d_20_no_pre, kCausal),
};
// From 176400 Hz a single 4/1 stage reaches 705600 Hz, so 352800 is not visited and kLin352800 is
// not a prefix of this list. The 113-tap table is the one that brought the rate down from 705600
// Hz, with the factors turned from 1/4 to 4/1.
constexpr TStageDesc kLin705600[] = {
    TableStageOf<96>(1, 4, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<113>(1, 4, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<80>(1, 2, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<80>(2, 1, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<113>(4, 1, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
};
// kMin384000 and a doubling. The 21-tap table is a different one from that in kMin705600, though
// its length is the same: the filter rate here is 768000 Hz, and the taps of the other would put
// its edges elsewhere.
constexpr TStageDesc kMin768000[] = {
    TableStageOf<41>(1, 1, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<41>(1, 4, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<105>(10, 1, Hmin7056kHz_20_504kHz_86d, kCausal),
    TableStageOf<105>(1, 7, Hmin7056kHz_20_504kHz_86d, kCausal),
    TableStageOf<105>(1, 1, Hmin1008kHz_20_72kHz_87d, kCausal),
    TableStageOf<105>(1, 7, Hmin1008kHz_20_72kHz_87d, kCausal),
    TableStageOf<209>(1, 1, Hmin144kHz_20_24kHz_87d, kCausal),
    TableStageOf<209>(1, 3, Hmin144kHz_20_24kHz_87d, kCausal),
    TableStageOf<135>(2, 1, Hmin96kHz_20_24kHz_86d, kCausal),
    TableStageOf<135>(1, 1, Hmin96kHz_20_24kHz_86d, kCausal),
    TableStageOf<515>(4, 1, H384kHz_20_24kHz_83d_no_pre, kCausal),
    TableStageOf<515>(1, 1, H384kHz_20_24kHz_83d_no_pre, kCausal),
    TableStageOf<21>(2, 1, H768kHz_20000_192000Hz_84d_20_no_pre, kCausal),
    TableStageOf<21>(1, 1, H768kHz_20000_192000Hz_84d_20_no_pre, kCausal),
};
// kLin384000 and one 2/1 stage. The table stops at 192000 Hz, half the rate it starts from, so the
// images of the 384000 Hz signal are removed in one pass.
constexpr TStageDesc kLin768000[] = {
    TableStageOf<151>(4, 7, H11289kHz_20_806kHz_200d_1em6_150, kCentred),
    TableStageOf<185>(1, 7, H1612kHz_20_115kHz_200d_1em6_184, kCentred),
    TableStageOf<139>(1, 3, H230kHz_20100_38400Hz_200d_1em6_138, kCentred),
    TableStageOf<229>(1, 1, H76kHz_20000_22500kHz_200d_1em6_228, kCentred),
    TableStageOf<229>(1, 1, H76kHz_20000_22500kHz_200d_1em6_228, kCentred),
    TableStageOf<231>(5, 1, H384kHz_20100_38400kHz_200d_1em6_230, kCentred),
    TableStageOf<49>(2, 1, H768kHz_20020_192000Hz_200d_1em7_48, kCentred),
};
// kMin705600 and a doubling, which makes fourteen stages. Each step up ends with its table's 1/1
// pass, so the next table starts from a signal already filtered twice at its own rate.
constexpr TStageDesc kMin1411200[] = {
    TableStageOf<41>(1, 1, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<41>(1, 4, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<45>(1, 1, Hmin705kHz_20_88kHz_70d, kCausal),
    TableStageOf<45>(1, 4, Hmin705kHz_20_88kHz_70d, kCausal),
    TableStageOf<45>(1, 1, H176kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<45>(1, 2, H176kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<241>(1, 1, H88kHz_20_22kHz_83d_no_pre, kCausal),
    TableStageOf<93>(4, 1, H352kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<93>(1, 1, H352kHz_20_41kHz_83d_no_pre, kCausal),
    TableStageOf<21>(2, 1, H705kHz_20000_176400kHz_83d_20_no_pre, kCausal),
    TableStageOf<21>(1, 1, H705kHz_20000_176400kHz_83d_20_no_pre, kCausal),
    TableStageOf<39>(2, 1, min1411kHz_20000_352800Hz_100dB_39, kCausal),
    TableStageOf<39>(1, 1, min1411kHz_20000_352800Hz_100dB_39, kCausal),
};
// Goes by way of 352800 Hz, unlike kLin705600: 88200 x 2 x 2 x 4 = 1411200 Hz. The first seven
// stages are therefore those of kLin352800, and the 88-tap table stops at 176400 Hz, half the rate
// it starts from.
constexpr TStageDesc kLin1411200[] = {
    TableStageOf<96>(1, 4, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<113>(1, 4, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<80>(1, 2, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<80>(2, 1, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<56>(2, 1, H352kHz_20080_88200Hz_200d_1em6_55, kCentred),
    TableStageOf<88>(4, 1, H1411kHz_20080_176400Hz_200d_87, kCentred),
};
// Builds on kMin384000, not on kMin768000: one 4/1 pair takes 384000 to 1536000 Hz. The 68-tap
// table has the images around 384000, 768000 and 1152000 Hz to remove, more than a doubling
// leaves.
constexpr TStageDesc kMin1536000[] = {
    TableStageOf<41>(1, 1, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<41>(1, 4, Hmin2_8MHz_20_352kHz_87d, kCausal),
    TableStageOf<105>(10, 1, Hmin7056kHz_20_504kHz_86d, kCausal),
    TableStageOf<105>(1, 7, Hmin7056kHz_20_504kHz_86d, kCausal),
    TableStageOf<105>(1, 1, Hmin1008kHz_20_72kHz_87d, kCausal),
    TableStageOf<105>(1, 7, Hmin1008kHz_20_72kHz_87d, kCausal),
    TableStageOf<209>(1, 1, Hmin144kHz_20_24kHz_87d, kCausal),
    TableStageOf<209>(1, 3, Hmin144kHz_20_24kHz_87d, kCausal),
    TableStageOf<135>(2, 1, Hmin96kHz_20_24kHz_86d, kCausal),
    TableStageOf<135>(1, 1, Hmin96kHz_20_24kHz_86d, kCausal),
    TableStageOf<515>(4, 1, H384kHz_20_24kHz_83d_no_pre, kCausal),
    TableStageOf<515>(1, 1, H384kHz_20_24kHz_83d_no_pre, kCausal),
    TableStageOf<68>(4, 1, min1536kHz_20000_192000Hz_90dB_68, kCausal),
    TableStageOf<68>(1, 1, min1536kHz_20000_192000Hz_90dB_68, kCausal),
};
// kLin384000 and a 4/1 step. This is the only linear chain here that runs a table other than its
// band table twice in a row: the 97-tap one repeats as 1/1 at 1536000 Hz. The repeat must stay
// behind the 4/1, or it would run at 384000 Hz with its edges at a quarter.
constexpr TStageDesc kLin1536000[] = {
    TableStageOf<151>(4, 7, H11289kHz_20_806kHz_200d_1em6_150, kCentred),
    TableStageOf<185>(1, 7, H1612kHz_20_115kHz_200d_1em6_184, kCentred),
    TableStageOf<139>(1, 3, H230kHz_20100_38400Hz_200d_1em6_138, kCentred),
    TableStageOf<229>(1, 1, H76kHz_20000_22500kHz_200d_1em6_228, kCentred),
    TableStageOf<229>(1, 1, H76kHz_20000_22500kHz_200d_1em6_228, kCentred),
    TableStageOf<231>(5, 1, H384kHz_20100_38400kHz_200d_1em6_230, kCentred),
    TableStageOf<97>(4, 1, lin1536kHz_20000_192000Hz_100dB_97, kCentred),
    TableStageOf<97>(1, 1, lin1536kHz_20000_192000Hz_100dB_97, kCentred),
};
// Input and output rates are equal, yet the stream still goes down by 4 x 8 = 32 to 88200 Hz,
// through the band table, and up by 32 again; an empty or 1/1-only list would skip the band limit
// at that rate. The tables are not those of kMin1411200: the 169-tap one covers the whole step
// between 705600 and 88200 Hz, in both directions, so 176400 is never a stage rate.
constexpr TStageDesc kMin2822400[] = {
    TableStageOf<41>(1, 1, H2822kHz_20_352kHz_88d_no_pre, kCausal),
    TableStageOf<41>(1, 4, H2822kHz_20_352kHz_88d_no_pre, kCausal),
    TableStageOf<169>(1, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<169>(1, 8, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<221>(1, 1, H88kHz_20_22kHz_90_6d_no_pre, kCausal),
    TableStageOf<221>(1, 1, H88kHz_20_22kHz_90_6d_no_pre, kCausal),
    TableStageOf<169>(8, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<169>(1, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<39>(4, 1, H2822kHz_20_352kHz_91d_no_pre_38, kCausal),
    TableStageOf<39>(1, 1, H2822kHz_20_352kHz_91d_no_pre_38, kCausal),
};
// A mirror around the two 237-tap passes: down by 4, 4 and 2 with the 96-, 113- and 80-tap tables,
// then up by 2, 4 and 4 with the same tables in reverse order. Each pair of opposite stages shares
// a filter rate, so replacing one table affects the way down and the way up.
constexpr TStageDesc kLin2822400[] = {
    TableStageOf<96>(1, 4, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<113>(1, 4, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<80>(1, 2, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<80>(2, 1, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<113>(4, 1, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
};
// The fall is split the other way from kMin2822400, first by 8 to 352800 and then by 4 to 88200
// Hz. The rise is 88200 x 8 x 8 = 5644800 Hz. The first table must stop by 176 kHz, half of
// 352800, so it has a steeper slope than the 41-tap one that only goes down to 705600 Hz.
constexpr TStageDesc kMin5644800[] = {
    TableStageOf<69>(1, 1, H2822kHz_20_176kHz_91d_no_pre, kCausal),
    TableStageOf<69>(1, 8, H2822kHz_20_176kHz_91d_no_pre, kCausal),
    TableStageOf<79>(1, 1, H352kHz_20_44kHz_92d_no_pre, kCausal),
    TableStageOf<79>(1, 4, H352kHz_20_44kHz_92d_no_pre, kCausal),
    TableStageOf<221>(1, 1, H88kHz_20_22kHz_90_6d_no_pre, kCausal),
    TableStageOf<221>(1, 1, H88kHz_20_22kHz_90_6d_no_pre, kCausal),
    TableStageOf<169>(8, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<169>(1, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<83>(8, 1, H5644kHz_20_352kHz_88d_no_pre, kCausal),
    TableStageOf<83>(1, 1, H5644kHz_20_352kHz_88d_no_pre, kCausal),
};
// The route of kLin705600 and one 8/1 stage, 705600 x 8 = 5644800 Hz. It does not go through
// 2822400 Hz on the way up, so the 96-tap table runs only once, at the start.
constexpr TStageDesc kLin5644800[] = {
    TableStageOf<96>(1, 4, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<113>(1, 4, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<80>(1, 2, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<80>(2, 1, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<113>(4, 1, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<81>(8, 1, H5644800_20000_352000_200d_81_g4, kCentred),
};
// Comes down as kMin5644800 does, but rises by 8, 4 and 4: 705600, 2822400 and 11289600 Hz. The
// 181-tap table at 2822400 Hz stops at 88 kHz, much lower than the first image of 705600 Hz
// requires. The last table can then stop as late as 1411 kHz, half the rate it starts from.
constexpr TStageDesc kMin11289600[] = {
    TableStageOf<69>(1, 1, H2822kHz_20_176kHz_91d_no_pre, kCausal),
    TableStageOf<69>(1, 8, H2822kHz_20_176kHz_91d_no_pre, kCausal),
    TableStageOf<79>(1, 1, H352kHz_20_44kHz_92d_no_pre, kCausal),
    TableStageOf<79>(1, 4, H352kHz_20_44kHz_92d_no_pre, kCausal),
    TableStageOf<221>(1, 1, H88kHz_20_22kHz_90_6d_no_pre, kCausal),
    TableStageOf<221>(1, 1, H88kHz_20_22kHz_90_6d_no_pre, kCausal),
    TableStageOf<169>(8, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<169>(1, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<181>(4, 1, H2822kHz_20_88kHz_89d_no_pre, kCausal),
    TableStageOf<181>(1, 1, H2822kHz_20_88kHz_89d_no_pre, kCausal),
    TableStageOf<43>(4, 1, H11289kHz_20_1411kHz_89d_no_pre, kCausal),
    TableStageOf<43>(1, 1, H11289kHz_20_1411kHz_89d_no_pre, kCausal),
};
// kLin2822400 and a 4/1 stage. The 89-tap table stops at 1411 kHz, while the first image of the
// 2822400 Hz signal starts about 22 kHz below 2822400 Hz, so one pass reaches it with room to
// spare.
constexpr TStageDesc kLin11289600[] = {
    TableStageOf<96>(1, 4, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<113>(1, 4, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<80>(1, 2, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<80>(2, 1, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<113>(4, 1, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<89>(4, 1, H11289kHz_28_1411kHz_200d_1em6_88, kCentred),
};
// The same as kMin11289600 up to 2822400 Hz, then one 8/1 pair to 22579200 Hz, with no stage at
// 11289600. Its 65-tap table has the same named edges as the 43-tap one there but runs at twice
// the rate, so the same slope takes more taps.
constexpr TStageDesc kMin22579200[] = {
    TableStageOf<69>(1, 1, H2822kHz_20_176kHz_91d_no_pre, kCausal),
    TableStageOf<69>(1, 8, H2822kHz_20_176kHz_91d_no_pre, kCausal),
    TableStageOf<79>(1, 1, H352kHz_20_44kHz_92d_no_pre, kCausal),
    TableStageOf<79>(1, 4, H352kHz_20_44kHz_92d_no_pre, kCausal),
    TableStageOf<221>(1, 1, H88kHz_20_22kHz_90_6d_no_pre, kCausal),
    TableStageOf<221>(1, 1, H88kHz_20_22kHz_90_6d_no_pre, kCausal),
    TableStageOf<169>(8, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<169>(1, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<181>(4, 1, H2822kHz_20_88kHz_89d_no_pre, kCausal),
    TableStageOf<181>(1, 1, H2822kHz_20_88kHz_89d_no_pre, kCausal),
    TableStageOf<65>(8, 1, H22579kHz_20_1411kHz_89d_no_pre, kCausal),
    TableStageOf<65>(1, 1, H22579kHz_20_1411kHz_89d_no_pre, kCausal),
};
// From 2822400 Hz the rise is 2/1 and then 4/1, by way of 5644800 Hz: 2822400 x 2 x 4 = 22579200.
// This is not kLin5644800 and a stage, since that list reaches 5644800 Hz straight from 705600.
constexpr TStageDesc kLin22579200[] = {
    TableStageOf<96>(1, 4, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<113>(1, 4, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<80>(1, 2, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<80>(2, 1, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<113>(4, 1, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<93>(2, 1, H5644kHz_20010_705600Hz_200d_1em7_92, kCentred),
    TableStageOf<66>(4, 1, H22579200_1728000_1728000_190dB_66_g4, kCentred),
};
// kMin22579200 and a doubling with three passes of its 41-tap table. The attenuation in dB of
// repeated passes adds up, so the third raises it by half over two, and any droop in the passband
// grows in the same way. All three run at 45158400 Hz, which makes them costly: each 1/1 pass
// takes 41 products per output sample.
constexpr TStageDesc kMin45158400[] = {
    TableStageOf<69>(1, 1, H2822kHz_20_176kHz_91d_no_pre, kCausal),
    TableStageOf<69>(1, 8, H2822kHz_20_176kHz_91d_no_pre, kCausal),
    TableStageOf<79>(1, 1, H352kHz_20_44kHz_92d_no_pre, kCausal),
    TableStageOf<79>(1, 4, H352kHz_20_44kHz_92d_no_pre, kCausal),
    TableStageOf<221>(1, 1, H88kHz_20_22kHz_90_6d_no_pre, kCausal),
    TableStageOf<221>(1, 1, H88kHz_20_22kHz_90_6d_no_pre, kCausal),
    TableStageOf<169>(8, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<169>(1, 1, H705kHz_20_44kHz_89d_no_pre, kCausal),
    TableStageOf<181>(4, 1, H2822kHz_20_88kHz_89d_no_pre, kCausal),
    TableStageOf<181>(1, 1, H2822kHz_20_88kHz_89d_no_pre, kCausal),
    TableStageOf<65>(8, 1, H22579kHz_20_1411kHz_89d_no_pre, kCausal),
    TableStageOf<65>(1, 1, H22579kHz_20_1411kHz_89d_no_pre, kCausal),
    TableStageOf<41>(2, 1, H451584kHz_384_11289kHz_77d_no_pre, kCausal),
    TableStageOf<41>(1, 1, H451584kHz_384_11289kHz_77d_no_pre, kCausal),
    TableStageOf<41>(1, 1, H451584kHz_384_11289kHz_77d_no_pre, kCausal),
};
// kLin22579200 and one doubling: 88200 x 2 x 4 x 4 x 2 x 4 x 2 = 45158400 Hz. The last table stops
// at 11289600 Hz, half the rate it starts from. The last two tables both have 66 taps, so the
// length given to TableStageOf would not tell them apart if they were exchanged.
constexpr TStageDesc kLin45158400[] = {
    TableStageOf<96>(1, 4, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<113>(1, 4, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<80>(1, 2, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<237>(1, 1, H88200_20000_22050_100dB_237_g4, kCentred),
    TableStageOf<80>(2, 1, H176kHz_20010_44100Hz_200d_1em6_79, kCentred),
    TableStageOf<113>(4, 1, H705kHz_20100_88200kHz_200d_1em6_112, kCentred),
    TableStageOf<96>(4, 1, H2822kHz_30000_352800Hz_200d_1em6_95, kCentred),
    TableStageOf<93>(2, 1, H5644kHz_20010_705600Hz_200d_1em7_92, kCentred),
    TableStageOf<66>(4, 1, H22579200_1728000_1728000_190dB_66_g4, kCentred),
    TableStageOf<66>(2, 1, H45158kHz_352800_11289600Hz_200d_1em6_67, kCentred),
};

// A rate has two rows, true with its kMin list and false with its kLin list, and the rates rise
// down the table. DSDLevelGain(0.799, -0.4) and DSDLevelGain(0.399) name the same level on paper,
// but floating-point sums can differ in the last bits, so merging the constants may change the
// output slightly. The level belongs to the tables in the list: the two rows that run the 66-tap
// 22579200 Hz table both carry 0.786 in place of 0.799. A chain whose tables change needs its
// constants checked again.
constexpr TChainDesc kChains[] = {
    Chain(44100, true, DSDLevelGain(0.395), kMin44100),
    Chain(44100, false, DSDLevelGain(0.799, -0.4), kLin44100),
    Chain(48000, true, DSDLevelGain(0.408), kMin48000),
    Chain(48000, false, DSDLevelGain(0.799, -0.4), kLin48000),
    Chain(88200, true, DSDLevelGain(0.38), kMin88200),
    Chain(88200, false, DSDLevelGain(0.399), kLin88200),
    Chain(96000, true, DSDLevelGain(0.397, 0.002), kMin96000),
    Chain(96000, false, DSDLevelGain(0.399), kLin96000),
    Chain(176400, true, DSDLevelGain(0.378), kMin176400),
    Chain(176400, false, DSDLevelGain(0.799, -0.4), kLin176400),
    Chain(192000, true, DSDLevelGain(0.408, 0.001), kMin192000),
    Chain(192000, false, DSDLevelGain(0.799, -0.4), kLin192000),
    Chain(352800, true, DSDLevelGain(0.375, 0.001), kMin352800),
    Chain(352800, false, DSDLevelGain(0.799, -0.4), kLin352800),
    Chain(384000, true, DSDLevelGain(0.398, -0.001), kMin384000),
    Chain(384000, false, DSDLevelGain(0.799, -0.4), kLin384000),
    Chain(705600, true, DSDLevelGain(0.375, 0.001), kMin705600),
    Chain(705600, false, DSDLevelGain(0.799, -0.4), kLin705600),
    Chain(768000, true, DSDLevelGain(0.397), kMin768000),
    Chain(768000, false, DSDLevelGain(0.799, -0.4), kLin768000),
    Chain(1411200, true, DSDLevelGain(0.375, 0.001), kMin1411200),
    Chain(1411200, false, DSDLevelGain(0.799, -0.4), kLin1411200),
    Chain(1536000, true, DSDLevelGain(0.397), kMin1536000),
    Chain(1536000, false, DSDLevelGain(0.799, -0.4, 0.001), kLin1536000),
    Chain(2822400, true, DSDLevelGain(0.382), kMin2822400),
    Chain(2822400, false, DSDLevelGain(0.799, -0.4), kLin2822400),
    Chain(5644800, true, DSDLevelGain(0.389), kMin5644800),
    Chain(5644800, false, DSDLevelGain(0.798, -0.4), kLin5644800),
    Chain(11289600, true, DSDLevelGain(0.391), kMin11289600),
    Chain(11289600, false, DSDLevelGain(0.799, -0.4), kLin11289600),
    Chain(22579200, true, DSDLevelGain(0.391), kMin22579200),
    Chain(22579200, false, DSDLevelGain(0.786, -0.4), kLin22579200),
    Chain(45158400, true, DSDLevelGain(0.391), kMin45158400),
    Chain(45158400, false, DSDLevelGain(0.786, -0.4), kLin45158400),
};

} // namespace

// The division gives the number of rows only because kChains is an array here; on a pointer it
// would give a wrong count. A const at namespace scope is private to its file unless it is
// declared extern first, so other files can reach this name only through such a declaration.
const TChainSet Plain2822Chains = {kChains, sizeof kChains / sizeof kChains[0]};

} // namespace OstrandChains
