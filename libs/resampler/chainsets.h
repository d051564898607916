#pragma once

#include "chaindescription.h"

// The chain sets filled in so far, one per member, defined in chains_*.cpp.
// A member gets its chains by a set declared here and named in its entry of
// filterinmembers.cpp; a table stage is TableStageOf<N>(L, M, table, centred).
namespace OstrandChains {

extern const TChainSet Plain88Chains;    // FilterIn88kHz
extern const TChainSet Fs2_88Chains;     // Fs2_FilterIn88kHz
extern const TChainSet Fs100_88Chains;   // Fs100_FilterIn88kHz
extern const TChainSet FP88Chains;       // FP_FilterIn88kHz
extern const TChainSet FPtrans88Chains;  // FPtrans_FilterIn88kHz
extern const TChainSet Plain2822Chains;  // FilterIn2_8MHz
extern const TChainSet Plain22Chains;    // FilterIn22kHz

// Planned table-stage chains (written by planner/tableplanner.py).
extern const TChainSet Plain44Chains;    // FilterIn44kHz
extern const TChainSet Plain48Chains, Plain96Chains, Plain176Chains, Plain192Chains, Plain352Chains;
extern const TChainSet Plain384Chains, Plain705Chains, Plain768Chains, Plain1411Chains, Plain1536Chains;
extern const TChainSet Plain5644Chains, Plain11289Chains, Plain22579Chains, Plain45158Chains;

// The planned FP and FPtrans chains of every other input rate, named by the
// input rate in kHz, rounded down (chains_fp_planned.cpp,
// chains_fptrans_planned.cpp, written by planner/chainplanner.py).
extern const TChainSet FP44Chains, FP48Chains, FP96Chains, FP176Chains, FP192Chains, FP352Chains, FP384Chains;
extern const TChainSet FP705Chains, FP768Chains, FP1411Chains, FP1536Chains, FP2822Chains, FP5644Chains;
extern const TChainSet FP11289Chains, FP22579Chains, FP45158Chains, FPtrans44Chains, FPtrans48Chains;
extern const TChainSet FPtrans96Chains, FPtrans176Chains, FPtrans192Chains, FPtrans352Chains;
extern const TChainSet FPtrans384Chains, FPtrans705Chains, FPtrans768Chains, FPtrans1411Chains;
extern const TChainSet FPtrans1536Chains, FPtrans2822Chains, FPtrans5644Chains, FPtrans11289Chains;
extern const TChainSet FPtrans22579Chains, FPtrans45158Chains;

// The planned Fs2 and Fs100 chains of every input rate but 88200 Hz, named
// the same way (chains_fs2_planned.cpp, chains_fs100_planned.cpp, written by
// planner/wideplanner.py); 48000 Hz has no Fs100 member.
extern const TChainSet Fs2_48Chains, Fs2_96Chains, Fs2_176Chains, Fs2_192Chains, Fs2_352Chains, Fs2_384Chains;
extern const TChainSet Fs2_705Chains, Fs2_768Chains, Fs2_1411Chains, Fs2_1536Chains, Fs2_2822Chains;
extern const TChainSet Fs2_5644Chains, Fs2_11289Chains, Fs2_22579Chains, Fs2_45158Chains;
extern const TChainSet Fs100_96Chains, Fs100_176Chains, Fs100_192Chains, Fs100_352Chains, Fs100_384Chains;
extern const TChainSet Fs100_705Chains, Fs100_768Chains, Fs100_1411Chains, Fs100_1536Chains, Fs100_2822Chains;
extern const TChainSet Fs100_5644Chains, Fs100_11289Chains, Fs100_22579Chains, Fs100_45158Chains;

} // namespace OstrandChains
