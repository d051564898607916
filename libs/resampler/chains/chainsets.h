#pragma once

#include "chaindescription.h"
#include "plannedsets.h"

// The chain sets, one per member. The transcribed ones are defined in the
// chains_*.cpp files of this folder and named in their members' entries of
// filterinmembers.cpp; the planned ones, in planned/, are written by the
// planners (libs/resampler/planner) together with plannedsets.h, which
// declares them and gives each its member. A table stage is
// TableStageOf<N>(L, M, table, centred).
namespace OstrandChains {

extern const TChainSet Plain88Chains;    // FilterIn88kHz
extern const TChainSet Fs2_88Chains;     // Fs2_FilterIn88kHz
extern const TChainSet Fs100_88Chains;   // Fs100_FilterIn88kHz
extern const TChainSet FP88Chains;       // FP_FilterIn88kHz
extern const TChainSet FPtrans88Chains;  // FPtrans_FilterIn88kHz
extern const TChainSet Plain2822Chains;  // FilterIn2_8MHz
extern const TChainSet Plain22Chains;    // FilterIn22kHz

} // namespace OstrandChains
