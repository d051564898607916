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

} // namespace OstrandChains
