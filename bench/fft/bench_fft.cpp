// libCorvane's FP and the FFT stages' own transform (libOstrand's
// OstrandRadix4::Forward, its factors made as a stage makes them) against
// FFTW (FFTW_MEASURE, out of place, double complex), n = 2^8 to 2^17:
// nanoseconds per transform and the ratios to FFTW.
#include "cacheline.h"
#include "ostrandradix4.h"
#include "tfp.h"

#include "bench/common/benchargs.h"

#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The least time per call of five batches, together about 0.2 s of work
// (at least 5 calls each), so that a busy moment of the machine counts less.
template <class F>
double nanosecondsPerCall(F &&call, int n)
{
    const int reps = std::max(5, int(4e7 / (double(n) * 20)));
    call();
    double least = 0;
    for (int batch = 0; batch < 5; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < reps; ++r)
            call();
        const auto stop = std::chrono::steady_clock::now();
        const double each = std::chrono::duration<double, std::nano>(stop - start).count() / reps;
        least = batch == 0 ? each : std::min(least, each);
    }
    return least;
}

} // namespace

int main(int argc, char **argv)
{
    bench::TArgs args("libCorvane's FP and the FFT stages' own transform against FFTW (FFTW_MEASURE), n = 2^8\n"
                      "to 2^17: nanoseconds per transform and the ratios to FFTW.");
    args.Read(argc, argv);
    std::printf("%8s %12s %12s %12s %8s %8s\n", "n", "Corvane ns", "Ostrand ns", "FFTW ns", "Cv/FFTW", "Os/FFTW");
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int m = 8; m <= 17; ++m) {
        const int n = 1 << m;
        std::vector<TCplx_double> input(n), src(n), dst(n);
        for (auto &v : input)
            v = {u(rng), u(rng)};

        TFP fft;
        fft.Create(n);
        const double ours = nanosecondsPerCall([&] {
            // FP destroys its source; the copy is part of every real call too.
            std::memcpy(src.data(), input.data(), sizeof(TCplx_double) * n);
            fft.FP(dst.data(), src.data(), n);
        }, n);

        // The stage's roots exp(-2 pi i k / (2 n)) from long double, its work
        // arrays from a cache line on.
        std::vector<TCplx_double> roots(n), factors(OstrandRadix4::FactorCount(n));
        for (int k = 0; k < n; ++k) {
            const long double angle = 3.141592653589793238462643383279502884L * k / n;
            roots[k] = {double(std::cos(angle)), double(-std::sin(angle))};
        }
        OstrandRadix4::MakeFactors(n, roots.data(), factors.data());
        std::vector<TCplx_double> stageSrc(n + OstrandRadix4::LineSlack), stageDst(n + OstrandRadix4::LineSlack);
        TCplx_double *work = AtCacheLine(stageSrc.data());
        TCplx_double *out = AtCacheLine(stageDst.data());
        const double stages = nanosecondsPerCall([&] {
            // Forward uses its source as work space: the copy as for FP.
            std::memcpy(work, input.data(), sizeof(TCplx_double) * n);
            OstrandRadix4::Forward(out, work, n, factors.data());
        }, n);

        fftw_complex *in = fftw_alloc_complex(n);
        fftw_complex *res = fftw_alloc_complex(n);
        fftw_plan plan = fftw_plan_dft_1d(n, in, res, FFTW_FORWARD, FFTW_MEASURE);
        std::memcpy(in, input.data(), sizeof(TCplx_double) * n);
        const double theirs = nanosecondsPerCall([&] {
            std::memcpy(in, input.data(), sizeof(TCplx_double) * n);
            fftw_execute(plan);
        }, n);
        fftw_destroy_plan(plan);
        fftw_free(in);
        fftw_free(res);

        std::printf("%8d %12.0f %12.0f %12.0f %8.2f %8.2f\n", n, ours, stages, theirs, ours / theirs, stages / theirs);
    }
    return 0;
}
