/*
 * Maps an input rate and a filter kind to a constant descriptor holding the member's name, allowed
 * output rates, bypass flag and chain set. The table is built once from the rows below: a row
 * either names its chain set or lets Member look it up through PlannedChains, which hands the
 * plain and the Fs2/Fs100 kinds on to helpers. FindMember is the way in: it first replaces
 * combinations that have no row by a neighbouring kind, then searches the table. Callers get a
 * pointer into static storage, or null, and must not free it.
 */
#include "chainsets.h"

// The FilterIn family: one member per input rate and filter kind (83 in all).
// Members whose chains are not filled in yet accept no output rate except
// their equal-rate bypass, so they fail with the output-rate error text.
namespace OstrandChains {
namespace {

// Shared by each row that Member builds, so a rate added here is listed for 82 members at once.
// 22050 is an input rate only.
constexpr std::int32_t kAllOutRates[] = {44100,   48000,   88200,   96000,    176400,   192000,
                                         352800,  384000,  705600,  768000,   1411200,  1536000,
                                         2822400, 5644800, 11289600, 22579200, 45158400};
// Taken from the array, so the count follows when a rate is added or removed.
constexpr std::uint32_t kAllOutRateCount = sizeof kAllOutRates / sizeof kAllOutRates[0];
constexpr std::int32_t k22kOutRates[] = {44100, 48000, 88200, 96000, 176400, 192000};

// The planned table-stage chains of the plain kind, by input rate.
constexpr const TChainSet *PlannedPlainChains(std::int32_t inRate)
{
    switch (inRate) {
    case 48000: return &Plain48Chains;
    case 96000: return &Plain96Chains;
    case 176400: return &Plain176Chains;
    case 192000: return &Plain192Chains;
    case 352800: return &Plain352Chains;
    case 384000: return &Plain384Chains;
    case 705600: return &Plain705Chains;
    case 768000: return &Plain768Chains;
    case 1411200: return &Plain1411Chains;
    case 1536000: return &Plain1536Chains;
    case 5644800: return &Plain5644Chains;
    case 11289600: return &Plain11289Chains;
    case 22579200: return &Plain22579Chains;
    case 45158400: return &Plain45158Chains;
    // 22050, 44100, 88200 and 2822400 also end here. Their plain rows pass a chain set themselves;
    // a row that left it out would carry a null pointer without any compile error.
    default: return nullptr;
    }
}

// The planned chains of the Fs2 and Fs100 kinds, by input rate (88200 Hz has
// its own; 48000 Hz has no Fs100 member).
constexpr const TChainSet *PlannedWideChains(TFilterKind kind, std::int32_t inRate)
{
    // The caller passes Fs2 or Fs100 only; whatever is not Fs2 is taken as Fs100 below.
    const bool fs2 = kind == KindFs2;
    switch (inRate) {
    case 48000: return fs2 ? &Fs2_48Chains : nullptr;
    case 96000: return fs2 ? &Fs2_96Chains : &Fs100_96Chains;
    case 176400: return fs2 ? &Fs2_176Chains : &Fs100_176Chains;
    case 192000: return fs2 ? &Fs2_192Chains : &Fs100_192Chains;
    case 352800: return fs2 ? &Fs2_352Chains : &Fs100_352Chains;
    case 384000: return fs2 ? &Fs2_384Chains : &Fs100_384Chains;
    case 705600: return fs2 ? &Fs2_705Chains : &Fs100_705Chains;
    case 768000: return fs2 ? &Fs2_768Chains : &Fs100_768Chains;
    case 1411200: return fs2 ? &Fs2_1411Chains : &Fs100_1411Chains;
    case 1536000: return fs2 ? &Fs2_1536Chains : &Fs100_1536Chains;
    case 2822400: return fs2 ? &Fs2_2822Chains : &Fs100_2822Chains;
    case 5644800: return fs2 ? &Fs2_5644Chains : &Fs100_5644Chains;
    case 11289600: return fs2 ? &Fs2_11289Chains : &Fs100_11289Chains;
    case 22579200: return fs2 ? &Fs2_22579Chains : &Fs100_22579Chains;
    case 45158400: return fs2 ? &Fs2_45158Chains : &Fs100_45158Chains;
    // Includes 44100, where neither kind has a row because FindMember turns both into the plain
    // kind.
    default: return nullptr;
    }
}

// The planned chains of the FP and FPtrans kinds, by input rate (88200 Hz has
// its own, named in its rows).
constexpr const TChainSet *PlannedChains(TFilterKind kind, std::int32_t inRate)
{
    if (kind == KindPlain)
        return PlannedPlainChains(inRate);
    if (kind == KindFs2 || kind == KindFs100)
        return PlannedWideChains(kind, inRate);
    const bool fp = kind == KindFP;
    // Without this test another kind would fall into the FPtrans side of each choice below.
    if (!fp && kind != KindFPtrans)
        return nullptr;
    switch (inRate) {
    case 44100: return fp ? &FP44Chains : &FPtrans44Chains;
    case 48000: return fp ? &FP48Chains : &FPtrans48Chains;
    case 96000: return fp ? &FP96Chains : &FPtrans96Chains;
    case 176400: return fp ? &FP176Chains : &FPtrans176Chains;
    case 192000: return fp ? &FP192Chains : &FPtrans192Chains;
    case 352800: return fp ? &FP352Chains : &FPtrans352Chains;
    case 384000: return fp ? &FP384Chains : &FPtrans384Chains;
    case 705600: return fp ? &FP705Chains : &FPtrans705Chains;
    case 768000: return fp ? &FP768Chains : &FPtrans768Chains;
    case 1411200: return fp ? &FP1411Chains : &FPtrans1411Chains;
    case 1536000: return fp ? &FP1536Chains : &FPtrans1536Chains;
    case 2822400: return fp ? &FP2822Chains : &FPtrans2822Chains;
    case 5644800: return fp ? &FP5644Chains : &FPtrans5644Chains;
    case 11289600: return fp ? &FP11289Chains : &FPtrans11289Chains;
    case 22579200: return fp ? &FP22579Chains : &FPtrans22579Chains;
    case 45158400: return fp ? &FP45158Chains : &FPtrans45158Chains;
    default: return nullptr;
    }
}

// Builds a row with the full output rate list. An explicit chain set wins over the planned one: FP
// at 88200 passes FP88Chains, while Fs2 at 96000 passes none and gets Fs2_96Chains from
// PlannedChains.
constexpr TMemberDesc Member(const char *name, std::int32_t inRate, TFilterKind kind, bool bypass = false,
                             const TChainSet *chains = nullptr)
{
    // The values are positional and must stay in the field order of TMemberDesc.
    return {name, inRate, kind, kAllOutRates, kAllOutRateCount, bypass, chains ? chains : PlannedChains(kind, inRate)};
}

// Fs2 and Fs100 bypass at equal rates below the DSD rates.
#define OSTRAND_FIVE_KINDS(token, rate, fsBypass)                                  \
    Member("FilterIn" token, rate, KindPlain),                                    \
    Member("Fs2_FilterIn" token, rate, KindFs2, fsBypass),                        \
    Member("Fs100_FilterIn" token, rate, KindFs100, fsBypass),                    \
    Member("FP_FilterIn" token, rate, KindFP),                                    \
    Member("FPtrans_FilterIn" token, rate, KindFPtrans)

// Each pair of rate and kind appears once. The 22050 row is written out because Member would give
// it the full output rate list. The pairs left out (22050 other than plain, 44100 with Fs2 or
// Fs100, 48000 with Fs100) are the ones FindMember redirects, so dropping another row needs a
// redirect there too.
const TMemberDesc kMembers[] = {
    {"FilterIn22kHz", 22050, KindPlain, k22kOutRates, sizeof k22kOutRates / sizeof k22kOutRates[0], false,
     &Plain22Chains},
    Member("FilterIn44kHz", 44100, KindPlain, true, &Plain44Chains),
    Member("FP_FilterIn44kHz", 44100, KindFP, true),
    Member("FPtrans_FilterIn44kHz", 44100, KindFPtrans),
    Member("FilterIn48kHz", 48000, KindPlain),
    Member("Fs2_FilterIn48kHz", 48000, KindFs2, true),
    Member("FP_FilterIn48kHz", 48000, KindFP),
    Member("FPtrans_FilterIn48kHz", 48000, KindFPtrans),
    Member("FilterIn88kHz", 88200, KindPlain, false, &Plain88Chains),
    Member("Fs2_FilterIn88kHz", 88200, KindFs2, true, &Fs2_88Chains),
    Member("Fs100_FilterIn88kHz", 88200, KindFs100, true, &Fs100_88Chains),
    Member("FP_FilterIn88kHz", 88200, KindFP, false, &FP88Chains),
    Member("FPtrans_FilterIn88kHz", 88200, KindFPtrans, false, &FPtrans88Chains),
    OSTRAND_FIVE_KINDS("96kHz", 96000, true),
    OSTRAND_FIVE_KINDS("176kHz", 176400, true),
    OSTRAND_FIVE_KINDS("192kHz", 192000, true),
    OSTRAND_FIVE_KINDS("352kHz", 352800, true),
    OSTRAND_FIVE_KINDS("384kHz", 384000, true),
    OSTRAND_FIVE_KINDS("705kHz", 705600, true),
    OSTRAND_FIVE_KINDS("768kHz", 768000, true),
    OSTRAND_FIVE_KINDS("1411kHz", 1411200, true),
    OSTRAND_FIVE_KINDS("1536kHz", 1536000, true),
    Member("FilterIn2_8MHz", 2822400, KindPlain, false, &Plain2822Chains),
    Member("Fs2_FilterIn2_8MHz", 2822400, KindFs2),
    Member("Fs100_FilterIn2_8MHz", 2822400, KindFs100),
    Member("FP_FilterIn2_8MHz", 2822400, KindFP),
    Member("FPtrans_FilterIn2_8MHz", 2822400, KindFPtrans),
    OSTRAND_FIVE_KINDS("5_6MHz", 5644800, false),
    OSTRAND_FIVE_KINDS("11_2MHz", 11289600, false),
    OSTRAND_FIVE_KINDS("22_5MHz", 22579200, false),
    OSTRAND_FIVE_KINDS("45_1MHz", 45158400, false),
};

#undef OSTRAND_FIVE_KINDS

// By rate: 1 at 22050, 3 at 44100, 4 at 48000 and 5 at each of the other 15 rates, 1 + 3 + 4 + 75
// = 83. It catches a lost or extra row, but not a wrong rate or kind within one.
static_assert(sizeof kMembers / sizeof kMembers[0] == 83, "the family has 83 members");

// Linear search by exact rate and kind; the first match wins, so a duplicate row further down
// would never be reached.
const TMemberDesc *Find(std::int32_t inRate, TFilterKind kind)
{
    for (const TMemberDesc &member : kMembers) {
        if (member.InRate == inRate && member.Kind == kind)
            return &member;
    }
    return nullptr;
}

} // namespace

const TMemberDesc *FindMember(std::int32_t inRate, std::int32_t filterType)
{
    // Unknown kinds run the plain chains.
    TFilterKind kind = (filterType >= KindFs2 && filterType <= KindFPtrans) ? TFilterKind(filterType) : KindPlain;
    // These redirects must come before the search, as the requested pairs have no rows. For
    // example, 48000 with Fs100 becomes Fs2 and finds Fs2_FilterIn48kHz, and 44100 with Fs2 finds
    // FilterIn44kHz, which also bypasses at equal rates.
    if (inRate == 22050)
        kind = KindPlain;
    else if (inRate == 44100 && (kind == KindFs2 || kind == KindFs100))
        kind = KindPlain;
    else if (inRate == 48000 && kind == KindFs100)
        kind = KindFs2;
    // After the redirects each of the table's five kinds has a row at every input rate listed, so
    // null means that the input rate itself has none, as with 32000.
    return Find(inRate, kind);
}

} // namespace OstrandChains
