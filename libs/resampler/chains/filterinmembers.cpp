#include "chainsets.h"

// The FilterIn family: one member per input rate and filter kind (83 in all).
// A member that names no set takes the planned one of its kind and input
// rate; an output rate without a chain fails with the output-rate error text.
namespace OstrandChains {
namespace {

constexpr std::int32_t kAllOutRates[] = {44100,   48000,   88200,   96000,    176400,   192000,
                                         352800,  384000,  705600,  768000,   1411200,  1536000,
                                         2822400, 5644800, 11289600, 22579200, 45158400};
constexpr std::uint32_t kAllOutRateCount = sizeof kAllOutRates / sizeof kAllOutRates[0];
constexpr std::int32_t k22kOutRates[] = {44100, 48000, 88200, 96000, 176400, 192000};

// A member's entry, and whether its chains are the planned ones. The checks
// below compare kinds and rates, never addresses: a sanitizer build cannot
// evaluate the address of a set defined in another file at compile time.
struct TMemberEntry
{
    TMemberDesc Desc;
    bool Planned;
};

// The planned chains of a kind and input rate; a member that names no set
// and has none planned stops the compilation here.
constexpr const TChainSet *PlannedChains(TFilterKind kind, std::int32_t inRate)
{
    for (const TPlannedSet &planned : kPlannedSets) {
        if (planned.Kind == kind && planned.InRate == inRate)
            return planned.Chains;
    }
    throw "a member without chains";
}

constexpr TMemberEntry Member(const char *name, std::int32_t inRate, TFilterKind kind, bool bypass = false)
{
    return {{name, inRate, kind, kAllOutRates, kAllOutRateCount, bypass, PlannedChains(kind, inRate)}, true};
}

constexpr TMemberEntry Member(const char *name, std::int32_t inRate, TFilterKind kind, bool bypass,
                              const TChainSet *chains)
{
    return {{name, inRate, kind, kAllOutRates, kAllOutRateCount, bypass, chains}, false};
}

// Fs2 and Fs100 bypass at equal rates below the DSD rates.
#define OSTRAND_FIVE_KINDS(token, rate, fsBypass)                                  \
    Member("FilterIn" token, rate, KindPlain),                                    \
    Member("Fs2_FilterIn" token, rate, KindFs2, fsBypass),                        \
    Member("Fs100_FilterIn" token, rate, KindFs100, fsBypass),                    \
    Member("FP_FilterIn" token, rate, KindFP),                                    \
    Member("FPtrans_FilterIn" token, rate, KindFPtrans)

constexpr TMemberEntry kMembers[] = {
    {{"FilterIn22kHz", 22050, KindPlain, k22kOutRates, sizeof k22kOutRates / sizeof k22kOutRates[0], false,
      &Plain22Chains},
     false},
    Member("FilterIn44kHz", 44100, KindPlain, true),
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

static_assert(sizeof kMembers / sizeof kMembers[0] == 83, "the family has 83 members");

// The planners' table and the members stay in step: every member has its
// chains (PlannedChains refuses to compile otherwise), and every planned set
// serves a member that takes the planned route.
constexpr bool EveryPlannedSetServesAMember()
{
    for (const TPlannedSet &planned : kPlannedSets) {
        bool served = false;
        for (const TMemberEntry &member : kMembers)
            served = served
                     || (member.Planned && member.Desc.Kind == planned.Kind && member.Desc.InRate == planned.InRate);
        if (!served)
            return false;
    }
    return true;
}
static_assert(EveryPlannedSetServesAMember(), "a planned set that no member takes");

const TMemberDesc *Find(std::int32_t inRate, TFilterKind kind)
{
    for (const TMemberEntry &member : kMembers) {
        if (member.Desc.InRate == inRate && member.Desc.Kind == kind)
            return &member.Desc;
    }
    return nullptr;
}

} // namespace

const TMemberDesc *FindMember(std::int32_t inRate, std::int32_t filterType)
{
    // Unknown kinds run the plain chains.
    TFilterKind kind = (filterType >= KindFs2 && filterType <= KindFPtrans) ? TFilterKind(filterType) : KindPlain;
    if (inRate == 22050)
        kind = KindPlain;
    else if (inRate == 44100 && (kind == KindFs2 || kind == KindFs100))
        kind = KindPlain;
    else if (inRate == 48000 && kind == KindFs100)
        kind = KindFs2;
    return Find(inRate, kind);
}

} // namespace OstrandChains
