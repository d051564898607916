// libCorvane's FP against FFTW (FFTW_MEASURE, out of place, double complex),
// n = 2^8 to 2^17: nanoseconds per transform and the ratio.
#include "tfp.h"

#include <fftw3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

template <class F>
double nanosecondsPerCall(F &&call, int n)
{
    // Enough repetitions for about 0.2 s of work, at least 5.
    const int reps = std::max(5, int(2e8 / (double(n) * 20)));
    call();
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < reps; ++r)
        call();
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(stop - start).count() / reps;
}

} // namespace

int main()
{
    std::printf("%8s %14s %14s %8s\n", "n", "Corvane ns", "FFTW ns", "ratio");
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

        fftw_complex *in = fftw_alloc_complex(n);
        fftw_complex *out = fftw_alloc_complex(n);
        fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE);
        std::memcpy(in, input.data(), sizeof(TCplx_double) * n);
        const double theirs = nanosecondsPerCall([&] {
            std::memcpy(in, input.data(), sizeof(TCplx_double) * n);
            fftw_execute(plan);
        }, n);
        fftw_destroy_plan(plan);
        fftw_free(in);
        fftw_free(out);

        std::printf("%8d %14.0f %14.0f %8.2f\n", n, ours, theirs, ours / theirs);
    }
    return 0;
}
