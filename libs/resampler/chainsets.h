#pragma once

#include "chaindescription.h"

// The chain sets filled in so far, one per member, defined in chains_*.cpp.
// A member gets its chains by a set declared here and named in its entry of
// filterinmembers.cpp; a table stage is TableStage(L, M, table, N, centred).
namespace OstrandChains {

extern const TChainSet FP88Chains;       // FP_FilterIn88kHz
extern const TChainSet FPtrans88Chains;  // FPtrans_FilterIn88kHz

} // namespace OstrandChains
