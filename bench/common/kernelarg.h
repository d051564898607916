// The kernel set a benchmark's --kernel names: portable, avx2 or avx512.
#pragma once

#include "ostrand.h"

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// The names --kernel takes (bench::TArgs::Name).
inline std::vector<std::string> KernelNames()
{
    return {"portable", "avx2", "avx512"};
}

// Runs the table and FFT stages with the named set, or the best one below
// it where the processor lacks it (said on stderr, so that a figure is
// never taken for a set that did not run).
inline void UseKernelNamed(const std::string& name)
{
    const Ostrand::TKernel kernel = name == "portable" ? Ostrand::KernelPortable
                                    : name == "avx2"   ? Ostrand::KernelAvx2
                                                       : Ostrand::KernelAvx512;
    Ostrand::UseKernel(kernel);
    if (Ostrand::CurrentKernel() != kernel)
        std::fprintf(stderr, "kernel %s not available, using the best one below it\n", name.c_str());
}

} // namespace bench
