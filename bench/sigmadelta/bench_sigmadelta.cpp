// libPellmor's modulator, stereo at DSD64, DSD128 and DSD256: multiples of
// real time on one core (a 1 kHz tone at -6 dBFS, blocks of 32768 samples
// per channel as the DSF writer feeds them), and the heap allocations made
// while streaming (there should be none).
#include "tsigmadeltamod.h"

#include "bench/common/benchargs.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<long long> gAllocations{0};

} // namespace

// Counts every heap allocation of the process, the library's included.
void *operator new(std::size_t size)
{
    ++gAllocations;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    ++gAllocations;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

int main(int argc, char **argv)
{
    bench::TArgs args("libPellmor's modulator, stereo at DSD64, DSD128 and DSD256: multiples of real time on\n"
                      "one core, and the heap allocations made while streaming (there should be none).");
    args.Read(argc, argv);
    constexpr unsigned channels = 2;
    constexpr unsigned block = 32768;  // samples per channel per call
    std::printf("%-8s %10s %12s %14s %12s\n", "rate", "Hz", "seconds", "x real time", "allocations");
    const struct { const char *name; unsigned rate; } rates[] = {
        {"DSD64", 2822400}, {"DSD128", 5644800}, {"DSD256", 11289600}};
    for (const auto &r : rates) {
        // About 4 s of audio, whatever the rate.
        const unsigned calls = unsigned(4.0 * r.rate / block);
        std::vector<std::vector<double>> signal(channels, std::vector<double>(block));
        TSigmaDeltaMod::TParams params;
        params.SampleRate = r.rate;
        params.Channels = channels;
        TSigmaDeltaMod mod;
        mod.Create(params);
        std::vector<unsigned char> out(size_t(mod.OutputBytesNeeded(block)));
        double *in[channels];
        for (unsigned j = 0; j < channels; ++j)
            in[j] = signal[j].data();
        const double step = 2.0 * M_PI * 1000.0 / r.rate;
        unsigned long long n = 0;
        double seconds = 0;
        long long allocations = 0;
        for (unsigned c = 0; c < calls + 1; ++c) {
            for (unsigned k = 0; k < block; ++k, ++n)
                for (unsigned j = 0; j < channels; ++j)
                    signal[j][k] = 0.5 * std::sin(step * double(n));
            const long long before = gAllocations.load();
            const auto start = std::chrono::steady_clock::now();
            mod.MultiBitToOneBit(out.data(), unsigned(out.size()), in, channels, block);
            const auto stop = std::chrono::steady_clock::now();
            // The first call sizes the buffers; the steady stream starts after it.
            if (c > 0) {
                seconds += std::chrono::duration<double>(stop - start).count();
                allocations += gAllocations.load() - before;
            }
        }
        const double audio = double(calls) * block / r.rate;
        std::printf("%-8s %10u %12.3f %14.1f %12lld\n", r.name, r.rate, seconds, audio / seconds, allocations);
    }
    return 0;
}
